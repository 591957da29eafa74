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

}  // namespace

int gauge_host_main(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    // The live panel has a command line of its own.
    if (!args.empty() && args[0] == "serve") return gauge_serve_main(args.subspan(1), out, err);
    ScenarioOptions options;
    std::vector<std::string> files;
    std::string render_file, panel, window;
    std::optional<PixelSize> screen;
    std::vector<TokenValue> tokens;
    int updates = 1;
    bool night = false, overlay = false;
    CommandLine line("gauge-host", kUsage);
    line.text("--modules", options.module_dir);
    line.text("--sound-log", options.sound_log);
    line.text("--output", options.output_dir);
    line.text("--render", render_file);
    line.text("--panel", panel);
    line.text("--window", window);
    line.size("--screen", screen);
    line.value("--updates", [&](const std::string& text) {
        updates = scenario_value([&] { return parse_count(text, "an update count"); });
    });
    line.each("--token", [&](const std::string& text) { tokens.push_back(parse_token(text)); });
    line.flag("--night", night);
    line.flag("--overlay", overlay);
    line.flag("--check-frames", options.check_frames);
    line.flag("--update-pictures", options.update_pictures);
    line.arguments([&](const std::string& file) { files.push_back(file); });
    if (auto done = line.read(args, out, err)) return *done;

    // Folders are looked at before anything runs; an output folder that is
    // not there yet is made.
    if (!options.module_dir.empty())
        if (auto why = not_a_folder(options.module_dir); !why.empty())
            return line.refuse(err, "--modules " + options.module_dir + ": " + why);
    if (!options.output_dir.empty() && file_status(options.output_dir).kind != FileKind::missing)
        if (auto why = not_a_folder(options.output_dir); !why.empty())
            return line.refuse(err, "--output " + options.output_dir + ": " + why);
    if ((!window.empty() || screen) && (panel.empty() || render_file.empty()))
        return line.refuse(err, "--window and --screen draw a panel: they go with --panel and --render");
    if (!panel.empty() && !render_file.empty()) {
        if (!files.empty()) return line.refuse(err, "--panel takes no scenario files or modules");
        PanelPictureRun run;
        run.panel = panel;
        run.module_dir = options.module_dir;
        run.picture = render_file;
        run.window = window;
        if (screen) {
            run.screen_width = screen->width;
            run.screen_height = screen->height;
        }
        for (const auto& token : tokens) run.tokens.push_back({token.token, token.value});
        run.updates = updates;
        run.night = night;
        run.overlay = overlay;
        int status = run_panel_picture(run, out);
        out.flush();
        return status;
    }
    if (!render_file.empty() || !panel.empty()) {
        // The command line's drawing is a run of its own, made of the
        // values given, each path one word: the panel file's gauges or the
        // modules loaded, start, the values given (night: the panel light
        // on), the updates, then one frame, or for a panel without --render
        // a listing of where each gauge stands.
        std::vector<ScenarioLine> lines;
        auto add = [&](std::vector<Word> words) { lines.push_back({std::move(words), "gauge-host"}); };
        std::vector<std::string> notes;
        if (!panel.empty()) {
            if (!files.empty()) return line.refuse(err, "--panel takes no scenario files or modules");
            panel = panel_file_of(panel);
            PanelRead read = read_panel(panel);
            if (!read.ok()) {
                out << printable_message(read.error) << "\n";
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
            if (files.empty()) return line.refuse(err, "--render: no module given");
            for (std::size_t i = 0; i < files.size(); ++i)
                add({word("load"), word("gauge" + std::to_string(i)), word(files[i])});
        }
        add({word("start")});
        if (night) add({word("token"), word(std::to_string(sim_token::PanelLight)), word("1")});
        for (const auto& token : tokens)
            add({word("token"), word(std::to_string(token.token)), word(number_text(token.value))});
        add({word("update"), word(std::to_string(updates))});
        if (!render_file.empty()) {
            std::vector<Word> render = {word("render"), word(render_file)};
            if (night) render.push_back(word("--night"));
            if (overlay) render.push_back(word("--overlay"));
            add(render);
        } else {
            add({word("print")});
        }
        add({word("stop")});
        ScenarioResult result = run_scenario_lines(lines, options, out);
        for (const auto& note : notes) out << "note: " << printable_message(note) << "\n";
        out.flush();
        return result.exit_code();
    }
    if (night || overlay || !tokens.empty()) return line.refuse(err, "--night, --overlay and --token go with --render");
    if (files.empty()) return line.refuse(err, "no scenario file given");
    int status = 0;
    for (const auto& file : files) {
        ScenarioResult result = run_scenario_file(file, options, out);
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

}  // namespace panel_host
