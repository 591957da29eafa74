// gauge-host: runs scenario files against gauge modules in a panel host, or
// draws gauges straight from the command line.
//
//   gauge-host [--modules FOLDER] [--sound-log FILE] [--output FOLDER] [--check-frames] [--update-pictures]
//              SCENARIO ...
//   gauge-host [--modules FOLDER] --render OUT.png [--night] [--overlay] [--token NUMBER=VALUE ...]
//              [--updates COUNT] MODULE ...
//   gauge-host [--modules FOLDER] --panel PANEL.cfg|FOLDER [--render OUT.png [--window N|IDENT]
//              [--screen WxH] [--night] [--overlay] ...]
//   gauge-host serve [--panel FILE|DIR] [--modules DIR] [--port N] [--listen ADDR] ...
//
// --panel loads a panel file's gauges (a folder: its panel.cfg), runs the
// updates and prints where each gauge stands and what it shows; with
// --render it draws the main window, --window another, --screen the screen
// with every visible window on it (and --window's over them). The panel
// file's notes follow.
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

#include "common/file_checks.h"
#include "common/printable.h"
#include "scenario/panel_pictures.h"
#include "scenario/scenario.h"
#include "serve/serve_command.h"
#include "sim/panel_file.h"

namespace {

int usage(const std::string& why) {
    std::cerr << "gauge-host: " << panel_host::printable_message(why) << "\n"
              << "usage: gauge-host [--modules FOLDER] [--sound-log FILE] [--output FOLDER] [--check-frames] "
                 "[--update-pictures] SCENARIO ...\n"
              << "       gauge-host [--modules FOLDER] --render OUT.png [--night] [--overlay] "
                 "[--token NUMBER=VALUE ...] [--updates COUNT] MODULE ...\n"
              << "       gauge-host [--modules FOLDER] --panel PANEL.cfg|FOLDER [--render OUT.png [--window N|IDENT] "
                 "[--screen WxH] ...]\n";
    return 2;
}

// An option's value read as a scenario line would read it; a bad one is
// refused naming the option.
struct BadValue {
    std::string why;
};

template <typename Read>
auto read_value(const std::string& option, const std::string& value, Read read) {
    try {
        return read();
    } catch (const panel_host::ScenarioError& error) {
        throw BadValue{option + " '" + value + "': " + error.what};
    }
}

// --token NUMBER=VALUE
struct TokenValue {
    SINT32 token = 0;
    double value = 0.0;
};

TokenValue parse_token(const std::string& text) {
    auto equals = text.find('=');
    if (equals == std::string::npos) throw BadValue{"--token '" + text + "': expected NUMBER=VALUE, such as 61=120"};
    return read_value("--token", text, [&] {
        return TokenValue{panel_host::parse_int32(text.substr(0, equals), "a token"),
                          panel_host::parse_number(text.substr(equals + 1), "a token value")};
    });
}

panel_host::Word word(const std::string& text) { return panel_host::Word{text, true}; }

}  // namespace

