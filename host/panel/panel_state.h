// The panel host's inner records: what it keeps of each loaded gauge, read
// and checked once at load, and the state of one panel. Shared by the parts
// of panel/ (the facade, life cycle, host table, element passes, input, the
// read interface) and private to it: other layers read a gauge through
// gauge_view.h, and the layer check refuses this header outside panel/.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "load/bitmap_resources.h"
#include "load/gauge_check.h"
#include "load/module_loader.h"
#include "panel/element_geometry.h"
#include "panel/panel_host.h"

namespace panel_host {

// What an element shows, computed by the update pass.
struct ElementShown {
    double value = 0.0;
    double value_y = 0.0;
    double needle_degrees = 0.0;
    int picture = 0;
    double offset_x = 0.0;
    double offset_y = 0.0;
};

struct ElementState {
    CheckedElement record;                    // read at load
    std::vector<CalibrationRow> calibration;  // a needle's rows with their directions
    ElementShown shown;
};

struct Gauge {
    LoadedModule module;
    std::string module_name;  // file name without folder and extension
    CheckedGauge record;      // read at load
    std::vector<ElementState> elements;
    std::map<UINT32, Bitmap> bitmaps;  // loaded by the install pass
    bool installed = false;
    GaugePasses passes;
    GaugeRoutines routines;
    std::optional<SINT32> mouse_result;  // what the last mouse routine returned
    int background_width = 0;            // the root's bitmap, once installed; 0 unknown
    int background_height = 0;
    // A second instance of a gauge listed again: the gauge whose module it
    // shares (-1 for a gauge loaded from its own file). It takes no part in
    // the module's init, deinit and unloading.
    int instance_of = -1;
    // Every token the gauge has read, through its elements' variables or
    // LookupVar: what a panel needs from the simulator.
    std::set<SINT32> tokens_read;

    // Unloaded gauges keep their index in the panel and take part in nothing.
    bool loaded() const { return module.library != nullptr; }
};

struct NamedVariable {
    void* address = nullptr;
    VAR_TYPE type = 0;
    int owner = -1;  // gauge index of the publishing module
};

// A header routine the host is calling: the one host-table entry it must
// call back, with the argument the host gave it (the resource handle of
// install, the phase of generate).
struct ExpectedForward {
    int gauge = -1;  // -1: no header routine is running
    int entry = 0;
    std::uintptr_t argument = 0;
    bool reached = false;
};

struct HeldButton {
    int gauge = -1;
    int row = -1;  // index into the gauge's mouse rows
    PIXPOINT point{0, 0};
    int updates_held = 0;
};

struct PanelHost::State {
    HostOptions options;
    HOST_PANEL_TABLE table{};
    std::vector<Gauge> gauges;
    bool running = false;

    std::map<SINT32, double> tokens;
    std::vector<KeyEvent> key_events;
    std::function<void(const KeyEvent&)> key_handler;
    std::map<std::string, NamedVariable> named;
    std::set<UINT32> failures;

    std::vector<TrapRecord> traps;
    std::vector<std::string> problems;
    std::set<std::string> problem_set;  // each problem is reported once
    std::vector<std::string> notes;
    std::set<std::string> note_set;
    ExpectedForward forward;
    HeldButton held;

    // The gauge at a panel index, or nullptr past the panel's gauges.
    bool in_panel(int gauge) const { return gauge >= 0 && static_cast<std::size_t>(gauge) < gauges.size(); }
    Gauge* gauge_at(int gauge) { return in_panel(gauge) ? &gauges[static_cast<std::size_t>(gauge)] : nullptr; }
    const Gauge* gauge_at(int gauge) const {
        return in_panel(gauge) ? &gauges[static_cast<std::size_t>(gauge)] : nullptr;
    }

    void problem(const std::string& line);
    void problem(int gauge, const std::string& what);
    void note(int gauge, const std::string& what);
    double token_value(SINT32 token) const;

