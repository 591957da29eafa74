// The scenario's commands of input to the gauges: clicks, a held button,
// failures, and forgetting the key events sent so far.
#include "scenario/commands.h"

namespace panel_host {

namespace {

// click NAME X Y, press NAME X Y
struct PointArgs {
    std::string name;
    int x = 0;
    int y = 0;
};

PointArgs parse_point(Line& line) {
    line.count(4);
    std::string name = line.alias(1);
    int x = parse_int32(line.word(2), "x");
    return PointArgs{name, x, parse_int32(line.word(3), "y")};
}

void run_click(RunState& r, const PointArgs& at) { r.panel().click(r.gauge(at.name), at.x, at.y); }
void run_press(RunState& r, const PointArgs& at) { r.panel().press(r.gauge(at.name), at.x, at.y); }
void run_release(RunState& r) { r.panel().release(); }

// fail KEY, restore KEY
UINT32 parse_failure(Line& line) {
    line.count(2);
    return parse_uint32(line.word(1), "a failure key");
}

void run_fail(RunState& r, const UINT32& key) { r.panel().set_failure(key, true); }
void run_restore(RunState& r, const UINT32& key) { r.panel().set_failure(key, false); }

// clear events
NoArgs parse_clear(Line& line) {
    line.count(2);
    if (line.word(1) != "events") line.wrong();
    return {};
}

void run_clear(RunState& r, const NoArgs&) { r.panel().clear_key_events(); }

}  // namespace

std::span<const Command> input_commands() {
    static const Command rows[] = {
        command("click", "click NAME X Y", parse_point, run_click),
        command("press", "press NAME X Y", parse_point, run_press),
        command("release", "release", run_release),
        command("fail", "fail KEY", parse_failure, run_fail),
        command("restore", "restore KEY", parse_failure, run_restore),
        command("clear", "clear events", parse_clear, run_clear),
    };
    return rows;
}

}  // namespace panel_host
