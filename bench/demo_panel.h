// The demo panel as the benchmarks drive it: panel/panel.cfg's seventeen
// gauges at the sizes and places the layout gives them, repeated in tiles
// for the larger panels, the aircraft model behind them, flown through the
// demo's engine start into the climb.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "layout/panel_file.h"
#include "model/aircraft_model.h"
#include "panel/panel_host.h"
#include "render/renderer.h"

namespace bench {

// Where the benchmarks find their inputs; set from the command line or the
// build's defaults.
struct Paths {
    std::string panel_file;  // panel/panel.cfg
    std::string modules;     // the built native modules
    std::string copies;      // the copies of them under other names, for tiles past the first
};
Paths& paths();

struct PanelGaugeInfo {
    int gauge = -1;
    std::string module;  // as the panel file names it
    int tile = 0;
};

// One panel of `tiles` copies of the demo panel, side by side in rows of at
// most four (17, 68 = 4 tiles, 272 = 16 tiles). Tile 0 uses the built
// modules, tile k their copies named <module>_<k>.so: a module file loads
// once per process. A panel from `first_tile` on stands beside one of tile
// 0 in the same process; `extra_modules` are loaded after the panel file's
// gauges (from the first tile's folder) and not placed on the frame.
class BenchPanel {
  public:
    explicit BenchPanel(int tiles, int first_tile = 0, const std::vector<std::string>& extra_modules = {});
    ~BenchPanel();

    panel_host::PanelHost host;
    panel_host::PanelLayout layout;
    std::vector<PanelGaugeInfo> gauges;
    std::vector<panel_host::Placement> placements;
    std::unique_ptr<panel_host::AircraftModel> aircraft;
    int tiles = 1;
    int first_tile = 0;
    int width = 0;  // the frame the renderer draws: just large enough for the gauges
    int height = 0;

    // One step of the aircraft model and one panel update, as a scenario's
    // `update` does.
    void step(int count = 1);
    // The demo up to its climb: fuel open, magnetos on, the engine cranked
    // into life, the flight begun and the throttle opened fully.
    void fly_into_climb();
    // The gauge of `module` in tile `tile` (-1: the first).
    int gauge_of(const std::string& module, int tile = -1) const;

  private:
    void click_all(const std::string& module, int x, int y);
};

// The benchmarks' one panel at a time: a panel is built for a tile count
// when asked for, the previous one destroyed first (they share module files).
BenchPanel& panel_of(int tiles, bool fresh = false);
void drop_panel();

}  // namespace bench
