// The renderer's Cairo references (cairo_frame.h).
#include "cairo_frame.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "panel/gauge_view.h"

namespace bench {

using namespace panel_host;

namespace {

// The host's bitmap as a Cairo surface: the same pixels the renderer
// composes (opaque, or clear where the transparent colour is).
cairo_surface_t* surface_of(const Bitmap& bitmap, bool transparent) {
    ImageResult converted = image_of_bitmap(bitmap, transparent);
    // Thrown before a Cairo surface exists, so a failed conversion leaves nothing to destroy.
    if (!converted.ok()) throw std::runtime_error(converted.error);
    const Image& image = converted.image;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width(), image.height());
    // Cairo wants a flush before its pixels are touched directly and cairo_surface_mark_dirty
    // after they are written, or it may go on using what it had cached.
    cairo_surface_flush(surface);
    auto* to = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Row by row, because the two strides may differ; a pixel is 4 bytes on both sides.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(to + static_cast<std::ptrdiff_t>(y) * stride,
                    image.bits() + static_cast<std::ptrdiff_t>(y) * image.stride(),
                    static_cast<std::size_t>(image.width()) * 4);
    cairo_surface_mark_dirty(surface);
    return surface;
}

// How much of each colour the night leaves (the renderer's kNightBrightness).
double night_dim_alpha() { return 1.0 - kNightBrightness / 255.0; }

// The element's bitmap placed as the renderer places it, frame pixels to
// bitmap pixels in pixman's 16.16 (a needle's pivot pixel onto its
// position, turned; a slider by its whole-pixel offset; all at the gauge's
// scale), moved by the gauge's corner (x, y) in 16.16 itself: every sample
// point is the renderer's. False past 16.16's range.
bool reverse_of(const PlacedElement& element, double sx, double sy, int x, int y, cairo_matrix_t& out) {
    const ElementView& view = element.shown;
    // The forward transform takes bitmap pixels to frame pixels. Each call adds its step after
    // those already there, so the steps apply in the order written.
    pixman_f_transform forward, reverse;
    pixman_f_transform_init_identity(&forward);
    if (element.kind == ELEMENT_TYPE_NEEDLE) {
        double radians = view.needle_degrees * 3.14159265358979323846 / 180.0;
        // The half pixels make the pixel centres meet: with a pivot of (10, 40) and a position of
        // (50, 50), the point (10.5, 40.5) goes to the origin, is turned there and lands on (50.5,
        // 50.5).
        pixman_f_transform_translate(&forward, nullptr, -(element.pivot.x + 0.5), -(element.pivot.y + 0.5));
        pixman_f_transform_rotate(&forward, nullptr, std::cos(radians), std::sin(radians));
        pixman_f_transform_translate(&forward, nullptr, element.position.x + 0.5, element.position.y + 0.5);
    } else if (element.kind == ELEMENT_TYPE_SLIDER) {
        // Rounded before the scaling, so the whole pixels are the gauge's own: an offset of 2.6
        // becomes 3, which at a scale of 1.5 is 4.5 frame pixels.
        pixman_f_transform_translate(&forward, nullptr, element.position.x + std::lround(view.offset_x),
                                     element.position.y + std::lround(view.offset_y));
    } else {
        pixman_f_transform_translate(&forward, nullptr, element.position.x, element.position.y);
    }
    // Last, so that positions grow with the bitmap: a position of 20 at a scale of 1.5 lies 30
    // pixels from the gauge's corner.
    pixman_f_transform_scale(&forward, nullptr, sx, sy);
    pixman_transform fixed;
    // The inversion fails for a transform that cannot be undone, such as a scale of 0, and the
    // conversion for an entry too large for 16.16. `out` is then left unset.
    if (!pixman_f_transform_invert(&reverse, &forward) || !pixman_transform_from_pixman_f_transform(&fixed, &reverse))
        return false;
    auto at = [&](int row, int column) { return double(fixed.matrix[row][column]) / 65536.0; };
    // The corner goes through the matrix as whole 16.16 numbers, with no second rounding. At a
    // scale of 2 the entry is 32768 (0.5); a corner at x = 100 takes off 3276800, which is 50.0,
    // so frame pixel 100 reads from bitmap pixel 0. The products need 64 bits: an entry of 131072
    // times 20000 is already past 32.
    double x0 = double(std::int64_t(fixed.matrix[0][2]) - std::int64_t(fixed.matrix[0][0]) * x -
                       std::int64_t(fixed.matrix[0][1]) * y) /
                65536.0;
    double y0 = double(std::int64_t(fixed.matrix[1][2]) - std::int64_t(fixed.matrix[1][0]) * x -
                       std::int64_t(fixed.matrix[1][1]) * y) /
                65536.0;
    // Cairo takes the matrix column by column (xx, yx, xy, yy), hence (1, 0) before (0, 1).
    cairo_matrix_init(&out, at(0, 0), at(1, 0), at(0, 1), at(1, 1), x0, y0);
    return true;
}

// Paints the element's bitmap with bilinear filtering where it goes (the
// context at device pixels: no transform of its own).
void paint_element(cairo_t* cr, cairo_surface_t* surface, const PlacedElement& element, double sx, double sy, int x,
                   int y) {
    cairo_matrix_t reverse;
    // An element whose transform cannot be expressed is left out of the frame.
    if (!reverse_of(element, sx, sy, x, y, reverse)) return;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    // A pattern's matrix leads from the context to the surface, which is why the reverse transform
    // is wanted here. Beyond the bitmap's edges the pattern is clear by default, so painting
    // everywhere adds nothing there.
    cairo_pattern_set_matrix(pattern, &reverse);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    // The context holds its own reference to the pattern; this lets go of ours.
    cairo_pattern_destroy(pattern);
}

// A copy of the surface darkened as at night: black at the night's alpha
// over it with ATOP, each colour channel scaled, the coverage kept.
cairo_surface_t* dimmed_copy(cairo_surface_t* from) {
    // The caller owns the copy and must destroy it.
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(from),
                                                      cairo_image_surface_get_height(from));
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, from, 0, 0);
    // SOURCE copies colour and alpha as they are, with no blending into the new surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    // Black with ATOP leaves each channel times (1 - alpha), that is kNightBrightness / 255, and
    // does not change the alpha. Were the brightness 51, the alpha would be 0.8 and a channel of
    // 200 would become 40.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    cairo_set_source_rgba(cr, 0, 0, 0, night_dim_alpha());
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(out);
    return out;
}

