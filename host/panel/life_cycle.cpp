// The life cycle, each step over every gauge in panel order: loading and
// unloading a module, start, update and stop, and the services. A step runs
// the header's routine where it has one, which must call back its own
// host-table entry with the argument it was given; else the host's pass.
#include <string>
#include <utility>

#include "panel/panel_host.h"
#include "panel/panel_state.h"

namespace panel_host {

namespace {

// An element-list entry as the problem lines of a header routine name it.
std::string forward_entry_name(int entry) {
    const ElementListEntry* known = element_list_entry(entry);
    if (known == nullptr) return "an element-list entry";
    return std::string(known->name) + " (entry " + std::to_string(entry) + ")";
}

// The header routine that must call the entry back.
const char* routine_of_entry(int entry) {
    const ElementListEntry* known = element_list_entry(entry);
    return known != nullptr ? known->routine : "life-cycle";
}

}  // namespace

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
        problem(gauge, std::string("its ") + routine + " routine called " + forward_entry_name(entry) + " instead of " +
                           forward_entry_name(forward.entry));
        return;
    }
    forward.reached = true;
    if (argument != forward.argument)
        problem(gauge,
                std::string("its ") + routine + " routine passed " +
                    (entry == 28 ? "phase " + std::to_string(argument) : std::string("another resource handle")) +
                    " to " + forward_entry_name(entry) + "; the host gave it " +
                    (entry == 28 ? "phase " + std::to_string(forward.argument) : std::string("its own module's")));
}

namespace {

// Runs one of a gauge's header routines, or the host's pass where the
// routine is 0. A routine must call its own entry back with the argument it
// was given; where it calls none the host reports it and runs the pass
// itself, so the panel goes on.
template <typename Call, typename Pass>
void run_step(PanelHost::State& s, int gauge, int entry, bool has_routine, int& count, std::uintptr_t argument,
              Call call, Pass pass) {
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
        s.problem(gauge, std::string("its ") + routine_of_entry(entry) + " routine returned without calling " +
                             forward_entry_name(entry) + "; the host ran the pass itself");
        pass();
    }
}

}  // namespace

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
            *this, g, 27, gauge.record.update != nullptr, gauge.routines.update, 0, [&] { gauge.record.update(); },
            [&] { update_pass(g); });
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
// PanelHost: loading, start, update, stop
// ---------------------------------------------------------------------------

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
                return refuse(path + ": this module is loaded already" +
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
    for (const auto& element : gauge.record.elements) gauge.elements.push_back(element_state_of(element));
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
                s.problem(g, "gauge \"" + record.name + "\": its 700-version header leaves the " + name +
                                 " routine 0 (only an 800-version header may); the host runs the pass itself");
    }
    s.module_routine(g, true);
    s.query_one(g);
    return outcome;
}

LoadOutcome PanelHost::add_instance(int gauge) {
    State& s = *state_;
    LoadOutcome outcome;
    const Gauge* first = s.gauge_at(gauge);
    if (first == nullptr || !first->loaded()) {
        outcome.error = "panel: gauge " + std::to_string(gauge) + " is not loaded, so it has no instance to add";
    } else if (s.running) {
        outcome.error = first->module.path + ": cannot have an instance added while the panel is running";
    }
    if (!outcome.ok()) {
        s.problem(outcome.error);
        return outcome;
    }
    // Every instance is made from the module's first gauge: all of them
    // share what the module holds.
    int origin = first->instance_of >= 0 ? first->instance_of : gauge;
    const Gauge& source = s.gauges[static_cast<std::size_t>(origin)];
    Gauge instance;
    instance.module = source.module;
    instance.module_name = source.module_name;
    instance.record = source.record;
    instance.instance_of = origin;
    for (const auto& element : instance.record.elements) instance.elements.push_back(element_state_of(element));
    s.gauges.push_back(std::move(instance));
    outcome.gauge = static_cast<int>(s.gauges.size() - 1);
    s.query_one(outcome.gauge);
    return outcome;
}

int PanelHost::instance_of(int gauge) const {
    const Gauge* g = state_->gauge_at(gauge);
    return g != nullptr ? g->instance_of : -1;
}

bool PanelHost::unload(int gauge) {
    State& s = *state_;
    Gauge* g = s.gauge_at(gauge);
    if (g == nullptr || !g->loaded()) return false;
    if (g->instance_of < 0)
        for (std::size_t i = s.gauges.size(); i-- > 0;)
            if (s.gauges[i].instance_of == gauge) unload(static_cast<int>(i));
    if (s.held.gauge == gauge) release();
    if (s.running) {
        s.service_one(gauge, ServicePreKill);
        s.kill_one(gauge);
    }
    if (g->instance_of >= 0) {
        // The module stays with the gauge it was made from.
        g->module = LoadedModule{};
    } else {
        // Nothing may point into the image once it is gone.
        s.withdraw_names_of(gauge);
        s.module_routine(gauge, false);
        unload_module(g->module);
    }
    g->elements.clear();
    g->bitmaps.clear();
    g->installed = false;
    g->background_width = 0;
    g->background_height = 0;
    return true;
}

void PanelHost::start() {
    State& s = *state_;
    if (s.running) return;
    s.running = true;
    s.install_all();
    s.service(ServicePostInstall);  // the gauge's word that its installation is done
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

void PanelHost::service(int gauge, SINT32 service_id) {
    State& s = *state_;
    if (s.gauge_at(gauge) == nullptr || !s.gauges[static_cast<std::size_t>(gauge)].loaded()) {
        s.problem("panel: a service for gauge " + std::to_string(gauge) + ", which is not in the panel");
        return;
    }
    s.service_one(gauge, service_id);
}

}  // namespace panel_host
