// A panel file's windows drawn: the loaded layout (layout/) turned into the
// painter's windows, for the scenario's frames, the live panel and
// gauge-host --panel's pictures. The renderer ranks above the panel file's
// layer, so it may read the layout it draws.
#pragma once

#include <string>
#include <vector>

#include "layout/panel_loader.h"
#include "layout/panel_screen.h"
#include "render/panel_windows.h"

namespace panel_host {

// Window `index` of the layout as the painter draws it at `drawn_width`
// pixels (which picture fits), with the gauges the load placed in it.
WindowPicture window_picture(const PanelHost& host, const PanelLayout& layout, const std::vector<PlacedGauge>& placed,
                             int index, int drawn_width);

// The frame options of the panel: its night tint ([Color] Night=), where
// it gives one.
FrameOptions panel_frame_options(const PanelLayout& layout, FrameOptions options);

// Window `index` alone at its own size (a virtual cockpit's section: its
// texture); `from_nothing`, its gauges drawn afresh (WindowPainter::draw_full).
Frame draw_panel_window(WindowPainter& painter, const PanelHost& host, const PanelLayout& layout,
                        const std::vector<PlacedGauge>& placed, int index, const FrameOptions& options,
                        bool from_nothing = false);

// The screen as the pilot sees it: the visible windows, and `opened` (a
// window index or -1) over them; `from_nothing` as draw_panel_window's.
Frame draw_panel_screen(WindowPainter& painter, const PanelHost& host, const PanelLayout& layout,
                        const std::vector<PlacedGauge>& placed, int width, int height, int opened,
                        const FrameOptions& options, bool from_nothing = false);

// gauge-host --panel with a picture to write: the panel file (or its
// folder), the folder of its modules, the picture file, which window
// (--window: a number or an ident; empty for the main one) and the screen
// size (0 for the window alone), the values to set and the updates to run.
struct PanelPictureRun {
    std::string panel;
    std::string module_dir;
    std::string picture;
    std::string window;
    int screen_width = 0;
    int screen_height = 0;
    std::vector<std::pair<int, double>> tokens;
    int updates = 1;
    bool night = false;
    bool overlay = false;
};

// Loads, starts and updates the panel, writes the picture and prints the
// panel's notes after it. Exit status: 0 written, 2 the panel or the
// picture could not be made (one line saying why).
int run_panel_picture(const PanelPictureRun& run, std::ostream& out);

}  // namespace panel_host
