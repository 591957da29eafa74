/*
 * Turns the text of a scenario into a list of steps and runs them, one after another, against a
 * PanelHost. Parser checks a line's words and returns an action that holds copies of the parsed
 * values; Runner is the state those actions share at run time: the host, the alias map, the
 * aircraft model and the read position in the sound log. Parsing finishes before the first action
 * runs, so a mistake in the format on the last line stops the run before a module is loaded. A
 * failed assertion is counted and the run goes on, while a ScenarioError ends it.
 */
#include "scenario.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "aircraft_model.h"
#include "environment.h"
#include "panel_loader.h"
#include "text_file.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace panel_host {

namespace {

#if defined(_WIN32)
// module_path appends this to a module name that has no dot in its last part, so one scenario can
// name the same gauge on both platforms.
const char* const kModuleSuffix = ".gau";
#else
const char* const kModuleSuffix = ".so";
#endif

// The environment variable through which run_scenario passes the log's path to the sound
// libraries; it is set before the first step and put back after the host is gone.
const char* const kSoundLogVariable = "STAND_IN_SOUND_LOG";

// An error that stops the run; the runner adds the file and line.
struct ScenarioError {
    // The message alone, without a place: parse_steps and run_scenario put the file and line in
    // front when they catch it.
    std::string what;
};

// Because it is marked noreturn, functions such as Parser::parse can end in a call to it without a
// return statement after it.
[[noreturn]] void stop_with(const std::string& what) { throw ScenarioError{what}; }

// The shortest text that reads back as exactly this double, so a wrong
// last digit of a constant shows.
std::string number_text(double value) {
    // Room to spare: the shortest form of a double takes at most 24 characters, as in
    // -2.2250738585072014e-308, so the result's error code needs no test.
    char text[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same double:
    // 0.1 prints as 0.1, and 0.1 + 0.2 as 0.30000000000000004.
    auto result = std::to_chars(text, text + sizeof text, value + 0.0);  // + 0.0: no "-0"
    return std::string(text, result.ptr);
}

// Upper-case digits without leading zeros: 31 gives 0x1F. The longest result, 0xFFFFFFFF, is 10
// characters and fits the buffer.
std::string hex_text(UINT32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// ---------------------------------------------------------------------------
// Words and numbers
// ---------------------------------------------------------------------------

struct Word {
    std::string text;
    // Keeps a quoted "~5" apart from a bare ~5; tolerance_of takes only the bare one as a
    // tolerance.
    bool quoted = false;
};

// Splits a line into words at blanks. "..." is one word; inside it a
// backslash before a quote or another backslash escapes it, and any other
// backslash is itself (so a sound path needs no doubling). A # outside
// quotes starts a comment.
std::vector<Word> split_words(const std::string& line) {
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // A carriage return counts as a blank, so the one left by a CR LF line end does not become
        // part of the last word.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Tested where a word would begin, so in a#b the # stays part of the word, while in a #b
        // it ends the line.
        if (c == '#') break;
        Word word;
        if (c == '"') {
            word.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i];
                // Looks one character ahead, and only when there is one. "a\"b" gives a"b and
                // "C:\snd" keeps its backslash, but a folder written "C:\snd\" would escape its
                // closing quote and be reported as not closed.
                if (d == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    word.text += line[i + 1];
                    i += 2;
                    continue;
                }
                ++i;
                if (d == '"') {
                    closed = true;
                    break;
                }
                word.text += d;
            }
            if (!closed) stop_with("a quoted text is not closed");
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word.text += line[i++];
        }
        // An empty pair of quotes still gives a word, with empty text, so it counts towards the
        // number of words a command expects.
        words.push_back(word);
    }
    return words;
}

// Accepts the text only if the whole of it is a number. `what` names the value in the error
// message.
long long parse_integer(const std::string& text, const char* what) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // The base is chosen here rather than by strtoll, so that a leading zero does not mean octal:
    // 010 is ten. A bare 0x is too short to count as hexadecimal, is read in base 10 up to the x,
    // and is then refused for the character left over.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // strtoll reports overflow through errno and leaves it alone on success, so a value from an
    // earlier call has to be cleared first.
    errno = 0;
    long long value = std::strtoll(begin, &end, hex ? 16 : 10);
    if (text.empty() || end == begin || *end != '\0' || errno != 0)
        stop_with("bad number '" + text + "' for " + what + " (expected an integer, decimal or 0x hexadecimal)");
    return value;
}

double parse_number(const std::string& text, const char* what) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod also reads inf and nan, which is why close_to has cases for them and why range checks
    // on the result are written to fail on nan.
    double value = std::strtod(begin, &end);
    if (text.empty() || end == begin || *end != '\0')
        stop_with("bad number '" + text + "' for " + what);
    return value;
}

// Takes signed and unsigned 32-bit spellings alike. The upper half wraps on the cast: 0xFFFFFFFF
// is 4294967295, within UINT32_MAX, and becomes -1. Callers that want a UINT32 cast back and get
// the original value.
SINT32 parse_int32(const std::string& text, const char* what) {
    long long value = parse_integer(text, what);
    if (value < INT32_MIN || value > UINT32_MAX) stop_with("number '" + text + "' for " + what + " is out of range");
    return static_cast<SINT32>(value);
}

// Counts are bounded so that no one line can run for minutes or build a
// list larger than memory: updates, repeats and expected events.
constexpr int kMaxCount = 100000;

// Reads a number from 0 to kMaxCount. It also serves for element indexes and trap entry numbers,
// which are thus held to the same range.
int parse_count(const std::string& text, const char* what) {
    long long value = parse_integer(text, what);
    if (value < 0 || value > kMaxCount)
        stop_with("number '" + text + "' for " + what + " is out of range (0 to " + std::to_string(kMaxCount) + ")");
    return static_cast<int>(value);
}

// The reverse of cursor_text: a cursor printed by one is accepted by the other, including those
// without a word, which go by number.
int parse_cursor(const std::string& text) {
    if (text == "none") return CursorNone;
    if (text == "up") return CursorUpArrow;
    if (text == "down") return CursorDownArrow;
    if (text == "hand") return CursorHand;
    return parse_int32(text, "a cursor (none, up, down, hand or a number)");
}

std::string cursor_text(int cursor) {
    switch (cursor) {
        case CursorNone: return "none";
        case CursorUpArrow: return "up";
        case CursorDownArrow: return "down";
        case CursorHand: return "hand";
        default: return std::to_string(cursor);
    }
}

const char* kind_text(UINT32 kind) {
    switch (kind) {
        case ELEMENT_TYPE_STATIC_IMAGE: return "static";
        case ELEMENT_TYPE_NEEDLE: return "needle";
        case ELEMENT_TYPE_SLIDER: return "slider";
        case ELEMENT_TYPE_ICON: return "icon";
        default: return "element";
    }
}

