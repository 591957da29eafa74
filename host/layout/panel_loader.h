// Puts a panel file's gauges on a panel host: each module loaded from the
// gauge folder in panel order, its gauge checked against the name the line
// gives, a gauge listed again run as another instance, and where each
// gauge stands on its window.
#pragma once

#include <string>
#include <vector>

#include "common/pixel_box.h"
#include "layout/panel_file.h"
#include "panel/panel_host.h"

namespace panel_host {

struct PlacedGauge {
    int gauge = -1;  // in the host's panel order
    int window = 0;  // index into the layout's windows
    PanelGauge line;
};

// A gauge line the load left out, and where it stands: a picture marks its
// box.
struct UnplacedGauge {
    int window = 0;  // index into the layout's windows
    PanelGauge line;
    // A gauge of another kind the simulator runs (other_gauge_kind): not
    // missing, only not a module this host runs.
    bool other_kind = false;
    std::string why;  // in a few words, for the marked box: "no module Radio", "XML gauges"
};

struct PanelLoad {
    std::vector<PlacedGauge> placed;
    // Gauges left out, "file:line: why": a module not in the folder, a
    // gauge its module does not hold, a module that would not load. The
    // rest of the panel loads and runs without them, as in the simulator.
    std::vector<std::string> reported;
    // Gauges of another kind, "file:line: what stands there": notes, not
    // faults of the panel.
    std::vector<std::string> other_kind;
    // Every line left out, for the pictures.
    std::vector<UnplacedGauge> unplaced;
    // What stops the panel, "file:line: what is wrong"; nothing of a panel
    // file's own does.
    std::string error;
    bool ok() const { return error.empty(); }
};

// The extension of a module file on this target: ".gau" on win32, ".so"
// natively.
const char* module_suffix();

// Loads the gauges of every window, in panel order, from `module_dir`.
// Module and gauge names match whatever their letter case, as the
// simulator's file lookup does. A gauge listed again (in the same window or
// another, or a module the host holds already) runs as another instance of
// the loaded module (PanelHost::add_instance). On an error the gauges
// loaded so far stay loaded.
PanelLoad load_panel(PanelHost& host, const PanelLayout& layout, const std::string& module_dir);

// The module file `module` names in `module_dir` on this target, or in a
// folder below it (Radios\Stack), found whatever its letter case; empty when
// there is none.
std::string find_module(const std::string& module_dir, const std::string& module);

// What stands for `module` in `folder` (or below it, as Radios\Stack) where
// there is no module file: a gauge of another kind the simulator runs, a
// folder of XML gauges (MODULE/ holding .xml files) or a cabinet
// (MODULE.cab). Empty `path` when neither is there.
struct OtherGauge {
    std::string path;        // the folder or the .cab
    std::string kind;        // "a folder of XML gauges (3 .xml files)", "a cabinet (.cab) of gauges"
    std::string short_kind;  // "XML gauges", "cab"
    bool found() const { return !path.empty(); }
};
OtherGauge other_gauge_kind(const std::string& folder, const std::string& module);

// The size a gauge line is marked at where nothing of its module gives its
// shape: the line's width, else 64 pixels; the line's height, else its
// width.
PixelBox unplaced_box(const PanelGauge& line);

// Where a gauge stands on its window and the box it fills, in panel
// pixels: the width the line gives, else its background's; the height the
// line gives, else the background's scaled with the width. Of no size
// before the gauge is installed (start), nor where the line gives 0.
PixelBox gauge_box(const PanelHost& host, const PlacedGauge& placed);

// Once started: the first gauge whose box is larger than any window can be
// (its background says so), as "file:line: ...", or empty.
std::string check_placement(const PanelHost& host, const PanelLayout& layout, const std::vector<PlacedGauge>& placed);

// Once started: a note for each gauge over its window's edge or outside it
// whose box only its background gives (a line giving the whole box has its
// note from the reader), "file:line: ...". A gauge over the edge is drawn
// clipped to its window.
std::vector<std::string> placement_notes(const PanelHost& host, const PanelLayout& layout,
                                         const std::vector<PlacedGauge>& placed);

}  // namespace panel_host
