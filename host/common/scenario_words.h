// How the tools write a scenario's words: a text quoted so that any path
// stays one word, and a number as the shortest text that reads back as the
// same double, so a generated scenario replays exactly and a message shows
// a wrong last digit of a value.
#pragma once

#include <charconv>
#include <string>

namespace panel_host {

inline std::string quoted_word(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The shortest text that reads back as exactly this double (0 for -0).
inline std::string number_text(double value) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value + 0.0);  // + 0.0: no "-0"
    return std::string(text, result.ptr);
}

}  // namespace panel_host