// An element flagged ImageBright keeps its full colour at night.
bool dims(const PlacedElement& element, bool night) { return night && (element.shown.image_flags & ImageBright) == 0; }

// The leading static images that are never erased: a gauge's face.
std::size_t face_count(const GaugeView& gauge) {
    // Counting stops at the first element that is not such an image: for static, static, needle,
    // static the answer is 2, since the last image has to be painted over the needle. Hidden
    // images count too.
    std::size_t count = 0;
    while (static_cast<int>(count) < gauge.element_count()) {
        PlacedElement e = gauge.element(static_cast<int>(count));
        if (e.kind != ELEMENT_TYPE_STATIC_IMAGE || (e.shown.image_flags & ImageErase) != 0) break;
        ++count;
    }
    return count;
}

void clear(cairo_t* cr) {
    // Save and restore bring the caller's operator back, as CLEAR would otherwise erase whatever
    // is painted next.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
}

Image picture_of(cairo_surface_t* target) {
    // Drawing still pending must reach the pixels before they are read.
    cairo_surface_flush(target);
    int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    Image out(width, height);
    const auto* from = cairo_image_surface_get_data(target);
    int stride = cairo_image_surface_get_stride(target);
    for (int y = 0; y < height; ++y)
        std::memcpy(out.bits() + static_cast<std::ptrdiff_t>(y) * out.stride(),
                    from + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(width) * 4);
    return out;
}

}  // namespace

CairoSurfaces::~CairoSurfaces() {
    for (auto* kind : {&plain_, &dimmed_})
        for (auto& [key, surface] : *kind) cairo_surface_destroy(surface);
}

cairo_surface_t* CairoSurfaces::plain(int gauge, UINT32 id, bool transparent) {
    Key key{gauge, id, transparent};
    auto found = plain_.find(key);
    if (found != plain_.end()) return found->second;
    // Reached only when nothing is cached. A missing bitmap is not remembered, so it is looked up
    // again at the next call.
    const Bitmap* bitmap = GaugeView(host_, gauge).bitmap(id);
    if (bitmap == nullptr) return nullptr;
    // The cache keeps ownership: callers must not destroy the surface, nor use it after drop(). If
    // surface_of throws, no entry is left behind, as the right side is evaluated first.
    return plain_[key] = surface_of(*bitmap, transparent);
}

