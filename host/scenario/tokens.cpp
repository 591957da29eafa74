// The words and numbers of a scenario line (tokens.h).
#include "scenario/tokens.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace panel_host {

void stop_with(const std::string& what) { throw ScenarioError{what}; }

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
    if (text.empty() || end == begin || *end != '\0') stop_with("bad number '" + text + "' for " + what);
    return value;
}

SINT32 parse_int32(const std::string& text, const char* what) {
    long long value = parse_integer(text, what);
    if (value < INT32_MIN || value > UINT32_MAX) stop_with("number '" + text + "' for " + what + " is out of range");
    return static_cast<SINT32>(value);
}

int parse_count(const std::string& text, const char* what) {
    long long value = parse_integer(text, what);
    if (value < 0 || value > kMaxCount)
        stop_with("number '" + text + "' for " + what + " is out of range (0 to " + std::to_string(kMaxCount) + ")");
    return static_cast<int>(value);
}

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

std::string name_list(const std::vector<std::string>& names, const char* separator) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) list += (i == 0 ? "" : separator) + names[i];
    return list;
}

}  // namespace panel_host
