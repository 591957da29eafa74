// The panel host: our stand-in for the simulator's panel system. It loads
// gauge modules, feeds them simulator values, drives their life cycle, runs
// their element trees, passes clicks to them and records what they send.
//
// One PanelHost is one panel. Modules are driven one call at a time, in the
// order they were loaded (panel order).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gauge_records.h"

namespace panel_host {

// The host's own choices that a panel may tune.
struct HostOptions {
    // A held button's first repeat comes this many panel updates after the
    // press, then one every repeat_interval_updates (below 1 counts as 1).
    int repeat_delay_updates = 4;
    int repeat_interval_updates = 2;
};

struct KeyEvent {
    UINT32 event = 0;
    UINT32 value = 0;
    int gauge = -1;  // the gauge that sent it, in panel order; -1 unknown
};

// A call into an entry of the host table that no gauge may call.
struct TrapRecord {
    std::string module;  // module file name without folder and extension
    int entry = 0;
};

// What the host made of one element at the last update pass; the image
// flags and visibility are read from the element as they are now.
struct ElementView {
    UINT32 kind = 0;       // ELEMENT_TYPE_...
    UINT32 bitmap_id = 0;  // the bitmap drawn: for an icon, id + picture
    double value = 0.0;    // the value shown (x value for a slider)
    double value_y = 0.0;  // a slider's y value
    bool visible = false;  // drawn: not ImageHidden
    UINT32 image_flags = 0;
    bool failed = false;          // a failure of its table is active
    double needle_degrees = 0.0;  // direction from the pivot, clockwise from the +x axis (y down)
    int picture = 0;              // an icon's picture index
    double offset_x = 0.0;        // a slider's displacement in pixels
    double offset_y = 0.0;
};

// How often the host ran each element-list pass over a gauge's tree, from
// the header's routines or directly.
struct GaugePasses {
    int query = 0;
    int install = 0;
    int initialize = 0;
    int update = 0;
    int generate = 0;
    int plot = 0;  // the tree was drawn
    int kill = 0;
};

// How often the host called each of a gauge's own routines: the module's
// init and deinit routines, the header's seven life-cycle routines, and the
// gauge callback by service id.
struct GaugeRoutines {
    int init = 0;
    int deinit = 0;
    int query = 0;
    int install = 0;
    int initialize = 0;
    int update = 0;
    int generate = 0;
    int draw = 0;
    int kill = 0;
    int mouse = 0;  // mouse routine calls: clicks and repeats while held
    std::map<SINT32, int> services;
};

// The phase the host passes to the generate routine at start, and the one
// the renderer passes when it draws a gauge at a size other than the last.
inline constexpr GENERATE_PHASE kGeneratePhaseStart = 1;
inline constexpr GENERATE_PHASE kGeneratePhaseResize = 2;

struct LoadOutcome {
    int gauge = -1;     // index of the loaded gauge in panel order
    std::string error;  // one line naming the file and what is wrong
    bool ok() const { return error.empty(); }
};

class PanelHost {
  public:
    explicit PanelHost(HostOptions options = {});
    // Stops a running panel (pre-kill, kill), then unloads every module.
    ~PanelHost();
    PanelHost(const PanelHost&) = delete;
    PanelHost& operator=(const PanelHost&) = delete;

    // Loads a module (a .gau on win32, a .so natively), checks its records
    // and registers its gauge, then calls the module's init routine and the
    // gauge's query routine (where they are not 0).
    LoadOutcome load(const std::string& path);
    // Another instance of a loaded gauge, as a panel that lists the gauge
    // again runs it: a gauge of its own in panel order, with its own life
    // cycle, element values, size drawn at, clicks and counts, sharing the
    // module and everything in it (its records, its variables, the names it
    // publishes) with the gauge it was made from. Its query routine runs;
    // the module's init routine ran once, for the first. Refused while the
    // panel is running or for a gauge not loaded.
    LoadOutcome add_instance(int gauge);
    // The gauge an instance was made from, or -1.
    int instance_of(int gauge) const;
    // Takes one gauge's module out of the panel: a running gauge gets its
    // pre-kill and kill first, then its names are withdrawn, the module's
    // deinit routine runs and the module is unloaded. The other gauges keep
    // their indexes and run on; the unloaded one takes part in nothing more.
    // An instance is taken out alone (pre-kill and kill while running); its
    // module stays. A gauge's instances go out before it. False when the
    // gauge is not loaded.
    bool unload(int gauge);
    bool loaded(int gauge) const;
    int gauge_count() const;
    std::string gauge_name(int gauge) const;
    std::string module_name(int gauge) const;
    GAUGE_HEADER* header(int gauge) const;
    // The gauge of a module (file name without folder and extension), or -1.
    int find_gauge(const std::string& module_name) const;
    // The size of the gauge's background (its root's bitmap) in pixels, once
    // installed; 0 before or when the bitmap is missing.
    int background_width(int gauge) const;
    int background_height(int gauge) const;
    GaugePasses passes(int gauge) const;
    GaugeRoutines routines(int gauge) const;
    const HostOptions& options() const;

