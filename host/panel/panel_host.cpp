// The panel: loading, the life cycle in panel order, the simulation values,
// and what the host reports about each gauge.
#include "panel/panel_host.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "panel/panel_state.h"

namespace panel_host {

namespace {

// What an element shows before its first update: value 0.
ElementShown initial_shown(const ElementState& element) {
    ElementShown shown;
    if (element.record.kind == ELEMENT_TYPE_NEEDLE)
        shown.needle_degrees = needle_direction(element.calibration, 0.0);
    return shown;
}

} // namespace

// ---------------------------------------------------------------------------
// State: reports and look-ups
// ---------------------------------------------------------------------------

void PanelHost::State::problem(const std::string& line) {
    if (problem_set.insert(line).second) problems.push_back(line);
}

namespace {

std::string line_about(const std::vector<Gauge>& gauges, int gauge, const std::string& what) {
    bool known = gauge >= 0 && static_cast<std::size_t>(gauge) < gauges.size();
    return (known ? gauges[static_cast<std::size_t>(gauge)].module_name : std::string("panel")) + ": " + what;
}

} // namespace

void PanelHost::State::problem(int gauge, const std::string& what) {
    problem(line_about(gauges, gauge, what));
}

void PanelHost::State::note(int gauge, const std::string& what) {
    std::string line = line_about(gauges, gauge, what);
    if (note_set.insert(line).second) notes.push_back(line);
}

double PanelHost::State::token_value(SINT32 token) const {
    auto found = tokens.find(token);
    return found != tokens.end() ? found->second : 0.0;
}

int PanelHost::State::gauge_of_address(const void* address) const {
    for (std::size_t i = 0; i < gauges.size(); ++i)
        if (gauges[i].module.image.contains(address)) return static_cast<int>(i);
    return -1;
}

int PanelHost::State::gauge_of_root(const ELEMENT_HEADER* root) const {
    for (std::size_t i = 0; i < gauges.size(); ++i)
        if (root != nullptr && gauges[i].loaded() && gauges[i].record.root == root)
            return static_cast<int>(i);
    return -1;
}

void PanelHost::State::withdraw_names_of(int gauge) {
    for (auto it = named.begin(); it != named.end();)
        it = it->second.owner == gauge ? named.erase(it) : std::next(it);
}

// ---------------------------------------------------------------------------
// Life cycle: each step over every gauge in panel order
// ---------------------------------------------------------------------------

namespace {

const char* forward_entry_name(int entry) {
    switch (entry) {
        case 24:
            return "ElementListQuery (entry 24)";
        case 25:
            return "ElementListInstall (entry 25)";
        case 26:
            return "ElementListInitialize (entry 26)";
        case 27:
            return "ElementListUpdate (entry 27)";
        case 28:
            return "ElementListGenerate (entry 28)";
        case 29:
            return "ElementListPlot (entry 29)";
        case 31:
            return "ElementListKill (entry 31)";
        default:
            return "an element-list entry";
    }
}

const char* routine_of_entry(int entry) {
    switch (entry) {
        case 24:
            return "query";
        case 25:
            return "install";
        case 26:
            return "initialize";
        case 27:
            return "update";
        case 28:
            return "generate";
        case 29:
            return "draw";
        case 31:
            return "kill";
        default:
            return "life-cycle";
    }
}

} // namespace

void PanelHost::State::service_one(int gauge, SINT32 id) {
    Gauge& g = gauges[static_cast<std::size_t>(gauge)];
    if (!g.loaded() || g.record.callback == nullptr) return;
    ++g.routines.services[id];
    CallingModule calling(this, gauge);
    g.record.callback(g.record.header, id, 0);
}

void PanelHost::State::service(SINT32 id) {
    for (std::size_t i = 0; i < gauges.size(); ++i) service_one(static_cast<int>(i), id);
}

// Linkage words 2 and 3: the module's own hooks for its start and end; 0
// calls nothing.
void PanelHost::State::module_routine(int gauge, bool init) {
    Gauge& g = gauges[static_cast<std::size_t>(gauge)];
    MODULE_ROUTINE routine = init ? g.module.linkage->ModuleInit : g.module.linkage->ModuleDeinit;
    if (routine == nullptr) return;
    ++(init ? g.routines.init : g.routines.deinit);
    CallingModule calling(this, gauge);
    routine();
}

void PanelHost::State::check_forward(int gauge, int entry, std::uintptr_t argument) {
    if (forward.gauge < 0 || forward.gauge != gauge) return;
    const char* routine = routine_of_entry(forward.entry);
    if (entry != forward.entry) {
        problem(gauge, std::string("its ") + routine + " routine called " + forward_entry_name(entry) +
                           " instead of " + forward_entry_name(forward.entry));
        return;
    }
    forward.reached = true;
    if (argument != forward.argument)
        problem(gauge, std::string("its ") + routine + " routine passed " +
                           (entry == 28 ? "phase " + std::to_string(argument)
                                        : std::string("another resource handle")) +
                           " to " + forward_entry_name(entry) + "; the host gave it " +
                           (entry == 28 ? "phase " + std::to_string(forward.argument)
                                        : std::string("its own module's")));
}

namespace {

// Runs one of a gauge's header routines, or the host's pass where the
// routine is 0. A routine must call its own entry back with the argument it
// was given; where it calls none the host reports it and runs the pass
// itself, so the panel goes on.
template <typename Call, typename Pass>
void run_step(PanelHost::State& s, int gauge, int entry, bool has_routine, int& count,
              std::uintptr_t argument, Call call, Pass pass) {
    if (!s.gauges[static_cast<std::size_t>(gauge)].loaded()) return;
    CallingModule calling(&s, gauge);
    if (!has_routine) {
        pass();
        return;
    }
    ++count;
    ExpectedForward saved = s.forward;
    s.forward = ExpectedForward{gauge, entry, argument, false};
    call();
    bool reached = s.forward.reached;
    s.forward = saved;
    if (!reached) {
        s.problem(gauge, std::string("its ") + routine_of_entry(entry) +
                             " routine returned without calling " + forward_entry_name(entry) +
                             "; the host ran the pass itself");
        pass();
    }
}

} // namespace

void PanelHost::State::query_one(int g) {
    Gauge& gauge = gauges[static_cast<std::size_t>(g)];
    run_step(
        *this, g, 24, gauge.record.query != nullptr, gauge.routines.query, 0, [&] { gauge.record.query(); },
        [&] { query_pass(g); });
}

void PanelHost::State::install_all() {
    for (std::size_t i = 0; i < gauges.size(); ++i) {
        int g = static_cast<int>(i);
        Gauge& gauge = gauges[i];
        // The resource handle: the module handle on win32, the loader's
        // handle natively; either way the install pass finds the module by it.
        void* handle = gauge.module.library;
        run_step(
            *this, g, 25, gauge.record.install != nullptr, gauge.routines.install,
            reinterpret_cast<std::uintptr_t>(handle), [&] { gauge.record.install(handle); },
            [&] { install_pass(g, handle); });
    }
}

void PanelHost::State::initialize_all() {
    for (std::size_t i = 0; i < gauges.size(); ++i) {
        int g = static_cast<int>(i);
        Gauge& gauge = gauges[i];
        run_step(
            *this, g, 26, gauge.record.initialize != nullptr, gauge.routines.initialize, 0,
            [&] { gauge.record.initialize(); }, [&] { initialize_pass(g); });
    }
}

void PanelHost::State::generate_one(int g, GENERATE_PHASE phase) {
    Gauge& gauge = gauges[static_cast<std::size_t>(g)];
    run_step(
        *this, g, 28, gauge.record.generate != nullptr, gauge.routines.generate, phase,
        [&] { gauge.record.generate(phase); }, [&] { generate_pass(g, phase); });
}

void PanelHost::State::generate_all(GENERATE_PHASE phase) {
    for (std::size_t i = 0; i < gauges.size(); ++i) generate_one(static_cast<int>(i), phase);
}

void PanelHost::State::update_all() {
    for (std::size_t i = 0; i < gauges.size(); ++i) {
        int g = static_cast<int>(i);
        Gauge& gauge = gauges[i];
        run_step(
            *this, g, 27, gauge.record.update != nullptr, gauge.routines.update, 0,
            [&] { gauge.record.update(); }, [&] { update_pass(g); });
    }
}

void PanelHost::State::draw_all() {
    for (std::size_t i = 0; i < gauges.size(); ++i) {
        int g = static_cast<int>(i);
        Gauge& gauge = gauges[i];
        run_step(
            *this, g, 29, gauge.record.draw != nullptr, gauge.routines.draw, 0, [&] { gauge.record.draw(); },
            [&] { plot_pass(g); });
    }
}

void PanelHost::State::kill_one(int g) {
    Gauge& gauge = gauges[static_cast<std::size_t>(g)];
    run_step(
        *this, g, 31, gauge.record.kill != nullptr, gauge.routines.kill, 0, [&] { gauge.record.kill(); },
        [&] { kill_pass(g); });
}

void PanelHost::State::kill_all() {
    for (std::size_t i = 0; i < gauges.size(); ++i) kill_one(static_cast<int>(i));
}

// ---------------------------------------------------------------------------
// The element-list passes
// ---------------------------------------------------------------------------

void PanelHost::State::query_pass(int gauge) {
    ++gauges[static_cast<std::size_t>(gauge)].passes.query;
}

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

void refresh(MODULE_VAR* var, const PanelHost::State& host) {
    if (var == nullptr || var->id == 0) return;
    var->var_old = var->var_value;
    var->var_value = host.token_value(var->id);
}

} // namespace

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
                refresh(r.var, *this);
                auto* record = reinterpret_cast<ELEMENT_NEEDLE*>(r.header);
                double value = r.needle_routine != nullptr ? r.needle_routine(record) : r.var->var_value;
                if (frozen) break;
                shown.value = value;
                if (std::isfinite(value)) shown.needle_degrees = needle_direction(element.calibration, value);
                break;
            }
            case ELEMENT_TYPE_ICON: {
                refresh(r.var, *this);
                auto* record = reinterpret_cast<ELEMENT_ICON*>(r.header);
                double value = r.icon_routine != nullptr ? r.icon_routine(record) : r.var->var_value;
                if (frozen) break;
                shown.value = value;
                if (std::isfinite(value)) shown.picture = icon_picture(value, r.picture_count);
                break;
            }
            case ELEMENT_TYPE_SLIDER: {
                refresh(r.var, *this);
                refresh(r.var_y, *this);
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
            default:
                break;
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
void PanelHost::State::plot_pass(int gauge) {
    ++gauges[static_cast<std::size_t>(gauge)].passes.plot;
}

void PanelHost::State::kill_pass(int gauge) {
    Gauge& g = gauges[static_cast<std::size_t>(gauge)];
    ++g.passes.kill;
    g.bitmaps.clear();
    g.installed = false;
    g.background_width = 0;
    g.background_height = 0;
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

namespace {

bool inside(const MOUSE_BOX& box, int x, int y) {
    if (box.width <= 0 || box.height <= 0) return false;
    // Columns x .. x + width - 1, rows y .. y + height - 1, in 64 bits so that
    // no box overflows.
    long long left = box.x, top = box.y;
    return x >= left && x <= left + box.width - 1 && y >= top && y <= top + box.height - 1;
}

} // namespace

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
// PanelHost
// ---------------------------------------------------------------------------

PanelHost::PanelHost(HostOptions options) : state_(std::make_unique<State>()) {
    state_->options = options;
    fill_host_table(state_->table);
    register_panel(state_.get());
}

PanelHost::~PanelHost() {
    // What the handler refers to may be gone already: a panel stopped by its
    // destruction still logs its last key events but hands them to nobody.
    state_->key_handler = nullptr;
    stop();
    State& s = *state_;
    for (std::size_t i = s.gauges.size(); i-- > 0;) unload(static_cast<int>(i));
    s.gauges.clear();
    unregister_panel(state_.get());
}

namespace {

template <typename Gauges>
auto* gauge_at(Gauges& gauges, int gauge) {
    return gauge >= 0 && static_cast<std::size_t>(gauge) < gauges.size()
               ? &gauges[static_cast<std::size_t>(gauge)]
               : nullptr;
}

} // namespace

LoadOutcome PanelHost::load(const std::string& path) {
    State& s = *state_;
    LoadOutcome outcome;
    auto refuse = [&](const std::string& error) {
        outcome.error = error;
        s.problem(error);
        return outcome;
    };
    if (s.running) return refuse(path + ": cannot be loaded while the panel is running");
    LoadResult loaded = load_module(path, &s.table);
    if (!loaded.ok()) return refuse(loaded.error);
    // The platform loads a file once per process: a second load would share
    // the first one's records and state.
    for (const auto* panel : live_panels())
        for (const auto& g : panel->gauges)
            if (g.module.library == loaded.module.library) {
                unload_module(loaded.module);
                return refuse(
                    path + ": this module is loaded already" +
                    (panel == &s ? std::string(" in this panel") : std::string(" by another panel")));
            }
    GaugeCheck checked = check_gauge(loaded.module.header, loaded.module.image);
    if (!checked.ok()) {
        unload_module(loaded.module);
        return refuse(path + ": " + checked.error);
    }
    // The module's init and deinit routines are called; they must be code of
    // the module.
    const GAUGESLINKAGE* linkage = loaded.module.linkage;
    for (const auto& [routine, word] : {std::pair{linkage->ModuleInit, "init (Linkage word 2)"},
                                        std::pair{linkage->ModuleDeinit, "deinit (Linkage word 3)"}})
        if (routine != nullptr && !loaded.module.image.contains(reinterpret_cast<const void*>(routine))) {
            unload_module(loaded.module);
            return refuse(path + ": the module " + word + " routine lies outside the module's image");
        }
    Gauge gauge;
    gauge.module = loaded.module;
    gauge.module_name = module_name_of(path);
    gauge.record = std::move(checked.gauge);
    for (const auto& element : gauge.record.elements) {
        ElementState state{element, calibration_of(element.position, element.rows), {}};
        state.shown = initial_shown(state);
        gauge.elements.push_back(std::move(state));
    }
    s.gauges.push_back(std::move(gauge));
    int g = static_cast<int>(s.gauges.size() - 1);
    outcome.gauge = g;
    // Only an 800-version header may leave its life-cycle routines 0; the
    // host runs those passes itself either way, so the panel goes on.
    const CheckedGauge& record = s.gauges.back().record;
    if (record.version == GAUGE_HEADER_VERSION_700) {
        const std::pair<bool, const char*> routines[] = {{record.query != nullptr, "query"},
                                                         {record.install != nullptr, "install"},
                                                         {record.initialize != nullptr, "initialize"},
                                                         {record.update != nullptr, "update"},
                                                         {record.generate != nullptr, "generate"},
                                                         {record.draw != nullptr, "draw"},
                                                         {record.kill != nullptr, "kill"}};
        for (const auto& [present, name] : routines)
            if (!present)
                s.problem(g,
                          "gauge \"" + record.name + "\": its 700-version header leaves the " + name +
                              " routine 0 (only an 800-version header may); the host runs the pass itself");
    }
    s.module_routine(g, true);
    s.query_one(g);
    return outcome;
}

bool PanelHost::unload(int gauge) {
    State& s = *state_;
    Gauge* g = gauge_at(s.gauges, gauge);
    if (g == nullptr || !g->loaded()) return false;
    if (s.held.gauge == gauge) release();
    if (s.running) {
        s.service_one(gauge, ServicePreKill);
        s.kill_one(gauge);
    }
    // Nothing may point into the image once it is gone.
    s.withdraw_names_of(gauge);
    s.module_routine(gauge, false);
    unload_module(g->module);
    g->elements.clear();
    g->bitmaps.clear();
    g->installed = false;
    g->background_width = 0;
    g->background_height = 0;
    return true;
}

bool PanelHost::loaded(int gauge) const {
    const Gauge* g = gauge_at(state_->gauges, gauge);
    return g != nullptr && g->loaded();
}

int PanelHost::gauge_count() const {
    return static_cast<int>(state_->gauges.size());
}

std::string PanelHost::gauge_name(int gauge) const {
    const Gauge* g = gauge_at(state_->gauges, gauge);
    return g != nullptr ? g->record.name : std::string();
}

std::string PanelHost::module_name(int gauge) const {
    const Gauge* g = gauge_at(state_->gauges, gauge);
    return g != nullptr ? g->module_name : std::string();
}

GAUGE_HEADER* PanelHost::header(int gauge) const {
    const Gauge* g = gauge_at(state_->gauges, gauge);
    return g != nullptr ? g->record.header : nullptr;
}

int PanelHost::find_gauge(const std::string& module_name) const {
    for (std::size_t i = 0; i < state_->gauges.size(); ++i)
        if (state_->gauges[i].loaded() && state_->gauges[i].module_name == module_name)
            return static_cast<int>(i);
    return -1;
}

int PanelHost::background_width(int gauge) const {
    const Gauge* g = gauge_at(state_->gauges, gauge);
    return g != nullptr ? g->background_width : 0;
}

int PanelHost::background_height(int gauge) const {
    const Gauge* g = gauge_at(state_->gauges, gauge);
    return g != nullptr ? g->background_height : 0;
}

GaugePasses PanelHost::passes(int gauge) const {
    const Gauge* g = gauge_at(state_->gauges, gauge);
    return g != nullptr ? g->passes : GaugePasses{};
}

GaugeRoutines PanelHost::routines(int gauge) const {
    const Gauge* g = gauge_at(state_->gauges, gauge);
    return g != nullptr ? g->routines : GaugeRoutines{};
}

const HostOptions& PanelHost::options() const {
    return state_->options;
}

void PanelHost::start() {
    State& s = *state_;
    if (s.running) return;
    s.running = true;
    s.install_all();
    s.service(ServicePostInstall); // the gauge's word that its installation is done
    s.service(ServicePreInitialize);
    s.initialize_all();
    s.generate_all(kGeneratePhaseStart);
}

void PanelHost::update(int count) {
    State& s = *state_;
    if (!s.running) {
        if (count > 0) s.problem("panel: update while the panel is not running (call start first)");
        return;
    }
    for (int i = 0; i < count; ++i) {
        s.service(ServicePreUpdate);
        s.update_all();
        s.service(ServicePreDraw);
        s.draw_all();
        s.repeat_held();
    }
}

void PanelHost::stop() {
    State& s = *state_;
    if (!s.running) return;
    release();
    s.service(ServicePreKill);
    s.kill_all();
    s.running = false;
}

bool PanelHost::running() const {
    return state_->running;
}

void PanelHost::service(int gauge, SINT32 service_id) {
    State& s = *state_;
    if (gauge_at(s.gauges, gauge) == nullptr || !s.gauges[static_cast<std::size_t>(gauge)].loaded()) {
        s.problem("panel: a service for gauge " + std::to_string(gauge) + ", which is not in the panel");
        return;
    }
    s.service_one(gauge, service_id);
}

void PanelHost::set_token(SINT32 token, double value) {
    state_->tokens[token] = value;
}

double PanelHost::token(SINT32 token) const {
    return state_->token_value(token);
}

const std::vector<KeyEvent>& PanelHost::key_events() const {
    return state_->key_events;
}

void PanelHost::clear_key_events() {
    state_->key_events.clear();
}

void PanelHost::set_key_handler(std::function<void(const KeyEvent&)> handler) {
    state_->key_handler = std::move(handler);
}

std::optional<double> PanelHost::named_variable(const std::string& name) const {
    auto found = state_->named.find(name);
    if (found == state_->named.end()) return std::nullopt;
    const NamedVariable& var = found->second;
    switch (var.type) {
        case kVarTypeFloat64:
            return *static_cast<const FLOAT64*>(var.address);
        case kVarTypeSint32:
            return static_cast<double>(*static_cast<const SINT32*>(var.address));
        default:
            return std::nullopt;
    }
}

bool PanelHost::set_named_variable(const std::string& name, double value) {
    auto found = state_->named.find(name);
    if (found == state_->named.end()) return false;
    const NamedVariable& var = found->second;
    switch (var.type) {
        case kVarTypeFloat64:
            *static_cast<FLOAT64*>(var.address) = value;
            return true;
        case kVarTypeSint32:
            // Checked in double before the conversion, which is undefined
            // outside the range.
            if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
            *static_cast<SINT32*>(var.address) = static_cast<SINT32>(value);
            return true;
        default:
            return false;
    }
}

int PanelHost::element_count(int gauge) const {
    const Gauge* g = gauge_at(state_->gauges, gauge);
    return g != nullptr ? static_cast<int>(g->elements.size()) : 0;
}

std::optional<ElementView> PanelHost::element(int gauge, int index) const {
    const Gauge* g = gauge_at(state_->gauges, gauge);
    if (g == nullptr || index < 0 || static_cast<std::size_t>(index) >= g->elements.size())
        return std::nullopt;
    return view_of(*state_, g->elements[static_cast<std::size_t>(index)]);
}

void PanelHost::click(int gauge, int x, int y) {
    press(gauge, x, y);
    release();
}

void PanelHost::press(int gauge, int x, int y) {
    State& s = *state_;
    release();
    if (gauge_at(s.gauges, gauge) == nullptr || !s.gauges[static_cast<std::size_t>(gauge)].loaded()) {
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

void PanelHost::release() {
    state_->held = HeldButton{};
}

int PanelHost::cursor_at(int gauge, int x, int y) const {
    const Gauge* g = gauge_at(state_->gauges, gauge);
    if (g == nullptr || !g->loaded()) return CursorNone;
    // The row a click would reach shows its cursor; where no row takes the
    // click, the first row holding the point.
    int row = state_->hit_row(gauge, x, y, true);
    if (row < 0) row = state_->hit_row(gauge, x, y, false);
    if (row < 0) return CursorNone;
    return state_->gauges[static_cast<std::size_t>(gauge)]
        .record.child_rows[static_cast<std::size_t>(row)]
        .cursor;
}

std::optional<SINT32> PanelHost::mouse_result(int gauge) const {
    const Gauge* g = gauge_at(state_->gauges, gauge);
    return g != nullptr ? g->mouse_result : std::nullopt;
}

UINT32 PanelHost::tooltip(int gauge) const {
    const Gauge* g = gauge_at(state_->gauges, gauge);
    return g != nullptr ? g->record.help_id : 0;
}

void PanelHost::set_failure(UINT32 key, bool active) {
    if (active)
        state_->failures.insert(key);
    else
        state_->failures.erase(key);
}

const std::vector<TrapRecord>& PanelHost::traps() const {
    return state_->traps;
}

const std::vector<std::string>& PanelHost::problems() const {
    return state_->problems;
}

const std::vector<std::string>& PanelHost::notes() const {
    return state_->notes;
}

} // namespace panel_host
