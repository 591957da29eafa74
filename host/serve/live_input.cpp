// The live panel's input: the clients' pointer events queued within their
// bound and applied in the order they came, a point of a view found on its
// gauge (the topmost window, then the topmost gauge in it), the hover's
// cursor and tooltip, and the values set by hand.
#include <algorithm>
#include <cmath>
#include <vector>

#include "serve/live_panel.h"

namespace panel_host {

bool LivePanel::queue(const PointerInput& input) {
    if (inputs_.size() >= kMaxQueuedInputs) {
        ++dropped_inputs_;
        return false;
    }
    inputs_.push_back(input);
    return true;
}

void LivePanel::client_gone(int client) {
    // What it queued still counts (it was sent whole); a button it holds is
    // let go, as a pointer leaving the window lets go of it.
    inputs_.push_back(PointerInput{PointerInput::Kind::Up, ViewKey{}, 0, 0, client});
}

void LivePanel::apply(const PointerInput& input) {
    if (input.kind == PointerInput::Kind::Up) {
        if (holder_ != input.client) return;
        host_->release();
        holder_ = -1;
        record_.line("release");
        return;
    }
    auto at = input.reach > 0 ? locate_touch(input.view, input.x, input.y, input.reach)
                              : locate(input.view, input.x, input.y);
    if (!at) return;
    host_->press(at->first, at->second.x, at->second.y);
    holder_ = input.client;
    record_.line("press " + host_->module_name(at->first) + " " + std::to_string(at->second.x) + " " +
                 std::to_string(at->second.y));
}

bool LivePanel::hold_value(SINT32 token, double value) {
    const Slider* slider = find_slider(token);
    if (slider == nullptr || !(value >= slider->minimum && value <= slider->maximum)) return false;
    held_values_[token] = value;
    return true;
}

void LivePanel::release_value(SINT32 token) { held_values_.erase(token); }

std::optional<std::pair<int, PIXPOINT>> LivePanel::locate(const ViewKey& view, int x, int y) const {
    if (view.gauge < 0) {
        // The topmost window under the point takes it, whether or not a
        // gauge of it is there; in it later gauges lie over earlier ones.
        for (auto w = shown_.rbegin(); w != shown_.rend(); ++w) {
            const PixelBox& box = boxes_[static_cast<std::size_t>(*w)];
            if (x < box.x || y < box.y || x >= box.x + box.width || y >= box.y + box.height) continue;
            for (std::size_t j = placements_.size(); j-- > 0;) {
                const Placement& p = placements_[j];
                if (placed_[j].window != *w || !host_->loaded(p.gauge)) continue;
                if (x < p.x || y < p.y || x >= p.x + p.width || y >= p.y + p.height) continue;
                int bw = host_->background_width(p.gauge), bh = host_->background_height(p.gauge);
                if (bw <= 0 || bh <= 0) return std::nullopt;
                return std::make_pair(p.gauge, PIXPOINT{static_cast<SINT32>((long long)(x - p.x) * bw / p.width),
                                                        static_cast<SINT32>((long long)(y - p.y) * bh / p.height)});
            }
            return std::nullopt;
        }
        return std::nullopt;
    }
    if (x < 0 || y < 0 || x >= view.width || y >= view.height || !host_->loaded(view.gauge)) return std::nullopt;
    int bw = host_->background_width(view.gauge), bh = host_->background_height(view.gauge);
    if (bw <= 0 || bh <= 0) return std::nullopt;
    return std::make_pair(view.gauge, PIXPOINT{static_cast<SINT32>((long long)x * bw / view.width),
                                               static_cast<SINT32>((long long)y * bh / view.height)});
}

std::optional<std::pair<int, PIXPOINT>> LivePanel::locate_touch(const ViewKey& view, int x, int y, int reach) const {
    auto own = locate(view, x, y);
    if (own && host_->clickable_at(own->first, own->second.x, own->second.y)) return own;
    // The gauges the view shows, each with its box in the view; the topmost
    // first, so that of two areas equally near the one on top takes it.
    std::vector<Placement> shown;
    if (view.gauge < 0) {
        for (std::size_t j = placements_.size(); j-- > 0;)
            if (placements_[j].width > 0 && placements_[j].height > 0 && host_->loaded(placements_[j].gauge))
                shown.push_back(placements_[j]);
    } else if (host_->loaded(view.gauge)) {
        shown.push_back(Placement{view.gauge, 0, 0, view.width, view.height});
    }
    // Distances from the middle of the touched pixel.
    const double px = x + 0.5, py = y + 0.5;
    double best = static_cast<double>(reach);
    std::optional<std::pair<int, PIXPOINT>> found;
    for (const Placement& p : shown) {
        const int bw = host_->background_width(p.gauge), bh = host_->background_height(p.gauge);
        if (bw <= 0 || bh <= 0) continue;
        const double sx = double(p.width) / bw, sy = double(p.height) / bh;
        for (const MOUSE_BOX& box : host_->click_boxes(p.gauge)) {
            const double left = p.x + box.x * sx, right = p.x + (double(box.x) + box.width) * sx;
            const double top = p.y + box.y * sy, bottom = p.y + (double(box.y) + box.height) * sy;
            const double dx = px < left ? left - px : px > right ? px - right : 0.0;
            const double dy = py < top ? top - py : py > bottom ? py - bottom : 0.0;
            const double distance = std::sqrt(dx * dx + dy * dy);
            if (distance > best || (found && distance == best)) continue;
            // The area's background pixel nearest the point, pressed through
            // the view's own hit test: an area hidden there by a window or a
            // gauge over it, or outside its gauge's box, takes nothing.
            const double bx = std::clamp(std::floor((px - p.x) / sx), double(box.x), double(box.x) + box.width - 1);
            const double by = std::clamp(std::floor((py - p.y) / sy), double(box.y), double(box.y) + box.height - 1);
            const int vx = static_cast<int>(std::floor(p.x + (bx + 0.5) * sx));
            const int vy = static_cast<int>(std::floor(p.y + (by + 0.5) * sy));
            auto there = locate(view, vx, vy);
            if (!there || there->first != p.gauge || !host_->clickable_at(p.gauge, there->second.x, there->second.y))
                continue;
            best = distance;
            found = there;
        }
    }
    return found;
}

HoverAnswer LivePanel::hover(const ViewKey& view, int x, int y) const {
    HoverAnswer answer;
    auto at = locate(view, x, y);
    if (!at) return answer;
    answer.cursor = host_->cursor_at(at->first, at->second.x, at->second.y);
    answer.tooltip = tooltip_text(host_->tooltip(at->first));
    answer.module = host_->module_name(at->first);
    answer.row = host_->click_row_at(at->first, at->second.x, at->second.y);
    return answer;
}

}  // namespace panel_host
