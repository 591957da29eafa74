// The scenario parser: any text is read whole into steps or stopped by one
// error line "FILE:LINE: ...", before anything runs. The scenario stands in
// panel/ of the sources, so a `panel panel.cfg` line reads the real panel
// file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scenario/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = std::string(GAUGE_SOURCE_DIR) + "/panel/fuzz.scn";
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error = panel_host::check_scenario(text, file);
    if (!error.empty() && (error.rfind(file + ":", 0) != 0 || error.find('\n') != std::string::npos)) {
        std::fprintf(stderr, "not one error line naming the file: %s\n", error.c_str());
        std::abort();
    }
    for (char c : error)
        if (c < 0x20 || c > 0x7E) {
            std::fprintf(stderr, "a byte of the input in the error as it stands: %s\n", error.c_str());
            std::abort();
        }
    return 0;
}