// The form in which `expect events` reads an event, so a list from a failure message or from
// `print events` can be pasted into a scenario.
std::string event_text(const KeyEvent& event) {
    return std::to_string(event.event) + ":" + std::to_string(event.value);
}

std::string events_text(const std::vector<KeyEvent>& events) {
    if (events.empty()) return "none";
    std::string text;
    for (const auto& event : events) text += (text.empty() ? "" : " ") + event_text(event);
    return text;
}

// ---------------------------------------------------------------------------
// Paths and the environment
// ---------------------------------------------------------------------------

bool is_absolute(const std::string& path) {
    // A colon as the second character is taken for a drive letter on either platform, so C:gauges
    // counts as absolute too.
    return !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
}

// Accepts both kinds of slash: panels/a.txt gives panels. A bare file name gives ".", so paths
// joined to it stay relative to the current folder.
std::string folder_of(const std::string& file) {
    auto slash = file.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

// An absolute path wins over the folder, and an empty folder leaves the path as it is.
std::string join_path(const std::string& folder, const std::string& path) {
    return is_absolute(path) || folder.empty() ? path : folder + "/" + path;
}

// The process id in the name keeps two runs at the same time from writing into one log.
std::string temporary_sound_log() {
#if defined(_WIN32)
    unsigned long id = GetCurrentProcessId();
#else
    unsigned long id = static_cast<unsigned long>(getpid());
#endif
    std::error_code error;
    // The overload with an error code does not throw; if there is no usable temporary folder, the
    // log goes into the current one.
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) folder = ".";
    return (folder / ("gauge-host-" + std::to_string(id) + "-sound.log")).string();
}

// ---------------------------------------------------------------------------
// The runner
// ---------------------------------------------------------------------------

class Runner {
public:
    Runner(const std::string& file, const ScenarioOptions& options, std::ostream& out)
        : file_(file), folder_(folder_of(file)), options_(options), out_(out) {}

    std::string file_;
    std::string folder_;
    // A copy, unlike out_, which is a reference: the stream has to outlive the runner.
    ScenarioOptions options_;
    std::ostream& out_;
    ScenarioResult result;
    // The line of the step now running, set by run_scenario before the action is called, so that
    // check can print it.
    int line = 0;

    // Read once, when panel() creates the host; a change after that would have no effect.
    HostOptions host_options;
    std::unique_ptr<PanelHost> host;
    std::unique_ptr<AircraftModel> aircraft;  // once `aircraft` attached it
    PanelLayout layout;                       // of a `panel` line
    std::vector<PlacedGauge> placed;
    // Filled while the steps run. The parser keeps its own set of names, so an alias can be
    // checked before there is a gauge index for it.
    std::map<std::string, int> gauges;  // alias -> gauge
    std::string modules_line_dir;       // from a `modules` line
    std::string sound_log;
    // An index into the log as it is read afresh for a check. `expect sound` and `expect no-sound`
    // move it forward; printing leaves it alone.
    std::size_t sound_seen = 0;         // sound-log lines already asserted on

    // Creates the host at the first call, whichever step makes it. A step such as `token` before
    // the first load is enough to do so and thereby fixes host_options.
    PanelHost& panel() {
        if (!host) host = std::make_unique<PanelHost>(host_options);
        return *host;
    }

    // Counts an assertion and, if it failed, prints its message and returns normally, so one run
    // can report several failures. Conditions that make the rest of the run pointless go through
    // stop_with instead. The caller builds `what` beforehand even when the check passes, so that
    // text must be valid in both cases.
    void check(bool ok, const std::string& what) {
        ++result.assertions;
        if (ok) return;
        ++result.failures;
        out_ << file_ << ":" << line << ": " << what << "\n";
    }

    int gauge(const std::string& alias) const { return gauges.at(alias); }

    // Returns a copy of the element's present state. An index outside the list stops the run
    // instead of counting as a failed assertion, and the message gives the valid range.
    ElementView element(const std::string& alias, int index) {
        auto view = panel().element(gauge(alias), index);
        if (!view)
            stop_with(alias + " has no element " + std::to_string(index) + " (it has " +
                      std::to_string(panel().element_count(gauge(alias))) + " elements, 0 to " +
                      std::to_string(panel().element_count(gauge(alias)) - 1) + ")");
        return *view;
    }

    // Where a module is looked for. A name with a slash is taken from the scenario's folder:
    // sub/alt on Linux becomes FOLDER/sub/alt.so. A bare name goes to the folder in the options,
    // else to that of the `modules` line, else to the scenario's own. The options come first so
    // that the caller can run an unchanged scenario against modules in another place.
    std::string module_path(const std::string& module) const {
        auto slash = module.find_last_of("/\\");
        std::string base = slash == std::string::npos ? module : module.substr(slash + 1);
        // The dot is looked for in the last part only; otherwise ../alt would seem to have a
        // suffix already.
        std::string file = base.find('.') == std::string::npos ? module + kModuleSuffix : module;
        if (slash != std::string::npos) return join_path(folder_, file);
        std::string dir = !options_.module_dir.empty() ? options_.module_dir
                          : !modules_line_dir.empty()  ? modules_line_dir
                                                       : folder_;
        return dir + "/" + file;
    }

    // Reads the whole log again each time, since the libraries add to it while the panel runs. It
    // does not move sound_seen: a caller that has used the lines does that itself.
    std::vector<std::string> new_sound_lines() const {
        auto lines = read_lines(sound_log);
        // Also covers a log that is now shorter than the lines already seen, where the start
        // iterator below would lie past the end.
        if (sound_seen >= lines.size()) return {};
        return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(sound_seen), lines.end());
    }

    // Prints a heading for the gauge and then an indented line per element, with the values that
    // mean something for that kind of element.
    void print_gauge(const std::string& alias) {
        PanelHost& p = panel();
        int g = gauge(alias);
        out_ << alias << ": gauge \"" << p.gauge_name(g) << "\" of " << p.module_name(g) << ", "
             << p.element_count(g) << " elements, background " << p.background_width(g) << "x"
             << p.background_height(g) << ", tooltip " << p.tooltip(g);
        // A gauge loaded by a `load` line has no entry here, and its heading then ends after the
        // tooltip.
        for (const auto& placed : this->placed)
            if (placed.gauge == g) {
                GaugeBox box = gauge_box(p, placed);
                out_ << ", on the panel at " << box.x << "," << box.y << " size " << box.width << "x" << box.height;
            }
        out_ << "\n";
        for (int i = 0; i < p.element_count(g); ++i) {
            // Dereferenced without a test because i stays below the element count just asked for.
            ElementView v = *p.element(g, i);
            out_ << "  " << i << " " << kind_text(v.kind) << " bitmap " << hex_text(v.bitmap_id)
                 << (v.visible ? " visible" : " hidden") << (v.failed ? " failed" : "");
            switch (v.kind) {
                case ELEMENT_TYPE_NEEDLE:
                    out_ << " value " << number_text(v.value) << " needle " << number_text(v.needle_degrees);
                    break;
                case ELEMENT_TYPE_ICON:
                    out_ << " value " << number_text(v.value) << " picture " << v.picture;
                    break;
                case ELEMENT_TYPE_SLIDER:
                    out_ << " value " << number_text(v.value) << " " << number_text(v.value_y) << " offset "
                         << number_text(v.offset_x) << " " << number_text(v.offset_y);
                    break;
                default: break;
            }
            out_ << "\n";
        }
    }

    // Leaves the list in place, so printing in the middle of a scenario does not change what a
    // later `expect events` sees.
    void print_events() { out_ << "events: " << events_text(panel().key_events()) << "\n"; }

    // Shows the calls that no sound assertion has passed yet, and leaves them for the next one.
    void print_sound() {
        out_ << "sound:\n";
        for (const auto& l : new_sound_lines()) out_ << "  " << l << "\n";
    }

    void print_traps() {
        out_ << "traps:";
        if (panel().traps().empty()) out_ << " none";
        for (const auto& t : panel().traps()) out_ << " " << t.module << "@" << t.entry;
        out_ << "\n";
    }

    void print_problems() {
        out_ << "problems:" << (panel().problems().empty() ? " none" : "") << "\n";
        for (const auto& p : panel().problems()) out_ << "  " << p << "\n";
    }

    void print_notes() {
        out_ << "notes:" << (panel().notes().empty() ? " none" : "") << "\n";
        for (const auto& n : panel().notes()) out_ << "  " << n << "\n";
    }
};

