// The panel layout reader: any text gives a layout or one error line
// "fuzz.cfg:LINE: ...", and a layout it gives keeps every promise the
// loader relies on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/panel_file.h"

namespace {

[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

}  // namespace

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
    const auto& windows = read.layout.windows;
    if (windows.empty() || windows.size() > static_cast<std::size_t>(panel_host::kMaxWindows))
        broken(std::to_string(windows.size()) + " windows read");
    for (const auto& window : windows) {
        if (window.width < 1 || window.height < 1 || window.width > panel_host::kMaxPanelSize ||
            window.height > panel_host::kMaxPanelSize)
            broken("a window of " + std::to_string(window.width) + "x" + std::to_string(window.height));
        if (window.gauges.size() > static_cast<std::size_t>(panel_host::kMaxGaugesPerWindow)) broken("too many gauges");
        for (std::size_t i = 0; i < window.gauges.size(); ++i) {
            const auto& g = window.gauges[i];
            if (g.module.empty() || g.gauge.empty() || g.module.find_first_of("/\\.:") != std::string::npos)
                broken("module name '" + g.module + "'");
            if (g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0 || g.x + std::max(g.width, 1) > window.width ||
                g.y + std::max(g.height, 1) > window.height)
                broken(g.module + " placed outside its window");
            if (i > 0 && !(window.gauges[i - 1].number < g.number)) broken("gauges out of panel order");
        }
    }
    return 0;
}
