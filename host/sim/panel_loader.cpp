// A panel file's gauges loaded onto a panel in panel order, each placed
// and sized where its window puts it.
#include "sim/panel_loader.h"

#include <filesystem>

namespace panel_host {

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
            load.placed.push_back(PlacedGauge{outcome.gauge, static_cast<int>(w), line});
        }
    }
    return load;
}

GaugeBox gauge_box(const PanelHost& host, const PlacedGauge& placed) {
    int background_width = host.background_width(placed.gauge);
    int background_height = host.background_height(placed.gauge);
    GaugeBox box{placed.line.x, placed.line.y, placed.line.width, placed.line.height};
    if (background_width <= 0 || background_height <= 0) return GaugeBox{box.x, box.y, 0, 0};
    if (box.width == 0) box.width = background_width;
    if (box.height == 0)
        box.height = static_cast<int>(static_cast<long long>(background_height) * box.width / background_width);
    return box;
}

std::string check_placement(const PanelHost& host, const PanelLayout& layout, const std::vector<PlacedGauge>& placed) {
    for (const PlacedGauge& p : placed) {
        GaugeBox box = gauge_box(host, p);
        const PanelWindow& window = layout.windows[static_cast<std::size_t>(p.window)];
        if (box.x + box.width > window.width || box.y + box.height > window.height)
            return layout.file + ":" + std::to_string(p.line.line) + ": " + p.line.module + "!" + p.line.gauge +
                   " fills " + std::to_string(box.x) + "," + std::to_string(box.y) + " to " +
                   std::to_string(box.x + box.width) + "," + std::to_string(box.y + box.height) +
                   ", outside its window (" + std::to_string(window.width) + "x" + std::to_string(window.height) + ")";
    }
    return {};
}

}  // namespace panel_host