using Action = std::function<void(Runner&)>;

// One line of the scenario that does something; `line` counts from 1 and goes into messages.
struct Step {
    int line = 0;
    Action action;
};

// Words that cannot name a gauge, since they follow `expect` or `print`.
const std::set<std::string> kReserved = {"events", "event", "variable", "sound", "no-sound", "no-traps", "trap",
                                         "token", "engine", "aircraft",
                                         "no-problems", "problem", "traps", "problems", "note", "notes",
                                         "no-notes"};

// Values the gauges compute compare exactly, as the gauges compare them;
// geometry the host computes (needle directions, slider offsets) within
// kGeometryTolerance. An explicit "~T" sets the tolerance.
constexpr double kGeometryTolerance = 1e-6;

// Takes a trailing ~T off the words and returns T, or by_default if there is none. Since the word
// is removed, the caller can then check for one fixed number of words: `expect variable V 3 ~0.5`
// has 5 words before the call and 4 after, whereas a fifth word of another kind stays and is
// refused.
double tolerance_of(std::vector<Word>& words, double by_default) {
    if (!words.empty() && !words.back().quoted && words.back().text.size() > 1 && words.back().text[0] == '~') {
        double t = parse_number(words.back().text.substr(1), "a tolerance");
        // Written as a negation so that nan, for which each comparison is false, is refused along
        // with negative numbers.
        if (!(t >= 0.0)) stop_with("a tolerance is a number of 0 or more");
        words.pop_back();
        return t;
    }
    return by_default;
}

std::string within_text(double tolerance) {
    return tolerance == 0.0 ? std::string(" (exactly)") : " (within " + number_text(tolerance) + ")";
}

// Special values come first because subtraction fails on them: infinity minus infinity is nan,
// which is within no tolerance. An expected nan matches a nan, which == would not. If only the
// actual value is nan, the result is false.
bool close_to(double actual, double expected, double tolerance) {
    if (std::isnan(expected)) return std::isnan(actual);
    if (std::isinf(expected) || tolerance == 0.0) return actual == expected;
    return std::fabs(actual - expected) <= tolerance;
}

// Compares directions round the circle. For 359 and 1 the difference is 358, and 360 - 358 gives
// the 2 degrees between them; for 725 and 5 the remainder of 720 is 0, so full turns do not count.
bool degrees_close(double actual, double expected, double tolerance) {
    double difference = std::fmod(std::fabs(actual - expected), 360.0);
    return std::min(difference, 360.0 - difference) <= tolerance;
}

// Each command has a method that checks its words at once and returns a lambda for what must wait
// until the run. The lambdas capture copies and not the parser, since the parser and its words are
// gone by the time they are called.
class Parser {
public:
    // The set is held by reference and must outlive the parser; names put in by one line are
    // looked up by the lines after it.
    Parser(std::set<std::string>& aliases, std::string folder) : aliases_(aliases), folder_(std::move(folder)) {}

    // Needs at least one word, since the first is read without a test; parse_steps skips lines
    // that have none.
    Action parse(std::vector<Word> words) {
        words_ = std::move(words);
        const std::string command = words_[0].text;
        if (command == "modules") return modules();
        if (command == "load") return load();
        if (command == "repeat") return repeat();
        if (command == "token") return token();
        if (command == "var") return var();
        // The panel is started first and the placement checked after that; a message from the
        // check stops the run. Without a `panel` line, layout and placed are both empty.
        if (command == "start") return simple(1, [](Runner& r) {
            r.panel().start();
            std::string misplaced = check_placement(r.panel(), r.layout, r.placed);
            if (!misplaced.empty()) stop_with(misplaced);
        });
        if (command == "panel") return panel();
        if (command == "aircraft") return aircraft();
        if (command == "fly") return simple(1, [](Runner& r) {
            if (!r.aircraft) stop_with("fly needs the aircraft model: an `aircraft` line first");
            r.aircraft->fly();
        });
        if (command == "stop") return simple(1, [](Runner& r) { r.panel().stop(); });
        if (command == "release") return simple(1, [](Runner& r) { r.panel().release(); });
        if (command == "update") return update();
        if (command == "click" || command == "press") return click(command == "press");
        if (command == "fail" || command == "restore") return fail(command == "fail");
        if (command == "clear") return clear();
        if (command == "expect") return expect();
        if (command == "print") return print();
        stop_with("unknown command '" + command +
                  "' (known: modules, load, panel, repeat, token, var, aircraft, fly, start, update, stop, click, "
                  "press, release, fail, restore, clear, expect, print)");
    }

private:
    std::vector<Word> words_;
    std::set<std::string>& aliases_;
    std::string folder_;  // of the scenario file

    const std::string& word(std::size_t i) const { return words_[i].text; }

    // n includes the command word itself, so `modules FOLDER` is 2.
    void count(std::size_t n, const char* usage) const {
        if (words_.size() != n) stop_with(std::string("expected: ") + usage);
    }

    // Checks the name while parsing, so a gauge must be named on a line above its first use, and a
    // misspelt one is found before the run begins.
    const std::string& alias(std::size_t i) const {
        if (aliases_.count(word(i)) == 0) stop_with("unknown module '" + word(i) + "' (no earlier load names it)");
        return word(i);
    }

    // For commands without arguments: the command word doubles as the usage text in the error
    // message.
    Action simple(std::size_t n, Action action) {
        count(n, (word(0)).c_str());
        return action;
    }

