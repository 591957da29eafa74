#include "scenario/scenario.h"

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

#include "sim/aircraft_model.h"
#include "common/environment.h"
#include "sim/panel_loader.h"
#include "render/panel_picture.h"
#include "render/png_file.h"
#include "render/renderer.h"
#include "common/text_file.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace panel_host {

namespace {

const char* const kSoundLogVariable = "STAND_IN_SOUND_LOG";

// An error that stops the run; the runner adds the file and line.
struct ScenarioError {
    std::string what;
};

[[noreturn]] void stop_with(const std::string& what) { throw ScenarioError{what}; }

// The shortest text that reads back as exactly this double, so a wrong
// last digit of a constant shows.
std::string number_text(double value) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value + 0.0);  // + 0.0: no "-0"
    return std::string(text, result.ptr);
}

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
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        Word word;
        if (c == '"') {
            word.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i];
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
        words.push_back(word);
    }
    return words;
}

long long parse_integer(const std::string& text, const char* what) {
    const char* begin = text.c_str();
    char* end = nullptr;
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    errno = 0;
    long long value = std::strtoll(begin, &end, hex ? 16 : 10);
    if (text.empty() || end == begin || *end != '\0' || errno != 0)
        stop_with("bad number '" + text + "' for " + what + " (expected an integer, decimal or 0x hexadecimal)");
    return value;
}

double parse_number(const std::string& text, const char* what) {
    const char* begin = text.c_str();
    char* end = nullptr;
    double value = std::strtod(begin, &end);
    if (text.empty() || end == begin || *end != '\0')
        stop_with("bad number '" + text + "' for " + what);
    return value;
}

SINT32 parse_int32(const std::string& text, const char* what) {
    long long value = parse_integer(text, what);
    if (value < INT32_MIN || value > UINT32_MAX) stop_with("number '" + text + "' for " + what + " is out of range");
    return static_cast<SINT32>(value);
}

// Counts are bounded so that no one line can run for minutes or build a
// list larger than memory: updates, repeats and expected events.
constexpr int kMaxCount = 100000;

int parse_count(const std::string& text, const char* what) {
    long long value = parse_integer(text, what);
    if (value < 0 || value > kMaxCount)
        stop_with("number '" + text + "' for " + what + " is out of range (0 to " + std::to_string(kMaxCount) + ")");
    return static_cast<int>(value);
}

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
    return !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
}

