// The words and numbers of a scenario line: splitting a line into words,
// reading the numbers in them, and the one error that stops a run. Numbers
// are written back by common/scenario_words.h's number_text, so that they
// read back exactly.
#pragma once

#include <string>
#include <vector>

#include "common/scenario_words.h"
#include "panel/panel_host.h"

namespace panel_host {

// An error that stops the run; the runner adds the file and line.
struct ScenarioError {
    std::string what;
};

[[noreturn]] void stop_with(const std::string& what);

struct Word {
    std::string text;
    bool quoted = false;
};

// Splits a line into words at blanks. "..." is one word; inside it a
// backslash before a quote or another backslash escapes it, and any other
// backslash is itself (so a sound path needs no doubling). A # outside
// quotes starts a comment.
std::vector<Word> split_words(const std::string& line);

// Counts are bounded so that no one line can run for minutes or build a
// list larger than memory: updates, repeats and expected events.
constexpr int kMaxCount = 100000;

// Each stops the run naming `what` the number is for when `text` is not
// one, or one that does not fit its type: an integer past its range, a
// double that overflows or underflows (the words nan and inf are values).
long long parse_integer(const std::string& text, const char* what);  // decimal or 0x hexadecimal
double parse_number(const std::string& text, const char* what);
SINT32 parse_int32(const std::string& text, const char* what);   // -2^31 to 2^31 - 1: tokens, points, results
UINT32 parse_uint32(const std::string& text, const char* what);  // 0 to 2^32 - 1: ids, key events and their values
int parse_count(const std::string& text, const char* what);      // 0 to kMaxCount

std::string hex_text(UINT32 value);

// "a, b, c": the names of a table, for the messages that list them.
std::string name_list(const std::vector<std::string>& names, const char* separator = ", ");

}  // namespace panel_host
