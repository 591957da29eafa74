// The panel layout reader: any text gives a layout or one error line
// "fuzz.cfg:LINE: ...", and a layout it gives keeps every promise the
// loader relies on; every note names the file and a line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "broken.h"
#include "layout/panel_file.h"

using fuzz::broken;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto read = panel_host::parse_panel(text, "fuzz.cfg");
    if (!read.ok()) {
        if (read.error.rfind("fuzz.cfg:", 0) != 0 || read.error.find('\n') != std::string::npos)
            broken("not one error line naming the file: " + read.error);
        for (char c : read.error)
            if (c < 0x20 || c > 0x7E) broken("a byte of the file in the error as it stands: " + read.error);
        return 0;
    }
    for (const auto& note : read.layout.notes)
        if (note.rfind("fuzz.cfg:", 0) != 0 || note.find('\n') != std::string::npos) broken("a note: " + note);
    const auto& windows = read.layout.windows;
    if (windows.empty() || windows.size() > static_cast<std::size_t>(panel_host::kMaxWindows))
        broken(std::to_string(windows.size()) + " windows read");
    for (const auto& window : windows) {
        // A side of 0 is one the window's picture gives, once read; it has
        // a picture to give it then. A window of size 0 has no side at all.
        bool from_picture = !window.background_file.empty() || !window.background_file_1024.empty();
        if (window.width < 0 || window.height < 0 || window.width > panel_host::kMaxPanelSize ||
            window.height > panel_host::kMaxPanelSize || (!window.drawn && (window.width != 0 || window.height != 0)) ||
            (window.drawn &&
             ((window.height == 0 && !from_picture) || (window.width == 0 && (window.height != 0 || !from_picture)))))
            broken("a window of " + std::to_string(window.width) + "x" + std::to_string(window.height));
        for (const auto* file : {&window.background_file, &window.background_file_1024})
            if (file->find_first_of("/\\:") != std::string::npos) broken("a picture with a folder: " + *file);
        if (window.gauges.size() > static_cast<std::size_t>(panel_host::kMaxGaugesPerWindow)) broken("too many gauges");
        for (std::size_t i = 0; i < window.gauges.size(); ++i) {
            const auto& g = window.gauges[i];
            // A module below the gauges folder, never above it nor elsewhere.
            bool leaves = g.module.find(':') != std::string::npos;
            std::string part;
            for (std::size_t at = 0; at <= g.module.size(); ++at) {
                if (at < g.module.size() && g.module[at] != '/' && g.module[at] != '\\') {
                    part += g.module[at];
                    continue;
                }
                leaves = leaves || part.empty() || part == "." || part == "..";
                part.clear();
            }
            if (g.gauge.empty() || leaves) broken("module name '" + g.module + "'");
            // A gauge may lie over its window's edge (it is drawn clipped),
            // within the bounds of a place.
            if (g.x < -panel_host::kMaxPanelSize || g.y < -panel_host::kMaxPanelSize ||
                g.x > panel_host::kMaxPanelSize || g.y > panel_host::kMaxPanelSize || g.width < 0 || g.height < 0)
                broken(g.module + " placed at " + std::to_string(g.x) + "," + std::to_string(g.y));
            // The list stops at the first number missing.
            if (g.number != static_cast<int>(i))
                broken("gauge" + std::to_string(g.number) + " read as the " + std::to_string(i) +
                       "th: past a gap in the numbers");
        }
    }
    return 0;
}
