// The recording host table (recording_host.h): every call a module makes
// noted with its entry number, LookupVar answered from the token map, every
// other entry a recorded trap.
#include "recording_host.h"

#include <optional>
#include <utility>

#include "common/environment.h"

namespace test_support {

namespace {

// The table holds plain functions with no context argument, so they all record into this one
// object.
RecordingHost host;

// Calls with a single argument leave the second at 0.
void record(int entry, const void* root, std::uintptr_t argument = 0) {
    host.calls.push_back(HostCall{entry, root, argument});
}

// The numbers in these functions are written by hand and must match the places of their entries in
// the table.
void GAUGE_CALL query(ELEMENT_HEADER* root) { record(24, root); }
void GAUGE_CALL install(ELEMENT_HEADER* root, void* handle) {
    record(25, root, reinterpret_cast<std::uintptr_t>(handle));
}
void GAUGE_CALL initialize(ELEMENT_HEADER* root) { record(26, root); }
void GAUGE_CALL update(ELEMENT_HEADER* root) { record(27, root); }
void GAUGE_CALL generate(ELEMENT_HEADER* root, GENERATE_PHASE phase) { record(28, root, phase); }
void GAUGE_CALL plot(ELEMENT_HEADER* root) { record(29, root); }
void GAUGE_CALL erase(ELEMENT_HEADER* root) { record(30, root); }
void GAUGE_CALL kill(ELEMENT_HEADER* root) { record(31, root); }
void GAUGE_CALL trigger_key_event(UINT32 event, UINT32 value) {
    // There is no root here, so the event takes the argument's place; its value is kept only in
    // key_events.
    record(36, nullptr, event);
    host.key_events.emplace_back(event, value);
}
void GAUGE_CALL lookup_var(MODULE_VAR* var) {
    record(40, var);
    auto found = host.tokens.find(var->id);
    // Written straight into the module's own variable; a token the test has not set reads as 0.
    var->var_value = found != host.tokens.end() ? found->second : 0.0;
}

// A called slot is not told its own number, so each entry gets its own instance with the number
// compiled in.
template <int Entry>
void GAUGE_CALL trap(void*) {
    host.traps.push_back(Entry);
}

template <int... Entries>
void fill_traps(std::integer_sequence<int, Entries...>) {
    // Treats the table as a row of equal slots, so that an entry number serves as an index.
    auto* slots = reinterpret_cast<UNUSED_ENTRY*>(&host.table);
    ((slots[Entries] = &trap<Entries>), ...);
}

}  // namespace

RecordingHost& recording_host() { return host; }

// Call this before a module uses the table, whose entries are null until the first reset. It also
// forgets all tokens, so set those afterwards.
void reset_recording_host() {
    host.calls.clear();
    host.key_events.clear();
    host.tokens.clear();
    host.traps.clear();
    // Fills every slot, so it must come before the assignments below or it would overwrite them
    // with traps.
    fill_traps(std::make_integer_sequence<int, HOST_PANEL_TABLE_ENTRIES>());
    host.table.element_list_query = query;
    host.table.element_list_install = install;
    host.table.element_list_initialize = initialize;
    host.table.element_list_update = update;
    host.table.element_list_generate = generate;
    host.table.element_list_plot = plot;
    host.table.element_list_erase = erase;
    host.table.element_list_kill = kill;
    host.table.trigger_key_event = trigger_key_event;
    host.table.lookup_var = lookup_var;
}

std::string module_path(const std::string& name) {
    return std::string(GAUGE_MODULE_DIR) + "/" + name + GAUGE_MODULE_SUFFIX;
}

void set_environment(const std::string& name, const std::string& value) {
    // An empty value is passed on as no value, so this function cannot ask for a variable set to
    // an empty string.
    panel_host::set_environment(name, value.empty() ? std::nullopt : std::optional<std::string>(value));
}

}  // namespace test_support
