// A panel file's gauges loaded onto a panel in panel order, each placed
// and sized where its window puts it.
#include "sim/panel_loader.h"

#include <algorithm>
#include <climits>
#include <filesystem>

namespace panel_host {

// Turns a parsed layout into loaded gauges, then into pixel boxes. load_panel walks the windows
// and their lines and records each gauge that loads with the host's index, its window's index and
// its line. gauge_box and check_placement work from those records through wide_box, which needs
// the background sizes the host knows once the gauges are installed.
const char* module_suffix() {
#if defined(_WIN32)
    return ".gau";
#else
    return ".so";
#endif
}

PanelLoad load_panel(PanelHost& host, const PanelLayout& layout, const std::string& module_dir) {
    PanelLoad load;
    for (std::size_t w = 0; w < layout.windows.size(); ++w) {
        for (const PanelGauge& line : layout.windows[w].gauges) {
            const std::string where = layout.file + ":" + std::to_string(line.line) + ": ";
            const std::string path = module_dir + "/" + line.module + module_suffix();
            std::error_code error;
            // With an error_code, a path that cannot be examined reads as no file instead of
            // throwing. A missing file ends the load, while a module the host fails to load is
            // only reported and skipped.
            if (!std::filesystem::is_regular_file(path, error)) {
                load.error = where + "no module " + line.module + " in " + module_dir;
                return load;
            }
            LoadOutcome outcome = host.load(path);
            if (!outcome.ok()) {
                load.reported.push_back(where + outcome.error);
                continue;
            }
            if (host.gauge_name(outcome.gauge) != line.gauge) {
                load.error = where + "module " + line.module + " holds gauge '" + host.gauge_name(outcome.gauge) +
                             "', not '" + line.gauge + "'";
                host.unload(outcome.gauge);
                return load;
            }
            // A skipped module leaves no entry, so positions in placed can differ from those in
            // the file; the host's index is kept for that reason.
            load.placed.push_back(PlacedGauge{outcome.gauge, static_cast<int>(w), line});
        }
    }
    return load;
}

namespace {

// A gauge's box in a width its arithmetic cannot overflow: a bitmap may say
// it is 2^31 - 1 wide, and a height is scaled from it.
struct WideBox {
    long long x = 0, y = 0, width = 0, height = 0;
};

WideBox wide_box(const PanelHost& host, const PlacedGauge& placed) {
    long long background_width = host.background_width(placed.gauge);
    long long background_height = host.background_height(placed.gauge);
    WideBox box{placed.line.x, placed.line.y, placed.line.width, placed.line.height};
    // Keeps a zero background width out of the division below.
    if (background_width <= 0 || background_height <= 0) return WideBox{box.x, box.y, 0, 0};
    if (box.width == 0) box.width = background_width;
    // The width must be settled first. A 400 by 300 background at width 200 gives 300 * 200 / 400
    // = 150; dividing first would give 0.
    if (box.height == 0) box.height = background_height * box.width / background_width;
    return box;
}

}  // namespace

GaugeBox gauge_box(const PanelHost& host, const PlacedGauge& placed) {
    WideBox box = wide_box(host, placed);
    auto narrow = [](long long side) { return static_cast<int>(std::min<long long>(side, INT_MAX)); };
    return GaugeBox{narrow(box.x), narrow(box.y), narrow(box.width), narrow(box.height)};
}

std::string check_placement(const PanelHost& host, const PanelLayout& layout, const std::vector<PlacedGauge>& placed) {
    for (const PlacedGauge& p : placed) {
        WideBox box = wide_box(host, p);
        const PanelWindow& window = layout.windows[static_cast<std::size_t>(p.window)];
        // An edge on the border still fits: x 824 with width 200 ends at 1024 in a window 1024
        // wide.
        if (box.x + box.width > window.width || box.y + box.height > window.height)
            return layout.file + ":" + std::to_string(p.line.line) + ": " + p.line.module + "!" + p.line.gauge +
                   " fills " + std::to_string(box.x) + "," + std::to_string(box.y) + " to " +
                   std::to_string(box.x + box.width) + "," + std::to_string(box.y + box.height) +
                   ", outside its window (" + std::to_string(window.width) + "x" + std::to_string(window.height) + ")";
    }
    return {};
}

}  // namespace panel_host