    // Life cycle, each step over every gauge in panel order: install,
    // post-install (3), pre-initialize (4), initialize, generate (phase
    // kGeneratePhaseStart). Then per update(): pre-update (6), the update
    // pass, pre-draw (10), draw, and the repeat of a held button. stop():
    // pre-kill (12), kill. A gauge without header routines is processed
    // directly.
    // update() and clicks do nothing unless the panel is running (a line in
    // problems() says so); a panel loads modules only while stopped.
    void start();
    void update(int count = 1);
    void stop();
    bool running() const;
    // Calls one gauge's callback with one service, as the life cycle would,
    // while the rest of the panel goes on: a test's way to have the fuel
    // switch withdraw its name (pre-kill) or the selector bind again
    // (pre-initialize) without stopping the panel. The module is known to
    // the host as the caller throughout.
    void service(int gauge, SINT32 service_id);

    // Simulation values and what the gauges send.
    void set_token(SINT32 token, double value);
    double token(SINT32 token) const;
    // The tokens a gauge has read so far, in order; none for a gauge not
    // in the panel.
    std::vector<SINT32> tokens_read(int gauge) const;
    const std::vector<KeyEvent>& key_events() const;
    void clear_key_events();
    // Called for every key event after it is logged (the aircraft model);
    // not called by the destructor's stop.
    void set_key_handler(std::function<void(const KeyEvent&)> handler);
    // A published named variable's current value as a 64-bit float, if any.
    std::optional<double> named_variable(const std::string& name) const;
    // Writes a published named variable, converted to its type (a 32-bit
    // integer takes the value truncated toward zero; a value outside its
    // range or not a number is refused). False when the name is not
    // published or the value cannot be stored.
    bool set_named_variable(const std::string& name, double value);

    // Elements, by chain index from the root.
    int element_count(int gauge) const;
    std::optional<ElementView> element(int gauge, int index) const;

    // Input in the gauge's background pixels. click() is a press and a
    // release; press() holds the button across update() calls.
    void click(int gauge, int x, int y);
    void press(int gauge, int x, int y);
    void release();
    // The cursor of the row a left click at the point would reach; where no
    // row takes the click, of the first row holding the point; CursorNone
    // outside every box.
    int cursor_at(int gauge, int x, int y) const;
    // Whether a left click at the point reaches a row.
    bool clickable_at(int gauge, int x, int y) const;
    // The boxes of the rows that take a left click, in table order.
    std::vector<MOUSE_BOX> click_boxes(int gauge) const;
    // The child row (in table order, from 0) a left click at the point would
    // reach; -1 where none takes the click.
    int click_row_at(int gauge, int x, int y) const;
    // What the gauge's last mouse routine returned, if one has run.
    std::optional<SINT32> mouse_result(int gauge) const;
    UINT32 tooltip(int gauge) const;  // the parent row's help id

    // Failures by key; elements whose failure table names the key apply its action.
    void set_failure(UINT32 key, bool active);

    // Entries that no gauge may call, each call recorded.
    const std::vector<TrapRecord>& traps() const;
    // Problems the host found while running (a malformed element chain, a
    // missing bitmap...): one line each, naming the module.
    const std::vector<std::string>& problems() const;
    // What a panel author may want to know that is not a fault of the gauge:
    // a named variable asked for before any gauge published it. One line
    // each, naming the module.
    const std::vector<std::string>& notes() const;

    // The host's inner records: defined, and reached, only inside panel/
    // (panel_state.h). Other layers read a gauge through gauge_view.h.
    struct State;

  private:
    friend struct PanelAccess;
    std::unique_ptr<State> state_;
};

}  // namespace panel_host
