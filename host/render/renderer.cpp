// The renderer (renderer.h), frame by frame: the placements checked and
// laid out, each gauge brought up to date in its kept frame or straight in
// the panel (gauge_frame.h), the frames laid on the kept panel where they
// changed, what changed handed out with the frame, the overlay on a copy.
#include "render/renderer.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <tuple>

#include "common/pixel_box.h"
#include "panel/gauge_view.h"
#include "render/gauge_frame.h"
#include "render/overlay.h"

namespace panel_host {

namespace {

// The size a placement draws its gauge at, in a width no background and
// no placement within the limits can overflow (a bitmap may say it is
// 2^31 - 1 wide): the caller refuses what passes the limits.
std::pair<long long, long long> size_of(const PanelHost& host, const Placement& p) {
    long long bw = host.background_width(p.gauge), bh = host.background_height(p.gauge);
    long long w = p.width, h = p.height;
    if (w == 0 && h == 0) return {bw, bh};
    // One side given: the other keeps the background's proportions.
    if (h == 0) h = height_at_width(bw, bh, w);
    if (w == 0) w = width_at_height(bw, bh, h);
    return {std::max(w, 1LL), std::max(h, 1LL)};
}

// By placement (gauge, x, y, width, height): whether it overlaps no other.
std::vector<bool> alone_of(const GaugeLayout& layout) {
    std::vector<bool> alone(layout.size(), true);
    for (std::size_t i = 0; i < layout.size(); ++i)
        for (std::size_t j = i + 1; j < layout.size(); ++j) {
            auto [gi, xi, yi, wi, hi] = layout[i];
            auto [gj, xj, yj, wj, hj] = layout[j];
            if (PixelBox{xi, yi, wi, hi}.intersects(PixelBox{xj, yj, wj, hj})) alone[i] = alone[j] = false;
        }
    return alone;
}

// The placements checked and laid out: where each gauge goes and the size
// of the panel that holds them, or why they cannot be drawn.
struct Layout {
    GaugeLayout gauges;
    int width = 0;
    int height = 0;
    std::string error;
};

Layout layout_of(const PanelHost& host, const std::vector<Placement>& placements) {
    Layout layout;
    auto refuse = [&](const std::string& why) {
        layout.error = why;
        return layout;
    };
    if (placements.empty()) return refuse("panel: no gauge to draw");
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
        for (const auto& earlier : layout.gauges)
            if (std::get<0>(earlier) == p.gauge) return refuse(name + ": the gauge is placed twice in one frame");
        layout.width = std::max(layout.width, p.x + static_cast<int>(w));
        layout.height = std::max(layout.height, p.y + static_cast<int>(h));
        layout.gauges.emplace_back(p.gauge, p.x, p.y, static_cast<int>(w), static_cast<int>(h));
    }
    if (layout.width > kMaxImageSide || layout.height > kMaxImageSide)
        return refuse("panel: the gauges placed reach " + std::to_string(layout.width) + "x" +
                      std::to_string(layout.height) + " pixels; a panel is at most " + std::to_string(kMaxImageSide) +
                      " a side");
    return layout;
}

// A gauge drawn at a new size is generated again first.
void generate_new_sizes(PanelHost& host, Renderer::Kept& kept, const GaugeLayout& layout, bool resize_generates) {
    for (const auto& [gauge, x, y, w, h] : layout) {
        auto last = kept.drawn_size.find(gauge);
        std::pair<int, int> before = last != kept.drawn_size.end()
                                         ? last->second
                                         : std::pair{host.background_width(gauge), host.background_height(gauge)};
        if (resize_generates && before != std::pair{w, h} && host.running()) generate_for_new_size(host, gauge);
        kept.drawn_size[gauge] = {w, h};
    }
}

// Every dimmed picture kept is of the old tint: all is drawn afresh.
void forget_other_tint(Renderer::Kept& kept, std::uint32_t night_tint) {
    if (night_tint == kept.night_tint) return;
    for (auto it = kept.images.begin(); it != kept.images.end();)
        it = std::get<3>(it->first) ? kept.images.erase(it) : std::next(it);
    kept.gauges.clear();
    kept.panel = Image();
    kept.night_tint = night_tint;
}

// Whether the panel is drawn over whole: one not drawn yet, laid out
// anew, or to be repainted. A panel of the same size is drawn into again.
bool prepare_panel(Renderer::Kept& kept, const Layout& layout, bool repaint) {
    bool whole_panel = kept.panel.empty() || kept.layout != layout.gauges || repaint;
    if (!whole_panel) return false;
    if (kept.panel.empty() || kept.panel.shared() || kept.panel.width() != layout.width ||
        kept.panel.height() != layout.height)
        kept.panel = Image(layout.width, layout.height);
    if (kept.layout != layout.gauges) kept.alone = alone_of(layout.gauges);
    kept.layout = layout.gauges;
    return true;
}

// The whole panel but the gauges drawn straight into it: where a panel
// drawn whole lays the other gauges' frames on a clear panel.
void add_all_but_alone(const Renderer::Kept& kept, const Layout& layout, pixman_region32_t* panel_damage) {
    pixman_region32_union_rect(panel_damage, panel_damage, 0, 0, static_cast<unsigned>(layout.width),
                               static_cast<unsigned>(layout.height));
    for (std::size_t p = 0; p < layout.gauges.size(); ++p) {
        if (!kept.alone[p]) continue;
        auto [gauge, x, y, w, h] = layout.gauges[p];
        pixman_region32_t box;
        pixman_region32_init_rect(&box, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
        pixman_region32_subtract(panel_damage, panel_damage, &box);
        pixman_region32_fini(&box);
    }
}

// The panel's pixels under the gauges drawn straight into them, one view
// each, let go together.
class PanelViews {
  public:
    explicit PanelViews(Renderer::Kept& kept) : kept_(kept) {}
    ~PanelViews() {
        for (pixman_image_t* view : views_) pixman_image_unref(view);
    }
    PanelViews(const PanelViews&) = delete;
    PanelViews& operator=(const PanelViews&) = delete;

    pixman_image_t* view(int x, int y, int w, int h) {
        // The last frame handed out may still be held: it keeps its pixels.
        if (kept_.panel.shared()) kept_.panel = kept_.panel.copy();
        std::uint32_t* corner = kept_.panel.bits() + static_cast<std::ptrdiff_t>(y) * kept_.panel.stride() + x;
        views_.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, corner, kept_.panel.stride() * 4));
        return views_.back();
    }

