// The scenario's one table of commands (commands.h), put together from its
// groups, and reading a line by it: the name finds the row, the row reads
// the rest.
#include "scenario/commands.h"

#include "scenario/expect.h"

namespace panel_host {

namespace {

// "the run would VERB more than BOUND NOUN, the bound on a whole run"
void add_up(long long& total, long long count, long long bound, const char* verb, const char* noun) {
    // Comparing with the room left, not with total + count, keeps the sum from overflowing on a
    // huge count. With total at 999990 and a bound of 1000000, a count of 10 passes and 11 stops.
    if (count > bound - total)
        stop_with(std::string("the run would ") + verb + " more than " + std::to_string(bound) + " " + noun +
                  ", the bound on a whole run");
    total += count;
}

}  // namespace

// Frames are the difference of two whole divisions: with frames_every 4, updates 6 and count 3, 9
// / 4 - 6 / 4 gives 1, the frame at update 8.
void RunWork::add_updates(int count) {
    // Frames fall on the updates whose number `frames_every` divides.
    if (frames_every > 0) add_pictures((updates + count) / frames_every - updates / frames_every);
    // This comes after the frames are counted, which need `updates` as it stood before this line.
    add_up(updates, count, kMaxRunUpdates, "run", "updates");
}

void RunWork::add_pictures(long long count) {
    add_up(pictures, count, kMaxRunPictures, "draw", "pictures (frames, renders, expected pictures and sheets)");
}

void RunWork::add_expected_events(long long count) {
    add_up(expected_events, count, kMaxRunExpectedEvents, "expect", "key events");
}

void Line::wrong() const { stop_with("expected: " + usage); }

void Line::count(std::size_t n) const {
    if (size() != n) wrong();
}

// The index is not checked here, so the line's word count must be checked first.
const std::string& Line::alias(std::size_t i) const {
    if (context.aliases.count(word(i)) == 0) stop_with("unknown module '" + word(i) + "' (no earlier load names it)");
    return word(i);
}

std::string parse_word(Line& line) {
    // For "log FILE" the line must have two words, and word 1 is returned.
    line.count(split_words(line.usage).size());
    return line.word(line.size() - 1);
}

Action read_by(const Command& row, Line& line) {
    // Set before reading, so that wrong() and parse_word go by this row's usage even when the line
    // was made with another's.
    line.usage = row.usage;
    return row.read(line);
}

Command command(std::string name, std::string usage, void (*run)(RunState&)) {
    // Counted before `usage` is moved into the row, and once per row instead of once per line.
    std::size_t words = split_words(usage).size();
    return Command{std::move(name), std::move(usage), [run, words](Line& line) -> Action {
                       line.count(words);
                       return run;
                   }};
}

const std::vector<Command>& command_table() {
    static const std::vector<Command> table = [] {
        std::vector<Command> rows;
        // find_named takes the first match, so if two groups shared a name, the earlier group's
        // row would win.
        for (auto group :
             {panel_commands(), input_commands(), expect_commands(), picture_commands(), output_commands()})
            rows.insert(rows.end(), group.begin(), group.end());
        return rows;
    }();
    // The table is built on the first call and not changed after, so pointers to its rows stay
    // valid.
    return table;
}

Action read_line(std::vector<Word> words, ParseContext& context) {
    const std::string name = words.front().text;
    const Command* row = find_named(command_table(), name);
    if (row == nullptr)
        stop_with("unknown command '" + name + "' (known: " + name_list(names_of(command_table())) + ")");
    Line line(std::move(words), context, row->usage);
    return read_by(*row, line);
}

// The match is exact, case included.
bool is_reserved(const std::string& word) {
    static const std::set<std::string> reserved = [] {
        std::set<std::string> words;
        for (const auto& name : names_of(expect_forms())) words.insert(name);
        for (const auto& name : print_form_names()) words.insert(name);
        return words;
    }();
    return reserved.count(word) != 0;
}

std::string events_text(const std::vector<KeyEvent>& events) {
    if (events.empty()) return "none";
    std::vector<std::string> texts;
    for (const auto& event : events) texts.push_back(std::to_string(event.event) + ":" + std::to_string(event.value));
    return name_list(texts, " ");
}

}  // namespace panel_host
