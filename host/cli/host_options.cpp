// gauge-host's command line: its options read, then the scenarios run or the
// drawing made of the values given (host_options.h).
#include "cli/host_options.h"

#include <vector>

#include "cli/options.h"
#include "cli/serve_options.h"
#include "common/file_checks.h"
#include "common/printable.h"
#include "common/sim_values.h"
#include "layout/panel_file.h"
#include "render/panel_pictures.h"
#include "scenario/scenario.h"
#include "scenario/tokens.h"

namespace panel_host {

namespace {

const char* const kUsage =
    "usage: gauge-host [--modules FOLDER] [--sound-log FILE] [--output FOLDER] [--check-frames] "
    "[--update-pictures] SCENARIO ...\n"
    "       gauge-host [--modules FOLDER] --render OUT.png [--night] [--overlay] "
    "[--token NUMBER=VALUE ...] [--updates COUNT] MODULE ...\n"
    "       gauge-host [--modules FOLDER] --panel PANEL.cfg|FOLDER [--render OUT.png [--window N|IDENT] "
    "[--screen WxH] ...]\n"
    "       gauge-host serve ... (gauge-host serve --help)\n";

// An option's value read as a scenario line would read it: a bad one is
// refused with the scenario's own reason.
template <typename Read>
auto scenario_value(Read read) {
    try {
        return read();
    } catch (const ScenarioError& error) {
        throw UsageError{error.what};
    }
}

// --token NUMBER=VALUE
struct TokenValue {
    SINT32 token = 0;
    double value = 0.0;
};

TokenValue parse_token(const std::string& text) {
    auto equals = text.find('=');
    if (equals == std::string::npos) throw UsageError{"expected NUMBER=VALUE, such as 61=120"};
    return scenario_value([&] {
        return TokenValue{parse_int32(text.substr(0, equals), "a token"),
                          parse_number(text.substr(equals + 1), "a token value")};
    });
}

Word word(const std::string& text) { return Word{text, true}; }

// What the command line asked for, read.
struct HostArgs {
    ScenarioOptions options;
    std::vector<std::string> files;
    std::string render_file, panel, window;
    std::optional<PixelSize> screen;
    std::vector<TokenValue> tokens;
    int updates = 1;
    bool night = false, overlay = false;
};

void declare_options(CommandLine& line, HostArgs& a) {
    line.text("--modules", a.options.module_dir);
    line.text("--sound-log", a.options.sound_log);
    line.text("--output", a.options.output_dir);
    line.text("--render", a.render_file);
    line.text("--panel", a.panel);
    line.text("--window", a.window);
    line.size("--screen", a.screen);
    line.value("--updates", [&](const std::string& text) {
        a.updates = scenario_value([&] { return parse_count(text, "an update count"); });
    });
    line.each("--token", [&](const std::string& text) { a.tokens.push_back(parse_token(text)); });
    line.flag("--night", a.night);
    line.flag("--overlay", a.overlay);
    line.flag("--check-frames", a.options.check_frames);
    line.flag("--update-pictures", a.options.update_pictures);
    line.arguments([&](const std::string& file) { a.files.push_back(file); });
}

// Folders are looked at before anything runs; an output folder that is not
// there yet is made. Empty when all is well.
std::string folders_refused(const HostArgs& a) {
    if (!a.options.module_dir.empty())
        if (auto why = not_a_folder(a.options.module_dir); !why.empty())
            return "--modules " + a.options.module_dir + ": " + why;
    if (!a.options.output_dir.empty() && file_status(a.options.output_dir).kind != FileKind::missing)
        if (auto why = not_a_folder(a.options.output_dir); !why.empty())
            return "--output " + a.options.output_dir + ": " + why;
    if ((!a.window.empty() || a.screen) && (a.panel.empty() || a.render_file.empty()))
        return "--window and --screen draw a panel: they go with --panel and --render";
    return "";
}

// --panel with --render: the panel file's window or screen drawn.
int draw_panel_picture(const HostArgs& a, std::ostream& out) {
    PanelPictureRun run;
    run.panel = a.panel;
    run.module_dir = a.options.module_dir;
    run.picture = a.render_file;
    run.window = a.window;
    if (a.screen) {
        run.screen_width = a.screen->width;
        run.screen_height = a.screen->height;
    }
    for (const auto& token : a.tokens) run.tokens.push_back({token.token, token.value});
    run.updates = a.updates;
    run.night = a.night;
    run.overlay = a.overlay;
    int status = run_panel_picture(run, out);
    out.flush();
    return status;
}

// The command line's drawing is a run of its own, made of the values given,
// each path one word: the panel file's gauges or the modules loaded, start,
// the values given (night: the panel light on), the updates, then one
// frame, or for a panel without --render a listing of where each gauge
// stands.
int draw_from_values(HostArgs& a, CommandLine& line, std::ostream& out, std::ostream& err) {
    std::vector<ScenarioLine> lines;
    auto add = [&](std::vector<Word> words) { lines.push_back({std::move(words), "gauge-host"}); };
    if (!a.panel.empty()) {
        if (!a.files.empty()) return line.refuse(err, "--panel takes no scenario files or modules");
        a.panel = panel_file_of(a.panel);
        PanelRead read = read_panel(a.panel);
        if (!read.ok()) {
            out << printable_message(read.error) << "\n";
            return 2;
        }
        // Without a module folder the modules stand beside the panel file.
        if (a.options.module_dir.empty()) {
            auto slash = a.panel.find_last_of("/\\");
            add({word("modules"), word(slash == std::string::npos ? "." : a.panel.substr(0, slash))});
        }
        add({word("panel"), word(a.panel)});
    } else {
        if (a.files.empty()) return line.refuse(err, "--render: no module given");
        for (std::size_t i = 0; i < a.files.size(); ++i)
            add({word("load"), word("gauge" + std::to_string(i)), word(a.files[i])});
    }
    add({word("start")});
    if (a.night) add({word("token"), word(std::to_string(sim_token::PanelLight)), word("1")});
    for (const auto& token : a.tokens)
        add({word("token"), word(std::to_string(token.token)), word(number_text(token.value))});
    add({word("update"), word(std::to_string(a.updates))});
    if (!a.render_file.empty()) {
        std::vector<Word> render = {word("render"), word(a.render_file)};
        if (a.night) render.push_back(word("--night"));
        if (a.overlay) render.push_back(word("--overlay"));
        add(render);
    } else {
        add({word("print")});
    }
    add({word("stop")});
    // The run's panel line prints the panel's notes, each once.
    ScenarioResult result = run_scenario_lines(lines, a.options, out);
    out.flush();
    return result.exit_code();
}

// The scenario files, each to its end; the worst status of them.
int run_files(const HostArgs& a, std::ostream& out) {
    int status = 0;
    for (const auto& file : a.files) {
        ScenarioResult result = run_scenario_file(file, a.options, out);
        const std::string shown = printable_message(file);
        if (result.exit_code() == 0)
            out << shown << ": passed (" << result.assertions << " assertions)\n";
        else if (result.error.empty())
            out << shown << ": " << result.failures << " of " << result.assertions << " assertions failed\n";
        if (result.exit_code() > status) status = result.exit_code();
    }
    out.flush();
    return status;
}

}  // namespace

int gauge_host_main(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    // The live panel has a command line of its own.
    if (!args.empty() && args[0] == "serve") return gauge_serve_main(args.subspan(1), out, err);
    HostArgs a;
    CommandLine line("gauge-host", kUsage);
    declare_options(line, a);
    if (auto done = line.read(args, out, err)) return *done;
    if (auto why = folders_refused(a); !why.empty()) return line.refuse(err, why);
    if (!a.panel.empty() && !a.render_file.empty()) {
        if (!a.files.empty()) return line.refuse(err, "--panel takes no scenario files or modules");
        return draw_panel_picture(a, out);
    }
    if (!a.render_file.empty() || !a.panel.empty()) return draw_from_values(a, line, out, err);
    if (a.night || a.overlay || !a.tokens.empty())
        return line.refuse(err, "--night, --overlay and --token go with --render");
    if (a.files.empty()) return line.refuse(err, "no scenario file given");
    return run_files(a, out);
}

}  // namespace panel_host
