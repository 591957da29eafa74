// The renderer's Cairo reference (cairo_frame.h).
#include "cairo_frame.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "panel/gauge_view.h"
#include "render/image.h"

namespace bench {

using namespace panel_host;

namespace {

// The host's bitmap as a Cairo surface: the same pixels the renderer
// composes (opaque, or clear where the transparent colour is).
cairo_surface_t* surface_of(const Bitmap& bitmap, bool transparent) {
    ImageResult converted = image_of_bitmap(bitmap, transparent);
    if (!converted.ok()) throw std::runtime_error(converted.error);
    const Image& image = converted.image;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width(), image.height());
    cairo_surface_flush(surface);
    auto* to = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const auto* from = reinterpret_cast<const unsigned char*>(pixman_image_get_data(image.get()));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(to + static_cast<std::ptrdiff_t>(y) * stride,
                    from + static_cast<std::ptrdiff_t>(y) * image.width() * 4,
                    static_cast<std::size_t>(image.width()) * 4);
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace

CairoPanel::CairoPanel(BenchPanel& panel) : panel_(panel) {
    target_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, panel.width, panel.height);
    cr_ = cairo_create(target_);
    surfaces_.resize(static_cast<std::size_t>(panel.host.gauge_count()));
    for (std::size_t g = 0; g < surfaces_.size(); ++g)
        for (const auto& [id, bitmap] : GaugeView(panel.host, static_cast<int>(g)).bitmaps())
            for (bool transparent : {false, true}) surfaces_[g][{id, transparent}] = surface_of(bitmap, transparent);
}

CairoPanel::~CairoPanel() {
    for (auto& by_id : surfaces_)
        for (auto& [key, surface] : by_id) cairo_surface_destroy(surface);
    cairo_destroy(cr_);
    cairo_surface_destroy(target_);
}

void CairoPanel::draw(bool night) {
    cairo_t* cr = cr_;
    PanelHost& host = panel_.host;
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    const double dim_alpha = 1.0 - kNightBrightness / 255.0;
    for (const Placement& p : panel_.placements) {
        const GaugeView gauge(host, p.gauge);
        double sx = double(p.width) / gauge.background_width(), sy = double(p.height) / gauge.background_height();
        cairo_save(cr);
        cairo_rectangle(cr, p.x, p.y, p.width, p.height);
        cairo_clip(cr);
        cairo_translate(cr, p.x, p.y);
        cairo_scale(cr, sx, sy);
        for (int i = 0; i < gauge.element_count(); ++i) {
            const PlacedElement element = gauge.element(i);
            const ElementView* view = &element.shown;
            if (!view->visible) continue;
            bool transparent = (view->image_flags & ImageTransparent) != 0;
            auto found = surfaces_[static_cast<std::size_t>(p.gauge)].find({view->bitmap_id, transparent});
            if (found == surfaces_[static_cast<std::size_t>(p.gauge)].end()) continue;
            cairo_surface_t* surface = found->second;
            cairo_save(cr);
            if (element.kind == ELEMENT_TYPE_NEEDLE) {
                cairo_translate(cr, element.position.x + 0.5, element.position.y + 0.5);
                cairo_rotate(cr, view->needle_degrees * M_PI / 180.0);
                cairo_translate(cr, -(element.pivot.x + 0.5), -(element.pivot.y + 0.5));
            } else if (element.kind == ELEMENT_TYPE_SLIDER) {
                cairo_translate(cr, element.position.x + std::lround(view->offset_x),
                                element.position.y + std::lround(view->offset_y));
            } else {
                cairo_translate(cr, element.position.x, element.position.y);
            }
            cairo_set_source_surface(cr, surface, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
            cairo_paint(cr);
            if (night && (view->image_flags & ImageBright) == 0) {
                cairo_set_source_rgba(cr, 0, 0, 0, dim_alpha);
                cairo_pattern_t* shape = cairo_pattern_create_for_surface(surface);
                cairo_pattern_set_filter(shape, CAIRO_FILTER_BILINEAR);
                cairo_mask(cr, shape);
                cairo_pattern_destroy(shape);
            }
            cairo_restore(cr);
        }
        cairo_restore(cr);
    }
    cairo_surface_flush(target_);
}

}  // namespace bench
