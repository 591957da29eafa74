// The panel host's operation table, as a module sees it through ImportTable
// entry 0x0F, and the forwarders every module uses to reach it.
#pragma once

#include "gauge_records.h"

typedef void(GAUGE_CALL* ELEMENT_LIST_PASS)(ELEMENT_HEADER* root);
typedef void(GAUGE_CALL* ELEMENT_LIST_INSTALL)(ELEMENT_HEADER* root, void* resource_handle);
typedef void(GAUGE_CALL* ELEMENT_LIST_GENERATE)(ELEMENT_HEADER* root, GENERATE_PHASE phase);
typedef void(GAUGE_CALL* TRIGGER_KEY_EVENT)(UINT32 event_id, UINT32 value);
typedef void(GAUGE_CALL* REGISTER_VAR_BY_NAME)(void* address, VAR_TYPE type, const char* name);
typedef void(GAUGE_CALL* INITIALIZE_VAR_BY_NAME)(MODULE_VAR* var, const char* name);
typedef void(GAUGE_CALL* LOOKUP_VAR)(MODULE_VAR* var);
typedef void(GAUGE_CALL* UNREGISTER_VAR_BY_NAME)(const char* name);
// Shape the host gives every entry no gauge calls: one word in, nothing out.
typedef void(GAUGE_CALL* UNUSED_ENTRY)(void* argument);

// Number of entries in the host table; entries are counted from 0.
#define HOST_PANEL_TABLE_ENTRIES 48

// Positional: the entry number is the word index of the routine address.
struct HOST_PANEL_TABLE {
    UNUSED_ENTRY unused_0_23[24];                   //  0 to 23
    ELEMENT_LIST_PASS element_list_query;           // 24 ElementListQuery
    ELEMENT_LIST_INSTALL element_list_install;      // 25 ElementListInstall
    ELEMENT_LIST_PASS element_list_initialize;      // 26 ElementListInitialize
    ELEMENT_LIST_PASS element_list_update;          // 27 ElementListUpdate
    ELEMENT_LIST_GENERATE element_list_generate;    // 28 ElementListGenerate
    ELEMENT_LIST_PASS element_list_plot;            // 29 ElementListPlot
    ELEMENT_LIST_PASS element_list_erase;           // 30 never called by a module
    ELEMENT_LIST_PASS element_list_kill;            // 31 ElementListKill
    UNUSED_ENTRY unused_32_35[4];                   // 32 to 35
    TRIGGER_KEY_EVENT trigger_key_event;            // 36 TriggerKeyEvent
    REGISTER_VAR_BY_NAME register_var_by_name;      // 37 RegisterVarByName
    LOOKUP_VAR initialize_var;                      // 38 never called by a module
    INITIALIZE_VAR_BY_NAME initialize_var_by_name;  // 39 InitializeVarByName
    LOOKUP_VAR lookup_var;                          // 40 LookupVar
    UNREGISTER_VAR_BY_NAME unregister_var_by_name;  // 41 UnregisterVarByName
    UNUSED_ENTRY unused_42_47[6];                   // 42 to 47
};

static_assert(sizeof(HOST_PANEL_TABLE) == HOST_PANEL_TABLE_ENTRIES * sizeof(void*),
              "the host table is one routine address per entry");
static_assert(offsetof(HOST_PANEL_TABLE, element_list_query) == 24 * sizeof(void*), "entry 24");
static_assert(offsetof(HOST_PANEL_TABLE, element_list_kill) == 31 * sizeof(void*), "entry 31");
static_assert(offsetof(HOST_PANEL_TABLE, trigger_key_event) == 36 * sizeof(void*), "entry 36");
static_assert(offsetof(HOST_PANEL_TABLE, initialize_var_by_name) == 39 * sizeof(void*), "entry 39");
static_assert(offsetof(HOST_PANEL_TABLE, lookup_var) == 40 * sizeof(void*), "entry 40");
static_assert(offsetof(HOST_PANEL_TABLE, unregister_var_by_name) == 41 * sizeof(void*), "entry 41");

// Every module exports these two records by name and nothing else: through
// its .def file on win32, by visibility natively.
#if defined(_WIN32)
#define GAUGE_EXPORT
#else
#define GAUGE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
extern GAUGE_EXPORT GAUGESIMPORT ImportTable;
extern GAUGE_EXPORT GAUGESLINKAGE Linkage;
}

