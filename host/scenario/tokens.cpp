// The words and numbers of a scenario line (tokens.h).
#include "scenario/tokens.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace panel_host {

// Turns the text of a line into words and the words into checked numbers, and writes numbers and
// name lists back for messages. A line goes through split_words first, then single words go to a
// parser for the wanted type; the narrower integer parsers all read through parse_integer and then
// apply their own range. A failure leaves by throwing ScenarioError from stop_with, so a parser
// that returns has a valid value and callers have no error result to test.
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
        // Looked at only where a word would begin, so a#b stays one word while a #b ends the line
        // after a.
        if (c == '#') break;
        Word word;
        if (c == '"') {
            // Kept even for "", which gives a word with empty text that can still be told from no
            // word at all. A quote inside an unquoted word opens nothing and is kept as a
            // character.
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

namespace {

[[noreturn]] void out_of_range(const std::string& text, const char* what, const std::string& range) {
    stop_with("number '" + text + "' for " + what + " is out of range (" + range + ")");
}

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

long long parse_integer(const std::string& text, const char* what) {
    // Digits from the first character on: no blanks, no sign but a minus.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // strtoll would skip leading blanks and take a plus sign, so the first characters are checked
    // before it is called. A minus goes with decimal only: -0x10 is read in base 10, stops at the
    // x and is refused.
    bool starts = !text.empty() && (digit(text[0]) || (text[0] == '-' && text.size() > 1 && digit(text[1])));
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise be taken for this number's.
    errno = 0;
    // The base is given rather than detected, so a leading zero does not mean octal: 010 is 10.
    long long value = starts ? std::strtoll(begin, &end, hex ? 16 : 10) : 0;
    if (!starts || end == begin || *end != '\0' || (hex && !std::isxdigit(static_cast<unsigned char>(text[2]))))
        stop_with("bad number '" + text + "' for " + what + " (expected an integer, decimal or 0x hexadecimal)");
    if (errno == ERANGE) out_of_range(text, what, "a 64-bit integer");
    return value;
}

double parse_number(const std::string& text, const char* what) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // No blanks before it: a value is one word as written.
    bool starts = !text.empty() && !std::isspace(static_cast<unsigned char>(text[0]));
    double value = starts ? std::strtod(begin, &end) : 0.0;
    if (!starts || end == begin || *end != '\0') stop_with("bad number '" + text + "' for " + what);
    // The digits decide, the same on both targets' libraries: digits that
    // come out infinite overflowed; non-zero digits that come out 0, or
    // with less than a double's precision, underflowed.
    std::size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
    // A value is a decimal number: the library would also read a
    // hexadecimal float (0x1p3), which no one writes for a gauge's value.
    if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0)
        stop_with("bad number '" + text + "' for " + what + " (expected a decimal number)");
    bool written_as_digits = at < text.size() && (digit(text[at]) || text[at] == '.');
    if (written_as_digits && std::isinf(value))
        stop_with("number '" + text + "' for " + what + " is too large for a double (at most about 1.8e308)");
    // Exponent digits must not count as digits of the value: in 0e5 the first non-zero digit is at
    // 2 but the digits end at 1, so it is a true zero and passes. 1e-400 has its 1 before the e
    // and comes out 0, so it is refused.
    std::size_t digits_end = std::min(text.find_first_of("eE", at), text.size());
    bool nonzero = text.find_first_of("123456789", at) < digits_end;
    if (written_as_digits && ((value == 0.0 && nonzero) || std::fpclassify(value) == FP_SUBNORMAL))
        stop_with("number '" + text + "' for " + what +
                  " is too small for a double (below about 2.2e-308 it would lose its precision)");
    return value;
}

SINT32 parse_int32(const std::string& text, const char* what) {
    long long value = parse_integer(text, what);
    // Compared while still 64 bits wide, before the cast could wrap: 0xFFFFFFFF is 4294967295 here
    // and is refused, not turned into -1.
    if (value < INT32_MIN || value > INT32_MAX) out_of_range(text, what, "-2147483648 to 2147483647");
    return static_cast<SINT32>(value);
}

UINT32 parse_uint32(const std::string& text, const char* what) {
    long long value = parse_integer(text, what);
    if (value < 0 || value > UINT32_MAX) out_of_range(text, what, "0 to 4294967295, or 0x0 to 0xFFFFFFFF");
    return static_cast<UINT32>(value);
}

int parse_count(const std::string& text, const char* what) {
    long long value = parse_integer(text, what);
    if (value < 0 || value > kMaxCount) out_of_range(text, what, "0 to " + std::to_string(kMaxCount));
    return static_cast<int>(value);
}

std::string hex_text(UINT32 value) {
    // The longest text is 0xFFFFFFFF, ten characters and the terminator.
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
