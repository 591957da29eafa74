// The host table the modules call: the element-list passes, key events,
// tokens and named variables. Every other entry is a trap that records which
// module called which entry and returns, so the module carries on.
//
// A trap has one fixed shape: one 32-bit argument, like the element-list
// entries around it. Under the x86-32 calling convention the callee removes
// its arguments from the stack, so a module that calls a trap with another
// number of arguments leaves its stack off by the difference; no gauge of
// the system calls any of these entries.
#include <algorithm>
#include <cstring>
#include <utility>

#include "panel/panel_state.h"

namespace panel_host {

namespace {

constexpr ElementListEntry kElementListEntries[] = {
    {24, "ElementListQuery", "query"},
    {25, "ElementListInstall", "install"},
    {26, "ElementListInitialize", "initialize"},
    {27, "ElementListUpdate", "update"},
    {28, "ElementListGenerate", "generate"},
    {29, "ElementListPlot", "draw"},
    {31, "ElementListKill", "kill"},
};

}  // namespace

const ElementListEntry* element_list_entry(int entry) {
    for (const auto& known : kElementListEntries)
        if (known.entry == entry) return &known;
    return nullptr;
}

namespace {

std::vector<PanelHost::State*>& panels() {
    static std::vector<PanelHost::State*> list;
    return list;
}

// The caller of a host entry: the module the host is calling into, else
// (a module routine called from outside the host) the live panel whose
// module holds `address`.
CallContext caller(const void* address) {
    CallContext context = current_call();
    if (context.host != nullptr) return context;
    for (auto* host : panels()) {
        int gauge = host->gauge_of_address(address);
        if (gauge >= 0) return CallContext{host, gauge};
    }
    return context;
}

// A name passed by a module: inside a loaded module's image the read stops
// at its end; elsewhere (a name on the caller's stack) at kMaxNameLength.
bool read_name(PanelHost::State* host, const char* text, std::string& name) {
    if (text == nullptr) return false;
    int owner = host != nullptr ? host->gauge_of_address(text) : -1;
    const ImageRange* image = owner >= 0 ? &host->gauges[static_cast<std::size_t>(owner)].module.image : nullptr;
    for (int i = 0; i <= kMaxNameLength; ++i) {
        if (image != nullptr && !image->contains(text + i)) return false;
        if (text[i] == '\0') {
            name.assign(text, static_cast<std::size_t>(i));
            return true;
        }
    }
    return false;
}

const char* entry_name(int entry) {
    const ElementListEntry* known = element_list_entry(entry);
    return known != nullptr ? known->name : "an element-list entry";
}

// The gauge whose root a module handed to an element-list entry; the pass
// runs only for the calling gauge's own root.
int pass_gauge(int entry, ELEMENT_HEADER* root, PanelHost::State*& host) {
    CallContext context = caller(root);
    host = context.host;
    if (host == nullptr) return -1;
    // Nearly always the calling gauge's own root: found without a search.
    if (context.gauge >= 0 && root != nullptr) {
        const Gauge& calling = host->gauges[static_cast<std::size_t>(context.gauge)];
        if (calling.loaded() && calling.record.root == root) return context.gauge;
    }
    int gauge = host->gauge_of_root(root);
    if (gauge < 0 || (context.gauge >= 0 && gauge != context.gauge)) {
        host->problem(context.gauge,
                      std::string(entry_name(entry)) + " was given an element that is not its gauge's root");
        return -1;
    }
    return gauge;
}

template <int Entry>
void GAUGE_CALL element_list_pass(ELEMENT_HEADER* root) {
    PanelHost::State* host = nullptr;
    int gauge = pass_gauge(Entry, root, host);
    if (gauge < 0) return;
    host->check_forward(gauge, Entry, 0);
    switch (Entry) {
        case 24: host->query_pass(gauge); break;
        case 26: host->initialize_pass(gauge); break;
        case 27: host->update_pass(gauge); break;
        case 29: host->plot_pass(gauge); break;
        case 31: host->kill_pass(gauge); break;
        default: break;
    }
}

void GAUGE_CALL element_list_install(ELEMENT_HEADER* root, void* resource_handle) {
    PanelHost::State* host = nullptr;
    int gauge = pass_gauge(25, root, host);
    if (gauge < 0) return;
    host->check_forward(gauge, 25, reinterpret_cast<std::uintptr_t>(resource_handle));
    host->install_pass(gauge, resource_handle);
}

void GAUGE_CALL element_list_generate(ELEMENT_HEADER* root, GENERATE_PHASE phase) {
    PanelHost::State* host = nullptr;
    int gauge = pass_gauge(28, root, host);
    if (gauge < 0) return;
    host->check_forward(gauge, 28, phase);
    host->generate_pass(gauge, phase);
}

void GAUGE_CALL trigger_key_event(UINT32 event, UINT32 value) {
    CallContext context = caller(__builtin_return_address(0));
    if (context.host == nullptr) return;
    KeyEvent key{event, value, context.gauge};
    context.host->key_events.push_back(key);
    if (context.host->key_handler) context.host->key_handler(key);
}

void GAUGE_CALL register_var_by_name(void* address, VAR_TYPE type, const char* name) {
    CallContext context = caller(__builtin_return_address(0));
    PanelHost::State* host = context.host;
    if (host == nullptr) return;
    std::string text;
    if (!read_name(host, name, text)) {
        host->problem(context.gauge, "RegisterVarByName was given no readable name");
        return;
    }
    std::size_t width = variable_width(type);
    if (width == 0) {
        host->problem(context.gauge,
                      "RegisterVarByName(\"" + text + "\") with unknown type code " + std::to_string(type));
        return;
    }
    // The host reads a published variable for named_variable(); it must be
    // module data, which stays valid while the module is loaded.
    int owner = host->gauge_of_address(address);
    if (owner < 0 || !host->gauges[static_cast<std::size_t>(owner)].module.image.contains(address, width)) {
        host->problem(context.gauge, "RegisterVarByName(\"" + text + "\") with an address outside the module's image");
        return;
    }
    host->named[text] = NamedVariable{address, type, owner};
}

void GAUGE_CALL initialize_var_by_name(MODULE_VAR* var, const char* name) {
    CallContext context = caller(__builtin_return_address(0));
    PanelHost::State* host = context.host;
    if (host == nullptr || var == nullptr) return;
    std::string text;
    if (!read_name(host, name, text)) {
        host->problem(context.gauge, "InitializeVarByName was given no readable name");
        var->var_ptr = nullptr;
        return;
    }
    auto found = host->named.find(text);
    var->var_ptr = found != host->named.end() ? found->second.address : nullptr;
    // Not a fault: a gauge binds what another publishes, and panel order
    // decides who comes first. A panel author wants to know.
    if (found == host->named.end())
        host->note(context.gauge, "InitializeVarByName(\"" + text + "\") found no gauge publishing that name");
}

// Also for a record never initialised (static or on the stack): only its
// token is read.
void GAUGE_CALL lookup_var(MODULE_VAR* var) {
    CallContext context = caller(__builtin_return_address(0));
    if (context.host == nullptr || var == nullptr || var->id == 0) return;
    if (Gauge* gauge = context.host->gauge_at(context.gauge)) gauge->tokens_read.insert(var->id);
    var->var_value = context.host->token_value(var->id);
}

void GAUGE_CALL unregister_var_by_name(const char* name) {
    CallContext context = caller(__builtin_return_address(0));
    PanelHost::State* host = context.host;
    if (host == nullptr) return;
    std::string text;
    if (!read_name(host, name, text)) {
        host->problem(context.gauge, "UnregisterVarByName was given no readable name");
        return;
    }
    host->named.erase(text);
}

template <int Entry>
void GAUGE_CALL trap(void*) {
    CallContext context = caller(__builtin_return_address(0));
    if (context.host == nullptr) return;
    TrapRecord record;
    record.entry = Entry;
    record.module = context.gauge >= 0 ? context.host->gauges[static_cast<std::size_t>(context.gauge)].module_name
                                       : std::string("(no module)");
    context.host->traps.push_back(record);
}

template <int... Entries>
void fill_traps(HOST_PANEL_TABLE& table, std::integer_sequence<int, Entries...>) {
    UNUSED_ENTRY slots[] = {&trap<Entries>...};
    std::memcpy(&table, slots, sizeof slots);
}

}  // namespace

std::size_t variable_width(VAR_TYPE type) {
    switch (type) {
        case kVarTypeFloat64: return sizeof(FLOAT64);
        case kVarTypeSint32: return sizeof(SINT32);
        default: return 0;
    }
}

CallContext& current_call() {
    static CallContext context;
    return context;
}

void fill_host_table(HOST_PANEL_TABLE& table) {
    static_assert(sizeof(HOST_PANEL_TABLE) == HOST_PANEL_TABLE_ENTRIES * sizeof(UNUSED_ENTRY));
    fill_traps(table, std::make_integer_sequence<int, HOST_PANEL_TABLE_ENTRIES>());
    table.element_list_query = &element_list_pass<24>;
    table.element_list_install = &element_list_install;
    table.element_list_initialize = &element_list_pass<26>;
    table.element_list_update = &element_list_pass<27>;
    table.element_list_generate = &element_list_generate;
    table.element_list_plot = &element_list_pass<29>;
    table.element_list_kill = &element_list_pass<31>;
    table.trigger_key_event = &trigger_key_event;
    table.register_var_by_name = &register_var_by_name;
    table.initialize_var_by_name = &initialize_var_by_name;
    table.lookup_var = &lookup_var;
    table.unregister_var_by_name = &unregister_var_by_name;
    // Entries 30 (erase) and 38 (initialize a variable) keep their traps: no
    // gauge may call them.
}

void register_panel(PanelHost::State* host) { panels().push_back(host); }

void unregister_panel(PanelHost::State* host) {
    auto& list = panels();
    list.erase(std::remove(list.begin(), list.end(), host), list.end());
}

const std::vector<PanelHost::State*>& live_panels() { return panels(); }

}  // namespace panel_host