  private:
    Renderer::Kept& kept_;
    std::vector<pixman_image_t*> views_;
};

// Every gauge brought up to date. A gauge that overlaps no other is drawn
// straight into the panel's pixels, whole into a new or newly laid out
// panel, and what it repainted goes to `alone_damage`; the others into
// frames of their own, laid on the panel afterwards where they changed
// (`panel_damage`). An error when one cannot be drawn; its kept frame may
// be half drawn, and is let go.
Repainted draw_gauges(PanelHost& host, Renderer::Kept& kept, const GaugeLayout& layout, bool night, bool repaint,
                      bool whole_panel, pixman_region32_t* panel_damage, pixman_region32_t* alone_damage) {
    Repainted all;
    PanelViews views(kept);
    for (std::size_t p = 0; p < layout.size(); ++p) {
        auto [gauge, x, y, w, h] = layout[p];
        const bool alone = kept.alone[p];
        const std::function<pixman_image_t*()> in_panel = [&, x = x, y = y, w = w, h = h] {
            return views.view(x, y, w, h);
        };
        GaugeToDraw what{gauge, w, h, night, repaint || (alone && whole_panel), alone ? &in_panel : nullptr};
        Region damage;
        Repainted one = draw_gauge(host, kept, what, damage.get());
        if (!one.ok()) {
            kept.gauges.erase(gauge);
            all.error = std::move(one.error);
            return all;
        }
        all.pixels += one.pixels;
        pixman_region32_translate(damage.get(), x, y);
        pixman_region32_t* into = alone ? alone_damage : panel_damage;
        pixman_region32_union(into, into, damage.get());
    }
    return all;
}

