// Reading gauge-inspect's command line (inspect_options.h).
#include "cli/inspect_options.h"

#include <vector>

#include "cli/options.h"
#include "load/inspector.h"

namespace panel_host {

namespace {

// Turns the arguments into one of two runs: a manifest selects the check of a single folder, and
// without one every plain argument is a module to describe.
const char* const kUsage =
    "usage: gauge-inspect MODULE.gau ...\n"
    "       gauge-inspect --check MANIFEST MODULE_DIR\n";

}  // namespace

int gauge_inspect_main(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::string manifest;
    std::vector<std::string> files;
    CommandLine line("gauge-inspect", kUsage);
    line.text("--check", manifest);
    line.arguments([&](const std::string& file) { files.push_back(file); });
    if (auto done = line.read(args, out, err)) return *done;
    // An empty manifest means --check was not given, since the reader refuses an empty option
    // value.
    if (!manifest.empty()) {
        if (files.size() != 1) return line.refuse(err, "--check MANIFEST takes one folder of modules after it");
        return check_modules(manifest, files[0], out, err);
    }
    if (files.empty()) return line.refuse(err, "no module given");
    return describe_modules(files, out, err);
}

}  // namespace panel_host
