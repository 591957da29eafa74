// One gauge's kept frame brought up to date (gauge_frame.h), in steps: the
// elements as they stand now, the kept layer of the face made again where
// it changed, what changed since the last frame, and those pixels
// repainted from the layer with the moving elements over it.
#include "render/gauge_frame.h"

#include "common/bytes.h"
#include "panel/gauge_view.h"
#include "render/needle_rotate.h"

namespace panel_host {

namespace {

using drawing::DrawingInputs;
using drawing::ElementDrawing;
using drawing::Look;

// The gauge's elements as they stand now, each with what its drawing is
// made from and its drawing.
struct Elements {
    std::vector<PlacedElement> placed;
    std::vector<DrawingInputs> inputs;
    std::vector<ElementDrawing> drawings;
};

// An element shown as before at the same size keeps its drawing, taken
// over from the last frame's: that one is read afterwards only where the
// element changed.
Elements elements_now(const GaugeView& g, GaugeFrame& f, int width, int height, bool night) {
    double sx = double(width) / g.background_width(), sy = double(height) / g.background_height();
    std::size_t count = static_cast<std::size_t>(g.element_count());
    Elements now;
    now.placed.reserve(count);
    now.drawings.reserve(count);
    now.inputs.reserve(count);
    const bool same_size = f.width == width && f.height == height;
    for (std::size_t i = 0; i < count; ++i) {
        now.placed.push_back(g.element(static_cast<int>(i)));
        now.inputs.push_back(drawing::inputs_of(now.placed.back(), night));
        bool as_before = same_size && i < f.inputs.size() && f.inputs[i] == now.inputs.back();
        now.drawings.push_back(as_before ? std::move(f.drawings[i])
                                         : drawing::drawing_of(g, now.placed.back(), night, sx, sy, width, height));
    }
    return now;
}

// The kept layer: the leading static images that are never erased.
std::size_t static_count_of(const std::vector<PlacedElement>& elements) {
    std::size_t count = 0;
    while (count < elements.size() && elements[count].kind == ELEMENT_TYPE_STATIC_IMAGE &&
           (elements[count].shown.image_flags & ImageErase) == 0)
        ++count;
    return count;
}

// The moving elements' old and new pixels, for each whose look changed.
void add_changed_looks(const GaugeFrame& f, const std::vector<ElementDrawing>& drawings, pixman_region32_t* damage) {
    for (std::size_t i = f.static_count; i < drawings.size(); ++i) {
        const ElementDrawing& before = f.drawings[i];
        if (drawings[i].look == before.look) continue;
        for (const std::vector<PixelBox>& bands : {std::cref(before.bands), std::cref(drawings[i].bands)})
            for (const PixelBox& b : bands)
                pixman_region32_union_rect(damage, damage, b.x, b.y, static_cast<unsigned>(b.width),
                                           static_cast<unsigned>(b.height));
    }
}

long long pixels_of(pixman_region32_t* region) {
    long long pixels = 0;
    int boxes = 0;
    const pixman_box32_t* rects = pixman_region32_rectangles(region, &boxes);
    for (int i = 0; i < boxes; ++i)
        pixels += static_cast<long long>(rects[i].x2 - rects[i].x1) * (rects[i].y2 - rects[i].y1);
    return pixels;
}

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

    // The images of the drawn elements from `first` on, by element; false
    // with `error` set when one cannot be made.
    bool images_of(const GaugeView& g, int gauge, const std::vector<ElementDrawing>& drawings, std::size_t first,
                   std::vector<const Image*>& images) {
        images.assign(drawings.size(), nullptr);
        for (std::size_t i = first; i < drawings.size(); ++i) {
            const Look& look = drawings[i].look;
            if (look.drawn)
                images[i] = image_of(g, gauge, look.bitmap, look.transparent, look.dim, static_cast<int>(i));
            if (!error.empty()) return false;
        }
        return true;
    }

    // The frame made afresh, its face composed into the kept layer.
    void make_layer(GaugeFrame& f, int gauge, const GaugeToDraw& what, std::size_t static_count,
                    const std::vector<Look>& static_looks, const std::vector<ElementDrawing>& drawings,
                    const std::vector<const Image*>& images) {
        f = GaugeFrame{};
        f.width = what.width;
        f.height = what.height;
        f.in_panel = what.in_panel != nullptr;
        if (!f.in_panel) f.frame = Image(what.width, what.height);
        f.static_count = static_count;
        f.static_looks = static_looks;
        f.static_layer = Image(what.width, what.height);
        for (std::size_t i = 0; i < static_count; ++i)
            if (drawings[i].look.drawn) drawing::composite(*images[i], drawings[i], f.static_layer.get());
        // The faces live on in the layer: their images (the largest
        // bitmaps, four bytes a pixel) are made again only when the layer
        // is, at night or at another size.
        for (std::size_t i = 0; i < static_count; ++i) {
            const Look& look = drawings[i].look;
            bool used_later = false;
            for (std::size_t j = static_count; j < drawings.size(); ++j)
                used_later = used_later || (drawings[j].look.drawn && drawings[j].look.bitmap == look.bitmap);
            if (look.drawn && !used_later) {
                kept.images.erase(std::make_tuple(gauge, look.bitmap, look.transparent, look.dim));
                kept.images.erase(std::make_tuple(gauge, look.bitmap, look.transparent, false));
            }
        }
    }

