// The scenario's commands of the panel and its values: where modules are,
// loading them or a panel file, repeats, tokens and named variables, the
// aircraft model, the life cycle and updates.
#include <map>

#include "common/printable.h"
#include "common/text_file.h"
#include "model/flight_summary.h"
#include "scenario/commands.h"
#include "scenario/files.h"

namespace panel_host {

namespace {

// modules FOLDER
void run_modules(RunState& r, const std::string& folder) { r.modules_line_dir = join_path(r.scenario_folder, folder); }

// load NAME MODULE
struct LoadArgs {
    std::string name;
    std::string module;
};

LoadArgs parse_load(Line& line) {
    line.count(3);
    std::string name = line.word(1);
    if (is_reserved(name)) stop_with("'" + name + "' cannot name a gauge: it is a word of the format");
    if (line.context.aliases.count(name) != 0) stop_with("a gauge is named '" + name + "' already");
    line.context.aliases.insert(name);
    return LoadArgs{name, line.word(2)};
}

void run_load(RunState& r, const LoadArgs& load) {
    LoadOutcome outcome = r.panel().load(r.module_path(load.module));
    if (!outcome.ok()) stop_with(outcome.error);
    r.gauges[load.name] = outcome.gauge;
}

// panel FILE: the panel file is read with the scenario, so its gauges can
// be named (by their module file names) in later lines.
PanelLayout parse_panel(Line& line) {
    line.count(2);
    PanelRead read = read_panel(join_path(line.context.folder, line.word(1)));
    if (!read.ok()) stop_with("panel " + read.error);
    // Each gauge is named by its module, and a module loads once.
    for (const auto& window : read.layout.windows)
        for (const auto& gauge : window.gauges) {
            const std::string where = read.layout.file + ":" + std::to_string(gauge.line) + ": ";
            if (line.context.aliases.count(gauge.name) != 0)
                stop_with(where + "a gauge is named '" + gauge.name + "' already");
            line.context.aliases.insert(gauge.name);
        }
    line.context.layout = read.layout;
    return read.layout;
}

void run_panel(RunState& r, const PanelLayout& layout) {
    if (!r.panel_placed.empty()) stop_with("one panel file per scenario");
    PanelLoad load = load_panel(r.panel(), layout, r.module_dir());
    for (const auto& line : load.reported) r.out << "not loaded: " << printable_message(line) << "\n";
    for (const auto& line : load.other_kind) r.out << "note: " << printable_message(line) << "\n";
    for (const auto& note : layout.notes) r.out << "note: " << printable_message(note) << "\n";
    for (const auto& placed : load.placed) r.gauges[placed.line.name] = placed.gauge;
    r.layout = layout;
    r.panel_placed = load.placed;
    if (!load.ok()) stop_with(load.error);
}

// repeat DELAY INTERVAL
HostOptions parse_repeat(Line& line) {
    line.count(3);
    HostOptions repeat;
    repeat.repeat_delay_updates = parse_count(line.word(1), "the repeat delay");
    repeat.repeat_interval_updates = parse_count(line.word(2), "the repeat interval");
    if (repeat.repeat_delay_updates < 1 || repeat.repeat_interval_updates < 1)
        stop_with("the repeat delay and interval are at least 1 update");
    return repeat;
}

void run_repeat(RunState& r, const HostOptions& repeat) {
    if (r.host) stop_with("repeat must come before the first load");
    r.host_options.repeat_delay_updates = repeat.repeat_delay_updates;
    r.host_options.repeat_interval_updates = repeat.repeat_interval_updates;
}

// token NUMBER VALUE
struct TokenArgs {
    SINT32 token = 0;
    double value = 0.0;
};

TokenArgs parse_token(Line& line) {
    line.count(3);
    SINT32 token = parse_int32(line.word(1), "a token");
    return TokenArgs{token, parse_number(line.word(2), "a token value")};
}

void run_token(RunState& r, const TokenArgs& set) { r.panel().set_token(set.token, set.value); }

// var NAME VALUE
struct VarArgs {
    std::string name;
    double value = 0.0;
};

VarArgs parse_var(Line& line) {
    line.count(3);
    return VarArgs{line.word(1), parse_number(line.word(2), "a variable value")};
}

void run_var(RunState& r, const VarArgs& set) {
    if (!r.panel().named_variable(set.name)) stop_with("variable " + set.name + " is not published by any gauge");
    if (!r.panel().set_named_variable(set.name, set.value))
        stop_with("variable " + set.name + " cannot hold " + number_text(set.value));
}

// aircraft [UPDATES_PER_SECOND]: the aircraft model answers the key events
// and steps once before every panel update from now on; the summary tells
// of its flight.
double parse_aircraft(Line& line) {
    if (line.size() > 2) line.wrong();
    double rate =
        line.size() == 2 ? parse_number(line.word(1), "updates per second") : AircraftOptions{}.updates_per_second;
    if (!(rate >= 1.0 && rate <= 1000.0)) stop_with("updates per second are 1 to 1000");
    return rate;
}

void run_aircraft(RunState& r, const double& rate) {
    if (r.aircraft) stop_with("the aircraft model is attached already");
    AircraftOptions options;
    options.updates_per_second = rate;
    r.aircraft = std::make_unique<AircraftModel>(r.panel(), options);
    r.observers.push_back(std::make_unique<FlightSummary>(r.panel(), *r.aircraft));
    r.take_key_events();
}

void run_fly(RunState& r) {
    if (!r.aircraft) stop_with("fly needs the aircraft model: an `aircraft` line first");
    r.aircraft->fly();
}

// feed ADDRESS map FILE [send ADDRESS] | feed replay FILE map FILE: the
// feed's values go into the tokens before every update from now on, what
// the gauges send goes back after it. The map and a recorded feed are read
// with the scenario.
FeedSetup parse_feed(Line& line) {
    std::string source;
    std::size_t at = 2;
    if (line.size() >= 3 && line.word(1) == "replay") {
        source = "replay:" + join_path(line.context.folder, line.word(2));
        at = 3;
    } else if (line.size() >= 2) {
        source = line.word(1);
    }
    if (line.size() < at + 2 || line.word(at) != "map") line.wrong();
    std::string send;
    if (line.size() == at + 4 && line.word(at + 2) == "send")
        send = line.word(at + 3);
    else if (line.size() != at + 2)
        line.wrong();
    FeedSetupRead read = read_feed_setup(source, join_path(line.context.folder, line.word(at + 1)), send);
    if (!read.ok()) stop_with("feed: " + read.error);
    return std::move(read.setup);
}

void run_feed(RunState& r, const FeedSetup& setup) {
    if (r.feed) stop_with("a feed is attached already: one per run");
    FeedLinkOpen opened = FeedLink::open(setup);
    if (!opened.ok()) stop_with("feed: " + opened.error);
    r.feed = std::move(opened.link);
    r.feed_sound_seen = read_lines(r.sound_log).size();
    r.next_update_at = std::chrono::steady_clock::now();
    r.take_key_events();
}

// The panel's gauges are drawn where the panel file puts them.
void run_start(RunState& r) {
    r.panel().start();
    std::string misplaced = check_placement(r.panel(), r.layout, r.panel_placed);
    if (!misplaced.empty()) stop_with(misplaced);
    for (const auto& note : placement_notes(r.panel(), r.layout, r.panel_placed))
        r.out << "note: " << printable_message(note) << "\n";
    for (const auto& placed : r.panel_placed) {
        PixelBox box = gauge_box(r.panel(), placed);
        // Drawn by name, a gauge of size 0 or left of or above its window
        // is drawn whole, beside the others.
        if (box.width <= 0 || box.height <= 0 || box.x < 0 || box.y < 0) continue;
        r.placed.emplace(placed.line.name, Placement{placed.gauge, box.x, box.y, box.width, box.height});
    }
}

void run_stop(RunState& r) { r.panel().stop(); }

// update [COUNT]
int parse_update(Line& line) {
    if (line.size() > 2) line.wrong();
    int count = line.size() == 2 ? parse_count(line.word(1), "an update count") : 1;
    line.context.work.add_updates(count);
    return count;
}

void run_update(RunState& r, const int& count) {
    for (int i = 0; i < count; ++i) {
        if (r.aircraft) r.aircraft->step();
        r.feed_before_update();
        r.panel().update();
        ++r.update_number;
        r.record();
        r.feed_after_update();
        r.write_frame_if_due();
        r.show_progress(i + 1, count);
    }
}

}  // namespace

std::span<const Command> panel_commands() {
    static const Command rows[] = {
        command("modules", "modules FOLDER", parse_word, run_modules),
        command("load", "load NAME MODULE", parse_load, run_load),
        command("panel", "panel FILE", parse_panel, run_panel),
        command("repeat", "repeat DELAY INTERVAL (in panel updates)", parse_repeat, run_repeat),
        command("token", "token NUMBER VALUE", parse_token, run_token),
        command("var", "var NAME VALUE", parse_var, run_var),
        command("aircraft", "aircraft [UPDATES_PER_SECOND]", parse_aircraft, run_aircraft),
        command("fly", "fly", run_fly),
        command("feed", "feed udp:PORT|tcp:PORT|ADDRESS map FILE [send ADDRESS] | feed replay FILE map FILE",
                parse_feed, run_feed),
        command("start", "start", run_start),
        command("update", "update [COUNT]", parse_update, run_update),
        command("stop", "stop", run_stop),
    };
    return rows;
}

}  // namespace panel_host
