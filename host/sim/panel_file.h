// The panel layout in the simulator's own panel configuration format, the
// file that places the gauges in the simulator and on this host alike:
//
//   [Window Titles]
//   Window00=Main Panel
//
//   [Window00]
//   size_mm=1024,640
//   background_color=38,36,33
//   gauge00=Kesk_Ravik_spd_100!speed, 40, 60, 200
//
// A window lists its gauges as gaugeNN=module!gauge, x, y[, width[, height]]
// in panel pixels; the gauges load in the order of their numbers, window by
// window (panel order).
#pragma once

#include <string>
#include <vector>

namespace panel_host {

struct PanelGauge {
    std::string module;  // module file name without extension
    std::string gauge;   // the gauge's name inside the module
    int x = 0;
    int y = 0;
    int width = 0;   // 0: the gauge's own background width
    int height = 0;  // 0: from the width, keeping the background's shape
    int number = 0;  // the NN of gaugeNN
    int line = 0;    // where the file names it
};

struct PanelWindow {
    std::string title;
    int number = 0;  // the NN of WindowNN
    int width = 0;   // size_mm: panel pixels
    int height = 0;
    unsigned char background[3] = {0, 0, 0};  // background_color, RGB
    std::string background_file;              // file=, a bitmap beside the panel file
    std::vector<PanelGauge> gauges;           // in panel order
    int line = 0;                             // of its section header
};

struct PanelLayout {
    std::string file;  // as given to read_panel
    std::vector<PanelWindow> windows;
    // Keys of the format this host does not use (visible, ident, position
    // ...): "file:line: key 'visible' is not used here", one each.
    std::vector<std::string> notes;
};

struct PanelRead {
    PanelLayout layout;
    std::string error;  // "file:line: what is wrong"; empty when usable
    bool ok() const { return error.empty(); }
};

// Bounds of what a panel file may ask for.
inline constexpr int kMaxPanelSize = 8192;  // pixels a window is wide or high
inline constexpr int kMaxWindows = 16;
inline constexpr int kMaxGaugesPerWindow = 256;

// Reads a panel file's text; `file` names it in messages.
PanelRead parse_panel(const std::string& text, const std::string& file);

// Reads the panel file at `path`.
PanelRead read_panel(const std::string& path);

}  // namespace panel_host