    // Draws a moving element: a scaled one from its sampled image (made
    // when its look is new), anything else straight from its bitmap.
    void draw_element(GaugeFrame& f, std::size_t i, const Image& source, const ElementDrawing& d,
                      pixman_image_t* destination, pixman_region32_t* within) {
        const Image* sampled = drawing::turned(d) ? nullptr : sampled_of(f, i, source, d);
        if (sampled == nullptr) {
            drawing::composite(source, d, destination, within);
            return;
        }
        pixman_image_composite32(PIXMAN_OP_OVER, sampled->get(), nullptr, destination, 0, 0, 0, 0, d.box.x, d.box.y,
                                 d.box.width, d.box.height);
    }

    // The element's image of its box, kept for its look; none where it is
    // drawn from its bitmap.
    const Image* sampled_of(GaugeFrame& f, std::size_t i, const Image& source, const ElementDrawing& d) {
        if (!drawing::worth_sampling(d)) return nullptr;
        if (f.sampled.size() <= i) {
            f.sampled.resize(i + 1);
            f.sampled_looks.resize(i + 1);
        }
        if (!f.sampled[i].empty() && f.sampled_looks[i] == d.look) return &f.sampled[i];
        Image out = drawing::sampled_box(source, d);
        if (out.empty()) return nullptr;
        f.sampled[i] = std::move(out);
        f.sampled_looks[i] = d.look;
        return &f.sampled[i];
    }

    // The pixels of `damage`: the kept layer copied, the moving elements
    // that reach into it drawn over it.
    void repaint(GaugeFrame& f, pixman_image_t* target, pixman_region32_t* damage,
                 const std::vector<const Image*>& images) {
        copy_within(f.static_layer.get(), target, damage);
        pixman_image_set_clip_region32(target, damage);
        for (std::size_t i = f.static_count; i < f.drawings.size(); ++i) {
            if (!f.drawings[i].look.drawn) continue;
            const PixelBox& b = f.drawings[i].box;
            pixman_box32_t box = drawing::pixman_box_of(b);
            if (b.empty() || pixman_region32_contains_rectangle(damage, &box) == PIXMAN_REGION_OUT) continue;
            draw_element(f, i, *images[i], f.drawings[i], target, damage);
        }
        pixman_image_set_clip_region32(target, nullptr);
    }

    Repainted draw_gauge(const GaugeToDraw& what, pixman_region32_t* damage) {
        const GaugeView g(host, what.gauge);
        GaugeFrame& f = kept.gauges[what.gauge];
        Elements now = elements_now(g, f, what.width, what.height, what.night);
        const std::size_t count = now.placed.size();
        const std::size_t static_count = static_count_of(now.placed);
        std::vector<Look> static_looks;
        for (std::size_t i = 0; i < static_count; ++i) static_looks.push_back(now.drawings[i].look);

        bool whole = f.static_layer.empty() || f.in_panel != (what.in_panel != nullptr) || f.width != what.width ||
                     f.height != what.height || f.static_count != static_count || f.static_looks != static_looks ||
                     f.drawings.size() != count;
        // The layer's images only when the layer is made: they are let go
        // once it is.
        std::vector<const Image*> images;
        if (!images_of(g, what.gauge, now.drawings, whole ? 0 : static_count, images)) return Repainted{0, error};
        if (whole || what.repaint) {
            if (whole) make_layer(f, what.gauge, what, static_count, static_looks, now.drawings, images);
            pixman_region32_union_rect(damage, damage, 0, 0, static_cast<unsigned>(what.width),
                                       static_cast<unsigned>(what.height));
        } else {
            add_changed_looks(f, now.drawings, damage);
        }
        f.drawings = std::move(now.drawings);
        f.inputs = std::move(now.inputs);
        if (!pixman_region32_not_empty(damage)) return Repainted{};

        repaint(f, what.in_panel != nullptr ? (*what.in_panel)() : f.frame.get(), damage, images);
        return Repainted{pixels_of(damage), {}};
    }
};

}  // namespace

Repainted draw_gauge(PanelHost& host, Renderer::Kept& kept, const GaugeToDraw& what, pixman_region32_t* damage) {
    Pass pass{host, kept, {}};
    return pass.draw_gauge(what, damage);
}

}  // namespace panel_host