    Action modules() {
        count(2, "modules FOLDER");
        std::string dir = word(1);
        // The folder is stored when the step runs, so it holds for `load` and `panel` lines below
        // this one and not for those above.
        return [dir](Runner& r) { r.modules_line_dir = join_path(r.folder_, dir); };
    }

    Action load() {
        count(3, "load NAME MODULE");
        std::string name = word(1), module = word(2);
        if (kReserved.count(name) != 0) stop_with("'" + name + "' cannot name a gauge: it is a word of the format");
        if (aliases_.count(name) != 0) stop_with("a gauge is named '" + name + "' already");
        // Registered while parsing, though the module is loaded only when the step runs. This lets
        // check_scenario verify names without loading a gauge.
        aliases_.insert(name);
        return [name, module](Runner& r) {
            LoadOutcome outcome = r.panel().load(r.module_path(module));
            if (!outcome.ok()) stop_with(outcome.error);
            // Set only after a successful load; the index is what later steps pass to the host.
            r.gauges[name] = outcome.gauge;
        };
    }

    // panel FILE: the panel file is read with the scenario, so its gauges
    // can be named (by their module file names) in later lines.
    Action panel() {
        count(2, "panel FILE");
        // Read while parsing, so a panel file that is missing or malformed is a parse error,
        // reported by check_scenario as well.
        PanelRead read = read_panel(join_path(folder_, word(1)));
        if (!read.ok()) stop_with("panel " + read.error);
        for (const auto& window : read.layout.windows)
            for (const auto& gauge : window.gauges) {
                // The module name serves as the alias, so a module placed twice in the file, or
                // one with the name of an earlier `load`, is refused.
                if (aliases_.count(gauge.module) != 0) stop_with("a gauge is named '" + gauge.module + "' already");
                aliases_.insert(gauge.module);
            }
        PanelLayout layout = read.layout;
        return [layout](Runner& r) {
            if (!r.placed.empty()) stop_with("one panel file per scenario");
            // The same order of folders that module_path uses for a bare name.
            std::string dir = !r.options_.module_dir.empty() ? r.options_.module_dir
                              : !r.modules_line_dir.empty()  ? r.modules_line_dir
                                                             : r.folder_;
            PanelLoad load = load_panel(r.panel(), layout, dir);
            // Gauges that could not be loaded are listed in the output and do not by themselves
            // stop the run.
            for (const auto& line : load.reported) r.out_ << "not loaded: " << line << "\n";
            for (const auto& placed : load.placed) r.gauges[placed.line.module] = placed.gauge;
            r.layout = layout;
            r.placed = load.placed;
            // Tested last, so that the reported lines are printed and the gauges that were placed
            // are recorded before the run stops.
            if (!load.ok()) stop_with(load.error);
        };
    }

    // aircraft [UPDATES_PER_SECOND]: the aircraft model answers the key
    // events and steps once before every panel update from now on.
    Action aircraft() {
        if (words_.size() > 2) stop_with("expected: aircraft [UPDATES_PER_SECOND]");
        double rate = words_.size() == 2 ? parse_number(word(1), "updates per second") : 6.0;
        // The negated form refuses nan too, which would pass a test for being too small or too
        // large.
        if (!(rate >= 1.0 && rate <= 1000.0)) stop_with("updates per second are 1 to 1000");
        return [rate](Runner& r) {
            if (r.aircraft) stop_with("the aircraft model is attached already");
            AircraftOptions options;
            options.updates_per_second = rate;
            r.aircraft = std::make_unique<AircraftModel>(r.panel(), options);
            r.aircraft->attach();
        };
    }

    Action repeat() {
        count(3, "repeat DELAY INTERVAL (in panel updates)");
        int delay = parse_count(word(1), "the repeat delay");
        int interval = parse_count(word(2), "the repeat interval");
        // parse_count lets 0 through, so the lower bound of 1 is checked here.
        if (delay < 1 || interval < 1) stop_with("the repeat delay and interval are at least 1 update");
        return [delay, interval](Runner& r) {
            // The host takes its options when it is created, so a change after that would be lost
            // without notice.
            if (r.host) stop_with("repeat must come before the first load");
            r.host_options.repeat_delay_updates = delay;
            r.host_options.repeat_interval_updates = interval;
        };
    }

    Action token() {
        count(3, "token NUMBER VALUE");
        SINT32 token = parse_int32(word(1), "a token");
        double value = parse_number(word(2), "a token value");
        return [token, value](Runner& r) { r.panel().set_token(token, value); };
    }

    Action var() {
        count(3, "var NAME VALUE");
        std::string name = word(1);
        double value = parse_number(word(2), "a variable value");
        // The host is asked twice so that the two causes get their own messages: the variable does
        // not exist, or it exists and does not take this value.
        return [name, value](Runner& r) {
            if (!r.panel().named_variable(name)) stop_with("variable " + name + " is not published by any gauge");
            if (!r.panel().set_named_variable(name, value))
                stop_with("variable " + name + " cannot hold " + number_text(value));
        };
    }

    // Without a number the count is 1; a count of 0 is accepted.
    Action update() {
        if (words_.size() > 2) stop_with("expected: update [COUNT]");
        int n = words_.size() == 2 ? parse_count(word(1), "an update count") : 1;
        return [n](Runner& r) {
            if (!r.aircraft) return r.panel().update(n);
            // With the model attached the updates are made one at a time, because the model has to
            // step before each of them; a single update(n) would run the panel n times against one
            // state of the aircraft.
            for (int i = 0; i < n; ++i) {
                r.aircraft->step();
                r.panel().update();
            }
        };
    }

    // `click` and `press` take the same arguments, and `hold` picks the host call. The alias is
    // checked now, but its gauge index is looked up when the step runs, as the map is empty until
    // then.
    Action click(bool hold) {
        count(4, hold ? "press NAME X Y" : "click NAME X Y");
        std::string name = alias(1);
        int x = parse_int32(word(2), "x");
        int y = parse_int32(word(3), "y");
        return [name, x, y, hold](Runner& r) {
            if (hold)
                r.panel().press(r.gauge(name), x, y);
            else
                r.panel().click(r.gauge(name), x, y);
        };
    }

    Action fail(bool active) {
        count(2, active ? "fail KEY" : "restore KEY");
        // Goes through parse_int32, so a key in the upper half, such as 0x80000001, turns negative
        // there and gets its value back in the cast.
        auto key = static_cast<UINT32>(parse_int32(word(1), "a failure key"));
        return [key, active](Runner& r) { r.panel().set_failure(key, active); };
    }

    Action clear() {
        count(2, "clear events");
        if (word(1) != "events") stop_with("expected: clear events");
        return [](Runner& r) { r.panel().clear_key_events(); };
    }

