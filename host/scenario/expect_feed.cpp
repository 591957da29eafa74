// `expect feed WHAT`: the scenario's assertions on the feed a `feed` line
// attached, as a table of forms (expect.h): its state, the lines it applied
// and refused, the last value of a field, the lines it sent back.
#include "scenario/expect.h"

namespace panel_host {

namespace {

FeedLink& feed_of(RunState& r) {
    if (!r.feed) stop_with("no feed is attached: a `feed` line first");
    return *r.feed;
}

// expect feed waiting|live|stale
void check_state(RunState& r, FeedState expected) {
    FeedState actual = feed_of(r).feed().state(r.feed_seconds());
    r.check(actual == expected,
            std::string("the feed is ") + feed_state_name(actual) + ", expected " + feed_state_name(expected));
}

void run_waiting(RunState& r) { check_state(r, FeedState::Waiting); }
void run_live(RunState& r) { check_state(r, FeedState::Live); }
void run_stale(RunState& r) { check_state(r, FeedState::Stale); }

// expect feed lines COUNT: lines applied so far.
int parse_lines(Line& line) {
    line.count(4);
    return parse_count(line.word(3), "a count of lines");
}

void run_lines(RunState& r, const int& expected) {
    long long actual = feed_of(r).status(r.feed_seconds()).lines;
    r.check(actual == expected,
            "the feed applied " + std::to_string(actual) + " lines, expected " + std::to_string(expected));
}

// expect feed bad COUNT ["TEXT"]: lines refused so far, and the reason
// given for the last of them.
struct BadArgs {
    int count = 0;
    std::string text;
};

BadArgs parse_bad(Line& line) {
    if (line.size() != 4 && line.size() != 5) line.wrong();
    return BadArgs{parse_count(line.word(3), "a count of lines"), line.size() == 5 ? line.word(4) : ""};
}

void run_bad(RunState& r, const BadArgs& expected) {
    FeedStatus status = feed_of(r).status(r.feed_seconds());
    r.check(status.bad_lines == expected.count, "the feed refused " + std::to_string(status.bad_lines) +
                                                    " lines, expected " + std::to_string(expected.count));
    if (!expected.text.empty())
        r.check(status.last_bad.find(expected.text) != std::string::npos,
                "the last line refused was " + (status.last_bad.empty() ? std::string("none") : status.last_bad) +
                    ", expected a reason with \"" + expected.text + "\"");
}

// expect feed field NAME VALUE [~T] | none: the field's last value as
// received, before its conversion.
struct FieldArgs {
    std::string name;
    bool none = false;
    double value = 0.0;
    double tolerance = 0.0;
};

FieldArgs parse_field(Line& line) {
    FieldArgs args;
    args.tolerance = tolerance_of(line, 0.0);
    line.count(5);
    args.name = line.word(3);
    args.none = line.word(4) == "none";
    if (!args.none) args.value = parse_number(line.word(4), "a field value");
    return args;
}

void run_field(RunState& r, const FieldArgs& expected) {
    const double* actual = feed_of(r).feed().value(expected.name);
    std::string shown = actual ? number_text(*actual) : "none";
    if (expected.none) {
        r.check(actual == nullptr, "feed field " + expected.name + " is " + shown + ", expected none");
        return;
    }
    r.check(actual && close_to(*actual, expected.value, expected.tolerance),
            "feed field " + expected.name + " is " + shown + ", expected " + number_text(expected.value) +
                within_text(expected.tolerance));
}

// expect feed sent "LINE" ... | none: exactly these lines went back since
// the last such check, in order; then they are forgotten.
std::vector<std::string> parse_sent(Line& line) {
    if (line.size() < 4) line.wrong();
    std::vector<std::string> lines;
    if (line.size() == 4 && line.word(3) == "none" && !line.words()[3].quoted) return lines;
    for (std::size_t i = 3; i < line.size(); ++i) lines.push_back(line.word(i));
    return lines;
}

std::string lines_text(const std::vector<std::string>& lines) {
    if (lines.empty()) return "none";
    std::string text;
    for (const auto& l : lines) text += (text.empty() ? "\"" : " \"") + l + "\"";
    return text;
}

void run_sent(RunState& r, const std::vector<std::string>& expected) {
    std::vector<std::string> actual = feed_of(r).take_sent_lines();
    r.check(actual == expected, "the feed sent " + lines_text(actual) + ", expected " + lines_text(expected));
}

}  // namespace

std::span<const Command> feed_forms() {
    static const Command rows[] = {
        command("waiting", "expect feed waiting", run_waiting),
        command("live", "expect feed live", run_live),
        command("stale", "expect feed stale", run_stale),
        command("lines", "expect feed lines COUNT", parse_lines, run_lines),
        command("bad", "expect feed bad COUNT [\"TEXT\"]", parse_bad, run_bad),
        command("field", "expect feed field NAME VALUE|none [~TOLERANCE]", parse_field, run_field),
        command("sent", "expect feed sent \"LINE\" ... | none", parse_sent, run_sent),
    };
    return rows;
}

Action read_feed_expect(Line& line) {
    const Command* form = line.size() < 3 ? nullptr : find_named(feed_forms(), line.word(2));
    if (form == nullptr) stop_with("expect feed what? (" + name_list(names_of(feed_forms())) + ")");
    return read_by(*form, line);
}

}  // namespace panel_host
