// The renderer (renderer.h): each placed gauge drawn into a kept frame of
// its own through the read interface of its gauge, only what changed
// repainted, the frames laid on a kept panel, the overlay on a copy.
#include "render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <tuple>

#include "common/bytes.h"
#include "panel/gauge_view.h"
#include "render/needle_rotate.h"
#include "render/overlay.h"

namespace panel_host {

namespace {

struct Box {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // x1 <= x < x2, y1 <= y < y2
    bool empty() const { return x2 <= x1 || y2 <= y1; }
};

// What decides an element's pixels in its gauge's frame: two elements of
// the same look draw the same pixels.
struct Look {
    bool drawn = false;  // visible, with its bitmap
    UINT32 bitmap = 0;
    bool transparent = false;
    bool dim = false;
    double needle_degrees = 0.0;
    int offset_x = 0;  // a slider's displacement, whole background pixels
    int offset_y = 0;
    bool operator==(const Look&) const = default;
};

// A slider's displacement is drawn to the nearest whole background pixel,
// so a lever at 1:1 stays as sharp as its bitmap. Held well inside int.
int whole_pixels(double offset) {
    if (!(offset > -1e6)) return -1000000;
    if (!(offset < 1e6)) return 1000000;
    return static_cast<int>(std::lround(offset));
}

// A turned needle touches a slanted strip of its box: the box is cut into
// bands of this many rows, each as wide as the strip is within it, and only
// the bands are drawn and repainted.
constexpr int kBandRows = 16;

// What an element's drawing is made from, besides the gauge's size.
struct DrawingInputs {
    UINT32 kind = 0;
    PIXPOINT position{0, 0};
    PIXPOINT pivot{0, 0};
    bool visible = false;
    UINT32 bitmap = 0;
    UINT32 image_flags = 0;
    double needle_degrees = 0.0;
    double offset_x = 0.0;
    double offset_y = 0.0;
    bool night = false;
    bool operator==(const DrawingInputs& o) const {
        return kind == o.kind && position.x == o.position.x && position.y == o.position.y && pivot.x == o.pivot.x &&
               pivot.y == o.pivot.y && visible == o.visible && bitmap == o.bitmap && image_flags == o.image_flags &&
               needle_degrees == o.needle_degrees && offset_x == o.offset_x && offset_y == o.offset_y &&
               night == o.night;
    }
};

DrawingInputs inputs_of(const PlacedElement& e, bool night) {
    const ElementView& v = e.shown;
    return DrawingInputs{e.kind,        e.position,       e.pivot,    v.visible,  v.bitmap_id,
                         v.image_flags, v.needle_degrees, v.offset_x, v.offset_y, night};
}

struct ElementDrawing {
    Look look;
    pixman_f_transform forward{};  // element bitmap -> frame pixels
    Box box;                       // frame pixels the element may touch
    std::vector<Box> bands;        // the same pixels more closely: boxes within `box`
};

// The pixels an element touches are those whose centre lies inside its
// outline, strictly: from the first pixel whose centre lies past the
// outline's low edge, to before the first whose centre lies on or past its
// high edge. A centre within a billionth of a pixel of an edge counts as
// on it, so that rounding in the transform never adds a pixel of slack.
double first_pixel_after(double edge) { return std::floor(edge - 0.5 + 1e-9) + 1.0; }
double first_pixel_from(double edge) { return std::ceil(edge - 0.5 - 1e-9); }

// The columns of the convex outline `corners` (in order round it) between
// rows y1 and y2 (frame coordinates); false where it does not reach them.
bool columns_within(const double (&corners)[4][2], double y1, double y2, double& left, double& right) {
    left = 1e300;
    right = -1e300;
    for (int i = 0; i < 4; ++i) {
        const double* p = corners[i];
        const double* q = corners[(i + 1) % 4];
        if (p[1] >= y1 && p[1] <= y2) {
            left = std::min(left, p[0]);
            right = std::max(right, p[0]);
        }
        if (p[1] == q[1]) continue;
        for (double y : {y1, y2}) {
            if (y < std::min(p[1], q[1]) || y > std::max(p[1], q[1])) continue;
            double x = p[0] + (y - p[1]) * (q[0] - p[0]) / (q[1] - p[1]);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    return left <= right;
}

}  // namespace

struct GaugeFrame {
    int width = 0;
    int height = 0;
    // The gauge's own frame, laid on the panel; none for a gauge that
    // overlaps no other, drawn straight into the panel's pixels.
    Image frame;
    bool in_panel = false;
    std::size_t static_count = 0;  // the leading elements kept in the layer
    std::vector<Look> static_looks;
    Image static_layer;
    // By element, as last drawn, and what its drawing was made from: an
    // element shown as before keeps its drawing.
    std::vector<ElementDrawing> drawings;
    std::vector<DrawingInputs> inputs;
    // By element, one that is scaled (not turned) sampled once for its look
    // into an image of its box, then laid on the frame as it stands each
    // time it is drawn: the same pixels as sampling it each time.
    std::vector<Image> sampled;
    std::vector<Look> sampled_looks;
};

struct Renderer::Kept {
    std::map<int, GaugeFrame> gauges;
    std::map<int, std::pair<int, int>> drawn_size;  // the size each gauge was last drawn at
    // Bitmaps as images, by gauge, bitmap id, transparency and dimming.
    std::map<std::tuple<int, UINT32, bool, bool>, Image> images;
    Image panel;
    std::vector<std::tuple<int, int, int, int, int>> layout;  // gauge, x, y, width, height
    std::vector<bool> alone;                                  // by placement: overlapping no other
    bool repaint = false;                                     // the next frame repaints every pixel
    std::uint32_t night_tint = kNightTint;                    // of the dimmed images kept
};

namespace {

struct Pass {
    PanelHost& host;
    Renderer::Kept& kept;
    std::string error;

    const Image* image_of(const GaugeView& g, int gauge, UINT32 id, bool transparent, bool dim, int element) {
        auto key = std::make_tuple(gauge, id, transparent, dim);
        auto found = kept.images.find(key);
        if (found != kept.images.end()) return &found->second;
        const Bitmap* bitmap = g.bitmap(id);
        const std::string where = g.module_name() + ": element " + std::to_string(element) + ": ";
        if (bitmap == nullptr) {
            error = where + "bitmap " + hex(id) + " is missing, so the gauge cannot be drawn";
            return nullptr;
        }
        if (dim) {
            const Image* plain = image_of(g, gauge, id, transparent, false, element);
            if (plain == nullptr) return nullptr;
            return &kept.images.emplace(key, dimmed(*plain, kept.night_tint)).first->second;
        }
        ImageResult converted = image_of_bitmap(*bitmap, transparent, kTurnMargin);
        if (!converted.ok()) {
            error = where + converted.error;
            return nullptr;
        }
        return &kept.images.emplace(key, std::move(converted.image)).first->second;
    }

    // The element as it is to be drawn now into a frame of the given scale.
    ElementDrawing drawing_of(const GaugeView& g, const PlacedElement& element, bool night, double sx, double sy,
                              int frame_width, int frame_height) {
        ElementDrawing d;
        const ElementView& view = element.shown;
        Look& look = d.look;
        look.drawn = view.visible;
        look.bitmap = view.bitmap_id;
        look.transparent = (view.image_flags & ImageTransparent) != 0;
        look.dim = night && (view.image_flags & ImageBright) == 0;
        if (!look.drawn) return d;
        const Bitmap* bitmap = g.bitmap(look.bitmap);
        int w = bitmap != nullptr ? bitmap->width : 0;
        int h = bitmap != nullptr ? bitmap->height : 0;

        pixman_f_transform reverse;
        pixman_f_transform_init_identity(&d.forward);
        pixman_f_transform_init_identity(&reverse);
        if (element.kind == ELEMENT_TYPE_NEEDLE) {
            // The pivot pixel of the needle bitmap onto the pivot pixel of the
            // face, centre onto centre, turned clockwise (y down) to its direction.
            look.needle_degrees = view.needle_degrees;
            double radians = view.needle_degrees * 3.14159265358979323846 / 180.0;
            pixman_f_transform_translate(&d.forward, &reverse, -(element.pivot.x + 0.5), -(element.pivot.y + 0.5));
            pixman_f_transform_rotate(&d.forward, &reverse, std::cos(radians), std::sin(radians));
            pixman_f_transform_translate(&d.forward, &reverse, element.position.x + 0.5, element.position.y + 0.5);
        } else {
            double x = element.position.x, y = element.position.y;
            if (element.kind == ELEMENT_TYPE_SLIDER) {
                look.offset_x = whole_pixels(view.offset_x);
                look.offset_y = whole_pixels(view.offset_y);
                x += look.offset_x;
                y += look.offset_y;
            }
            pixman_f_transform_translate(&d.forward, &reverse, x, y);
        }
        pixman_f_transform_scale(&d.forward, &reverse, sx, sy);

        // Bilinear sampling gives a frame pixel colour when its centre maps
        // to within half a pixel of the bitmap: inside this outline, corner
        // after corner round it.
        double corners[4][2];
        const double outline[4][2] = {{-0.5, -0.5}, {w + 0.5, -0.5}, {w + 0.5, h + 0.5}, {-0.5, h + 0.5}};
        double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
        for (int i = 0; i < 4; ++i) {
            pixman_f_vector v{{outline[i][0], outline[i][1], 1.0}};
            pixman_f_transform_point(&d.forward, &v);
            corners[i][0] = v.v[0];
            corners[i][1] = v.v[1];
            left = std::min(left, v.v[0]);
            right = std::max(right, v.v[0]);
            top = std::min(top, v.v[1]);
            bottom = std::max(bottom, v.v[1]);
        }
        auto clamp = [](double v, int limit) { return static_cast<int>(std::clamp(v, 0.0, double(limit))); };
        d.box = Box{clamp(first_pixel_after(left), frame_width), clamp(first_pixel_after(top), frame_height),
                    clamp(first_pixel_from(right), frame_width), clamp(first_pixel_from(bottom), frame_height)};
        if (d.box.empty()) return d;
        if (element.kind != ELEMENT_TYPE_NEEDLE) {
            d.bands.push_back(d.box);
            return d;
        }
        for (int y1 = d.box.y1; y1 < d.box.y2; y1 += kBandRows) {
            int y2 = std::min(y1 + kBandRows, d.box.y2);
            double band_left, band_right;
            if (!columns_within(corners, y1 + 0.5, y2 - 0.5, band_left, band_right)) continue;
            Box band{clamp(first_pixel_after(band_left), frame_width), y1,
                     clamp(first_pixel_from(band_right), frame_width), y2};
            if (!band.empty()) d.bands.push_back(band);
        }
        return d;
    }

    // Draws the element over `destination` within its box (and the
    // destination's clip). The bitmap is sampled through the reverse
    // transform, frame pixels to bitmap pixels; a transform past pixman's
    // fixed-point range (an element placed absurdly far away) draws nothing.
    // Only the bands that meet `within` (all of them without it) are drawn.
    // A turned element goes through our own rotation, the same pixels as
    // pixman's; pixman draws the rest.
    void composite(const Image& source, const ElementDrawing& d, pixman_image_t* destination,
                   pixman_region32_t* within = nullptr) {
        pixman_transform fixed;
        if (d.box.empty() || !reverse_of(d, fixed)) return;
        if (turned(d)) {
            for (const Box& b : d.bands)
                draw_turned(source, fixed, destination, pixman_box32_t{b.x1, b.y1, b.x2, b.y2}, within);
            return;
        }
        composite_fixed(source, fixed, d.bands, destination, within);
    }

    static bool turned(const ElementDrawing& d) { return d.forward.m[0][1] != 0.0 || d.forward.m[1][0] != 0.0; }

    // The frame -> bitmap transform in pixman's fixed point.
    static bool reverse_of(const ElementDrawing& d, pixman_transform& fixed) {
        pixman_f_transform reverse;
        return pixman_f_transform_invert(&reverse, &d.forward) &&
               pixman_transform_from_pixman_f_transform(&fixed, &reverse);
    }

    static void composite_fixed(const Image& source, const pixman_transform& fixed, const std::vector<Box>& bands,
                                pixman_image_t* destination, pixman_region32_t* within) {
        pixman_image_set_transform(source.get(), &fixed);
        pixman_image_set_filter(source.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
        for (const Box& b : bands) {
            pixman_box32_t box{b.x1, b.y1, b.x2, b.y2};
            if (within != nullptr && pixman_region32_contains_rectangle(within, &box) == PIXMAN_REGION_OUT) continue;
            pixman_image_composite32(PIXMAN_OP_OVER, source.get(), nullptr, destination, b.x1, b.y1, 0, 0, b.x1, b.y1,
                                     b.x2 - b.x1, b.y2 - b.y1);
        }
        pixman_image_set_transform(source.get(), nullptr);
    }

    // Draws a moving element: a scaled one from its sampled image (made
    // when its look is new), anything else straight from its bitmap.
    void draw_element(GaugeFrame& f, std::size_t i, const Image& source, const ElementDrawing& d,
                      pixman_image_t* destination, pixman_region32_t* within) {
        const Image* sampled = turned(d) ? nullptr : sampled_of(f, i, source, d);
        if (sampled == nullptr) {
            composite(source, d, destination, within);
            return;
        }
        pixman_image_composite32(PIXMAN_OP_OVER, sampled->get(), nullptr, destination, 0, 0, 0, 0, d.box.x1, d.box.y1,
                                 d.box.x2 - d.box.x1, d.box.y2 - d.box.y1);
    }

    // The element sampled into an image of its box: its transform moved by
    // the box's corner in fixed point, so every sample point is the one it
    // has in the frame. None for an element placed at whole pixels at its
    // own size (pixman lays that on as fast from the bitmap) or past the
    // fixed point's range.
    const Image* sampled_of(GaugeFrame& f, std::size_t i, const Image& source, const ElementDrawing& d) {
        const auto& m = d.forward.m;
        bool whole_pixels =
            m[0][0] == 1.0 && m[1][1] == 1.0 && m[0][2] == std::floor(m[0][2]) && m[1][2] == std::floor(m[1][2]);
        if (whole_pixels || d.box.empty()) return nullptr;
        if (f.sampled.size() <= i) {
            f.sampled.resize(i + 1);
            f.sampled_looks.resize(i + 1);
        }
        if (!f.sampled[i].empty() && f.sampled_looks[i] == d.look) return &f.sampled[i];
        pixman_transform fixed;
        if (!reverse_of(d, fixed)) return nullptr;
        for (int row = 0; row < 2; ++row) {
            std::int64_t moved = std::int64_t(fixed.matrix[row][0]) * d.box.x1 +
                                 std::int64_t(fixed.matrix[row][1]) * d.box.y1 + fixed.matrix[row][2];
            if (moved < INT32_MIN || moved > INT32_MAX) return nullptr;
            fixed.matrix[row][2] = static_cast<pixman_fixed_t>(moved);
        }
        Image out(d.box.x2 - d.box.x1, d.box.y2 - d.box.y1);
        composite_fixed(source, fixed, {Box{0, 0, out.width(), out.height()}}, out.get(), nullptr);
        f.sampled[i] = std::move(out);
        f.sampled_looks[i] = d.look;
        return &f.sampled[i];
    }

    // Brings one gauge's frame up to date; `damage` receives what was
    // repainted. `in_panel` is the panel's pixels under a gauge drawn
    // straight into them, made (the panel copied first if a frame still
    // shares it) only when there is something to draw.
    bool draw_gauge(int gauge, int width, int height, bool night, bool repaint,
                    const std::function<pixman_image_t*()>* in_panel, pixman_region32_t* damage, long long& repainted) {
        const GaugeView g(host, gauge);
        GaugeFrame& f = kept.gauges[gauge];
        double sx = double(width) / g.background_width(), sy = double(height) / g.background_height();
        std::size_t count = static_cast<std::size_t>(g.element_count());
        std::vector<PlacedElement> elements;
        elements.reserve(count);
        std::vector<ElementDrawing> drawings;
        drawings.reserve(count);
        std::vector<DrawingInputs> inputs;
        inputs.reserve(count);
        const bool same_size = f.width == width && f.height == height;
        for (std::size_t i = 0; i < count; ++i) {
            elements.push_back(g.element(static_cast<int>(i)));
            inputs.push_back(inputs_of(elements.back(), night));
            bool as_before = same_size && i < f.inputs.size() && f.inputs[i] == inputs.back();
            // Taken over: the last frame's drawing is read below only where it changed.
            drawings.push_back(as_before ? std::move(f.drawings[i])
                                         : drawing_of(g, elements.back(), night, sx, sy, width, height));
        }
        // The kept layer: the leading static images that are never erased.
        std::size_t static_count = 0;
        while (static_count < count && elements[static_count].kind == ELEMENT_TYPE_STATIC_IMAGE &&
               (elements[static_count].shown.image_flags & ImageErase) == 0)
            ++static_count;
        std::vector<Look> static_looks;
        for (std::size_t i = 0; i < static_count; ++i) static_looks.push_back(drawings[i].look);

        bool whole = f.static_layer.empty() || f.in_panel != (in_panel != nullptr) || f.width != width ||
                     f.height != height || f.static_count != static_count || f.static_looks != static_looks ||
                     f.drawings.size() != count;
        // The layer's images only when the layer is made: they are let go
        // once it is.
        std::vector<const Image*> images(count, nullptr);
        for (std::size_t i = whole ? 0 : static_count; i < count; ++i) {
            const Look& look = drawings[i].look;
            if (look.drawn)
                images[i] = image_of(g, gauge, look.bitmap, look.transparent, look.dim, static_cast<int>(i));
            if (!error.empty()) return false;
        }
        if (whole) {
            f = GaugeFrame{};
            f.width = width;
            f.height = height;
            f.in_panel = in_panel != nullptr;
            if (!f.in_panel) f.frame = Image(width, height);
            f.static_count = static_count;
            f.static_looks = static_looks;
            f.static_layer = Image(width, height);
            for (std::size_t i = 0; i < static_count; ++i)
                if (drawings[i].look.drawn) composite(*images[i], drawings[i], f.static_layer.get());
            // The faces live on in the layer: their images (the largest
            // bitmaps, four bytes a pixel) are made again only when the layer
            // is, at night or at another size.
            for (std::size_t i = 0; i < static_count; ++i) {
                const Look& look = drawings[i].look;
                bool used_later = false;
                for (std::size_t j = static_count; j < count; ++j)
                    used_later = used_later || (drawings[j].look.drawn && drawings[j].look.bitmap == look.bitmap);
                if (look.drawn && !used_later) {
                    kept.images.erase(std::make_tuple(gauge, look.bitmap, look.transparent, look.dim));
                    kept.images.erase(std::make_tuple(gauge, look.bitmap, look.transparent, false));
                }
            }
            pixman_region32_union_rect(damage, damage, 0, 0, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height));
        } else if (repaint) {
            pixman_region32_union_rect(damage, damage, 0, 0, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height));
        } else {
            for (std::size_t i = static_count; i < count; ++i) {
                const ElementDrawing& before = f.drawings[i];
                if (drawings[i].look == before.look) continue;
                for (const std::vector<Box>& bands : {std::cref(before.bands), std::cref(drawings[i].bands)})
                    for (const Box& b : bands)
                        pixman_region32_union_rect(damage, damage, b.x1, b.y1, static_cast<unsigned>(b.x2 - b.x1),
                                                   static_cast<unsigned>(b.y2 - b.y1));
            }
        }
        f.drawings = std::move(drawings);
        f.inputs = std::move(inputs);
        if (!pixman_region32_not_empty(damage)) return true;

        pixman_image_t* target = in_panel != nullptr ? (*in_panel)() : f.frame.get();
        copy_within(f.static_layer.get(), target, damage);
        pixman_image_set_clip_region32(target, damage);
        for (std::size_t i = static_count; i < count; ++i) {
            if (!f.drawings[i].look.drawn) continue;
            const Box& b = f.drawings[i].box;
            pixman_box32_t box{b.x1, b.y1, b.x2, b.y2};
            if (b.empty() || pixman_region32_contains_rectangle(damage, &box) == PIXMAN_REGION_OUT) continue;
            draw_element(f, i, *images[i], f.drawings[i], target, damage);
        }
        pixman_image_set_clip_region32(target, nullptr);
        int boxes = 0;
        const pixman_box32_t* rects = pixman_region32_rectangles(damage, &boxes);
        for (int i = 0; i < boxes; ++i)
            repainted += static_cast<long long>(rects[i].x2 - rects[i].x1) * (rects[i].y2 - rects[i].y1);
        return true;
    }
};

// The size a placement draws its gauge at, in a width no background and
// no placement within the limits can overflow (a bitmap may say it is
// 2^31 - 1 wide): the caller refuses what passes the limits.
std::pair<long long, long long> size_of(const PanelHost& host, const Placement& p) {
    long long bw = host.background_width(p.gauge), bh = host.background_height(p.gauge);
    long long w = p.width, h = p.height;
    if (w == 0 && h == 0) return {bw, bh};
    // One side given: the other keeps the background's proportions.
    if (h == 0) h = bw > 0 ? std::llround(double(bh) * double(w) / double(bw)) : 0;
    if (w == 0) w = bh > 0 ? std::llround(double(bw) * double(h) / double(bh)) : 0;
    return {std::max(w, 1LL), std::max(h, 1LL)};
}

// By placement (gauge, x, y, width, height): whether it overlaps no other.
std::vector<bool> alone_of(const std::vector<std::tuple<int, int, int, int, int>>& layout) {
    std::vector<bool> alone(layout.size(), true);
    for (std::size_t i = 0; i < layout.size(); ++i)
        for (std::size_t j = i + 1; j < layout.size(); ++j) {
            auto [gi, xi, yi, wi, hi] = layout[i];
            auto [gj, xj, yj, wj, hj] = layout[j];
            if (xi < xj + wj && xj < xi + wi && yi < yj + hj && yj < yi + hi) alone[i] = alone[j] = false;
        }
    return alone;
}

Frame draw_with(PanelHost& host, Renderer::Kept& kept, bool resize_generates, const std::vector<Placement>& placements,
                const FrameOptions& options) {
    Frame frame;
    auto refuse = [&](const std::string& why) {
        frame.error = why;
        return std::move(frame);
    };
    if (placements.empty()) return refuse("panel: no gauge to draw");
    int panel_width = 0, panel_height = 0;
    std::vector<std::tuple<int, int, int, int, int>> layout;
    for (const auto& p : placements) {
        if (!host.loaded(p.gauge)) return refuse("panel: gauge " + std::to_string(p.gauge) + " is not in the panel");
        const std::string name = host.module_name(p.gauge);
        if (host.background_width(p.gauge) <= 0 || host.background_height(p.gauge) <= 0)
            return refuse(name + ": the gauge is not installed or has no background bitmap, so it cannot be drawn" +
                          (host.running() ? "" : " (start the panel first)"));
        if (p.width < 0 || p.height < 0 || p.width > kMaxImageSide || p.height > kMaxImageSide)
            return refuse(name + ": cannot be drawn " + std::to_string(p.width) + "x" + std::to_string(p.height) +
                          " pixels; a gauge is drawn 1 to " + std::to_string(kMaxImageSide) + " pixels a side");
        auto [w, h] = size_of(host, p);
        if (w > kMaxImageSide || h > kMaxImageSide)
            return refuse(name + ": drawn " + std::to_string(w) + "x" + std::to_string(h) +
                          " pixels it would pass the limit of " + std::to_string(kMaxImageSide) + " a side");
        if (p.x < 0 || p.y < 0 || p.x > kMaxImageSide || p.y > kMaxImageSide)
            return refuse(name + ": placed at " + std::to_string(p.x) + ", " + std::to_string(p.y) +
                          "; a gauge is placed at 0 to " + std::to_string(kMaxImageSide) + " on each axis");
        for (const auto& earlier : layout)
            if (std::get<0>(earlier) == p.gauge) return refuse(name + ": the gauge is placed twice in one frame");
        panel_width = std::max(panel_width, p.x + static_cast<int>(w));
        panel_height = std::max(panel_height, p.y + static_cast<int>(h));
        layout.emplace_back(p.gauge, p.x, p.y, static_cast<int>(w), static_cast<int>(h));
    }
    if (panel_width > kMaxImageSide || panel_height > kMaxImageSide)
        return refuse("panel: the gauges placed reach " + std::to_string(panel_width) + "x" +
                      std::to_string(panel_height) + " pixels; a panel is at most " + std::to_string(kMaxImageSide) +
                      " a side");

    // A gauge drawn at a new size is generated again first.
    for (const auto& [gauge, x, y, w, h] : layout) {
        auto last = kept.drawn_size.find(gauge);
        std::pair<int, int> before = last != kept.drawn_size.end()
                                         ? last->second
                                         : std::pair{host.background_width(gauge), host.background_height(gauge)};
        if (resize_generates && before != std::pair{w, h} && host.running()) generate_for_new_size(host, gauge);
        kept.drawn_size[gauge] = {w, h};
    }

    bool night = options.night || host.token(kPanelLightToken) == 1.0;
    if (options.night_tint != kept.night_tint) {
        // Every dimmed picture kept is of the old tint: all is drawn afresh.
        for (auto it = kept.images.begin(); it != kept.images.end();)
            it = std::get<3>(it->first) ? kept.images.erase(it) : std::next(it);
        kept.gauges.clear();
        kept.panel = Image();
        kept.night_tint = options.night_tint;
    }
    Pass pass{host, kept, {}};
    bool repaint = kept.repaint;
    kept.repaint = false;
    bool whole_panel = kept.panel.empty() || kept.layout != layout || repaint;
    if (whole_panel) {
        // Drawn over whole below; a panel of the same size is drawn into again.
        if (kept.panel.empty() || kept.panel.shared() || kept.panel.width() != panel_width ||
            kept.panel.height() != panel_height)
            kept.panel = Image(panel_width, panel_height);
        if (kept.layout != layout) kept.alone = alone_of(layout);
        kept.layout = layout;
    }
    // A gauge that overlaps no other is drawn straight into the panel's
    // pixels, whole into a new or newly laid out panel; the others into
    // frames of their own, laid on the panel where they changed (and, in a
    // panel drawn whole, wherever no gauge of the first kind lies).
    pixman_region32_t panel_damage, alone_damage;
    pixman_region32_init(&panel_damage);
    pixman_region32_init(&alone_damage);
    if (whole_panel) {
        pixman_region32_union_rect(&panel_damage, &panel_damage, 0, 0, static_cast<unsigned>(panel_width),
                                   static_cast<unsigned>(panel_height));
        for (std::size_t p = 0; p < layout.size(); ++p) {
            if (!kept.alone[p]) continue;
            auto [gauge, x, y, w, h] = layout[p];
            pixman_region32_t box;
            pixman_region32_init_rect(&box, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
            pixman_region32_subtract(&panel_damage, &panel_damage, &box);
            pixman_region32_fini(&box);
        }
    }
    std::vector<pixman_image_t*> views;
    auto drop_views = [&] {
        for (pixman_image_t* view : views) pixman_image_unref(view);
    };
    for (std::size_t p = 0; p < layout.size(); ++p) {
        auto [gauge, x, y, w, h] = layout[p];
        const bool alone = kept.alone[p];
        const std::function<pixman_image_t*()> in_panel = [&, x = x, y = y, w = w, h = h] {
            // The last frame handed out may still be held: it keeps its pixels.
            if (kept.panel.shared()) kept.panel = kept.panel.copy();
            std::uint32_t* corner = kept.panel.bits() + static_cast<std::ptrdiff_t>(y) * kept.panel.stride() + x;
            views.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, corner, kept.panel.stride() * 4));
            return views.back();
        };
        pixman_region32_t damage;
        pixman_region32_init(&damage);
        bool ok = pass.draw_gauge(gauge, w, h, night, repaint || (alone && whole_panel), alone ? &in_panel : nullptr,
                                  &damage, frame.repainted);
        if (ok) {
            pixman_region32_translate(&damage, x, y);
            pixman_region32_union(alone ? &alone_damage : &panel_damage, alone ? &alone_damage : &panel_damage,
                                  &damage);
        }
        pixman_region32_fini(&damage);
        if (!ok) {
            drop_views();
            pixman_region32_fini(&panel_damage);
            pixman_region32_fini(&alone_damage);
            // The kept frame of this gauge may be half drawn: start it afresh.
            kept.gauges.erase(gauge);
            kept.panel = Image();
            return refuse(pass.error);
        }
    }
    drop_views();
    if (pixman_region32_not_empty(&panel_damage)) {
        if (kept.panel.shared()) kept.panel = kept.panel.copy();
        pixman_image_set_clip_region32(kept.panel.get(), &panel_damage);
        pixman_color_t clear{0, 0, 0, 0};
        pixman_box32_t all{0, 0, panel_width, panel_height};
        pixman_image_fill_boxes(PIXMAN_OP_SRC, kept.panel.get(), &clear, 1, &all);
        for (std::size_t p = 0; p < layout.size(); ++p) {
            if (kept.alone[p]) continue;
            auto [gauge, x, y, w, h] = layout[p];
            pixman_image_composite32(PIXMAN_OP_OVER, kept.gauges[gauge].frame.get(), nullptr, kept.panel.get(), 0, 0, 0,
                                     0, x, y, w, h);
        }
        pixman_image_set_clip_region32(kept.panel.get(), nullptr);
    }
    // What changed since the last frame, for a caller that keeps what it
    // made of it: all of it when laid out afresh or marked by the overlay.
    if (whole_panel || options.overlay) {
        frame.damage.push_back(pixman_box32_t{0, 0, panel_width, panel_height});
    } else {
        pixman_region32_union(&panel_damage, &panel_damage, &alone_damage);
        int count = 0;
        const pixman_box32_t* rects = pixman_region32_rectangles(&panel_damage, &count);
        // Past a few dozen rectangles their box is as good.
        if (count > 32)
            frame.damage.push_back(*pixman_region32_extents(&panel_damage));
        else
            frame.damage.assign(rects, rects + count);
    }
    pixman_region32_fini(&panel_damage);
    pixman_region32_fini(&alone_damage);

    // The frame shares the kept panel's pixels; the overlay is drawn on a
    // copy, never kept.
    frame.image = options.overlay ? kept.panel.copy() : kept.panel.share();
    if (options.overlay) {
        std::vector<OverlayGauge> marked;
        for (const auto& [gauge, x, y, w, h] : layout) marked.push_back(OverlayGauge{gauge, x, y, w, h});
        draw_overlay(frame.image, host, marked);
    }
    return frame;
}

}  // namespace

Renderer::Renderer(PanelHost& host, bool resize_generates)
    : host_(host), resize_generates_(resize_generates), kept_(std::make_unique<Kept>()) {}

Renderer::~Renderer() = default;

Frame Renderer::draw(const std::vector<Placement>& placements, const FrameOptions& options) {
    return draw_with(host_, *kept_, resize_generates_, placements, options);
}

void Renderer::repaint() { kept_->repaint = true; }

Frame Renderer::draw_full(const std::vector<Placement>& placements, const FrameOptions& options) {
    Kept fresh;
    return draw_with(host_, fresh, false, placements, options);
}

}  // namespace panel_host
