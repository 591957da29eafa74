// The panel's facade: a PanelHost and the state of one panel, what the host
// reports about each gauge, the simulation values, key events and named
// variables, failures and the host's reports. The life cycle, the element
// passes and input each have a file of their own.
#include "panel/panel_host.h"

#include <iterator>

#include "panel/panel_state.h"

namespace panel_host {

// ---------------------------------------------------------------------------
// State: reports and look-ups
// ---------------------------------------------------------------------------

void PanelHost::State::problem(const std::string& line) {
    // The insert succeeds only for a line not seen before, so the set filters repeats while the
    // vector keeps the order of first reports. A fault met on every update therefore adds one
    // line, not one per update.
    if (problem_set.insert(line).second) problems.push_back(line);
}

namespace {

// An index outside the panel, such as the -1 of an unknown caller, gives "panel: ..." instead of
// reading past the vector.
std::string line_about(const std::vector<Gauge>& gauges, int gauge, const std::string& what) {
    bool known = gauge >= 0 && static_cast<std::size_t>(gauge) < gauges.size();
    return (known ? gauges[static_cast<std::size_t>(gauge)].module_name : std::string("panel")) + ": " + what;
}

}  // namespace

void PanelHost::State::problem(int gauge, const std::string& what) { problem(line_about(gauges, gauge, what)); }

// Repeats are filtered as for problems, but against a set of its own, so the same text can stand
// in both lists.
void PanelHost::State::note(int gauge, const std::string& what) {
    std::string line = line_about(gauges, gauge, what);
    if (note_set.insert(line).second) notes.push_back(line);
}

// A token nobody has set reads as 0.0, and looking it up adds no entry to the map.
double PanelHost::State::token_value(SINT32 token) const {
    auto found = tokens.find(token);
    return found != tokens.end() ? found->second : 0.0;
}

int PanelHost::State::gauge_of_address(const void* address) const {
    for (std::size_t i = 0; i < gauges.size(); ++i)
        if (gauges[i].module.image.contains(address)) return static_cast<int>(i);
    return -1;
}

// A null root matches nothing. Unloaded gauges are passed over, so whatever root their record
// still holds cannot claim an address.
int PanelHost::State::gauge_of_root(const ELEMENT_HEADER* root) const {
    for (std::size_t i = 0; i < gauges.size(); ++i)
        if (root != nullptr && gauges[i].loaded() && gauges[i].record.root == root) return static_cast<int>(i);
    return -1;
}

// Entries hold raw addresses that named_variable() and set_named_variable() dereference, so a
// module's names must go before its memory does.
void PanelHost::State::withdraw_names_of(int gauge) {
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns and steps
    // by itself only past entries it keeps.
    for (auto it = named.begin(); it != named.end();) it = it->second.owner == gauge ? named.erase(it) : std::next(it);
}

// ---------------------------------------------------------------------------
// PanelHost
// ---------------------------------------------------------------------------

PanelHost::PanelHost(HostOptions options) : state_(std::make_unique<State>()) {
    state_->options = options;
    fill_host_table(state_->table);
    // Registered last, so that a lookup through live_panels() never finds a panel whose table is
    // still unfilled.
    register_panel(state_.get());
}

PanelHost::~PanelHost() {
    // What the handler refers to may be gone already: a panel stopped by its
    // destruction still logs its last key events but hands them to nobody.
    state_->key_handler = nullptr;
    stop();
    State& s = *state_;
    // Counts down, so an instance, which comes later in panel order than the gauge it was made
    // from, goes out first. With three gauges it visits 2, 1, 0; with none the body never runs. A
    // gauge unloaded earlier just returns false.
    for (std::size_t i = s.gauges.size(); i-- > 0;) unload(static_cast<int>(i));
    s.gauges.clear();
    // Stays registered until here because the kill and deinit routines run above may still call
    // into the host.
    unregister_panel(state_.get());
}

bool PanelHost::loaded(int gauge) const {
    const Gauge* g = state_->gauge_at(gauge);
    return g != nullptr && g->loaded();
}

int PanelHost::gauge_count() const { return static_cast<int>(state_->gauges.size()); }

// Only the index is checked, not loaded(): an unloaded gauge keeps its place and answers with what
// its record holds.
std::string PanelHost::gauge_name(int gauge) const {
    const Gauge* g = state_->gauge_at(gauge);
    return g != nullptr ? g->record.name : std::string();
}

std::string PanelHost::module_name(int gauge) const {
    const Gauge* g = state_->gauge_at(gauge);
    return g != nullptr ? g->module_name : std::string();
}

GAUGE_HEADER* PanelHost::header(int gauge) const {
    const Gauge* g = state_->gauge_at(gauge);
    return g != nullptr ? g->record.header : nullptr;
}

// The lowest loaded index wins when several gauges carry the same module name.
int PanelHost::find_gauge(const std::string& module_name) const {
    for (std::size_t i = 0; i < state_->gauges.size(); ++i)
        if (state_->gauges[i].loaded() && state_->gauges[i].module_name == module_name) return static_cast<int>(i);
    return -1;
}

int PanelHost::background_width(int gauge) const {
    const Gauge* g = state_->gauge_at(gauge);
    return g != nullptr ? g->background_width : 0;
}

int PanelHost::background_height(int gauge) const {
    const Gauge* g = state_->gauge_at(gauge);
    return g != nullptr ? g->background_height : 0;
}

GaugePasses PanelHost::passes(int gauge) const {
    const Gauge* g = state_->gauge_at(gauge);
    return g != nullptr ? g->passes : GaugePasses{};
}

GaugeRoutines PanelHost::routines(int gauge) const {
    const Gauge* g = state_->gauge_at(gauge);
    return g != nullptr ? g->routines : GaugeRoutines{};
}

const HostOptions& PanelHost::options() const { return state_->options; }

bool PanelHost::running() const { return state_->running; }

void PanelHost::set_token(SINT32 token, double value) { state_->tokens[token] = value; }

double PanelHost::token(SINT32 token) const { return state_->token_value(token); }

// The set makes the result ascending and free of repeats: reads of 5, 3, 5 give 3, 5, not the
// order of reading.
std::vector<SINT32> PanelHost::tokens_read(int gauge) const {
    const Gauge* g = state_->gauge_at(gauge);
    return g != nullptr ? std::vector<SINT32>(g->tokens_read.begin(), g->tokens_read.end()) : std::vector<SINT32>{};
}

// Refers to the live log, which later events extend and clear_key_events() empties; copy it to
// keep a snapshot.
const std::vector<KeyEvent>& PanelHost::key_events() const { return state_->key_events; }

void PanelHost::clear_key_events() { state_->key_events.clear(); }

void PanelHost::set_key_handler(std::function<void(const KeyEvent&)> handler) {
    state_->key_handler = std::move(handler);
}

// Reads the module's own memory at the moment of the call. An unpublished name and a published one
// of a type not handled here both give nullopt.
std::optional<double> PanelHost::named_variable(const std::string& name) const {
    auto found = state_->named.find(name);
    if (found == state_->named.end()) return std::nullopt;
    const NamedVariable& var = found->second;
    switch (var.type) {
        case kVarTypeFloat64: return *static_cast<const FLOAT64*>(var.address);
        case kVarTypeSint32: return static_cast<double>(*static_cast<const SINT32*>(var.address));
        default: return std::nullopt;
    }
}

bool PanelHost::set_named_variable(const std::string& name, double value) {
    auto found = state_->named.find(name);
    if (found == state_->named.end()) return false;
    const NamedVariable& var = found->second;
    switch (var.type) {
        case kVarTypeFloat64: *static_cast<FLOAT64*>(var.address) = value; return true;
        // The bounds lie one past the integer range because the cast drops the fraction:
        // 2147483647.9 is stored as 2147483647 and -2147483648.5 as -2147483648, while
        // 2147483648.0 is refused. NaN fails both comparisons, so the negated test refuses it too.
        case kVarTypeSint32:
            // Checked in double before the conversion, which is undefined
            // outside the range.
            if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
            *static_cast<SINT32*>(var.address) = static_cast<SINT32>(value);
            return true;
        default: return false;
    }
}

// Keys belong to the whole panel, not to one gauge. They are not counted: one clear ends a failure
// however often it was set.
void PanelHost::set_failure(UINT32 key, bool active) {
    if (active)
        state_->failures.insert(key);
    else
        state_->failures.erase(key);
}

const std::vector<TrapRecord>& PanelHost::traps() const { return state_->traps; }

// A repeated problem does not lengthen the list, so its size tells how many different lines arose,
// not how often.
const std::vector<std::string>& PanelHost::problems() const { return state_->problems; }

const std::vector<std::string>& PanelHost::notes() const { return state_->notes; }

}  // namespace panel_host
