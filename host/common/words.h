// Words of the simulator's text files as the tools compare them: names in
// any letter case, values without the blanks around them, numbers in the
// two digits of gaugeNN and WindowNN, and how far one key is from another.
#pragma once

#include <cstddef>
#include <string>

namespace panel_host {

// Without the blanks, tabs and line ends at either end.
std::string trim(const std::string& text);

// In lower case (ASCII): names the simulator's file system finds in any case.
std::string lower(std::string text);

// Whether every byte is a decimal digit; false for an empty text.
bool all_digits(const std::string& text);

// "05", "12", "100".
std::string two_digits(int number);

// The edits (a byte put in, taken out or changed) from one text to another.
std::size_t edit_distance(const std::string& a, const std::string& b);

}  // namespace panel_host
