// Input in a gauge's background pixels: the hit test over its mouse rows,
// clicks and the held button's repeat, the cursor and the tooltip.
#include <algorithm>

#include "panel/panel_host.h"
#include "panel/panel_state.h"

namespace panel_host {

namespace {

bool inside(const MOUSE_BOX& box, int x, int y) {
    if (box.width <= 0 || box.height <= 0) return false;
    // Columns x .. x + width - 1, rows y .. y + height - 1, in 64 bits so that
    // no box overflows.
    long long left = box.x, top = box.y;
    return x >= left && x <= left + box.width - 1 && y >= top && y <= top + box.height - 1;
}

}  // namespace

// The first child row in table order whose box holds the point (and, for a
// click, that takes the left button); -1 outside the gauge or every box.
int PanelHost::State::hit_row(int gauge, int x, int y, bool clickable_only) const {
    const Gauge& g = gauges[static_cast<std::size_t>(gauge)];
    const CheckedGauge& record = g.record;
    bool zero_parent = !record.has_parent || (record.parent_box.width == 0 && record.parent_box.height == 0 &&
                                              record.parent_box.x == 0 && record.parent_box.y == 0);
    if (!zero_parent) {
        if (!inside(record.parent_box, x, y)) return -1;
    } else if (g.background_width > 0 && g.background_height > 0) {
        // A zero parent box is the whole gauge: its background bitmap.
        if (x < 0 || y < 0 || x >= g.background_width || y >= g.background_height) return -1;
    }
    for (std::size_t i = 0; i < record.child_rows.size(); ++i) {
        const MouseRow& row = record.child_rows[i];
        if (!inside(row.box, x, y)) continue;
        if (clickable_only && (row.flags & MouseLeftClick) == 0) continue;
        return static_cast<int>(i);
    }
    return -1;
}

void PanelHost::State::call_mouse_row(int gauge, int row, PIXPOINT point) {
    Gauge& g = gauges[static_cast<std::size_t>(gauge)];
    const MouseRow& r = g.record.child_rows[static_cast<std::size_t>(row)];
    if (r.routine == nullptr) return;
    CallingModule calling(this, gauge);
    ++g.routines.mouse;
    g.mouse_result = r.routine(&point, MouseLeftClick);
}

// A held button in a row with MouseRepeatWhileHeld: the first repeat comes
// repeat_delay_updates updates after the press, then one every
// repeat_interval_updates (each at least 1).
void PanelHost::State::repeat_held() {
    if (held.gauge < 0) return;
    const MouseRow& r =
        gauges[static_cast<std::size_t>(held.gauge)].record.child_rows[static_cast<std::size_t>(held.row)];
    if ((r.flags & MouseRepeatWhileHeld) == 0) return;
    ++held.updates_held;
    int delay = std::max(1, options.repeat_delay_updates);
    int interval = std::max(1, options.repeat_interval_updates);
    if (held.updates_held >= delay && (held.updates_held - delay) % interval == 0)
        call_mouse_row(held.gauge, held.row, held.point);
}

// ---------------------------------------------------------------------------
// PanelHost: clicks, cursor, tooltip
// ---------------------------------------------------------------------------

void PanelHost::click(int gauge, int x, int y) {
    press(gauge, x, y);
    release();
}

void PanelHost::press(int gauge, int x, int y) {
    State& s = *state_;
    release();
    if (s.gauge_at(gauge) == nullptr || !s.gauges[static_cast<std::size_t>(gauge)].loaded()) {
        s.problem("panel: a click on gauge " + std::to_string(gauge) + ", which is not in the panel");
        return;
    }
    if (!s.running) {
        s.problem("panel: a click while the panel is not running is not passed on");
        return;
    }
    int row = s.hit_row(gauge, x, y, true);
    if (row < 0) return;
    PIXPOINT point{x, y};
    s.held = HeldButton{gauge, row, point, 0};
    s.call_mouse_row(gauge, row, point);
}

void PanelHost::release() { state_->held = HeldButton{}; }

int PanelHost::cursor_at(int gauge, int x, int y) const {
    const Gauge* g = state_->gauge_at(gauge);
    if (g == nullptr || !g->loaded()) return CursorNone;
    // The row a click would reach shows its cursor; where no row takes the
    // click, the first row holding the point.
    int row = state_->hit_row(gauge, x, y, true);
    if (row < 0) row = state_->hit_row(gauge, x, y, false);
    if (row < 0) return CursorNone;
    return state_->gauges[static_cast<std::size_t>(gauge)].record.child_rows[static_cast<std::size_t>(row)].cursor;
}

bool PanelHost::clickable_at(int gauge, int x, int y) const { return click_row_at(gauge, x, y) >= 0; }

std::vector<MOUSE_BOX> PanelHost::click_boxes(int gauge) const {
    std::vector<MOUSE_BOX> boxes;
    const Gauge* g = state_->gauge_at(gauge);
    if (g == nullptr || !g->loaded()) return boxes;
    for (const MouseRow& row : g->record.child_rows)
        if ((row.flags & MouseLeftClick) != 0 && row.box.width > 0 && row.box.height > 0) boxes.push_back(row.box);
    return boxes;
}

int PanelHost::click_row_at(int gauge, int x, int y) const {
    const Gauge* g = state_->gauge_at(gauge);
    if (g == nullptr || !g->loaded()) return -1;
    return state_->hit_row(gauge, x, y, true);
}

std::optional<SINT32> PanelHost::mouse_result(int gauge) const {
    const Gauge* g = state_->gauge_at(gauge);
    return g != nullptr ? g->mouse_result : std::nullopt;
}

UINT32 PanelHost::tooltip(int gauge) const {
    const Gauge* g = state_->gauge_at(gauge);
    return g != nullptr ? g->record.help_id : 0;
}

}  // namespace panel_host
