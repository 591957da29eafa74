// The drawing of one element (element_drawing.h): its look and transform,
// the frame pixels it may touch worked out from its outline, and the
// compositing through pixman or our own rotation.
#include "render/element_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/needle_rotate.h"

namespace panel_host::drawing {

namespace {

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

// The frame -> bitmap transform in pixman's fixed point.
bool reverse_of(const ElementDrawing& d, pixman_transform& fixed) {
    pixman_f_transform reverse;
    return pixman_f_transform_invert(&reverse, &d.forward) &&
           pixman_transform_from_pixman_f_transform(&fixed, &reverse);
}

void composite_fixed(const Image& source, const pixman_transform& fixed, const std::vector<PixelBox>& bands,
                     pixman_image_t* destination, pixman_region32_t* within) {
    pixman_image_set_transform(source.get(), &fixed);
    pixman_image_set_filter(source.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (const PixelBox& b : bands) {
        pixman_box32_t box = pixman_box_of(b);
        if (within != nullptr && pixman_region32_contains_rectangle(within, &box) == PIXMAN_REGION_OUT) continue;
        pixman_image_composite32(PIXMAN_OP_OVER, source.get(), nullptr, destination, b.x, b.y, 0, 0, b.x, b.y, b.width,
                                 b.height);
    }
    pixman_image_set_transform(source.get(), nullptr);
}

}  // namespace

DrawingInputs inputs_of(const PlacedElement& e, bool night) {
    const ElementView& v = e.shown;
    return DrawingInputs{e.kind,        e.position,       e.pivot,    v.visible,  v.bitmap_id,
                         v.image_flags, v.needle_degrees, v.offset_x, v.offset_y, night};
}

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
    d.box =
        PixelBox::between(clamp(first_pixel_after(left), frame_width), clamp(first_pixel_after(top), frame_height),
                          clamp(first_pixel_from(right), frame_width), clamp(first_pixel_from(bottom), frame_height));
    if (d.box.empty()) return d;
    if (element.kind != ELEMENT_TYPE_NEEDLE) {
        d.bands.push_back(d.box);
        return d;
    }
    const int box_bottom = d.box.y + d.box.height;
    for (int y1 = d.box.y; y1 < box_bottom; y1 += kBandRows) {
        int y2 = std::min(y1 + kBandRows, box_bottom);
        double band_left, band_right;
        if (!columns_within(corners, y1 + 0.5, y2 - 0.5, band_left, band_right)) continue;
        PixelBox band = PixelBox::between(clamp(first_pixel_after(band_left), frame_width), y1,
                                          clamp(first_pixel_from(band_right), frame_width), y2);
        if (!band.empty()) d.bands.push_back(band);
    }
    return d;
}

bool turned(const ElementDrawing& d) { return d.forward.m[0][1] != 0.0 || d.forward.m[1][0] != 0.0; }

void composite(const Image& source, const ElementDrawing& d, pixman_image_t* destination, pixman_region32_t* within) {
    pixman_transform fixed;
    if (d.box.empty() || !reverse_of(d, fixed)) return;
    if (turned(d)) {
        for (const PixelBox& b : d.bands) draw_turned(source, fixed, destination, pixman_box_of(b), within);
        return;
    }
    composite_fixed(source, fixed, d.bands, destination, within);
}

bool worth_sampling(const ElementDrawing& d) {
    const auto& m = d.forward.m;
    bool whole_pixels =
        m[0][0] == 1.0 && m[1][1] == 1.0 && m[0][2] == std::floor(m[0][2]) && m[1][2] == std::floor(m[1][2]);
    return !whole_pixels && !d.box.empty();
}

Image sampled_box(const Image& source, const ElementDrawing& d) {
    pixman_transform fixed;
    if (!reverse_of(d, fixed)) return Image();
    for (int row = 0; row < 2; ++row) {
        std::int64_t moved = std::int64_t(fixed.matrix[row][0]) * d.box.x +
                             std::int64_t(fixed.matrix[row][1]) * d.box.y + fixed.matrix[row][2];
        if (moved < INT32_MIN || moved > INT32_MAX) return Image();
        fixed.matrix[row][2] = static_cast<pixman_fixed_t>(moved);
    }
    Image out(d.box.width, d.box.height);
    composite_fixed(source, fixed, {PixelBox{0, 0, out.width(), out.height()}}, out.get(), nullptr);
    return out;
}

}  // namespace panel_host::drawing