    Action print() {
        // A bare `print` goes by gauge index and searches the alias map for each one, since the
        // map itself is sorted by name. Sound calls and the aircraft are left out and have to be
        // asked for by word.
        if (words_.size() == 1)
            return [](Runner& r) {
                // In panel order.
                for (int g = 0; g < r.panel().gauge_count(); ++g)
                    for (const auto& [name, index] : r.gauges)
                        if (index == g) r.print_gauge(name);
                r.print_events();
                r.print_traps();
                r.print_problems();
                r.print_notes();
            };
        count(2, "print [NAME | events | sound | traps | problems | notes]");
        const std::string what = word(1);
        if (what == "events") return [](Runner& r) { r.print_events(); };
        if (what == "sound") return [](Runner& r) { r.print_sound(); };
        if (what == "traps") return [](Runner& r) { r.print_traps(); };
        if (what == "problems") return [](Runner& r) { r.print_problems(); };
        if (what == "notes") return [](Runner& r) { r.print_notes(); };
        if (what == "aircraft")
            return [](Runner& r) {
                if (!r.aircraft) stop_with("no aircraft model is attached");
                for (const auto& line : r.aircraft->describe()) r.out_ << "aircraft: " << line << "\n";
            };
        // Reached only when the word is none of those above; `load` refuses them as names, so a
        // gauge it loaded cannot be hidden by one.
        std::string name = alias(1);
        return [name](Runner& r) { r.print_gauge(name); };
    }

    // Words of the format are tried first, and whatever is left is taken for a gauge's name by
    // expect_gauge.
    Action expect() {
        if (words_.size() < 2) stop_with("expect what? (NAME ..., events, variable, sound, no-sound, no-traps, trap, no-problems, problem)");
        const std::string what = word(1);
        if (what == "events") return expect_events();
        if (what == "event") return expect_event_count();
        if (what == "variable") return expect_variable();
        if (what == "token") return expect_token();
        if (what == "engine") {
            count(3, "expect engine running|stopped");
            if (word(2) != "running" && word(2) != "stopped") stop_with("expected: expect engine running|stopped");
            bool running = word(2) == "running";
            return [running](Runner& r) {
                // A missing model stops the run and is not counted as a stopped engine, so `expect
                // engine stopped` cannot pass merely because the `aircraft` line was forgotten.
                if (!r.aircraft) stop_with("no aircraft model is attached");
                bool actual = r.aircraft->state().running;
                r.check(actual == running, std::string("the engine is ") + (actual ? "running" : "stopped") +
                                               ", expected " + (running ? "running" : "stopped"));
            };
        }
        if (what == "sound") return expect_sound();
        if (what == "no-sound") {
            count(2, "expect no-sound");
            return [](Runner& r) {
                auto lines = r.new_sound_lines();
                r.check(lines.empty(), "sound calls were made: " + (lines.empty() ? std::string() : lines.front()));
                // Moves past the unexpected calls on a failure too, so they are reported once and
                // do not fail the next sound check again.
                r.sound_seen += lines.size();
            };
        }
        if (what == "no-traps") {
            count(2, "expect no-traps");
            return [](Runner& r) {
                // The list is not cleared, so this covers the traps recorded by the host so far
                // and not just those since the last check.
                const auto& traps = r.panel().traps();
                r.check(traps.empty(), traps.empty() ? "" : "a trap fired: " + traps.front().module +
                                                                " called entry " + std::to_string(traps.front().entry));
            };
        }
        if (what == "trap") {
            count(4, "expect trap NAME ENTRY");
            std::string name = alias(2);
            int entry = parse_count(word(3), "an entry number");
            return [name, entry](Runner& r) {
                bool found = false;
                // Compares module names, because a trap records its module and not its gauge: two
                // gauges from the same module match the same trap.
                for (const auto& t : r.panel().traps())
                    found = found || (t.module == r.panel().module_name(r.gauge(name)) && t.entry == entry);
                r.check(found, "no trap recorded " + name + " calling entry " + std::to_string(entry));
            };
        }
        if (what == "no-problems") {
            count(2, "expect no-problems");
            return [](Runner& r) {
                const auto& problems = r.panel().problems();
                r.check(problems.empty(), problems.empty() ? "" : "the host reported: " + problems.front());
            };
        }
        if (what == "problem" || what == "note") {
            bool note = what == "note";
            count(3, note ? "expect note \"TEXT\"" : "expect problem \"TEXT\"");
            std::string text = word(2);
            // Looks for the text anywhere inside a message, with upper and lower case distinct.
            // Nothing is used up, so one message can satisfy several lines.
            return [text, note](Runner& r) {
                bool found = false;
                for (const auto& p : note ? r.panel().notes() : r.panel().problems())
                    found = found || p.find(text) != std::string::npos;
                r.check(found, std::string("no ") + (note ? "note" : "problem") + " reported contains \"" + text + "\"");
            };
        }
        if (what == "no-notes") {
            count(2, "expect no-notes");
            return [](Runner& r) {
                const auto& notes = r.panel().notes();
                r.check(notes.empty(), notes.empty() ? "" : "the host noted: " + notes.front());
            };
        }
        return expect_gauge();
    }

    // Compares the complete list, in order, with the events since it was last cleared. `none` and
    // an empty list of words both mean that no event is expected.
    Action expect_events() {
        std::vector<KeyEvent> expected;
        bool none = words_.size() == 3 && word(2) == "none";
        for (std::size_t i = 2; !none && i < words_.size(); ++i) {
            std::string text = word(i);
            int repeat = 1;
            // The repeat is cut off before the colon is looked for: 65:2*3 gives repeat 3, leaves
            // 65:2, and adds event 65 with value 2 three times.
            auto star = text.find('*');
            if (star != std::string::npos) {
                repeat = parse_count(text.substr(star + 1), "a repeat count");
                text.resize(star);
            }
            KeyEvent event;
            auto colon = text.find(':');
            event.event = static_cast<UINT32>(parse_int32(text.substr(0, colon), "a key event"));
            if (colon != std::string::npos)
                event.value = static_cast<UINT32>(parse_int32(text.substr(colon + 1), "a key event value"));
            // Each repeat is bounded by parse_count, but several on one line could still add up,
            // so the total is checked before the list grows.
            if (expected.size() + static_cast<std::size_t>(repeat) > static_cast<std::size_t>(kMaxCount))
                stop_with("more than " + std::to_string(kMaxCount) + " expected key events on one line");
            for (int k = 0; k < repeat; ++k) expected.push_back(event);
        }
        return [expected](Runner& r) {
            const auto& actual = r.panel().key_events();
            bool same = actual.size() == expected.size();
            for (std::size_t i = 0; same && i < actual.size(); ++i)
                same = actual[i].event == expected[i].event && actual[i].value == expected[i].value;
            r.check(same, "key events were " + events_text(actual) + ", expected " + events_text(expected));
            // Comes after the check, whose message is built from this list, and runs on a mismatch
            // too, so one wrong event does not spoil the checks that follow.
            r.panel().clear_key_events();
        };
    }

