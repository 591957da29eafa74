// Puts a panel file's gauges on a panel host: each module loaded from the
// gauge folder in panel order, its gauge checked against the name the line
// gives, and where each gauge stands on its window.
#pragma once

#include <string>
#include <vector>

#include "panel/panel_host.h"
#include "sim/panel_file.h"

namespace panel_host {

struct PlacedGauge {
    int gauge = -1;  // in the host's panel order
    int window = 0;  // index into the layout's windows
    PanelGauge line;
};

// Where a gauge stands on its window, in panel pixels.
struct GaugeBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct PanelLoad {
    std::vector<PlacedGauge> placed;
    // Gauges whose module would not load, "file:line: <the loader's line>";
    // the rest of the panel loads and runs without them.
    std::vector<std::string> reported;
    // What stops the panel: a module not in the folder, a gauge not in its
    // module. "file:line: what is wrong".
    std::string error;
    bool ok() const { return error.empty(); }
};

// The extension of a module file on this target: ".gau" on win32, ".so"
// natively.
const char* module_suffix();

// Loads the gauges of every window, in panel order, from `module_dir`. On
// an error the gauges loaded so far stay loaded.
PanelLoad load_panel(PanelHost& host, const PanelLayout& layout, const std::string& module_dir);

// The box a gauge fills: the width the line gives, else its background's;
// the height the line gives, else the background's scaled with the width.
// Zero before the gauge is installed (start).
GaugeBox gauge_box(const PanelHost& host, const PlacedGauge& placed);

// Once started: the first gauge whose box leaves its window, as
// "file:line: ...", or empty.
std::string check_placement(const PanelHost& host, const PanelLayout& layout, const std::vector<PlacedGauge>& placed);

}  // namespace panel_host
