// The install's merge of our gauges into a panel file, and the reader of
// the simulator's other configuration files (aircraft.cfg, an alias): any
// text the panel reader takes is merged with lines added only, every line
// of the file kept as it stood, and the merged file reads again with our
// window (or our gauges on the main window) in it; a second merge finds
// them there.
#include <algorithm>
#include <cstdint>
#include <string>

#include "broken.h"
#include "install/panel_merge.h"
#include "install/sim_folder.h"
#include "layout/panel_file.h"

using fuzz::broken;

namespace {

// The lines of a text without their line ends.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

panel_host::OurLayout ours() {
    panel_host::OurLayout layout;
    layout.title = "Kesk Ravik";
    layout.ident = "KESK_RAVIK";
    layout.picture = "Kesk_Ravik_panel.bmp";
    layout.width = 1024;
    layout.height = 640;
    layout.gauges = {{"Kesk_Ravik_spd_100", "speed", 30, 40, 190, 190},
                     {"Kesk_Ravik_fs_100", "switch", 610, 470, 170, 126},
                     {"Kesk_Ravik_ts_100", "selector", 800, 470, 170, 126}};
    layout.first_before = {{"Kesk_Ravik_fs_100", "Kesk_Ravik_ts_100"}};
    return layout;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& section : panel_host::read_config(text))
        for (const auto& entry : section.entries)
            if (entry.line < 1 || entry.line < section.line) broken("an entry before its section: " + entry.key);
    auto read = panel_host::parse_panel(text, "fuzz.cfg");
    if (!read.ok()) return 0;
    auto shape = [](const std::string& module, const std::string&) -> std::optional<std::pair<int, int>> {
        if (module.size() % 3 == 0) return std::nullopt;  // a module not found
        return std::pair{40 + static_cast<int>(module.size()), 30};
    };
    for (bool main_window : {false, true}) {
        auto merge = panel_host::merge_panel(text, read.layout, ours(), main_window, shape);
        if (!merge.ok() || merge.already) {
            if (merge.ok() && merge.text != text) broken("nothing to do, and the text changed");
            continue;
        }
        // Every old line, in order, among the new ones.
        auto old_lines = lines_of(text), new_lines = lines_of(merge.text);
        std::size_t o = 0;
        for (std::size_t n = 0; n < new_lines.size() && o < old_lines.size(); ++n)
            if (new_lines[n] == old_lines[o]) ++o;
        if (o != old_lines.size()) broken("line " + std::to_string(o + 1) + " of the file is lost or changed");
        if (merge.text.compare(0, std::min<std::size_t>(3, text.size()), text, 0,
                               std::min<std::size_t>(3, text.size())) != 0)
            broken("the file's first bytes changed");
        auto again = panel_host::parse_panel(merge.text, "fuzz.cfg");
        if (!again.ok()) broken("the merged file does not read: " + again.error);
        std::size_t ours_listed = 0;
        for (const auto& window : again.layout.windows)
            for (const auto& gauge : window.gauges) ours_listed += gauge.module.rfind("Kesk_Ravik_", 0) == 0;
        if (ours_listed < 1) broken("none of our gauges is read from the merged file");
        auto second = panel_host::merge_panel(merge.text, again.layout, ours(), main_window, shape);
        if (!second.ok() || !second.already) broken("a second merge does not find our gauges there: " + second.error);
    }
    return 0;
}
