// gauge-host: runs scenario files against gauge modules in a panel host.
//
//   gauge-host [--modules FOLDER] [--sound-log FILE] SCENARIO ...
//
// Bare module names in a scenario are looked up in FOLDER (else in the
// folder a `modules` line names, else beside the scenario) with the
// target's extension (.gau on win32, .so natively), so one scenario runs on
// both targets. Exit status: 0 every scenario passed, 1 an assertion failed,
// 2 a scenario could not be run (a parse error, a module that does not
// load...); each failure is one line "file:line: what".
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "scenario.h"

namespace {

int usage(const char* why) {
    std::cerr << "gauge-host: " << why << "\n"
              << "usage: gauge-host [--modules FOLDER] [--sound-log FILE] SCENARIO ...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    panel_host::ScenarioOptions options;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--modules" || arg == "--sound-log") {
            if (i + 1 >= argc) return usage((arg + " needs a value").c_str());
            (arg == "--modules" ? options.module_dir : options.sound_log) = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            usage("runs scenario files");
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage(("unknown option " + arg).c_str());
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) return usage("no scenario file given");
    int status = 0;
    for (const auto& file : files) {
        panel_host::ScenarioResult result = panel_host::run_scenario_file(file, options, std::cout);
        if (result.exit_code() == 0)
            std::cout << file << ": passed (" << result.assertions << " assertions)\n";
        else if (result.error.empty())
            std::cout << file << ": " << result.failures << " of " << result.assertions << " assertions failed\n";
        if (result.exit_code() > status) status = result.exit_code();
    }
    std::cout.flush();
    return status;
}
