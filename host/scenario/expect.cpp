// `expect WHAT`: the scenario's assertions on what the panel sent, logged,
// trapped, reported and drew, and on the simulator's values, as a table of
// forms (expect.h). A word that is no form names a gauge.
#include "scenario/expect.h"

#include <cmath>
#include <cstdio>

#include "render/png_file.h"
#include "scenario/files.h"

namespace panel_host {

// Turns `expect` lines into checks: a parse function validates the words when the line is read and
// returns a plain value, and the matching run function later compares that value with the state of
// the run. `expect_forms` pairs the two, and `read_expect` picks the row by the line's second word
// or hands the line to the gauge reader. A mismatch goes to `r.check`, while a line that cannot be
// carried out goes to `stop_with`. Key events and sound calls are consumed by some checks, so the
// order of such lines matters; traps, problems and notes are left in place here.
double tolerance_of(Line& line, double by_default) {
    auto& words = line.words();
    // Only an unquoted last word such as `~0.5` counts, so a quoted "~0.5" stays an ordinary word,
    // as does a lone `~`.
    if (!words.empty() && !words.back().quoted && words.back().text.size() > 1 && words.back().text[0] == '~') {
        double t = parse_number(words.back().text.substr(1), "a tolerance");
        // Written as a negated comparison so that NaN is refused too, since NaN fails every
        // ordering test.
        if (!(t >= 0.0)) stop_with("a tolerance is a number of 0 or more");
        // Taking the word off lets callers check the line's length afterwards as if no tolerance
        // had been given.
        words.pop_back();
        return t;
    }
    return by_default;
}

// Zero is worded as exact because `close_to` then compares with `==`.
std::string within_text(double tolerance) {
    return tolerance == 0.0 ? std::string(" (exactly)") : " (within " + number_text(tolerance) + ")";
}

bool close_to(double actual, double expected, double tolerance) {
    if (std::isnan(expected)) return std::isnan(actual);
    if (std::isinf(expected) || tolerance == 0.0) return actual == expected;
    return std::fabs(actual - expected) <= tolerance;
}

namespace {

// E[:V], value 0 when not given.
KeyEvent read_event(const std::string& text) {
    KeyEvent event;
    auto colon = text.find(':');
    // Without a colon, `find` gives `npos` and `substr` takes the whole text. `12:5` gives event
    // 12 with value 5, and `12` gives event 12 with value 0.
    event.event = parse_uint32(text.substr(0, colon), "a key event");
    if (colon != std::string::npos) event.value = parse_uint32(text.substr(colon + 1), "a key event value");
    return event;
}

// expect events E[:V][*N] ... | none: exactly these since the last events
// check, in order; then they are forgotten.
std::vector<KeyEvent> parse_events(Line& line) {
    std::vector<KeyEvent> expected;
    // `none` has this meaning only as the sole word after `events`; beside other words it is read
    // as an event and must parse as one.
    bool none = line.size() == 3 && line.word(2) == "none";
    for (std::size_t i = 2; !none && i < line.size(); ++i) {
        std::string text = line.word(i);
        int repeat = 1;
        // The repeat is cut off before the event is read, as the number parser for the value would
        // otherwise be given the star. `12:5*3` leaves `12:5` and a repeat of 3, so three equal
        // events are appended.
        auto star = text.find('*');
        if (star != std::string::npos) {
            repeat = parse_count(text.substr(star + 1), "a repeat count");
            text.resize(star);
        }
        KeyEvent event = read_event(text);
        // Tested before the copies are made, so one line cannot grow the list past `kMaxCount`,
        // however the total is split between words.
        if (expected.size() + static_cast<std::size_t>(repeat) > static_cast<std::size_t>(kMaxCount))
            stop_with("more than " + std::to_string(kMaxCount) + " expected key events on one line");
        for (int k = 0; k < repeat; ++k) expected.push_back(event);
    }
    // Counted after the repeats are expanded, so `12*3` adds 3 to the scenario's work and not 1.
    line.context.work.add_expected_events(static_cast<long long>(expected.size()));
    return expected;
}

void run_events(RunState& r, const std::vector<KeyEvent>& expected) {
    const auto& actual = r.panel().key_events();
    // Equal sizes are established first, which keeps the index into `expected` within range in the
    // loop.
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i)
        same = actual[i].event == expected[i].event && actual[i].value == expected[i].value;
    r.check(same, "key events were " + events_text(actual) + ", expected " + events_text(expected));
    // Clearing comes last because `actual` may refer to the panel's own list, which the message
    // above still reads. It happens on a mismatch as well, so the next check starts from an empty
    // list.
    r.panel().clear_key_events();
}

// expect event E[:V] times N: sent N times since the last events check,
// with value V or any value.
struct EventCountArgs {
    // Kept as typed for the message, which then shows whether a value was asked for.
    std::string text;
    KeyEvent event;
    bool any_value = false;
    int count = 0;
};

EventCountArgs parse_event_count(Line& line) {
    line.count(5);
    if (line.word(3) != "times") line.wrong();
    EventCountArgs args;
    args.text = line.word(2);
    // Here a missing value means any value, unlike in `expect events`, where it means 0. The colon
    // has to be looked for in the text, since `read_event` returns the same result for `12` and
    // `12:0`.
    args.any_value = args.text.find(':') == std::string::npos;
    args.event = read_event(args.text);
    args.count = parse_count(line.word(4), "a count");
    return args;
}

// Counts without clearing, so several of these lines can examine the same events in any order. An
// `expect events` line placed before them would leave nothing to count.
void run_event_count(RunState& r, const EventCountArgs& expected) {
    int actual = 0;
    for (const auto& e : r.panel().key_events())
        actual += e.event == expected.event.event && (expected.any_value || e.value == expected.event.value);
    r.check(actual == expected.count, "key event " + expected.text + " was sent " + std::to_string(actual) +
                                          " times, expected " + std::to_string(expected.count));
}

// expect variable NAME VALUE [~T], expect variable NAME none
struct VariableArgs {
    std::string name;
    bool none = false;  // not published
    double value = 0.0;
    double tolerance = 0.0;
};

VariableArgs parse_variable(Line& line) {
    if (line.size() != 4 && line.size() != 5) line.wrong();
    VariableArgs args;
    args.name = line.word(2);
    if (line.word(3) == "none") {
        if (line.size() != 4) stop_with("expected: expect variable NAME none");
        args.none = true;
        return args;
    }
    // The value is read before the tolerance is taken off, while the line still has at least four
    // words, so index 3 exists.
    args.value = parse_number(line.word(3), "a variable value");
    args.tolerance = tolerance_of(line, 0.0);
    // A fifth word that was a tolerance is gone by now; if five words remain, the last one was
    // something else.
    if (line.size() != 4) stop_with("expected: expect variable NAME VALUE [~TOLERANCE]");
    return args;
}

void run_variable(RunState& r, const VariableArgs& expected) {
    auto value = r.panel().named_variable(expected.name);
    if (expected.none) {
        // The message is built even when the check passes, so the value may be read only if there
        // is one.
        r.check(!value, "variable " + expected.name + " is published (" + (value ? number_text(*value) : "") +
                            "), expected none");
        return;
    }
    if (!value) {
        r.check(false, "variable " + expected.name + " is not published");
        return;
    }
    r.check(close_to(*value, expected.value, expected.tolerance),
            "variable " + expected.name + " is " + number_text(*value) + ", expected " + number_text(expected.value) +
                within_text(expected.tolerance));
}

// expect token NUMBER VALUE [~T]
struct TokenArgs {
    SINT32 token = 0;
    double value = 0.0;
    double tolerance = 0.0;
};

TokenArgs parse_token(Line& line) {
    if (line.size() != 4 && line.size() != 5) line.wrong();
    TokenArgs args;
    args.token = parse_int32(line.word(2), "a token");
    args.value = parse_number(line.word(3), "a token value");
    args.tolerance = tolerance_of(line, 0.0);
    // Rejects a fifth word that `tolerance_of` did not take as a tolerance.
    if (line.size() != 4) line.wrong();
    return args;
}

void run_token(RunState& r, const TokenArgs& expected) {
    double actual = r.panel().token(expected.token);
    r.check(close_to(actual, expected.value, expected.tolerance),
            "token " + std::to_string(expected.token) + " is " + number_text(actual) + ", expected " +
                number_text(expected.value) + within_text(expected.tolerance));
}

// expect engine running|stopped
bool parse_engine(Line& line) {
    line.count(3);
    if (line.word(2) != "running" && line.word(2) != "stopped") line.wrong();
    return line.word(2) == "running";
}

void run_engine(RunState& r, const bool& running) {
    // Without a model there is no engine state to compare, so this goes to `stop_with` and not to
    // `r.check`.
    if (!r.aircraft) stop_with("no aircraft model is attached");
    bool actual = r.aircraft->state().running;
    r.check(actual == running, std::string("the engine is ") + (actual ? "running" : "stopped") + ", expected " +
                                   (running ? "running" : "stopped"));
}

// expect sound "TEXT" ...: among the sound calls since the last sound
// assertion, each TEXT part of a line, one line each, in order. The calls
// up to the last match count as seen; all of them when it fails.
std::vector<std::string> parse_sound(Line& line) {
    std::vector<std::string> texts;
    for (std::size_t i = 2; i < line.size(); ++i) texts.push_back(line.word(i));
    if (texts.empty()) line.wrong();
    return texts;
}

// Walks the new calls once, with `at` moving only forward. For calls A, B, C and texts A, C, it
// matches A, skips B and matches C, so all three count as seen. With text A alone, only the first
// is consumed, and B and C stay new for the next sound check.
void run_sound(RunState& r, const std::vector<std::string>& texts) {
    auto lines = r.new_sound_lines();
    std::size_t at = 0;
    for (const auto& text : texts) {
        while (at < lines.size() && lines[at].find(text) == std::string::npos) ++at;
        if (at == lines.size()) {
            std::string seen;
            for (const auto& l : lines) seen += (seen.empty() ? "" : " | ") + l;
            r.check(false, "no sound call \"" + text +
                               "\" among the new calls: " + (seen.empty() ? std::string("none") : seen));
            r.sound_seen += lines.size();
            return;
        }
        // Steps past the matched call, so giving the same text twice needs two calls.
        ++at;
    }
    r.check(true, "");
    r.sound_seen += at;
}

void run_no_sound(RunState& r) {
    auto lines = r.new_sound_lines();
    r.check(lines.empty(), "sound calls were made: " + (lines.empty() ? std::string() : lines.front()));
    // Consumes the calls even when the check fails, so one unexpected call is not reported again
    // by the next sound check.
    r.sound_seen += lines.size();
}

// expect picture FILE.png [NAME ...] [--night] [--overlay]: the frame
// `render` would draw against the picture beside the scenario; a frame
// that differs is written beside it, with a picture of the difference.
FrameArgs parse_picture(Line& line) { return read_frame_words(line, 2); }

void run_picture(RunState& r, const FrameArgs& frame) {
    Image image = picture_of(r, frame);
    std::string expected_path = join_path(r.scenario_folder, frame.file);
    // `read_frame_words` has already required a name ending in `.png`, so dropping four characters
    // removes just the extension: `day.png` gives `day.actual.png` and `day.diff.png`.
    std::string stem = expected_path.substr(0, expected_path.size() - 4);
    std::string actual_path = stem + ".actual.png", diff_path = stem + ".diff.png";
    // In this mode the drawn frame becomes the expected picture and the check is recorded as
    // passed without any comparison.
    if (r.options.update_pictures) {
        std::string error = write_png(image, expected_path);
        if (!error.empty()) stop_with(error);
        r.check(true, "");
        return;
    }
    ImageResult expected = read_png(expected_path);
    PictureComparison comparison;
    // If the expected picture cannot be read, `comparison` keeps its default state. That default
    // must not count as a match, or a missing picture would pass.
    if (expected.ok()) comparison = compare_pictures(image, expected.image);
    if (comparison.matches()) {
        // Clears what an earlier failing run left behind. The results are ignored because usually
        // neither file exists.
        std::remove(actual_path.c_str());
        std::remove(diff_path.c_str());
        r.check(true, "");
        return;
    }
    std::string error = write_png(image, actual_path);
    // The difference needs both pictures, so with an unreadable expected picture only the actual
    // frame is written.
    if (error.empty() && expected.ok()) error = write_png(difference_picture(image, expected.image), diff_path);
    const std::string& file = frame.file;
    // The order of the cases matters: a read error comes first because the later ones use the
    // expected image, and a size mismatch comes before the pixel counts.
    std::string what = !expected.ok() ? expected.error
                       : !comparison.same_size
                           ? "picture " + file + " is " + std::to_string(expected.image.width()) + "x" +
                                 std::to_string(expected.image.height()) + ", the frame " +
                                 std::to_string(image.width()) + "x" + std::to_string(image.height())
                           : "picture " + file + " differs in " + std::to_string(comparison.pixels_off) +
                                 " pixels (largest difference " + std::to_string(comparison.largest_difference) +
                                 ", tolerance " + std::to_string(kPictureTolerance) + ")";
    r.check(false, what + (error.empty() ? "; wrote " + actual_path + (expected.ok() ? " and " + diff_path : "")
                                         : "; " + error));
}

void run_no_traps(RunState& r) {
    const auto& traps = r.panel().traps();
    // The conditional evaluates only the chosen branch, so `front()` is not called on an empty
    // list; the checks for problems and notes depend on the same thing.
    r.check(traps.empty(), traps.empty() ? ""
                                         : "a trap fired: " + traps.front().module + " called entry " +
                                               std::to_string(traps.front().entry));
}

// expect trap NAME ENTRY: the module of NAME called trap ENTRY.
struct TrapArgs {
    std::string name;
    int entry = 0;
};

TrapArgs parse_trap(Line& line) {
    line.count(4);
    std::string name = line.alias(2);
    return TrapArgs{name, parse_count(line.word(3), "an entry number")};
}

void run_trap(RunState& r, const TrapArgs& expected) {
    bool found = false;
    // Trap records carry a module name, not a gauge, so the gauge's name is turned into its
    // module's name before comparing. The entry number must match in the same record.
    for (const auto& t : r.panel().traps())
        found = found || (t.module == r.panel().module_name(r.gauge(expected.name)) && t.entry == expected.entry);
    r.check(found, "no trap recorded " + expected.name + " calling entry " + std::to_string(expected.entry));
}

void run_no_problems(RunState& r) {
    const auto& problems = r.panel().problems();
    r.check(problems.empty(), problems.empty() ? "" : "the host reported: " + problems.front());
}

void run_no_notes(RunState& r) {
    const auto& notes = r.panel().notes();
    r.check(notes.empty(), notes.empty() ? "" : "the host noted: " + notes.front());
}

// expect problem "TEXT", expect note "TEXT": one reported contains TEXT.
void check_reported(RunState& r, const std::vector<std::string>& reported, const char* kind, const std::string& text) {
    bool found = false;
    for (const auto& p : reported) found = found || p.find(text) != std::string::npos;
    r.check(found, std::string("no ") + kind + " reported contains \"" + text + "\"");
}

void run_problem(RunState& r, const std::string& text) { check_reported(r, r.panel().problems(), "problem", text); }
void run_note(RunState& r, const std::string& text) { check_reported(r, r.panel().notes(), "note", text); }

// expect [NAME ... | WHAT ...]
Action read_expect(Line& line) {
    if (line.size() < 2) stop_with("expect what? (NAME ..., " + name_list(names_of(expect_forms())) + ")");
    // Forms are looked up first, so a form's name wins over a gauge of the same name.
    const Command* form = find_named(expect_forms(), line.word(1));
    if (form == nullptr) return read_gauge_expect(line);
    return read_by(*form, line);
}

}  // namespace