cairo_surface_t* CairoSurfaces::dimmed(int gauge, UINT32 id, bool transparent) {
    Key key{gauge, id, transparent};
    auto found = dimmed_.find(key);
    if (found != dimmed_.end()) return found->second;
    // The dark copy is made from the plain surface, so asking for one caches both.
    cairo_surface_t* from = plain(gauge, id, transparent);
    if (from == nullptr) return nullptr;
    return dimmed_[key] = dimmed_copy(from);
}

void CairoSurfaces::drop(int gauge, UINT32 id, bool transparent) {
    for (auto* kind : {&plain_, &dimmed_}) {
        auto found = kind->find(Key{gauge, id, transparent});
        // Dropping what was not made is harmless, and a dropped surface is made again when next
        // asked for.
        if (found == kind->end()) continue;
        cairo_surface_destroy(found->second);
        kind->erase(found);
    }
}

// --- The straightforward host -------------------------------------------------

CairoPanel::CairoPanel(BenchPanel& panel) : panel_(panel), surfaces_(panel.host) {
    target_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, panel.width, panel.height);
    cr_ = cairo_create(target_);
}

CairoPanel::~CairoPanel() {
    cairo_destroy(cr_);
    cairo_surface_destroy(target_);
}

void CairoPanel::draw(bool night) {
    cairo_t* cr = cr_;
    PanelHost& host = panel_.host;
    clear(cr);
    for (const Placement& p : panel_.placements) {
        const GaugeView gauge(host, p.gauge);
        // Frame pixels per background pixel, separately across and down: a 200-pixel background
        // placed 300 wide gives 1.5.
        const double sx = double(p.width) / gauge.background_width(), sy = double(p.height) / gauge.background_height();
        cairo_save(cr);
        cairo_rectangle(cr, p.x, p.y, p.width, p.height);
        // A clip can only shrink, so the restore after the elements is what lets the next gauge
        // draw in its own rectangle.
        cairo_clip(cr);
        for (int i = 0; i < gauge.element_count(); ++i) {
            const PlacedElement element = gauge.element(i);
            if (!element.shown.visible) continue;
            bool transparent = (element.shown.image_flags & ImageTransparent) != 0;
            cairo_surface_t* surface = surfaces_.plain(p.gauge, element.shown.bitmap_id, transparent);
            if (surface == nullptr) continue;
            if (!dims(element, night)) {
                paint_element(cr, surface, element, sx, sy, p.x, p.y);
                continue;
            }
            // Darkened here and now, then drawn: nothing is kept.
            cairo_surface_t* dark = dimmed_copy(surface);
            paint_element(cr, dark, element, sx, sy, p.x, p.y);
            cairo_surface_destroy(dark);
        }
        cairo_restore(cr);
    }
    cairo_surface_flush(target_);
}

Image CairoPanel::picture() const { return picture_of(target_); }

// --- The best host ------------------------------------------------------------

CairoBestPanel::CairoBestPanel(BenchPanel& panel) : panel_(panel), surfaces_(panel.host) {
    target_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, panel.width, panel.height);
    cr_ = cairo_create(target_);
    // One face per placement, found by the same index. The vector is not resized afterwards, so
    // the references face_of returns stay valid.
    faces_.resize(panel.placements.size());
    const auto& all = panel.placements;
    // Each pair is tested once. The comparisons are strict, so gauges that merely touch count as
    // apart: one at x = 0, 100 wide, and one at x = 100 do not overlap. The result is not worked
    // out again, so it holds for the placements as they are now.
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j)
            if (all[i].x < all[j].x + all[j].width && all[j].x < all[i].x + all[i].width &&
                all[i].y < all[j].y + all[j].height && all[j].y < all[i].y + all[i].height)
                apart_ = false;
}

CairoBestPanel::~CairoBestPanel() {
    for (Face& face : faces_)
        if (face.surface != nullptr) cairo_surface_destroy(face.surface);
    cairo_destroy(cr_);
    cairo_surface_destroy(target_);
}

