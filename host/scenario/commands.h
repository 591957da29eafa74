// The scenario's commands as one table: each command a row of its name, its
// usage and the functions that read its line and run it. The rows live in
// the commands_*.cpp files and expect.cpp, a group of commands each. The
// lists of names in messages, and the reserved words, are made from the
// rows, so they name every command there is.
#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "scenario/run_state.h"
#include "scenario/tokens.h"

namespace panel_host {

// What a line runs, once the whole scenario has been read.
using Action = std::function<void(RunState&)>;

// The bounds on a whole run's work, from what its lines ask for: no run
// of a small file may take hours or outgrow memory (scenario/README.md).
inline constexpr long long kMaxRunUpdates = 1000000;
inline constexpr long long kMaxRunExpectedEvents = 1000000;
inline constexpr long long kMaxRunPictures = 10000;  // frames, renders, expected pictures and sheets

// What a run's lines ask of it so far; each count stops the line that
// takes it past its bound, naming the bound.
struct RunWork {
    long long updates = 0;
    long long expected_events = 0;
    long long pictures = 0;
    int frames_every = 0;  // of a `frames` line read

    // `count` updates, and the frames they draw.
    void add_updates(int count);
    void add_pictures(long long count);
    void add_expected_events(long long count);
};

// What the lines read so far named, for the lines after them.
struct ParseContext {
    std::set<std::string> aliases;  // gauges of `load` and `panel` lines
    std::string folder;             // of the scenario file
    PanelLayout layout;             // of the `panel` line: the windows `window` lines name
    RunWork work;
};

// One line as its command reads it.
class Line {
  public:
    Line(std::vector<Word> words, ParseContext& context, std::string usage)
        : context(context), usage(std::move(usage)), words_(std::move(words)) {}

    std::size_t size() const { return words_.size(); }
    const std::string& word(std::size_t i) const { return words_[i].text; }
    std::vector<Word>& words() { return words_; }

    // "expected: USAGE".
    [[noreturn]] void wrong() const;
    // Stops with "expected: USAGE" unless the line has `n` words.
    void count(std::size_t n) const;
    // Word `i` as a gauge an earlier line named.
    const std::string& alias(std::size_t i) const;

    ParseContext& context;
    std::string usage;  // of the command or form being read

  private:
    std::vector<Word> words_;
};

// A command, or one form of a command that has several (`expect WHAT`).
struct Command {
    std::string name;
    std::string usage;
    std::function<Action(Line&)> read;  // runs nothing: what runs is returned
};

// A row of a command that reads its words into Args, then runs on them.
template <typename Args>
Command command(std::string name, std::string usage, Args (*parse)(Line&), void (*run)(RunState&, const Args&)) {
    return Command{std::move(name), std::move(usage), [parse, run](Line& line) -> Action {
                       return [args = parse(line), run](RunState& r) { run(r, args); };
                   }};
}

// A row of a command whose line is its usage's words exactly ("stop",
// "expect no-traps").
Command command(std::string name, std::string usage, void (*run)(RunState&));

// What a command reads that takes no value (`clear events`).
struct NoArgs {};

// A line of exactly its usage's words: the last of them, for the commands
// that take one word ("log FILE", "expect note \"TEXT\"").
std::string parse_word(Line& line);

// Reads a line by `row`, whose usage its messages then give.
Action read_by(const Command& row, Line& line);

// The commands of each group, in the order the table lists them.
std::span<const Command> panel_commands();    // commands_panel.cpp
std::span<const Command> input_commands();    // commands_input.cpp
std::span<const Command> expect_commands();   // expect.cpp
std::span<const Command> picture_commands();  // commands_pictures.cpp
std::span<const Command> output_commands();   // commands_output.cpp

// The one table: every command, group by group.
const std::vector<Command>& command_table();

// Any table of rows with a `name`: the row of that name (null if none), and
// the names in the table's order, for the messages that list them.
template <typename Rows>
auto find_named(const Rows& rows, const std::string& name) -> decltype(&*std::begin(rows)) {
    for (const auto& row : rows)
        if (row.name == name) return &row;
    return nullptr;
}

template <typename Rows>
std::vector<std::string> names_of(const Rows& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(row.name);
    return names;
}

// Reads a line (not empty) into what it runs.
Action read_line(std::vector<Word> words, ParseContext& context);

// The words of `print WHAT` (commands_output.cpp).
std::vector<std::string> print_form_names();

// Words that cannot name a gauge: those that follow `expect` or `print`.
bool is_reserved(const std::string& word);

// Shared by `print` and `expect events`: "E:V E:V", "none" for no event.
std::string events_text(const std::vector<KeyEvent>& events);

// `render FILE.png [NAME ...] [--night] [--overlay] [--feed]` and `expect
// picture` with the same words: the file at word `file_at`, then names and
// options.
struct FrameArgs {
    std::string file;
    std::vector<std::string> names;
    FrameOptions options;
    bool feed = false;  // the feed's fields and values beside the frame
};
FrameArgs read_frame_words(Line& line, std::size_t file_at);
// "[NAME ...] [--night] [--overlay] [--feed]", for their usage.
std::string frame_words_usage();
// The picture those words ask for.
Image picture_of(RunState& r, const FrameArgs& frame);

}  // namespace panel_host
