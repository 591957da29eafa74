// gauge-host: runs scenario files against gauge modules in a panel host, or
// draws gauges straight from the command line.
//
//   gauge-host [--modules FOLDER] [--sound-log FILE] [--output FOLDER] [--check-frames] [--update-pictures]
//              SCENARIO ...
//   gauge-host [--modules FOLDER] --render OUT.png [--night] [--overlay] [--token NUMBER=VALUE ...]
//              [--updates COUNT] MODULE ...
//   gauge-host [--modules FOLDER] --panel PANEL.cfg [--render OUT.png [--night] [--overlay] ...]
//   gauge-host serve [--panel FILE|DIR] [--modules DIR] [--port N] [--listen ADDR] ...
//
// --panel loads a panel file's gauges, runs the updates and prints where
// each gauge stands and what it shows; with --render it draws the panel.
//
// Bare module names in a scenario are looked up in FOLDER (else in the
// folder a `modules` line names, else beside the scenario) with the
// target's extension (.gau on win32, .so natively), so one scenario runs on
// both targets. Exit status: 0 every scenario passed, 1 an assertion failed,
// 2 a scenario could not be run (a parse error, a module that does not
// load...); each failure is one line "file:line: what".
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/scenario_words.h"
#include "sim/panel_file.h"
#include "scenario/scenario.h"
#include "serve/serve_command.h"

namespace {

using panel_host::quoted_word;

int usage(const char* why) {
    std::cerr << "gauge-host: " << why << "\n"
              << "usage: gauge-host [--modules FOLDER] [--sound-log FILE] [--output FOLDER] [--check-frames] "
                 "[--update-pictures] SCENARIO ...\n"
              << "       gauge-host [--modules FOLDER] --render OUT.png [--night] [--overlay] "
                 "[--token NUMBER=VALUE ...] [--updates COUNT] MODULE ...\n"
              << "       gauge-host [--modules FOLDER] --panel PANEL.cfg [--render OUT.png ...]\n";
    return 2;
}

bool whole_number(const std::string& text) {
    char* end = nullptr;
    std::strtol(text.c_str(), &end, 0);
    return !text.empty() && *end == '\0';
}

bool number(const std::string& text) {
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    // The live panel has a command line of its own.
    if (argc > 1 && std::string(argv[1]) == "serve")
        return panel_host::serve_command(std::vector<std::string>(argv + 2, argv + argc), std::cout);
    panel_host::ScenarioOptions options;
    std::vector<std::string> files;
    std::string render_file;
    std::string panel;
    std::vector<std::string> tokens;
    std::string updates = "1";
    bool night = false, overlay = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--modules" || arg == "--sound-log" || arg == "--render" || arg == "--token" ||
            arg == "--updates" || arg == "--panel" || arg == "--output") {
            if (i + 1 >= argc) return usage((arg + " needs a value").c_str());
            std::string value = argv[++i];
            if (arg == "--modules") options.module_dir = value;
            if (arg == "--sound-log") options.sound_log = value;
            if (arg == "--render") render_file = value;
            if (arg == "--panel") panel = value;
            if (arg == "--output") options.output_dir = value;
            if (arg == "--updates") updates = value;
            if (arg == "--token") {
                auto equals = value.find('=');
                if (equals == std::string::npos || !whole_number(value.substr(0, equals)) ||
                    !number(value.substr(equals + 1)))
                    return usage(("--token " + value + ": expected NUMBER=VALUE, such as 61=120").c_str());
                tokens.push_back(value.substr(0, equals) + " " + value.substr(equals + 1));
            }
        } else if (arg == "--night") {
            night = true;
        } else if (arg == "--overlay") {
            overlay = true;
        } else if (arg == "--check-frames") {
            options.check_frames = true;
        } else if (arg == "--update-pictures") {
            options.update_pictures = true;
        } else if (arg == "--help" || arg == "-h") {
            usage("runs scenario files, or draws gauges with --render");
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage(("unknown option " + arg).c_str());
        } else {
            files.push_back(arg);
        }
    }
    if (!panel.empty() || !render_file.empty()) {
        // The command line's drawing is a scenario of its own: the panel
        // file's gauges or the modules loaded, start, the values given
        // (night: the panel light on), the updates, then one frame, or for a
        // panel without --render a listing of where each gauge stands.
        std::ostringstream text;
        if (!panel.empty()) {
            if (!files.empty()) return usage("--panel takes no scenario files or modules");
            panel_host::PanelRead read = panel_host::read_panel(panel);
            if (!read.ok()) {
                std::cout << read.error << "\n";
                return 2;
            }
            text << "panel " << quoted_word(panel) << "\n";
        } else {
            if (files.empty()) return usage("--render: no module given");
            for (std::size_t i = 0; i < files.size(); ++i)
                text << "load gauge" << i << " " << quoted_word(files[i]) << "\n";
        }
        text << "start\n";
        if (night) text << "token 10 1\n";
        for (const auto& token : tokens) text << "token " << token << "\n";
        text << "update " << updates << "\n";
        if (!render_file.empty())
            text << "render " << quoted_word(render_file) << (night ? " --night" : "")
                 << (overlay ? " --overlay" : "") << "\n";
        else
            text << "print\n";
        text << "stop\n";
        const char* name = panel.empty() ? "gauge-host --render" : "gauge-host --panel";
        panel_host::ScenarioResult result = panel_host::run_scenario(text.str(), name, options, std::cout);
        std::cout.flush();
        return result.exit_code();
    }
    if (night || overlay || !tokens.empty()) return usage("--night, --overlay and --token go with --render");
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