std::span<const Command> expect_forms() {
    // Static because the returned span only points at the rows and does not own them. The names
    // also feed the usage text and the error in `read_expect`, so a new row appears in both.
    static const Command rows[] = {
        command("events", "expect events E[:V][*N] ... | none", parse_events, run_events),
        command("event", "expect event EVENT[:VALUE] times COUNT", parse_event_count, run_event_count),
        command("variable", "expect variable NAME VALUE|none [~TOLERANCE]", parse_variable, run_variable),
        command("token", "expect token NUMBER VALUE [~TOLERANCE]", parse_token, run_token),
        command("engine", "expect engine running|stopped", parse_engine, run_engine),
        Command{"feed", "expect feed WHAT ...", read_feed_expect},
        command("sound", "expect sound \"TEXT\" ...", parse_sound, run_sound),
        command("no-sound", "expect no-sound", run_no_sound),
        command("picture", "expect picture FILE.png " + frame_words_usage(), parse_picture, run_picture),
        command("no-traps", "expect no-traps", run_no_traps),
        command("trap", "expect trap NAME ENTRY", parse_trap, run_trap),
        command("no-problems", "expect no-problems", run_no_problems),
        command("problem", "expect problem \"TEXT\"", parse_word, run_problem),
        command("no-notes", "expect no-notes", run_no_notes),
        command("note", "expect note \"TEXT\"", parse_word, run_note),
    };
    return rows;
}

std::span<const Command> expect_commands() {
    static const std::string usage = "expect NAME|" + name_list(names_of(expect_forms()), "|") + " ...";
    static const Command rows[] = {Command{"expect", usage, read_expect}};
    return rows;
}

}  // namespace panel_host