    // expect event E[:V] times N: sent N times since the last events check.
    Action expect_event_count() {
        count(5, "expect event EVENT[:VALUE] times COUNT");
        if (word(3) != "times") stop_with("expected: expect event EVENT[:VALUE] times COUNT");
        std::string text = word(2);
        auto colon = text.find(':');
        // Without a colon, as in `expect event 65 times 2`, the event's value is ignored and each
        // sending of 65 counts.
        bool any_value = colon == std::string::npos;
        KeyEvent event;
        event.event = static_cast<UINT32>(parse_int32(text.substr(0, colon), "a key event"));
        if (!any_value) event.value = static_cast<UINT32>(parse_int32(text.substr(colon + 1), "a key event value"));
        int expected = parse_count(word(4), "a count");
        // Leaves the events in place, so several of these lines can count in the same list; it is
        // emptied by `expect events` or `clear events`.
        return [event, any_value, expected, text](Runner& r) {
            int actual = 0;
            for (const auto& e : r.panel().key_events())
                actual += e.event == event.event && (any_value || e.value == event.value);
            r.check(actual == expected, "key event " + text + " was sent " + std::to_string(actual) +
                                            " times, expected " + std::to_string(expected));
        };
    }

    Action expect_variable() {
        if (words_.size() != 4 && words_.size() != 5) stop_with("expected: expect variable NAME VALUE|none [~TOLERANCE]");
        std::string name = word(2);
        if (word(3) == "none") {
            // The `none` form takes no tolerance, so the fifth word allowed above is refused here.
            count(4, "expect variable NAME none");
            return [name](Runner& r) {
                auto value = r.panel().named_variable(name);
                r.check(!value, "variable " + name + " is published (" + (value ? number_text(*value) : "") +
                                    "), expected none");
            };
        }
        // The value is read before the tolerance is taken off, so a line that has ~0.5 in place of
        // the value fails as a bad number.
        double expected = parse_number(word(3), "a variable value");
        double tolerance = tolerance_of(words_, 0.0);
        if (words_.size() != 4) stop_with("expected: expect variable NAME VALUE [~TOLERANCE]");
        return [name, expected, tolerance](Runner& r) {
            auto value = r.panel().named_variable(name);
            if (!value) {
                r.check(false, "variable " + name + " is not published");
                // Counted as a failure and left here, since the code below reads the optional,
                // which is empty.
                return;
            }
            r.check(close_to(*value, expected, tolerance),
                    "variable " + name + " is " + number_text(*value) + ", expected " + number_text(expected) +
                        within_text(tolerance));
        };
    }

    Action expect_token() {
        if (words_.size() != 4 && words_.size() != 5) stop_with("expected: expect token NUMBER VALUE [~TOLERANCE]");
        SINT32 token = parse_int32(word(2), "a token");
        double expected = parse_number(word(3), "a token value");
        double tolerance = tolerance_of(words_, 0.0);
        if (words_.size() != 4) stop_with("expected: expect token NUMBER VALUE [~TOLERANCE]");
        return [token, expected, tolerance](Runner& r) {
            double actual = r.panel().token(token);
            r.check(close_to(actual, expected, tolerance), "token " + std::to_string(token) + " is " +
                                                               number_text(actual) + ", expected " +
                                                               number_text(expected) + within_text(tolerance));
        };
    }

    // Looks for the texts in the new sound calls in the order given; other calls may lie between
    // them. The whole line counts as one assertion, however many texts it has.
    Action expect_sound() {
        std::vector<std::string> texts;
        for (std::size_t i = 2; i < words_.size(); ++i) texts.push_back(word(i));
        if (texts.empty()) stop_with("expected: expect sound \"TEXT\" ...");
        return [texts](Runner& r) {
            auto lines = r.new_sound_lines();
            std::size_t at = 0;
            for (const auto& text : texts) {
                while (at < lines.size() && lines[at].find(text) == std::string::npos) ++at;
                if (at == lines.size()) {
                    std::string seen;
                    for (const auto& l : lines) seen += (seen.empty() ? "" : " | ") + l;
                    r.check(false, "no sound call \"" + text + "\" among the new calls: " +
                                       (seen.empty() ? std::string("none") : seen));
                    // After a failure the new calls count as seen, so the next sound check starts
                    // from a clean position.
                    r.sound_seen += lines.size();
                    return;
                }
                // Steps past the matched line, so one call cannot satisfy two texts: expecting the
                // same text twice needs two calls.
                ++at;
            }
            r.check(true, "");
            // Moves only to just after the last match. With new calls A, B, C and the text A, `at`
            // is 1, so B and C are still new for the next check.
            r.sound_seen += at;
        };
    }

    // expect NAME passes|routines|services WHAT COUNT [WHAT COUNT ...]: how
    // often the host ran each element-list pass over the gauge's tree, called
    // each of its routines, or called its gauge callback with each service.
    Action expect_counts(const std::string& name, const std::string& kind) {
        // These names, and the routine names below, must stay the same as the keys of the maps
        // built at run time: at() throws for a key that is missing there.
        static const std::vector<std::string> pass_names = {"query", "install", "initialize", "update",
                                                            "generate", "plot", "kill"};
        static const std::vector<std::string> routine_names = {"init",   "deinit",   "query", "install", "initialize",
                                                               "update", "generate", "draw",  "kill"};
        // Services have a word for the common ones; another can be given by its number, as the
        // host counts calls by service value.
        static const std::map<std::string, SINT32> service_names = {
            {"post-install", ServicePostInstall}, {"pre-initialize", ServicePreInitialize},
            {"pre-update", ServicePreUpdate},     {"pre-draw", ServicePreDraw},
            {"pre-kill", ServicePreKill}};
        const std::string usage = "expect NAME " + kind + " WHAT COUNT [WHAT COUNT ...]";
        // Three words followed by pairs make an odd number of at least 5: `expect ALT passes
        // update 3` has 5, and one with a count missing has an even number.
        if (words_.size() < 5 || words_.size() % 2 == 0) stop_with("expected: " + usage);
        struct Expected {
            std::string what;
            SINT32 service = 0;
            int count = 0;
        };
        std::vector<Expected> expected;
        for (std::size_t i = 3; i + 1 < words_.size(); i += 2) {
            const std::string& what = word(i);
            SINT32 service = 0;
            if (kind == "services") {
                auto found = service_names.find(what);
                service = found != service_names.end()
                              ? found->second
                              : parse_int32(what, "a service (post-install, pre-initialize, pre-update, pre-draw, "
                                                  "pre-kill or a number)");
            } else {
                const auto& names = kind == "passes" ? pass_names : routine_names;
                if (std::find(names.begin(), names.end(), what) == names.end()) {
                    std::string known;
                    for (const auto& n : names) known += (known.empty() ? "" : ", ") + n;
                    stop_with("unknown " + std::string(kind == "passes" ? "pass" : "routine") + " '" + what +
                              "' (known: " + known + ")");
                }
            }
            expected.push_back(Expected{what, service, parse_count(word(i + 1), "a count")});
        }
        return [name, kind, expected](Runner& r) {
            int g = r.gauge(name);
            GaugePasses p = r.panel().passes(g);
            GaugeRoutines routines = r.panel().routines(g);
            // Each pair is an assertion of its own, so one line can report several failures.
            for (const auto& [what, service, count] : expected) {
                int actual = 0;
                if (kind == "passes") {
                    const std::map<std::string, int> counts = {
                        {"query", p.query}, {"install", p.install}, {"initialize", p.initialize}, {"update", p.update},
                        {"generate", p.generate}, {"plot", p.plot}, {"kill", p.kill}};
                    actual = counts.at(what);
                } else if (kind == "routines") {
                    const std::map<std::string, int> counts = {
                        {"init", routines.init},         {"deinit", routines.deinit},
                        {"query", routines.query},       {"install", routines.install},
                        {"initialize", routines.initialize}, {"update", routines.update},
                        {"generate", routines.generate}, {"draw", routines.draw},
                        {"kill", routines.kill}};
                    actual = counts.at(what);
                } else {
                    // A service with no entry was not called, which counts as 0 and lets a
                    // scenario assert exactly that.
                    auto found = routines.services.find(service);
                    actual = found != routines.services.end() ? found->second : 0;
                }
                r.check(actual == count, name + " " + kind + ": " + what + " ran " + std::to_string(actual) +
                                             " times, expected " + std::to_string(count));
            }
        };
    }