// The host table as the host last wrote it; read at every call, never kept.
inline HOST_PANEL_TABLE* HostPanel() { return static_cast<HOST_PANEL_TABLE*>(ImportTable.entries[0].fnptr); }

inline void LookupVar(MODULE_VAR* var) { HostPanel()->lookup_var(var); }
inline void TriggerKeyEvent(UINT32 event_id, UINT32 value) { HostPanel()->trigger_key_event(event_id, value); }
inline void RegisterVarByName(void* address, VAR_TYPE type, const char* name) {
    HostPanel()->register_var_by_name(address, type, name);
}
inline void InitializeVarByName(MODULE_VAR* var, const char* name) { HostPanel()->initialize_var_by_name(var, name); }
inline void UnregisterVarByName(const char* name) { HostPanel()->unregister_var_by_name(name); }

// A variable record that names its token (0: none); the host writes the
// other fields.
constexpr MODULE_VAR TokenVar(SINT32 token) {
    return {
        .id = token,
        .var_ptr = 0,
        .var_type = 0,
        .var_value = 0.0,
        .var_old = 0.0,
    };
}

// The seven life-cycle forwarders and the empty module routines, defined
// once in the framework's module entry.
void GAUGE_CALL GaugeQuery(void);
void GAUGE_CALL GaugeInstall(void* resource_handle);
void GAUGE_CALL GaugeInitialize(void);
void GAUGE_CALL GaugeUpdate(void);
void GAUGE_CALL GaugeGenerate(GENERATE_PHASE phase);
void GAUGE_CALL GaugeDraw(void);
void GAUGE_CALL GaugeKill(void);
void GAUGE_CALL ModuleNothing(void);

// A gauge header's seven routines, each the framework's forwarder, in the
// header's own order: written in a header's designated initialiser.
#define GAUGE_FORWARDING_ROUTINES                                                                        \
    .query_routine = GaugeQuery, .install_routine = GaugeInstall, .initialize_routine = GaugeInitialize, \
    .update_routine = GaugeUpdate, .generate_routine = GaugeGenerate, .draw_routine = GaugeDraw,         \
    .kill_routine = GaugeKill

// The rows every mouse table shares: first the parent row, which carries
// the gauge's tooltip (help id 0 for none), and after the child rows the row
// that ends them and the row that ends the table.
constexpr MOUSE_RECT MouseParentRow(UINT32 help_id) {
    return {
        .rect_type = MouseRectParent,
        .relative_box = {0, 0, 0, 0},
        .cursor = CursorNone,
        .help_id = help_id,
        .mouse_flags = 0,
        .event_id = 0,
        .mouse_function = 0,
        .api_data = 0,
    };
}
constexpr MOUSE_RECT MouseEndParentRow = {
    .rect_type = MouseRectEndParent,
    .relative_box = {0, 0, 0, 0},
    .cursor = CursorNone,
    .help_id = 0,
    .mouse_flags = 0,
    .event_id = 0,
    .mouse_function = 0,
    .api_data = 0,
};
constexpr MOUSE_RECT MouseEndRow = {
    .rect_type = MouseRectEnd,
    .relative_box = {0, 0, 0, 0},
    .cursor = CursorNone,
    .help_id = 0,
    .mouse_flags = 0,
    .event_id = 0,
    .mouse_function = 0,
    .api_data = 0,
};

// Defines a module's ImportTable and its Linkage record naming one header.
#define GAUGE_MODULE_EXPORTS(header_record, module_version) \
    GAUGE_MODULE_EXPORTS_WITH_ROUTINES(header_record, module_version, ModuleNothing, ModuleNothing)

// The same for a module whose Linkage names module routines of its own.
#define GAUGE_MODULE_EXPORTS_WITH_ROUTINES(header_record, module_version, module_init, module_deinit) \
    extern "C" {                                                                                      \
    GAUGESIMPORT ImportTable = {                                                                      \
        .entries = {{.fnID = IMPORT_ID_PANELS, .fnptr = 0}, {.fnID = 0, .fnptr = 0}},                 \
    };                                                                                                \
    GAUGESLINKAGE Linkage = {                                                                         \
        .ModuleID = GAUGE_MODULE_ID,                                                                  \
        .ModuleInit = (module_init),                                                                  \
        .ModuleDeinit = (module_deinit),                                                              \
        .ModuleFlags = 0,                                                                             \
        .ModuleStatus = 0,                                                                            \
        .ModuleVersion = (module_version),                                                            \
        .gauge_table = {(header_record), 0},                                                          \
    };                                                                                                \
    }
