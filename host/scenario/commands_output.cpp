// The scenario's commands that report: `print` and its forms, the run's
// event log, progress lines and the summary at the end.
#include "common/printable.h"
#include "common/text_file.h"
#include "scenario/commands.h"

namespace panel_host {

namespace {

const char* kind_text(UINT32 kind) {
    switch (kind) {
        case ELEMENT_TYPE_STATIC_IMAGE: return "static";
        case ELEMENT_TYPE_NEEDLE: return "needle";
        case ELEMENT_TYPE_SLIDER: return "slider";
        case ELEMENT_TYPE_ICON: return "icon";
        default: return "element";
    }
}

// print NAME: the gauge, where it stands on the panel, and each element.
void print_gauge(RunState& r, const std::string& alias) {
    PanelHost& p = r.panel();
    int g = r.gauge(alias);
    r.out << alias << ": gauge \"" << printable(p.gauge_name(g)) << "\" of " << printable_message(p.module_name(g))
          << ", " << p.element_count(g) << " elements, background " << p.background_width(g) << "x"
          << p.background_height(g) << ", tooltip " << p.tooltip(g);
    for (const auto& placed : r.panel_placed)
        if (placed.gauge == g) {
            PixelBox box = gauge_box(p, placed);
            r.out << ", on the panel at " << box.x << "," << box.y << " size " << box.width << "x" << box.height;
        }
    r.out << "\n";
    for (int i = 0; i < p.element_count(g); ++i) {
        ElementView v = *p.element(g, i);
        r.out << "  " << i << " " << kind_text(v.kind) << " bitmap " << hex_text(v.bitmap_id)
              << (v.visible ? " visible" : " hidden") << (v.failed ? " failed" : "");
        switch (v.kind) {
            case ELEMENT_TYPE_NEEDLE:
                r.out << " value " << number_text(v.value) << " needle " << number_text(v.needle_degrees);
                break;
            case ELEMENT_TYPE_ICON: r.out << " value " << number_text(v.value) << " picture " << v.picture; break;
            case ELEMENT_TYPE_SLIDER:
                r.out << " value " << number_text(v.value) << " " << number_text(v.value_y) << " offset "
                      << number_text(v.offset_x) << " " << number_text(v.offset_y);
                break;
            default: break;
        }
        r.out << "\n";
    }
}

void print_events(RunState& r) { r.out << "events: " << events_text(r.panel().key_events()) << "\n"; }

void print_sound(RunState& r) {
    r.out << "sound:\n";
    for (const auto& l : r.new_sound_lines()) r.out << "  " << printable_message(l) << "\n";
}

void print_traps(RunState& r) {
    r.out << "traps:";
    if (r.panel().traps().empty()) r.out << " none";
    for (const auto& t : r.panel().traps()) r.out << " " << printable_message(t.module) << "@" << t.entry;
    r.out << "\n";
}

void print_problems(RunState& r) {
    r.out << "problems:" << (r.panel().problems().empty() ? " none" : "") << "\n";
    for (const auto& p : r.panel().problems()) r.out << "  " << printable_message(p) << "\n";
}

void print_notes(RunState& r) {
    r.out << "notes:" << (r.panel().notes().empty() ? " none" : "") << "\n";
    for (const auto& n : r.panel().notes()) r.out << "  " << printable_message(n) << "\n";
}

void print_aircraft(RunState& r) {
    if (!r.aircraft) stop_with("no aircraft model is attached");
    for (const auto& line : r.aircraft->describe()) r.out << "aircraft: " << line << "\n";
}

// print feed: where it comes from, its state and counts, and each field's
// last value as received, one "  field NAME VALUE" line each.
void print_feed(RunState& r) {
    if (!r.feed) stop_with("no feed is attached: a `feed` line first");
    FeedStatus s = r.feed->status(r.feed_seconds());
    r.out << "feed " << r.feed->describe() << ": " << feed_state_name(s.state) << ", " << s.lines << " lines applied, "
          << s.bad_lines << " refused, " << s.sent << " sent back";
    if (s.state != FeedState::Waiting) r.out << ", the last " << number_text(s.seconds_since_line) << " s ago";
    r.out << "\n";
    for (const auto& field : s.values) r.out << "  field " << field.name << " " << number_text(field.value) << "\n";
    if (!s.never_had.empty()) r.out << "  not received yet: " << name_list(s.never_had) << "\n";
    if (!s.unmapped.empty()) r.out << "  received, not in the map: " << name_list(s.unmapped) << "\n";
    if (s.bad_lines > 0) r.out << "  the last refused: " << s.last_bad << "\n";
    if (s.unsent > 0) r.out << "  could not send " << s.unsent << " lines\n";
    if (!s.problem.empty()) r.out << "  sockets: " << s.problem << "\n";
}

// `print WHAT`; any other word names a gauge.
struct PrintForm {
    const char* name;
    void (*run)(RunState&);
};
constexpr PrintForm kPrintForms[] = {{"events", print_events},     {"sound", print_sound}, {"traps", print_traps},
                                     {"problems", print_problems}, {"notes", print_notes}, {"aircraft", print_aircraft},
                                     {"feed", print_feed}};

// print without a word: every gauge in panel order, then what the host
// recorded (not the aircraft: it has `print aircraft`).
void print_all(RunState& r) {
    for (int g = 0; g < r.panel().gauge_count(); ++g)
        for (const auto& [name, index] : r.gauges)
            if (index == g) print_gauge(r, name);
    print_events(r);
    print_traps(r);
    print_problems(r);
    print_notes(r);
}

// print [NAME | WHAT]. What is printed goes out at once: a program
// reading the run's output as it flies (a live feed's check) sees it then.
Action read_print(Line& line) {
    Action print;
    if (line.size() == 1) {
        print = print_all;
    } else {
        line.count(2);
        if (const PrintForm* form = find_named(kPrintForms, line.word(1))) {
            print = form->run;
        } else {
            std::string name = line.alias(1);
            print = [name](RunState& r) { print_gauge(r, name); };
        }
    }
    return [print](RunState& r) {
        print(r);
        r.out.flush();
    };
}

// log FILE: every key event and sound call from here on, one line each
// with its update number. Put in place only when the run ends well, so a
// run that stops, or a write that fails, leaves no file passed off as
// complete, and the file that stood there before stays.
void run_log(RunState& r, const std::string& file) {
    if (r.event_log) stop_with("the run logs to " + r.event_log->path() + " already");
    auto log = std::make_unique<OutputFile>(r.output_path(file));
    if (!log->error().empty()) stop_with(log->error());
    r.event_log = std::move(log);
    r.event_log_where = r.where;
    r.log_sound_seen = read_lines(r.sound_log).size();
    r.take_key_events();
}

// progress on|off
bool parse_progress(Line& line) {
    line.count(2);
    if (line.word(1) != "on" && line.word(1) != "off") line.wrong();
    return line.word(1) == "on";
}

void run_progress(RunState& r, const bool& on) { r.progress = on; }

void run_summary(RunState& r) {
    r.out << "summary:\n";
    for (const auto& observer : r.observers)
        for (const auto& line : observer->summary()) r.out << "  " << line << "\n";
    r.out << "  key events sent:";
    if (r.events_by_gauge.empty()) r.out << " none";
    for (const auto& [gauge, count] : r.events_by_gauge) r.out << " " << r.gauge_label(gauge) << " " << count << ";";
    r.out << "\n  sound calls: " << r.sound_calls << "\n";
    for (const auto& file : r.outputs) {
        // The frames' pattern names what the run has drawn so far, if anything.
        if (r.frames_written == 0 && file == r.output_path(r.frames_folder) + "/frame_*.png")
            r.out << "  no frame drawn into " << r.output_path(r.frames_folder) << " yet (one every " << r.frames_every
                  << " updates)\n";
        else
            r.out << "  wrote " << file << "\n";
    }
    if (r.event_log) r.out << "  writing " << r.event_log->path() << " (complete when the run ends)\n";
}

}  // namespace

std::vector<std::string> print_form_names() { return names_of(kPrintForms); }

std::span<const Command> output_commands() {
    static const std::string print_usage = "print [NAME | " + name_list(print_form_names(), " | ") + "]";
    static const Command rows[] = {
        Command{"print", print_usage, read_print},
        command("log", "log FILE", parse_word, run_log),
        command("progress", "progress on|off", parse_progress, run_progress),
        command("summary", "summary", run_summary),
    };
    return rows;
}

}  // namespace panel_host