    // The life-cycle steps, each over every gauge in panel order; the _one
    // forms for one gauge. A step runs the header's routine where it has one
    // (which must call back its own host-table entry with the argument it was
    // given), else the host's pass directly.
    void service(SINT32 id);
    void service_one(int gauge, SINT32 id);
    void module_routine(int gauge, bool init);
    void query_one(int gauge);
    void install_all();
    void initialize_all();
    void generate_all(GENERATE_PHASE phase);
    void generate_one(int gauge, GENERATE_PHASE phase);
    void update_all();
    void draw_all();
    void kill_all();
    void kill_one(int gauge);

    // Checks a host-table call of an element-list entry against the header
    // routine the host is running: the entry and the argument must be those
    // the routine was given to pass on; anything else is a problem line.
    void check_forward(int gauge, int entry, std::uintptr_t argument);

    // The element-list passes, run for one gauge (from the header's
    // routines through the host table, or directly).
    void query_pass(int gauge);
    void install_pass(int gauge, void* resource_handle);
    void initialize_pass(int gauge);
    void update_pass(int gauge);
    void generate_pass(int gauge, GENERATE_PHASE phase);
    void plot_pass(int gauge);
    void kill_pass(int gauge);

    // Input.
    int hit_row(int gauge, int x, int y, bool clickable_only) const;
    void call_mouse_row(int gauge, int row, PIXPOINT point);
    void repeat_held();

    // The gauge that owns an address, or -1.
    int gauge_of_address(const void* address) const;
    int gauge_of_root(const ELEMENT_HEADER* root) const;
    void withdraw_names_of(int gauge);
};

// A panel's inner records, for the parts of panel/ that are not members of
// PanelHost (the read interface of gauge_view.h).
struct PanelAccess {
    static PanelHost::State& of(PanelHost& host) { return *host.state_; }
    static const PanelHost::State& of(const PanelHost& host) { return *host.state_; }
};

// An element as the host keeps it from its record read at load, showing
// the value 0.
ElementState element_state_of(const CheckedElement& record);

// What the host made of an element, as PanelHost::element() and the read
// interface hand it out.
ElementView view_of(const PanelHost::State& host, const ElementState& element);

// The module the host is calling into: the host runs one call at a time, so
// a host-table entry knows its caller from this. Nested calls (a header
// routine calling back into the host, which calls element routines) save
// and restore it.
struct CallContext {
    PanelHost::State* host = nullptr;
    int gauge = -1;
};

CallContext& current_call();

class CallingModule {
  public:
    CallingModule(PanelHost::State* host, int gauge) : saved_(current_call()) {
        current_call() = CallContext{host, gauge};
    }
    ~CallingModule() { current_call() = saved_; }
    CallingModule(const CallingModule&) = delete;
    CallingModule& operator=(const CallingModule&) = delete;

  private:
    CallContext saved_;
};

// Type codes of named variables the host can read back: a 64-bit float and
// a signed 32-bit integer (the code the fuel switch publishes selpos with).
inline constexpr VAR_TYPE kVarTypeFloat64 = TYPE_FLOAT64;
inline constexpr VAR_TYPE kVarTypeSint32 = TYPE_SINT32;
// Bytes of a published variable of `type`; 0 for a type the host does not know.
std::size_t variable_width(VAR_TYPE type);

// The element-list entries of the host table (24 to 29 and 31): the name of
// each, and the header routine that must call it back.
struct ElementListEntry {
    int entry = 0;
    const char* name = "";     // "ElementListGenerate"
    const char* routine = "";  // "generate"
};

// The entry's row, or nullptr for any other entry.
const ElementListEntry* element_list_entry(int entry);

// Fills a host table: the named entries and a trap in every other.
void fill_host_table(HOST_PANEL_TABLE& table);

// Every live panel, so that a call from a module outside any host call (a
// test calling a module routine itself) still finds its panel.
void register_panel(PanelHost::State* host);
void unregister_panel(PanelHost::State* host);
const std::vector<PanelHost::State*>& live_panels();

}  // namespace panel_host
