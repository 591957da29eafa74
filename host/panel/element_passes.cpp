// The element-list passes over a gauge's tree: query, install (its
// bitmaps), initialize, update (variables refreshed, update routines, the
// shown value and its geometry), generate, plot and kill; and what the host
// made of each element, as PanelHost::element() hands it out.
#include <cmath>

#include "panel/panel_host.h"
#include "panel/panel_state.h"

namespace panel_host {

namespace {

// What an element shows before its first update: value 0.
ElementShown initial_shown(const ElementState& element) {
    ElementShown shown;
    if (element.record.kind == ELEMENT_TYPE_NEEDLE) shown.needle_degrees = needle_direction(element.calibration, 0.0);
    return shown;
}

}  // namespace

ElementState element_state_of(const CheckedElement& record) {
    ElementState element{record, calibration_of(record.position, record.rows), {}};
    element.shown = initial_shown(element);
    return element;
}

void PanelHost::State::query_pass(int gauge) { ++gauges[static_cast<std::size_t>(gauge)].passes.query; }

void PanelHost::State::generate_pass(int gauge, GENERATE_PHASE) {
    ++gauges[static_cast<std::size_t>(gauge)].passes.generate;
}

// Loads every element's bitmap (an icon's pictures id .. id + count - 1) by
// resource number from the module the handle names.
void PanelHost::State::install_pass(int gauge, void* resource_handle) {
    Gauge& target = gauges[static_cast<std::size_t>(gauge)];
    ++target.passes.install;
    const Gauge* source = nullptr;
    for (const auto& g : gauges)
        if (g.loaded() && g.module.library == resource_handle) source = &g;
    if (source == nullptr) {
        problem(gauge, "ElementListInstall was given a resource handle that is no loaded module's");
        return;
    }
    for (std::size_t index = 0; index < target.elements.size(); ++index) {
        const CheckedElement& record = target.elements[index].record;
        UINT32 count = record.kind == ELEMENT_TYPE_ICON ? record.picture_count : 1;
        for (UINT32 k = 0; k < count; ++k) {
            UINT32 id = record.bitmap_id + k;
            if (target.bitmaps.count(id) != 0) continue;
            BitmapLoad loaded = load_bitmap(source->module, id);
            if (!loaded.ok()) {
                problem(gauge, "element " + std::to_string(index) + ": " + loaded.error);
                continue;
            }
            target.bitmaps[id] = std::move(loaded.bitmap);
        }
    }
    auto background = target.bitmaps.find(target.elements.front().record.bitmap_id);
    if (background != target.bitmaps.end()) {
        target.background_width = background->second.width;
        target.background_height = background->second.height;
    }
    target.installed = true;
}

void PanelHost::State::initialize_pass(int gauge) {
    Gauge& g = gauges[static_cast<std::size_t>(gauge)];
    ++g.passes.initialize;
    for (auto& element : g.elements) element.shown = initial_shown(element);
}

namespace {

void refresh(MODULE_VAR* var, const PanelHost::State& host, Gauge& gauge) {
    if (var == nullptr || var->id == 0) return;
    gauge.tokens_read.insert(var->id);
    var->var_old = var->var_value;
    var->var_value = host.token_value(var->id);
}

}  // namespace

// Every element, hidden or not, in chain order: refresh the element's
// variables that have a token, call its update routine (its result is the
// shown value; without one the variable's value is shown), then place it.
// An element under an active failure of action 2 still runs its routine
// but keeps showing what it showed when the failure became active.
void PanelHost::State::update_pass(int gauge) {
    Gauge& g = gauges[static_cast<std::size_t>(gauge)];
    ++g.passes.update;
    CallingModule calling(this, gauge);
    for (auto& element : g.elements) {
        const CheckedElement& r = element.record;
        bool frozen = false;
        for (const auto& entry : r.failures)
            if (entry.action == 2 && failures.count(entry.key) != 0) frozen = true;
        ElementShown& shown = element.shown;
        switch (r.kind) {
            case ELEMENT_TYPE_NEEDLE: {
                refresh(r.var, *this, g);
                auto* record = reinterpret_cast<ELEMENT_NEEDLE*>(r.header);
                double value = r.needle_routine != nullptr ? r.needle_routine(record) : r.var->var_value;
                if (frozen) break;
                shown.value = value;
                if (std::isfinite(value)) shown.needle_degrees = needle_direction(element.calibration, value);
                break;
            }
            case ELEMENT_TYPE_ICON: {
                refresh(r.var, *this, g);
                auto* record = reinterpret_cast<ELEMENT_ICON*>(r.header);
                double value = r.icon_routine != nullptr ? r.icon_routine(record) : r.var->var_value;
                if (frozen) break;
                shown.value = value;
                if (std::isfinite(value)) shown.picture = icon_picture(value, r.picture_count);
                break;
            }
            case ELEMENT_TYPE_SLIDER: {
                refresh(r.var, *this, g);
                refresh(r.var_y, *this, g);
                auto* record = reinterpret_cast<ELEMENT_SLIDER*>(r.header);
                double x = r.slider_x_routine != nullptr ? r.slider_x_routine(record) : r.var->var_value;
                double y = r.slider_y_routine != nullptr ? r.slider_y_routine(record) : r.var_y->var_value;
                if (frozen) break;
                shown.value = x;
                shown.value_y = y;
                if (auto offset = slider_offset(x, r.scale_x)) shown.offset_x = *offset;
                if (auto offset = slider_offset(y, r.scale_y)) shown.offset_y = *offset;
                break;
            }
            default: break;
        }
    }
}

ElementView view_of(const PanelHost::State& host, const ElementState& element) {
    const CheckedElement& record = element.record;
    const ElementShown& shown = element.shown;
    ElementView view;
    view.kind = record.kind;
    view.bitmap_id = record.bitmap_id;
    view.value = shown.value;
    view.value_y = shown.value_y;
    view.image_flags = record.header->image_flags;
    view.visible = (view.image_flags & ImageHidden) == 0;
    for (const auto& entry : record.failures)
        if (host.failures.count(entry.key) != 0) view.failed = true;
    view.needle_degrees = shown.needle_degrees;
    view.picture = shown.picture;
    if (record.kind == ELEMENT_TYPE_ICON) view.bitmap_id += static_cast<UINT32>(shown.picture);
    view.offset_x = shown.offset_x;
    view.offset_y = shown.offset_y;
    return view;
}

// Drawing itself is the renderer's; the pass records that the tree was drawn.
void PanelHost::State::plot_pass(int gauge) { ++gauges[static_cast<std::size_t>(gauge)].passes.plot; }

void PanelHost::State::kill_pass(int gauge) {
    Gauge& g = gauges[static_cast<std::size_t>(gauge)];
    ++g.passes.kill;
    g.bitmaps.clear();
    g.installed = false;
    g.background_width = 0;
    g.background_height = 0;
}

int PanelHost::element_count(int gauge) const {
    const Gauge* g = state_->gauge_at(gauge);
    return g != nullptr ? static_cast<int>(g->elements.size()) : 0;
}

std::optional<ElementView> PanelHost::element(int gauge, int index) const {
    const Gauge* g = state_->gauge_at(gauge);
    if (g == nullptr || index < 0 || static_cast<std::size_t>(index) >= g->elements.size()) return std::nullopt;
    return view_of(*state_, g->elements[static_cast<std::size_t>(index)]);
}

}  // namespace panel_host