    Action expect_gauge() {
        std::string name = alias(1);
        if (words_.size() < 3) stop_with("expected: expect NAME INDEX WHAT ..., expect NAME cursor X Y CURSOR or expect NAME tooltip ID");
        const std::string second = word(2);
        if (second == "cursor") {
            count(6, "expect NAME cursor X Y CURSOR");
            int x = parse_int32(word(3), "x"), y = parse_int32(word(4), "y");
            int cursor = parse_cursor(word(5));
            return [name, x, y, cursor](Runner& r) {
                int actual = r.panel().cursor_at(r.gauge(name), x, y);
                r.check(actual == cursor, name + " cursor at " + std::to_string(x) + "," + std::to_string(y) + " is " +
                                              cursor_text(actual) + ", expected " + cursor_text(cursor));
            };
        }
        if (second == "tooltip") {
            count(4, "expect NAME tooltip ID");
            auto id = static_cast<UINT32>(parse_int32(word(3), "a tooltip id"));
            return [name, id](Runner& r) {
                UINT32 actual = r.panel().tooltip(r.gauge(name));
                r.check(actual == id, name + " tooltip is " + std::to_string(actual) + ", expected " + std::to_string(id));
            };
        }
        if (second == "returned") {
            count(4, "expect NAME returned VALUE");
            SINT32 expected = parse_int32(word(3), "a mouse routine's result");
            return [name, expected](Runner& r) {
                // Empty as long as no mouse routine has run. That is a failure for whatever value
                // is expected, 0 included, and has its own message.
                auto actual = r.panel().mouse_result(r.gauge(name));
                r.check(actual && *actual == expected,
                        name + (actual ? "'s last mouse routine returned " + std::to_string(*actual)
                                       : std::string(": no mouse routine has run")) +
                            ", expected " + std::to_string(expected));
            };
        }
        if (second == "passes" || second == "routines" || second == "services") return expect_counts(name, second);
        if (second == "elements") {
            count(4, "expect NAME elements COUNT");
            int n = parse_count(word(3), "an element count");
            return [name, n](Runner& r) {
                int actual = r.panel().element_count(r.gauge(name));
                r.check(actual == n, name + " has " + std::to_string(actual) + " elements, expected " + std::to_string(n));
            };
        }
        // What is none of the words above has to be an index. A misspelt word therefore ends here
        // as a bad number, which is why the description lists some of the words.
        int index = parse_count(second, "an element index (or cursor, tooltip, elements)");
        if (words_.size() < 4) stop_with("expected: expect NAME INDEX value|value-y|needle|picture|bitmap|offset|hidden|visible|failed|working ...");
        const std::string property = word(3);
        // Built once while parsing and copied into the lambdas, so their messages name the element
        // in the same way.
        const std::string where = name + " element " + std::to_string(index);
        if (property == "hidden" || property == "visible") {
            count(4, "expect NAME INDEX hidden|visible");
            bool visible = property == "visible";
            return [name, index, visible, where](Runner& r) {
                bool actual = r.element(name, index).visible;
                r.check(actual == visible, where + " is " + (actual ? "visible" : "hidden") + ", expected " +
                                               (visible ? "visible" : "hidden"));
            };
        }
        if (property == "failed" || property == "working") {
            count(4, "expect NAME INDEX failed|working");
            bool failed = property == "failed";
            return [name, index, failed, where](Runner& r) {
                bool actual = r.element(name, index).failed;
                r.check(actual == failed, where + " is " + (actual ? "failed" : "working") + ", expected " +
                                              (failed ? "failed" : "working"));
            };
        }
        if (property == "picture" || property == "bitmap") {
            count(5, property == "picture" ? "expect NAME INDEX picture K" : "expect NAME INDEX bitmap ID");
            // Kept as a long long and not passed through parse_int32, which would turn an id such
            // as 0xFFFFFFFF into -1; the element's unsigned id is widened the same way before the
            // comparison, so both sides stay positive.
            long long expected = parse_integer(word(4), property == "picture" ? "a picture" : "a bitmap id");
            bool picture = property == "picture";
            return [name, index, expected, picture, where](Runner& r) {
                ElementView v = r.element(name, index);
                long long actual = picture ? v.picture : static_cast<long long>(v.bitmap_id);
                r.check(actual == expected, where + (picture ? " picture is " + std::to_string(actual)
                                                             : " bitmap is " + hex_text(static_cast<UINT32>(actual))) +
                                                ", expected " +
                                                (picture ? std::to_string(expected) : hex_text(static_cast<UINT32>(expected))));
            };
        }
        if (property == "offset") {
            if (words_.size() != 6 && words_.size() != 7) stop_with("expected: expect NAME INDEX offset X Y [~TOLERANCE]");
            double x = parse_number(word(4), "an x offset"), y = parse_number(word(5), "a y offset");
            // Takes off the optional ~T, so that the count below can insist on exactly 6 words.
            // The one tolerance holds for both axes.
            double tolerance = tolerance_of(words_, kGeometryTolerance);
            count(6, "expect NAME INDEX offset X Y [~TOLERANCE]");
            return [name, index, x, y, tolerance, where](Runner& r) {
                ElementView v = r.element(name, index);
                r.check(close_to(v.offset_x, x, tolerance) && close_to(v.offset_y, y, tolerance),
                        where + " offset is " + number_text(v.offset_x) + " " + number_text(v.offset_y) +
                            ", expected " + number_text(x) + " " + number_text(y) + within_text(tolerance));
            };
        }
        if (property == "value" || property == "value-y" || property == "needle") {
            if (words_.size() != 5 && words_.size() != 6)
                stop_with("expected: expect NAME INDEX " + property + " NUMBER [~TOLERANCE]");
            double expected = parse_number(word(4), property == "needle" ? "degrees" : "a value");
            // A needle's direction is geometry worked out by the host and gets the small default;
            // values are compared exactly unless the line gives a tolerance.
            double tolerance = tolerance_of(words_, property == "needle" ? kGeometryTolerance : 0.0);
            count(5, "expect NAME INDEX value NUMBER [~TOLERANCE]");
            int which = property == "value" ? 0 : property == "value-y" ? 1 : 2;
            return [name, index, expected, tolerance, which, property, where](Runner& r) {
                ElementView v = r.element(name, index);
                double actual = which == 0 ? v.value : which == 1 ? v.value_y : v.needle_degrees;
                // Only the needle is compared round the circle; for a value, 0 and 360 are
                // different numbers.
                bool ok = which == 2 ? degrees_close(actual, expected, tolerance) : close_to(actual, expected, tolerance);
                r.check(ok, where + " " + property + " is " + number_text(actual) + ", expected " + number_text(expected) +
                                within_text(tolerance));
            };
        }
        stop_with("unknown property '" + property +
                  "' (known: value, value-y, needle, picture, bitmap, offset, hidden, visible, failed, working)");
    }
};

}  // namespace