// The frames of the gauges that overlap others laid on the cleared panel
// within `panel_damage`, in placement order.
void lay_frames(Renderer::Kept& kept, const Layout& layout, pixman_region32_t* panel_damage) {
    if (kept.panel.shared()) kept.panel = kept.panel.copy();
    pixman_image_set_clip_region32(kept.panel.get(), panel_damage);
    pixman_color_t clear{0, 0, 0, 0};
    pixman_box32_t all{0, 0, layout.width, layout.height};
    pixman_image_fill_boxes(PIXMAN_OP_SRC, kept.panel.get(), &clear, 1, &all);
    for (std::size_t p = 0; p < layout.gauges.size(); ++p) {
        if (kept.alone[p]) continue;
        auto [gauge, x, y, w, h] = layout.gauges[p];
        pixman_image_composite32(PIXMAN_OP_OVER, kept.gauges[gauge].frame.get(), nullptr, kept.panel.get(), 0, 0, 0, 0,
                                 x, y, w, h);
    }
    pixman_image_set_clip_region32(kept.panel.get(), nullptr);
}

// What changed since the last frame, for a caller that keeps what it made
// of it: all of it when laid out afresh or marked by the overlay.
std::vector<pixman_box32_t> frame_damage(const Layout& layout, bool all, pixman_region32_t* panel_damage,
                                         pixman_region32_t* alone_damage) {
    if (all) return {pixman_box32_t{0, 0, layout.width, layout.height}};
    pixman_region32_union(panel_damage, panel_damage, alone_damage);
    int count = 0;
    const pixman_box32_t* rects = pixman_region32_rectangles(panel_damage, &count);
    // Past a few dozen rectangles their box is as good.
    if (count > 32) return {*pixman_region32_extents(panel_damage)};
    return std::vector<pixman_box32_t>(rects, rects + count);
}

Frame draw_with(PanelHost& host, Renderer::Kept& kept, bool resize_generates, const std::vector<Placement>& placements,
                const FrameOptions& options) {
    Frame frame;
    Layout layout = layout_of(host, placements);
    if (!layout.error.empty()) {
        frame.error = layout.error;
        return frame;
    }
    generate_new_sizes(host, kept, layout.gauges, resize_generates);
    bool night = options.night || host.token(kPanelLightToken) == 1.0;
    forget_other_tint(kept, options.night_tint);
    bool repaint = kept.repaint;
    kept.repaint = false;
    bool whole_panel = prepare_panel(kept, layout, repaint);
    Region panel_damage, alone_damage;
    if (whole_panel) add_all_but_alone(kept, layout, panel_damage.get());
    Repainted gauges =
        draw_gauges(host, kept, layout.gauges, night, repaint, whole_panel, panel_damage.get(), alone_damage.get());
    frame.repainted = gauges.pixels;
    if (!gauges.ok()) {
        frame.error = std::move(gauges.error);
        kept.panel = Image();
        return frame;
    }
    if (pixman_region32_not_empty(panel_damage.get())) lay_frames(kept, layout, panel_damage.get());
    frame.damage = frame_damage(layout, whole_panel || options.overlay, panel_damage.get(), alone_damage.get());

    // The frame shares the kept panel's pixels; the overlay is drawn on a
    // copy, never kept.
    frame.image = options.overlay ? kept.panel.copy() : kept.panel.share();
    if (options.overlay) {
        std::vector<OverlayGauge> marked;
        for (const auto& [gauge, x, y, w, h] : layout.gauges) marked.push_back(OverlayGauge{gauge, x, y, w, h});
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