std::string folder_of(const std::string& file) {
    auto slash = file.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

std::string join_path(const std::string& folder, const std::string& path) {
    return is_absolute(path) || folder.empty() ? path : folder + "/" + path;
}

bool stdout_is_terminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

std::string temporary_sound_log() {
#if defined(_WIN32)
    unsigned long id = GetCurrentProcessId();
#else
    unsigned long id = static_cast<unsigned long>(getpid());
#endif
    std::error_code error;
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
    ScenarioOptions options_;
    std::ostream& out_;
    ScenarioResult result;
    int line = 0;

    HostOptions host_options;
    std::unique_ptr<PanelHost> host;
    std::unique_ptr<AircraftModel> aircraft;  // once `aircraft` attached it
    PanelLayout layout;                       // of a `panel` line
    std::vector<PlacedGauge> panel_placed;

    // The run's own record: every key event and sound call with the update
    // it came in (`log FILE`), the engine's start, progress.
    int update_number = 0;
    std::ofstream event_log;
    std::string event_log_path;  // written as .part, renamed when the run ends
    std::size_t log_sound_seen = 0;
    std::map<int, int> events_by_gauge;
    int sound_calls = 0;
    int engine_start_update = -1;
    int crank_calls_at_start = 0;
    bool progress = false;
    std::vector<std::string> outputs;  // files the run wrote

    // Where a relative output file goes: into the --output folder, made
    // when first needed. Folders inside it are not made: a path naming one
    // that is not there is an error of the scenario.
    std::string output_path(const std::string& file) const {
        if (is_absolute(file) || options_.output_dir.empty()) return file;
        std::error_code error;
        std::filesystem::create_directories(options_.output_dir, error);
        return options_.output_dir + "/" + file;
    }

    std::string gauge_label(int gauge) {
        return gauge >= 0 && host ? host->module_name(gauge) : std::string("(host)");
    }

    // The host's key handler while the run keeps a record or an aircraft:
    // logs the event, then hands it to the model.
    void take_key_events() {
        panel().set_key_handler([this](const KeyEvent& event) {
            ++events_by_gauge[event.gauge];
            if (event_log.is_open())
                event_log << "update " << update_number << ": " << gauge_label(event.gauge) << " key " << event.event
                          << ":" << event.value << "\n";
            if (aircraft) aircraft->key_event(event);
        });
    }

    // After every line and every update: the new sound calls into the log,
    // and the moment the engine started.
    void record() {
        if (event_log.is_open()) {
            auto lines = read_lines(sound_log);
            for (std::size_t i = log_sound_seen; i < lines.size(); ++i) {
                event_log << "update " << update_number << ": sound " << lines[i] << "\n";
                ++sound_calls;
            }
            log_sound_seen = std::max(log_sound_seen, lines.size());
        }
        if (aircraft && engine_start_update < 0 && aircraft->state().running) {
            engine_start_update = update_number;
            for (int g = 0; g < panel().gauge_count(); ++g)
                if (panel().gauge_name(g) == "handle") crank_calls_at_start += panel().routines(g).mouse;
        }
    }

    void show_progress(int done, int total) {
        if (!progress || total < 30) return;
        static const bool terminal = stdout_is_terminal();
        if (terminal) {
            int filled = done * 30 / total;
            out_ << "\r  updates " << done << "/" << total << " [" << std::string(static_cast<std::size_t>(filled), '#')
                 << std::string(static_cast<std::size_t>(30 - filled), '.') << "]" << (done == total ? "\n" : "")
                 << std::flush;
        } else if (done == total || done % std::max(1, total / 4) == 0) {
            out_ << "  updates " << done << "/" << total << "\n";
        }
    }

    void finish_log() {
        if (!event_log.is_open()) return;
        event_log.close();
        std::error_code error;
        std::filesystem::rename(event_log_path + ".part", event_log_path, error);
        if (!error) outputs.push_back(event_log_path);
    }

    void print_summary() {
        out_ << "summary:\n";
        if (aircraft) {
            const AircraftState& s = aircraft->state();
            if (engine_start_update >= 0)
                out_ << "  engine started at update " << engine_start_update << " after " << crank_calls_at_start
                     << " crank calls (" << s.starter_steps_to_start << " steps of the starting phase)\n";
            else
                out_ << "  the engine never started\n";
            char line[160];
            std::snprintf(line, sizeof line, "  fuel used: left tank %.2f l (%.3f US gal), right tank %.2f l (%.3f US gal)\n",
                          s.left_used_gal * 3.785411784, s.left_used_gal, s.right_used_gal * 3.785411784,
                          s.right_used_gal);
            out_ << line;
        }
        out_ << "  key events sent:";
        if (events_by_gauge.empty()) out_ << " none";
        for (const auto& [gauge, count] : events_by_gauge) out_ << " " << gauge_label(gauge) << " " << count << ";";
        out_ << "\n  sound calls: " << sound_calls << "\n";
        for (const auto& file : outputs) out_ << "  wrote " << file << "\n";
        if (event_log.is_open()) out_ << "  writing " << event_log_path << " (complete when the run ends)\n";
    }
    std::unique_ptr<Renderer> renderer;
    std::map<std::string, Placement> placed;  // by alias, from `place` lines
    std::map<std::string, int> gauges;  // alias -> gauge
    std::string modules_line_dir;       // from a `modules` line
    std::string sound_log;
    std::size_t sound_seen = 0;         // sound-log lines already asserted on

    PanelHost& panel() {
        if (!host) host = std::make_unique<PanelHost>(host_options);
        return *host;
    }

    // The gauges of a frame, by alias (all loaded ones in panel order when
    // none is named): placed ones where `place` put them, the others in rows
    // to the right of them, 8 pixels apart, a row at most kRowWidth wide.
    static constexpr int kRowWidth = 2048;
    std::vector<Placement> placements(const std::vector<std::string>& names) {
        std::vector<std::string> aliases = names;
        if (aliases.empty())
            for (int g = 0; g < panel().gauge_count(); ++g)
                for (const auto& [alias, index] : gauges)
                    if (index == g && panel().loaded(g)) aliases.push_back(alias);
        if (aliases.empty()) stop_with("there is no gauge to draw");
        int left = 0;  // right of the placed gauges
        for (const auto& alias : aliases) {
            auto found = placed.find(alias);
            if (found == placed.end()) continue;
            int width = found->second.width > 0 ? found->second.width : panel().background_width(gauge(alias));
            left = std::max(left, found->second.x + width + 8);
        }
        std::vector<Placement> result;
        int x = left, y = 0, row_height = 0;
        for (const auto& alias : aliases) {
            auto found = placed.find(alias);
            if (found != placed.end()) {
                Placement p = found->second;
                p.gauge = gauge(alias);
                result.push_back(p);
                continue;
            }
            int width = std::max(panel().background_width(gauge(alias)), 0);
            if (x > left && x + width > left + kRowWidth) {
                x = left;
                y += row_height + 8;
                row_height = 0;
            }
            result.push_back(Placement{gauge(alias), x, y, 0, 0});
            x += width + 8;
            row_height = std::max(row_height, panel().background_height(gauge(alias)));
        }
        return result;
    }

    // Draws a frame; with check_frames, also from nothing, and the two must
    // be the same pixels.
    Image frame(const std::vector<std::string>& names, const FrameOptions& options) {
        if (!renderer) renderer = std::make_unique<Renderer>(panel());
        auto where = placements(names);
        Frame drawn = renderer->draw(where, options);
        if (!drawn.ok()) stop_with(drawn.error);
        if (options_.check_frames) {
            Frame full = renderer->draw_full(where, options);
            if (!full.ok()) stop_with(full.error);
            long long differing = pixels_differing(drawn.image, full.image);
            check(differing == 0, "the frame drawn incrementally differs from a full redraw in " +
                                      std::to_string(differing) + " pixels");
        }
        // The whole panel on its window's background.
        if (names.empty() && !layout.windows.empty()) {
            const PanelWindow& window = layout.windows.front();
            // At night the window's own colour darkens with the gauges.
            bool night = options.night || panel().token(kPanelLightToken) == 1.0;
            auto channel = [&](int i) {
                std::uint32_t c = window.background[i];
                return night ? c * kNightBrightness / 255 : c;
            };
            Image panel = filled(window.width, window.height, (channel(0) << 16) | (channel(1) << 8) | channel(2));
            paste(panel, drawn.image, 0, 0);
            return panel;
        }
        return std::move(drawn.image);
    }

    // A picture file the run writes: beside the others in the output folder,
    // its folder made, and listed in the summary.
    void write_picture(const Image& image, const std::string& file, bool listed = true) {
        std::string path = output_path(file);
        std::string failure = write_png(image, path);
        if (!failure.empty()) stop_with(failure);
        if (listed) outputs.push_back(path);
    }

    // `frames FOLDER EVERY`: the whole panel every EVERY updates, numbered.
    std::string frames_folder;
    int frames_every = 0;
    int frames_written = 0;
    void write_frame_if_due() {
        if (frames_every <= 0 || update_number % frames_every != 0) return;
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%05d.png", frames_written);
        write_picture(frame({}, FrameOptions{}), frames_folder + name, false);
        ++frames_written;
    }

    // `snapshot LABEL`: every gauge of the panel, each alone at the sheet's
    // size, kept for `sheet`.
    static constexpr int kSheetGaugeWidth = 180;
    struct Snapshot {
        std::string label;
        std::vector<std::pair<std::string, Image>> gauges;  // module, picture
    };
    std::vector<Snapshot> snapshots;

    void check(bool ok, const std::string& what) {
        ++result.assertions;
        if (ok) return;
        ++result.failures;
        out_ << file_ << ":" << line << ": " << what << "\n";
    }

    int gauge(const std::string& alias) const { return gauges.at(alias); }

    ElementView element(const std::string& alias, int index) {
        auto view = panel().element(gauge(alias), index);
        if (!view)
            stop_with(alias + " has no element " + std::to_string(index) + " (it has " +
                      std::to_string(panel().element_count(gauge(alias))) + " elements, 0 to " +
                      std::to_string(panel().element_count(gauge(alias)) - 1) + ")");
        return *view;
    }

    std::string module_path(const std::string& module) const {
        auto slash = module.find_last_of("/\\");
        std::string base = slash == std::string::npos ? module : module.substr(slash + 1);
        std::string file = base.find('.') == std::string::npos ? module + module_suffix() : module;
        if (slash != std::string::npos) return join_path(folder_, file);
        return module_dir() + "/" + file;
    }

    // The folder of bare module names: --modules, else a `modules` line,
    // else the scenario's own folder.
    std::string module_dir() const {
        return !options_.module_dir.empty() ? options_.module_dir
               : !modules_line_dir.empty()  ? modules_line_dir
                                            : folder_;
    }

    std::vector<std::string> new_sound_lines() const {
        auto lines = read_lines(sound_log);
        if (sound_seen >= lines.size()) return {};
        return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(sound_seen), lines.end());
    }

    void print_gauge(const std::string& alias) {
        PanelHost& p = panel();
        int g = gauge(alias);
        out_ << alias << ": gauge \"" << p.gauge_name(g) << "\" of " << p.module_name(g) << ", "
             << p.element_count(g) << " elements, background " << p.background_width(g) << "x"
             << p.background_height(g) << ", tooltip " << p.tooltip(g);
        for (const auto& placed : panel_placed)
            if (placed.gauge == g) {
                GaugeBox box = gauge_box(p, placed);
                out_ << ", on the panel at " << box.x << "," << box.y << " size " << box.width << "x" << box.height;
            }
        out_ << "\n";
        for (int i = 0; i < p.element_count(g); ++i) {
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

    void print_events() { out_ << "events: " << events_text(panel().key_events()) << "\n"; }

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

struct Step {
    int line = 0;
    Action action;
};

// Words that cannot name a gauge, since they follow `expect` or `print`.
const std::set<std::string> kReserved = {"events", "event", "variable", "sound", "no-sound", "no-traps", "trap",
                                         "token", "engine", "aircraft",
                                         "no-problems", "problem", "traps", "problems", "note", "notes",
                                         "no-notes", "picture"};

// Values the gauges compute compare exactly, as the gauges compare them;
// geometry the host computes (needle directions, slider offsets) within
// kGeometryTolerance. An explicit "~T" sets the tolerance.
constexpr double kGeometryTolerance = 1e-6;

double tolerance_of(std::vector<Word>& words, double by_default) {
    if (!words.empty() && !words.back().quoted && words.back().text.size() > 1 && words.back().text[0] == '~') {
        double t = parse_number(words.back().text.substr(1), "a tolerance");
        if (!(t >= 0.0)) stop_with("a tolerance is a number of 0 or more");
        words.pop_back();
        return t;
    }
    return by_default;
}

std::string within_text(double tolerance) {
    return tolerance == 0.0 ? std::string(" (exactly)") : " (within " + number_text(tolerance) + ")";
}

bool close_to(double actual, double expected, double tolerance) {
    if (std::isnan(expected)) return std::isnan(actual);
    if (std::isinf(expected) || tolerance == 0.0) return actual == expected;
    return std::fabs(actual - expected) <= tolerance;
}

bool degrees_close(double actual, double expected, double tolerance) {
    double difference = std::fmod(std::fabs(actual - expected), 360.0);
    return std::min(difference, 360.0 - difference) <= tolerance;
}

class Parser {
public:
    Parser(std::set<std::string>& aliases, std::string folder) : aliases_(aliases), folder_(std::move(folder)) {}

    Action parse(std::vector<Word> words) {
        words_ = std::move(words);
        const std::string command = words_[0].text;
        if (command == "modules") return modules();
        if (command == "load") return load();
        if (command == "repeat") return repeat();
        if (command == "token") return token();
        if (command == "var") return var();
        if (command == "start") return simple(1, [](Runner& r) {
            r.panel().start();
            std::string misplaced = check_placement(r.panel(), r.layout, r.panel_placed);
            if (!misplaced.empty()) stop_with(misplaced);
            // The panel's gauges are drawn where the panel file puts them.
            for (const auto& placed : r.panel_placed) {
                GaugeBox box = gauge_box(r.panel(), placed);
                r.placed.emplace(placed.line.module, Placement{placed.gauge, box.x, box.y, box.width, box.height});
            }
        });
        if (command == "panel") return panel();
        if (command == "log") return log();
        if (command == "summary") return simple(1, [](Runner& r) { r.print_summary(); });
        if (command == "progress") {
            count(2, "progress on|off");
            if (word(1) != "on" && word(1) != "off") stop_with("expected: progress on|off");
            bool on = word(1) == "on";
            return [on](Runner& r) { r.progress = on; };
        }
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
        if (command == "place") return place();
        if (command == "render") return render();
        if (command == "frames") return frames();
        if (command == "snapshot") return snapshot();
        if (command == "sheet") return sheet_command();
        stop_with("unknown command '" + command +
                  "' (known: modules, load, panel, repeat, token, var, aircraft, fly, start, update, stop, click, "
                  "press, release, fail, restore, clear, expect, print, place, render, log, progress, summary)");
    }

private:
    std::vector<Word> words_;
    std::set<std::string>& aliases_;
    std::string folder_;  // of the scenario file

    const std::string& word(std::size_t i) const { return words_[i].text; }

    void count(std::size_t n, const char* usage) const {
        if (words_.size() != n) stop_with(std::string("expected: ") + usage);
    }

    const std::string& alias(std::size_t i) const {
        if (aliases_.count(word(i)) == 0) stop_with("unknown module '" + word(i) + "' (no earlier load names it)");
        return word(i);
    }

    Action simple(std::size_t n, Action action) {
        count(n, (word(0)).c_str());
        return action;
    }

    Action modules() {
        count(2, "modules FOLDER");
        std::string dir = word(1);
        return [dir](Runner& r) { r.modules_line_dir = join_path(r.folder_, dir); };
    }

    Action load() {
        count(3, "load NAME MODULE");
        std::string name = word(1), module = word(2);
        if (kReserved.count(name) != 0) stop_with("'" + name + "' cannot name a gauge: it is a word of the format");
        if (aliases_.count(name) != 0) stop_with("a gauge is named '" + name + "' already");
        aliases_.insert(name);
        return [name, module](Runner& r) {
            LoadOutcome outcome = r.panel().load(r.module_path(module));
            if (!outcome.ok()) stop_with(outcome.error);
            r.gauges[name] = outcome.gauge;
        };
    }

    // panel FILE: the panel file is read with the scenario, so its gauges
    // can be named (by their module file names) in later lines.
    Action panel() {
        count(2, "panel FILE");
        PanelRead read = read_panel(join_path(folder_, word(1)));
        if (!read.ok()) stop_with("panel " + read.error);
        for (const auto& window : read.layout.windows)
            for (const auto& gauge : window.gauges) {
                if (aliases_.count(gauge.module) != 0) stop_with("a gauge is named '" + gauge.module + "' already");
                aliases_.insert(gauge.module);
            }
        PanelLayout layout = read.layout;
        return [layout](Runner& r) {
            if (!r.panel_placed.empty()) stop_with("one panel file per scenario");
            PanelLoad load = load_panel(r.panel(), layout, r.module_dir());
            for (const auto& line : load.reported) r.out_ << "not loaded: " << line << "\n";
            for (const auto& placed : load.placed) r.gauges[placed.line.module] = placed.gauge;
            r.layout = layout;
            r.panel_placed = load.placed;
            if (!load.ok()) stop_with(load.error);
        };
    }

    // log FILE: every key event and sound call from here on, one line each
    // with its update number. Written as FILE.part and renamed at the end
    // of the run, so a run that stops leaves no file passed off as complete.
    Action log() {
        count(2, "log FILE");
        std::string file = word(1);
        return [file](Runner& r) {
            if (r.event_log.is_open()) stop_with("the run logs to " + r.event_log_path + " already");
            std::string path = r.output_path(file);
            errno = 0;
            r.event_log.open(path + ".part", std::ios::trunc);
            if (!r.event_log)
                stop_with("cannot write " + path + ": " + (errno != 0 ? std::strerror(errno) : "the file cannot be opened"));
            r.event_log_path = path;
            r.log_sound_seen = read_lines(r.sound_log).size();
            r.take_key_events();
        };
    }

    // aircraft [UPDATES_PER_SECOND]: the aircraft model answers the key
    // events and steps once before every panel update from now on.
    Action aircraft() {
        if (words_.size() > 2) stop_with("expected: aircraft [UPDATES_PER_SECOND]");
        double rate = words_.size() == 2 ? parse_number(word(1), "updates per second")
                                         : AircraftOptions{}.updates_per_second;
        if (!(rate >= 1.0 && rate <= 1000.0)) stop_with("updates per second are 1 to 1000");
        return [rate](Runner& r) {
            if (r.aircraft) stop_with("the aircraft model is attached already");
            AircraftOptions options;
            options.updates_per_second = rate;
            r.aircraft = std::make_unique<AircraftModel>(r.panel(), options);
            r.take_key_events();
        };
    }

    Action repeat() {
        count(3, "repeat DELAY INTERVAL (in panel updates)");
        int delay = parse_count(word(1), "the repeat delay");
        int interval = parse_count(word(2), "the repeat interval");
        if (delay < 1 || interval < 1) stop_with("the repeat delay and interval are at least 1 update");
        return [delay, interval](Runner& r) {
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
        return [name, value](Runner& r) {
            if (!r.panel().named_variable(name)) stop_with("variable " + name + " is not published by any gauge");
            if (!r.panel().set_named_variable(name, value))
                stop_with("variable " + name + " cannot hold " + number_text(value));
        };
    }

    Action update() {
        if (words_.size() > 2) stop_with("expected: update [COUNT]");
        int n = words_.size() == 2 ? parse_count(word(1), "an update count") : 1;
        return [n](Runner& r) {
            for (int i = 0; i < n; ++i) {
                if (r.aircraft) r.aircraft->step();
                r.panel().update();
                ++r.update_number;
                r.record();
                r.write_frame_if_due();
                r.show_progress(i + 1, n);
            }
        };
    }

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
        auto key = static_cast<UINT32>(parse_int32(word(1), "a failure key"));
        return [key, active](Runner& r) { r.panel().set_failure(key, active); };
    }

    Action clear() {
        count(2, "clear events");
        if (word(1) != "events") stop_with("expected: clear events");
        return [](Runner& r) { r.panel().clear_key_events(); };
    }

    Action place() {
        if (words_.size() < 4 || words_.size() > 6) stop_with("expected: place NAME X Y [WIDTH [HEIGHT]]");
        std::string name = alias(1);
        Placement p;
        p.x = parse_int32(word(2), "x");
        p.y = parse_int32(word(3), "y");
        if (words_.size() > 4) p.width = parse_int32(word(4), "a width");
        if (words_.size() > 5) p.height = parse_int32(word(5), "a height");
        if (p.x < 0 || p.y < 0 || p.x > kMaxImageSide || p.y > kMaxImageSide)
            stop_with("a gauge is placed at 0 to " + std::to_string(kMaxImageSide) + " on each axis");
        if ((words_.size() > 4 && (p.width < 1 || p.width > kMaxImageSide)) ||
            (words_.size() > 5 && (p.height < 1 || p.height > kMaxImageSide)))
            stop_with("a gauge is drawn 1 to " + std::to_string(kMaxImageSide) + " pixels a side");
        return [name, p](Runner& r) { r.placed[name] = p; };
    }

    // The words after the file of `render` and `expect picture`: gauge
    // names and the options --night and --overlay.
    std::pair<std::vector<std::string>, FrameOptions> frame_words(std::size_t from) const {
        std::vector<std::string> names;
        FrameOptions options;
        for (std::size_t i = from; i < words_.size(); ++i) {
            if (word(i) == "--night")
                options.night = true;
            else if (word(i) == "--overlay")
                options.overlay = true;
            else if (!word(i).empty() && word(i)[0] == '-')
                stop_with("unknown option '" + word(i) + "' (known: --night, --overlay)");
            else
                names.push_back(alias(i));
        }
        return {names, options};
    }

    static void check_png_name(const std::string& file) {
        if (file.size() < 5 || file.substr(file.size() - 4) != ".png") stop_with("a picture file ends in .png: " + file);
    }

    Action render() {
        if (words_.size() < 2) stop_with("expected: render FILE.png [NAME ...] [--night] [--overlay]");
        std::string file = word(1);
        check_png_name(file);
        // Named, not bound: a lambda captures variables, not structured bindings.
        auto words = frame_words(2);
        std::vector<std::string> names = words.first;
        FrameOptions options = words.second;
        return [file, names, options](Runner& r) { r.write_picture(r.frame(names, options), file); };
    }

    // A module's name as a sheet labels it: without the panel's prefix and
    // version, words apart ("Kesk_Ravik_spd_100" reads "spd").
    static std::string short_name(std::string module) {
        for (const char* prefix : {"Kesk_Ravik_", "Kesk_"})
            if (module.rfind(prefix, 0) == 0) module = module.substr(std::string(prefix).size());
        if (module.size() > 4 && module.substr(module.size() - 4) == "_100") module.resize(module.size() - 4);
        for (char& c : module)
            if (c == '_') c = ' ';
        return module;
    }

    // frames FOLDER EVERY: from here on, the whole panel drawn every EVERY
    // updates into FOLDER/frame_NNNNN.png, for an animation of the run.
    Action frames() {
        count(3, "frames FOLDER EVERY");
        std::string folder = word(1);
        int every = parse_count(word(2), "updates between frames");
        if (every < 1) stop_with("frames come at least 1 update apart");
        return [folder, every](Runner& r) {
            if (r.layout.windows.empty()) stop_with("frames draw the panel: a `panel` line first");
            std::error_code error;
            std::string path = r.output_path(folder);
            std::filesystem::create_directories(path, error);
            if (!std::filesystem::is_directory(path, error)) stop_with("cannot write frames into " + path);
            for (const auto& entry : std::filesystem::directory_iterator(path, error))
                if (entry.path().extension() == ".png") std::filesystem::remove(entry.path(), error);
            r.frames_folder = folder;
            r.frames_every = every;
            r.outputs.push_back(path + "/frame_*.png");
        };
    }

    // snapshot LABEL: each of the panel's gauges drawn alone (night dimming
    // as the panel light is now), kept for a later `sheet`.
    Action snapshot() {
        count(2, "snapshot LABEL");
        std::string label = word(1);
        return [label](Runner& r) {
            if (r.panel_placed.empty()) stop_with("snapshot draws the panel's gauges: a `panel` line first");
            if (r.snapshots.size() >= 8) stop_with("at most 8 snapshots");
            if (!r.renderer) r.renderer = std::make_unique<Renderer>(r.panel());
            Runner::Snapshot shot{label, {}};
            for (const auto& placed : r.panel_placed) {
                if (!r.panel().loaded(placed.gauge)) continue;
                Frame drawn = r.renderer->draw_full({Placement{placed.gauge, 0, 0, Runner::kSheetGaugeWidth, 0}}, {});
                if (!drawn.ok()) stop_with(drawn.error);
                shot.gauges.emplace_back(placed.line.module, std::move(drawn.image));
            }
            r.snapshots.push_back(std::move(shot));
        };
    }

    // sheet FILE.png: the snapshots side by side for every gauge, each
    // labelled with its module and the snapshot's label.
    Action sheet_command() {
        count(2, "sheet FILE.png");
        std::string file = word(1);
        check_png_name(file);
        return [file](Runner& r) {
            if (r.snapshots.empty()) stop_with("no snapshot to put on a sheet: `snapshot LABEL` first");
            std::vector<SheetCell> cells;
            std::size_t gauges = r.snapshots.front().gauges.size();
            for (std::size_t g = 0; g < gauges; ++g)
                for (const auto& shot : r.snapshots)
                    if (g < shot.gauges.size())
                        cells.push_back(SheetCell{&shot.gauges[g].second, short_name(shot.gauges[g].first) + " " + shot.label});
            int columns = static_cast<int>(r.snapshots.size()) * (r.snapshots.size() > 2 ? 1 : 3);
            Image picture = sheet(cells, columns);
            if (picture.empty()) stop_with("the sheet would be larger than " + std::to_string(kMaxImageSide) + " pixels a side");
            r.write_picture(picture, file);
        };
    }

    Action expect_picture() {
        if (words_.size() < 3) stop_with("expected: expect picture FILE.png [NAME ...] [--night] [--overlay]");
        std::string file = word(2);
        check_png_name(file);
        // Named, not bound: a lambda captures variables, not structured bindings.
        auto words = frame_words(3);
        std::vector<std::string> names = words.first;
        FrameOptions options = words.second;
        return [file, names, options](Runner& r) {
            Image image = r.frame(names, options);
            std::string expected_path = join_path(r.folder_, file);
            std::string stem = expected_path.substr(0, expected_path.size() - 4);
            std::string actual_path = stem + ".actual.png", diff_path = stem + ".diff.png";
            if (r.options_.update_pictures) {
                std::string error = write_png(image, expected_path);
                if (!error.empty()) stop_with(error);
                r.check(true, "");
                return;
            }
            ImageResult expected = read_png(expected_path);
            PictureComparison comparison;
            if (expected.ok()) comparison = compare_pictures(image, expected.image);
            if (comparison.matches()) {
                std::remove(actual_path.c_str());
                std::remove(diff_path.c_str());
                r.check(true, "");
                return;
            }
            std::string error = write_png(image, actual_path);
            if (error.empty() && expected.ok()) error = write_png(difference_picture(image, expected.image), diff_path);
            std::string what =
                !expected.ok()
                    ? expected.error
                    : !comparison.same_size
                          ? "picture " + file + " is " + std::to_string(expected.image.width()) + "x" +
                                std::to_string(expected.image.height()) + ", the frame " +
                                std::to_string(image.width()) + "x" + std::to_string(image.height())
                          : "picture " + file + " differs in " + std::to_string(comparison.pixels_off) +
                                " pixels (largest difference " + std::to_string(comparison.largest_difference) +
                                ", tolerance " + std::to_string(kPictureTolerance) + ")";
            r.check(false, what + (error.empty() ? "; wrote " + actual_path + (expected.ok() ? " and " + diff_path : "")
                                                 : "; " + error));
        };
    }

    Action print() {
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
        std::string name = alias(1);
        return [name](Runner& r) { r.print_gauge(name); };
    }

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
                if (!r.aircraft) stop_with("no aircraft model is attached");
                bool actual = r.aircraft->state().running;
                r.check(actual == running, std::string("the engine is ") + (actual ? "running" : "stopped") +
                                               ", expected " + (running ? "running" : "stopped"));
            };
        }
        if (what == "sound") return expect_sound();
        if (what == "picture") return expect_picture();
        if (what == "no-sound") {
            count(2, "expect no-sound");
            return [](Runner& r) {
                auto lines = r.new_sound_lines();
                r.check(lines.empty(), "sound calls were made: " + (lines.empty() ? std::string() : lines.front()));
                r.sound_seen += lines.size();
            };
        }
        if (what == "no-traps") {
            count(2, "expect no-traps");
            return [](Runner& r) {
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

    Action expect_events() {
        std::vector<KeyEvent> expected;
        bool none = words_.size() == 3 && word(2) == "none";
        for (std::size_t i = 2; !none && i < words_.size(); ++i) {
            std::string text = word(i);
            int repeat = 1;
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
            r.panel().clear_key_events();
        };
    }

    // expect event E[:V] times N: sent N times since the last events check.
    Action expect_event_count() {
        count(5, "expect event EVENT[:VALUE] times COUNT");
        if (word(3) != "times") stop_with("expected: expect event EVENT[:VALUE] times COUNT");
        std::string text = word(2);
        auto colon = text.find(':');
        bool any_value = colon == std::string::npos;
        KeyEvent event;
        event.event = static_cast<UINT32>(parse_int32(text.substr(0, colon), "a key event"));
        if (!any_value) event.value = static_cast<UINT32>(parse_int32(text.substr(colon + 1), "a key event value"));
        int expected = parse_count(word(4), "a count");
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
            count(4, "expect variable NAME none");
            return [name](Runner& r) {
                auto value = r.panel().named_variable(name);
                r.check(!value, "variable " + name + " is published (" + (value ? number_text(*value) : "") +
                                    "), expected none");
            };
        }
        double expected = parse_number(word(3), "a variable value");
        double tolerance = tolerance_of(words_, 0.0);
        if (words_.size() != 4) stop_with("expected: expect variable NAME VALUE [~TOLERANCE]");
        return [name, expected, tolerance](Runner& r) {
            auto value = r.panel().named_variable(name);
            if (!value) {
                r.check(false, "variable " + name + " is not published");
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
                    r.sound_seen += lines.size();
                    return;
                }
                ++at;
            }
            r.check(true, "");
            r.sound_seen += at;
        };
    }

    // expect NAME passes|routines|services WHAT COUNT [WHAT COUNT ...]: how
    // often the host ran each element-list pass over the gauge's tree, called
    // each of its routines, or called its gauge callback with each service.
    Action expect_counts(const std::string& name, const std::string& kind) {
        static const std::vector<std::string> pass_names = {"query", "install", "initialize", "update",
                                                            "generate", "plot", "kill"};
        static const std::vector<std::string> routine_names = {"init",   "deinit",   "query", "install", "initialize",
                                                               "update", "generate", "draw",  "kill",    "mouse"};
        static const std::map<std::string, SINT32> service_names = {
            {"post-install", ServicePostInstall}, {"pre-initialize", ServicePreInitialize},
            {"pre-update", ServicePreUpdate},     {"pre-draw", ServicePreDraw},
            {"pre-kill", ServicePreKill}};
        const std::string usage = "expect NAME " + kind + " WHAT COUNT [WHAT COUNT ...]";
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
                        {"kill", routines.kill},         {"mouse", routines.mouse}};
                    actual = counts.at(what);
                } else {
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
        int index = parse_count(second, "an element index (or cursor, tooltip, elements)");
        if (words_.size() < 4) stop_with("expected: expect NAME INDEX value|value-y|needle|picture|bitmap|offset|hidden|visible|failed|working ...");
        const std::string property = word(3);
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
            double tolerance = tolerance_of(words_, property == "needle" ? kGeometryTolerance : 0.0);
            count(5, "expect NAME INDEX value NUMBER [~TOLERANCE]");
            int which = property == "value" ? 0 : property == "value-y" ? 1 : 2;
            return [name, index, expected, tolerance, which, property, where](Runner& r) {
                ElementView v = r.element(name, index);
                double actual = which == 0 ? v.value : which == 1 ? v.value_y : v.needle_degrees;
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
    Parser parser(aliases, folder);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        try {
            // A carriage return alone would hide every later line in
            // this one; a CR LF line end is fine.
            auto cr = line.find('\r');
            if (cr != std::string::npos && cr + 1 != line.size())
                stop_with("a line ends in a carriage return alone (old Mac line ends): save the file with LF "
                          "or CR LF line ends");
            auto words = split_words(line);
            if (words.empty()) continue;
            steps.push_back(Step{number, parser.parse(std::move(words))});
        } catch (const ScenarioError& error) {
            return file + ":" + std::to_string(number) + ": " + error.what;
        }
    }
    return "";
}

}  // namespace