// The face at the gauge's size, made when first asked for by day or at
// night and kept until the other is.
CairoBestPanel::Face& CairoBestPanel::face_of(std::size_t placement, bool night) {
    Face& face = faces_[placement];
    // Day or night is all that is compared: a change to a static image shows when the face is next
    // made.
    if (face.surface != nullptr && face.night == night) return face;
    if (face.surface != nullptr) cairo_surface_destroy(face.surface);
    const Placement& p = panel_.placements[placement];
    const GaugeView gauge(panel_.host, p.gauge);
    face.night = night;
    face.static_count = face_count(gauge);
    // A new image surface starts out clear, so the face needs no clearing first.
    face.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height);
    cairo_t* cr = cairo_create(face.surface);
    const double sx = double(p.width) / gauge.background_width(), sy = double(p.height) / gauge.background_height();
    for (std::size_t i = 0; i < face.static_count; ++i) {
        const PlacedElement element = gauge.element(static_cast<int>(i));
        if (!element.shown.visible) continue;
        bool transparent = (element.shown.image_flags & ImageTransparent) != 0;
        cairo_surface_t* surface = surfaces_.of(p.gauge, element.shown.bitmap_id, transparent, dims(element, night));
        // Painted at corner (0, 0), since the face has the gauge's own coordinates; draw() moves
        // it to its place on the panel.
        if (surface != nullptr) paint_element(cr, surface, element, sx, sy, 0, 0);
    }
    cairo_destroy(cr);
    cairo_surface_flush(face.surface);
    // The face's bitmaps go unless a moving element shows one of them too.
    for (std::size_t i = 0; i < face.static_count; ++i) {
        const PlacedElement element = gauge.element(static_cast<int>(i));
        // Compared by id alone, whatever the transparency, so a surface may be kept without need
        // but one in use by a moving element is not dropped here.
        bool used_later = false;
        for (int j = static_cast<int>(face.static_count); j < gauge.element_count(); ++j)
            used_later = used_later || gauge.element(j).shown.bitmap_id == element.shown.bitmap_id;
        if (!used_later)
            surfaces_.drop(p.gauge, element.shown.bitmap_id, (element.shown.image_flags & ImageTransparent) != 0);
    }
    return face;
}

void CairoBestPanel::draw(bool night) {
    cairo_t* cr = cr_;
    PanelHost& host = panel_.host;
    const auto& placements = panel_.placements;
    // Where no gauge lies, the panel is cleared; each face is painted in
    // place of the pixels under it (over them where gauges overlap).
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    if (apart_) {
        // With the even-odd rule a point in the panel alone is inside one rectangle and is
        // cleared, while a point in a gauge is inside two and is left. Where two gauges overlapped
        // it would be three, which is why this path needs them apart.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_rectangle(cr, 0, 0, panel_.width, panel_.height);
        for (const Placement& p : placements) cairo_rectangle(cr, p.x, p.y, p.width, p.height);
        cairo_fill(cr);
    } else {
        // Overlapping faces are blended with what lies below, so the last frame has to go
        // completely.
        cairo_paint(cr);
    }
    cairo_restore(cr);
    for (std::size_t n = 0; n < placements.size(); ++n) {
        const Placement& p = placements[n];
        const GaugeView gauge(host, p.gauge);
        // Fetched before the moving elements are drawn, because it also sets static_count, where
        // their loop starts.
        Face& face = face_of(n, night);
        cairo_save(cr);
        cairo_rectangle(cr, p.x, p.y, p.width, p.height);
        // Needed for SOURCE below: without the clip, painting the face would also replace the
        // pixels outside it with clear ones.
        cairo_clip(cr);
        // SOURCE replaces the last frame's needles even where the face is clear; OVER lets a gauge
        // underneath show through there.
        cairo_set_operator(cr, apart_ ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
        cairo_set_source_surface(cr, face.surface, p.x, p.y);
        cairo_paint(cr);
        // The moving elements are blended onto the face, so their clear pixels must not replace
        // it.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        const double sx = double(p.width) / gauge.background_width(), sy = double(p.height) / gauge.background_height();
        for (int i = static_cast<int>(face.static_count); i < gauge.element_count(); ++i) {
            const PlacedElement element = gauge.element(i);
            if (!element.shown.visible) continue;
            bool transparent = (element.shown.image_flags & ImageTransparent) != 0;
            cairo_surface_t* surface =
                surfaces_.of(p.gauge, element.shown.bitmap_id, transparent, dims(element, night));
            if (surface != nullptr) paint_element(cr, surface, element, sx, sy, p.x, p.y);
        }
        cairo_restore(cr);
    }
    cairo_surface_flush(target_);
}

Image CairoBestPanel::picture() const { return picture_of(target_); }

}  // namespace bench