int main(int argc, char** argv) {
    // The live panel has a command line of its own.
    if (argc > 1 && std::string(argv[1]) == "serve")
        return panel_host::serve_command(std::vector<std::string>(argv + 2, argv + argc), std::cout);
    panel_host::ScenarioOptions options;
    std::vector<std::string> files;
    std::string render_file;
    std::string panel;
    std::vector<TokenValue> tokens;
    int updates = 1;
    bool night = false, overlay = false, drawing = false;
    std::string window, screen;
    try {
        for (int i = 1; i < argc; ++i) {
            std::string arg = argv[i];
            if (arg == "--modules" || arg == "--sound-log" || arg == "--render" || arg == "--token" ||
                arg == "--updates" || arg == "--panel" || arg == "--output" || arg == "--window" || arg == "--screen") {
                if (i + 1 >= argc) return usage(arg + " needs a value");
                std::string value = argv[++i];
                if (value.empty()) return usage(arg + " needs a value, not an empty one");
                if (arg == "--modules") options.module_dir = value;
                if (arg == "--sound-log") options.sound_log = value;
                if (arg == "--render") render_file = value;
                if (arg == "--panel") panel = value;
                if (arg == "--output") options.output_dir = value;
                if (arg == "--window") window = value;
                if (arg == "--screen") screen = value;
                if (arg == "--updates")
                    updates = read_value(arg, value, [&] { return panel_host::parse_count(value, "an update count"); });
                if (arg == "--token") tokens.push_back(parse_token(value));
                drawing = drawing || arg == "--render" || arg == "--panel";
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
                return usage("unknown option " + arg);
            } else if (arg.empty()) {
                return usage("an empty argument where a file was expected");
            } else {
                files.push_back(arg);
            }
        }
    } catch (const BadValue& bad) {
        return usage(bad.why);
    }
    // Folders are looked at before anything runs; an output folder that is
    // not there yet is made.
    if (!options.module_dir.empty())
        if (auto why = panel_host::not_a_folder(options.module_dir); !why.empty())
            return usage("--modules " + options.module_dir + ": " + why);
    if (!options.output_dir.empty() &&
        panel_host::file_status(options.output_dir).kind != panel_host::FileKind::missing)
        if (auto why = panel_host::not_a_folder(options.output_dir); !why.empty())
            return usage("--output " + options.output_dir + ": " + why);
    if ((!window.empty() || !screen.empty()) && (panel.empty() || render_file.empty()))
        return usage("--window and --screen draw a panel: they go with --panel and --render");
    if (!panel.empty() && !render_file.empty()) {
        if (!files.empty()) return usage("--panel takes no scenario files or modules");
        panel_host::PanelPictureRun run;
        run.panel = panel;
        run.module_dir = options.module_dir;
        run.picture = render_file;
        run.window = window;
        if (!screen.empty()) {
            char x = 0, rest = 0;
            if (std::sscanf(screen.c_str(), "%d%c%d%c", &run.screen_width, &x, &run.screen_height, &rest) != 3 ||
                (x != 'x' && x != 'X') || run.screen_width < 1 || run.screen_height < 1 ||
                run.screen_width > panel_host::kMaxPanelSize || run.screen_height > panel_host::kMaxPanelSize)
                return usage("--screen " + screen + ": expected WIDTHxHEIGHT in pixels, such as 1024x768, at most " +
                             std::to_string(panel_host::kMaxPanelSize) + " a side");
        }
        for (const auto& token : tokens) run.tokens.push_back({token.token, token.value});
        run.updates = updates;
        run.night = night;
        run.overlay = overlay;
        int status = panel_host::run_panel_picture(run, std::cout);
        std::cout.flush();
        return status;
    }
    if (drawing) {
        // The command line's drawing is a run of its own, made of the
        // values given, each path one word: the panel file's gauges or the
        // modules loaded, start, the values given (night: the panel light
        // on), the updates, then one frame, or for a panel without --render
        // a listing of where each gauge stands.
        std::vector<panel_host::ScenarioLine> lines;
        auto add = [&](std::vector<panel_host::Word> words) { lines.push_back({std::move(words), "gauge-host"}); };
        std::vector<std::string> notes;
        if (!panel.empty()) {
            if (!files.empty()) return usage("--panel takes no scenario files or modules");
            panel = panel_host::panel_file_of(panel);
            panel_host::PanelRead read = panel_host::read_panel(panel);
            if (!read.ok()) {
                std::cout << panel_host::printable_message(read.error) << "\n";
                return 2;
            }
            notes = read.layout.notes;
            // Without a module folder the modules stand beside the panel file.
            if (options.module_dir.empty()) {
                auto slash = panel.find_last_of("/\\");
                add({word("modules"), word(slash == std::string::npos ? "." : panel.substr(0, slash))});
            }
            add({word("panel"), word(panel)});
        } else {
            if (files.empty()) return usage("--render: no module given");
            for (std::size_t i = 0; i < files.size(); ++i)
                add({word("load"), word("gauge" + std::to_string(i)), word(files[i])});
        }
        add({word("start")});
        if (night) add({word("token"), word("10"), word("1")});
        for (const auto& token : tokens)
            add({word("token"), word(std::to_string(token.token)), word(panel_host::number_text(token.value))});
        add({word("update"), word(std::to_string(updates))});
        if (!render_file.empty()) {
            std::vector<panel_host::Word> render = {word("render"), word(render_file)};
            if (night) render.push_back(word("--night"));
            if (overlay) render.push_back(word("--overlay"));
            add(render);
        } else {
            add({word("print")});
        }
        add({word("stop")});
        panel_host::ScenarioResult result = panel_host::run_scenario_lines(lines, options, std::cout);
        for (const auto& note : notes) std::cout << "note: " << panel_host::printable_message(note) << "\n";
        std::cout.flush();
        return result.exit_code();
    }
    if (night || overlay || !tokens.empty()) return usage("--night, --overlay and --token go with --render");
    if (files.empty()) return usage("no scenario file given");
    int status = 0;
    for (const auto& file : files) {
        panel_host::ScenarioResult result = panel_host::run_scenario_file(file, options, std::cout);
        const std::string shown = panel_host::printable_message(file);
        if (result.exit_code() == 0)
            std::cout << shown << ": passed (" << result.assertions << " assertions)\n";
        else if (result.error.empty())
            std::cout << shown << ": " << result.failures << " of " << result.assertions << " assertions failed\n";
        if (result.exit_code() > status) status = result.exit_code();
    }
    std::cout.flush();
    return status;
}