std::string check_scenario(const std::string& text, const std::string& file) {
    std::vector<Step> steps;
    return parse_steps(text, file, folder_of(file), steps);
}

ScenarioResult run_scenario(const std::string& text, const std::string& file, const ScenarioOptions& options,
                            std::ostream& out) {
    Runner runner(file, options, out);
    std::vector<Step> steps;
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
    std::ofstream log(runner.sound_log, std::ios::trunc);
    if (!log) {
        runner.result.error = runner.sound_log + ": cannot be written as the sound log" +
                              (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
        out << runner.result.error << "\n";
        return runner.result;
    }
    log.close();
    set_environment(kSoundLogVariable, runner.sound_log);

    for (const auto& step : steps) {
        runner.line = step.line;
        try {
            step.action(runner);
            runner.record();
        } catch (const ScenarioError& error) {
            runner.result.error = file + ":" + std::to_string(step.line) + ": " + error.what;
            out << runner.result.error << "\n";
            break;
        }
    }
    if (runner.result.error.empty()) runner.finish_log();
    runner.renderer.reset();
    runner.host.reset();  // stops the panel and unloads its modules while the log is still set
    set_environment(kSoundLogVariable, saved_log);
    if (options.sound_log.empty()) std::remove(runner.sound_log.c_str());
    return runner.result;
}

ScenarioResult run_scenario_file(const std::string& path, const ScenarioOptions& options, std::ostream& out) {
    ScenarioResult result;
    auto refuse = [&](const std::string& why) {
        result.error = path + ": " + why;
        out << result.error << "\n";
        return result;
    };
    std::string text;
    if (auto why = read_text_file(path, "scenario", text); !why.empty()) return refuse(why);
    return run_scenario(text, path, options, out);
}

}  // namespace panel_host
