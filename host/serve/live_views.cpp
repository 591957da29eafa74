// The live panel's views: where each gauge stands on the screen of the
// whole panel's picture, the view of one gauge at a size, and each view's
// picture drawn by its own renderer, once an update, or from nothing.
#include <algorithm>
#include <cmath>

#include "layout/panel_screen.h"
#include "render/panel_pictures.h"
#include "serve/live_panel.h"

namespace panel_host {

namespace {

int scaled(int value, double scale) { return static_cast<int>(std::lround(value * scale)); }

}  // namespace

void LivePanel::place_gauges(std::size_t from) {
    for (std::size_t j = from; j < placed_.size(); ++j) {
        const PlacedGauge& placed = placed_[j];
        Placement& where = placements_[j];
        where = Placement{placed.gauge, 0, 0, 0, 0};
        if (placed.gauge < 0 || std::find(shown_.begin(), shown_.end(), placed.window) == shown_.end()) continue;
        const PanelWindow& window = layout_.windows[static_cast<std::size_t>(placed.window)];
        const PixelBox& on_screen = boxes_[static_cast<std::size_t>(placed.window)];
        if (window.width < 1 || window.height < 1) continue;
        const double sx = double(on_screen.width) / window.width, sy = double(on_screen.height) / window.height;
        PixelBox box = gauge_box(*host_, placed);
        if (box.width <= 0 || box.height <= 0) continue;  // of size 0: it runs, unseen
        int x = scaled(box.x, sx), y = scaled(box.y, sy);
        where =
            Placement{placed.gauge, on_screen.x + x, on_screen.y + y, std::max(1, scaled(box.x + box.width, sx) - x),
                      std::max(1, scaled(box.y + box.height, sy) - y)};
    }
}

bool LivePanel::screen_window(int window) const {
    if (window < 0 || static_cast<std::size_t>(window) >= layout_.windows.size()) return false;
    const PanelWindow& w = layout_.windows[static_cast<std::size_t>(window)];
    return w.drawn && !w.virtual_cockpit;
}

bool LivePanel::window_open(int window) const {
    return screen_window(window) && layout_.windows[static_cast<std::size_t>(window)].visible;
}

bool LivePanel::set_window(int window, bool open) {
    if (!screen_window(window)) return false;
    PanelWindow& w = layout_.windows[static_cast<std::size_t>(window)];
    if (w.visible == open) return true;
    w.visible = open;
    shown_ = screen_windows(layout_);
    place_gauges(0);
    // The screen is composed again though no gauge may have changed: the
    // picture of each view of the whole panel is drawn anew.
    for (auto& [key, view] : views_)
        if (key.gauge < 0) view.picture = Image();
    ++revision_;
    record_.line(std::string("window ") + (open ? "open " : "close ") + w.section);
    return true;
}

std::optional<ViewKey> LivePanel::gauge_view(const std::string& name, int width, int height) const {
    for (std::size_t i = 0; i < placed_.size(); ++i) {
        if (placed_[i].line.module != name || !host_->loaded(placed_[i].gauge)) continue;
        // Without a size, its box in its window.
        PixelBox box = gauge_box(*host_, placed_[i]);
        if (width == 0 && height == 0)
            return ViewKey{placed_[i].gauge, std::max(box.width, 1), std::max(box.height, 1)};
        if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) return std::nullopt;
        return ViewKey{placed_[i].gauge, width, height};
    }
    return std::nullopt;
}

LivePicture LivePanel::picture(const ViewKey& view) {
    static const Image kNone;
    auto found = views_.find(view);
    if (found == views_.end()) {
        // The whole panel's view is always drawn; the gauges' are bounded.
        auto gauge_views =
            std::count_if(views_.begin(), views_.end(), [](const auto& v) { return v.first.gauge >= 0; });
        if (view.gauge >= 0 && static_cast<std::size_t>(gauge_views) >= kMaxViews)
            return LivePicture{kNone, 0, "too many gauge views at once (" + std::to_string(kMaxViews) + ")"};
        // Only the panel's renderers run a gauge's generate on a new size:
        // the pages of single gauges would otherwise run it on every frame.
        ViewPicture fresh;
        if (view.gauge < 0)
            fresh.painter = std::make_shared<WindowPainter>(*host_);
        else
            fresh.renderer = std::make_shared<Renderer>(*host_, false);
        found = views_.emplace(view, std::move(fresh)).first;
    }
    ViewPicture& v = found->second;
    if (v.drawn_at != revision_) {
        // The window's colour changes with night while no gauge may have.
        if (v.night != night()) v.picture = Image();
        v.night = night();
        if (draw(view, v, false)) ++v.changes;
        v.drawn_at = revision_;
    }
    return LivePicture{v.picture, v.changes, v.error};
}

ImageResult LivePanel::full_picture(const ViewKey& view) {
    ViewPicture v;
    auto seen = views_.find(view);
    if (seen != views_.end()) {
        v.painter = seen->second.painter;
        v.renderer = seen->second.renderer;
    } else if (view.gauge < 0) {
        v.painter = std::make_shared<WindowPainter>(*host_);
    } else {
        v.renderer = std::make_shared<Renderer>(*host_, false);
    }
    draw(view, v, true);
    return ImageResult{std::move(v.picture), std::move(v.error)};
}

bool LivePanel::draw(const ViewKey& view, ViewPicture& v, bool full) {
    // A gauge whose module could not be loaded again is left out.
    Frame frame;
    if (view.gauge < 0) {
        std::vector<PlacedGauge> loaded;
        for (const PlacedGauge& p : placed_)
            if (host_->loaded(p.gauge)) loaded.push_back(p);
        frame = draw_panel_screen(*v.painter, *host_, layout_, loaded, view.width, view.height, -1, {}, full);
    } else {
        std::vector<Placement> where = {Placement{view.gauge, 0, 0, view.width, view.height}};
        frame = full ? v.renderer->draw_full(where) : v.renderer->draw(where);
    }
    if (!frame.ok()) {
        v.error = frame.error;
        v.picture = Image();
        return true;
    }
    v.error.clear();
    // Nothing repainted: the picture is the one drawn before.
    if (!full && frame.repainted == 0 && !v.picture.empty()) return false;
    v.picture = view.gauge < 0 ? std::move(frame.image) : frame.image.copy();
    return true;
}

void LivePanel::forget_views(const std::vector<ViewKey>& keep) {
    for (auto v = views_.begin(); v != views_.end();)
        v = std::find(keep.begin(), keep.end(), v->first) == keep.end() ? views_.erase(v) : std::next(v);
}

}  // namespace panel_host