namespace {

// Reads the whole text into steps; the first parse error, "file:line: what
// is wrong", stops it.
std::string parse_steps(const std::string& text, const std::string& file, const std::string& folder,
                        std::vector<Step>& steps) {
    std::set<std::string> aliases;
    // One parser for the whole text, so the aliases gather from line to line. Both end with this
    // function while the steps live on, which is why no action may keep a reference to either.
    Parser parser(aliases, folder);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before a line can be skipped, so blank lines and comments are included and the
        // number matches the one an editor shows.
        ++number;
        try {
            // A carriage return alone would hide every later line in
            // this one; a CR LF line end is fine.
            auto cr = line.find('\r');
            // The first carriage return has to be the last character of the line, as getline
            // leaves it for a CR LF end. One further forward means that several lines have run
            // together.
            if (cr != std::string::npos && cr + 1 != line.size())
                stop_with("a line ends in a carriage return alone (old Mac line ends): save the file with LF "
                          "or CR LF line ends");
            auto words = split_words(line);
            if (words.empty()) continue;
            steps.push_back(Step{number, parser.parse(std::move(words))});
        } catch (const ScenarioError& error) {
            // Steps parsed so far stay in the vector; callers must look at the returned text,
            // which is empty on success, before they use them.
            return file + ":" + std::to_string(number) + ": " + error.what;
        }
    }
    return "";
}

}  // namespace

// Checks the format, the names and the panel files without running a step, so no host is created
// and no module loaded. Returns an empty text if the scenario can be run.
std::string check_scenario(const std::string& text, const std::string& file) {
    std::vector<Step> steps;
    return parse_steps(text, file, folder_of(file), steps);
}

ScenarioResult run_scenario(const std::string& text, const std::string& file, const ScenarioOptions& options,
                            std::ostream& out) {
    Runner runner(file, options, out);
    std::vector<Step> steps;
    // A parse error returns before the log and the environment are touched, so there is nothing to
    // undo on that path.
    runner.result.error = parse_steps(text, file, runner.folder_, steps);
    if (!runner.result.error.empty()) {
        out << runner.result.error << "\n";
        return runner.result;
    }

    // The stand-in sound libraries log to a file of this run's own.
    auto saved_log = get_environment(kSoundLogVariable);
    runner.sound_log = !options.sound_log.empty() ? options.sound_log : temporary_sound_log();
    // A log that cannot be written would make every sound assertion fail
    // for a reason it does not name: the run stops before it starts.
    errno = 0;
    // Truncating empties a log left by an earlier run; sound_seen starts at 0, so old lines would
    // otherwise count as calls of this one.
    std::ofstream log(runner.sound_log, std::ios::trunc);
    if (!log) {
        runner.result.error = runner.sound_log + ": cannot be written as the sound log" +
                              (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
        out << runner.result.error << "\n";
        return runner.result;
    }
    // Closed before the steps run, so this stream does not hold the file open while the libraries
    // write to it.
    log.close();
    set_environment(kSoundLogVariable, runner.sound_log);

    for (const auto& step : steps) {
        // Set before the action, because check reads it for the messages of assertions.
        runner.line = step.line;
        try {
            step.action(runner);
        } catch (const ScenarioError& error) {
            runner.result.error = file + ":" + std::to_string(step.line) + ": " + error.what;
            out << runner.result.error << "\n";
            // Leaves the loop and not the function, so the host, the variable and the temporary
            // log are still dealt with below.
            break;
        }
    }
    runner.host.reset();  // stops the panel and unloads its modules while the log is still set
    set_environment(kSoundLogVariable, saved_log);
    // A log the caller asked for is kept; the temporary one is deleted, after the host and its
    // modules are gone.
    if (options.sound_log.empty()) std::remove(runner.sound_log.c_str());
    // An empty error means that the steps ran to the end, not that they passed: the caller has to
    // look at the number of failures as well.
    return runner.result;
}

ScenarioResult run_scenario_file(const std::string& path, const ScenarioOptions& options, std::ostream& out) {
    ScenarioResult result;
    // Puts the same message into the result and on the stream, as run_scenario does for its own
    // errors.
    auto refuse = [&](const std::string& why) {
        result.error = path + ": " + why;
        out << result.error << "\n";
        return result;
    };
    std::error_code error;
    // The overload with an error code reports through its result and does not throw. Missing files
    // and folders are told apart here so that each gets a plain message before the general test
    // below.
    auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return refuse("cannot be read: there is no such file");
    if (status.type() == std::filesystem::file_type::directory) return refuse("is a folder, not a scenario file");
    if (auto why = unreadable_file(path, kMaxTextFileBytes); !why.empty()) return refuse(why);
    errno = 0;
    // Binary mode passes carriage returns through unchanged on Windows, so parse_steps sees the
    // line ends as they are in the file.
    std::ifstream file(path, std::ios::binary);
    if (!file) return refuse(std::string("cannot be read: ") + (errno != 0 ? std::strerror(errno) : "the file cannot be opened"));
    std::ostringstream text;
    text << file.rdbuf();
    // Tests the file and not the string stream: inserting an empty file sets the failure bit on
    // `text`, yet an empty scenario is valid and has no steps.
    if (file.bad()) return refuse("cannot be read to its end");
    return run_scenario(text.str(), path, options, out);
}

}  // namespace panel_host
