// The panel file's text taken in (panel_text.h): its lines split into
// sections and entries, and each form of value read or refused.
#include "layout/panel_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "common/words.h"

namespace panel_host::panel_text {

// Cuts the panel file's text into sections and entries that carry their line numbers, and turns
// single values into numbers, fractions, colours and numbered keys. split_sections does the
// cutting, and the value readers are given an entry's line so that a message can point to it. A
// broken value throws PanelError through fail_at, while a line that can be passed over leaves a
// note. The readers rely on fail_at not returning: they use the value straight after the check.
[[noreturn]] void fail_at(int line, const std::string& what) { throw PanelError{line, what}; }

bool is_name(const std::string& text) {
    if (text.empty() || text.size() > 128 || text == "." || text == "..") return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u != 0x7F && std::string("/\\:*?\"<>|!,").find(c) == std::string::npos;
    });
}

// Each part between slashes must be a name by is_name. An empty part is none, so a leading,
// trailing or doubled slash is refused, and so are ".." and a drive's colon.
bool is_module_path(const std::string& text) {
    std::string part;
    // Runs one step past the end, so that the last part is checked like the others.
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && text[at] != '\\' && text[at] != '/') {
            part += text[at];
            continue;
        }
        if (!is_name(part)) return false;
        part.clear();
    }
    return true;
}

int parse_size(const std::string& word, int line, const std::string& what) {
    std::string text = trim(word);
    // Nine digits are at most 999999999, which fits an int, so stoi cannot overflow. A sign is no
    // digit and is refused.
    if (!all_digits(text) || text.size() > 9)
        fail_at(line, "bad number '" + text + "' for " + what + " (expected a whole number of pixels)");
    int value = std::stoi(text);
    if (value > kMaxPanelSize)
        fail_at(line, what + " " + text + " is beyond the limit of " + std::to_string(kMaxPanelSize) + " pixels");
    return value;
}

int parse_whole(const std::string& word, int line, const std::string& what, int lowest, int highest) {
    std::string text = trim(word);
    // One sign is taken off for the check only; "--5" still has a '-' left and fails.
    std::string digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? text.substr(1) : text;
    if (!all_digits(digits) || digits.size() > 9) fail_at(line, "bad number '" + text + "' for " + what);
    int value = std::stoi(text);
    if (value < lowest || value > highest)
        fail_at(line, what + " is " + std::to_string(lowest) + " to " + std::to_string(highest) + ", not " + text);
    return value;
}

double parse_fraction(const std::string& word, int line, const std::string& what, double highest, bool above_zero) {
    std::string text = trim(word);
    // strtod would also take "inf", "nan", "1e3" and hexadecimal, so letters are refused before it
    // is called.
    bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+';
    });
    char* end = nullptr;
    double value = plain ? std::strtod(text.c_str(), &end) : 0.0;
    // strtod stops at the first character it cannot use: "1-2" ends at the '-' and is refused, as
    // is a lone ".".
    if (!plain || end == nullptr || *end != '\0' || !std::isfinite(value))
        fail_at(line, "bad number '" + text + "' for " + what + " (expected a decimal number such as 0.25)");
    if (value < 0.0 || value > highest || (above_zero && value == 0.0)) {
        char range[64];
        std::snprintf(range, sizeof range, "%s%g", above_zero ? "above 0 to " : "0 to ", highest);
        fail_at(line, what + " is " + range + ", not " + text);
    }
    return value;
}

std::vector<std::string> split(const std::string& text, char separator) {
    // getline would give no part at all here, and callers use the first part without asking.
    if (text.empty()) return {""};
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) parts.push_back(trim(part));
    // getline gives nothing after a last separator, so the empty field is added: "a,b," is three
    // parts.
    if (!text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

PanelColour parse_colour(const std::string& value, int line, const std::string& key) {
    auto parts = split(value, ',');
    if (parts.size() != 3) fail_at(line, "expected " + key + "=red,green,blue");
    PanelColour colour = 0;
    for (const auto& part : parts) {
        int channel = parse_size(part, line, "a colour channel");
        if (channel > 255) fail_at(line, "a colour channel is 0 to 255, not " + part);
        // Each channel pushes the earlier ones up 8 bits: 255,128,0 goes 0xFF, 0xFF80, 0xFF8000.
        colour = colour << 8 | static_cast<PanelColour>(channel);
    }
    return colour;
}

// Gives the number after the prefix if it is written as two_digits writes it. `written`, where
// passed, is set when there is a number in another form.
std::optional<int> numbered(const std::string& key, const std::string& prefix, bool* written) {
    if (written != nullptr) *written = false;
    if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    std::string digits = key.substr(prefix.size());
    if (!all_digits(digits) || digits.size() > 4) return std::nullopt;
    int number = std::stoi(digits);
    // "5" reads as 5, which is written "05", so the two differ and the key is refused as
    // misnumbered.
    if (digits != two_digits(number)) {
        if (written != nullptr) *written = true;
        return std::nullopt;
    }
    return number;
}

Sections split_sections(const std::string& text, Notes& notes) {
    Sections split;
    std::vector<Section>& sections = split.sections;
    std::string body = text;
    if (body.size() >= 2 && ((body[0] == '\xFF' && body[1] == '\xFE') || (body[0] == '\xFE' && body[1] == '\xFF')))
        fail_at(1, "the file is UTF-16 text: save it as plain text (ANSI or UTF-8)");
    if (body.rfind("\xEF\xBB\xBF", 0) == 0) body.erase(0, 3);  // the byte-order mark some editors write
    std::istringstream lines(body);
    std::string raw;
    int line = 0;
    while (std::getline(lines, raw)) {
        ++line;
        auto cr = raw.find('\r');
        // A carriage return is allowed only as the last character. A file with no line feeds would
        // arrive as one long line, and a first comment would swallow the rest.
        if (cr != std::string::npos && cr + 1 != raw.size())
            fail_at(line, "a line ends in a carriage return alone: save the file with LF or CR LF line ends");
        // Comments: from '//' or ';' to the end of the line, a whole line
        // or after a value alike.
        std::string content = trim(raw.substr(0, std::min(raw.find("//"), raw.find(';'))));
        if (content.empty()) continue;
        if (content.front() == '[') {
            if (content.back() != ']') fail_at(line, "a section header is not closed: " + content);
            std::string name = trim(content.substr(1, content.size() - 2));
            // The name keeps its spelling for messages; the lower-case key is what sections are
            // compared by.
            sections.push_back(Section{name, lower(name), line, {}});
            continue;
        }
        auto equals = content.find('=');
        if (equals == std::string::npos) {
            notes.emplace_back(line, "'" + content + "' is neither key=value nor a [section]; passed over");
            continue;
        }
        // The first '=' divides the line, so a value may hold more of them.
        Entry entry{lower(trim(content.substr(0, equals))), trim(content.substr(equals + 1)), line};
        if (sections.empty()) {
            notes.emplace_back(line, "'" + entry.key + "' stands before any [section]; passed over");
            continue;
        }
        sections.back().entries.push_back(entry);
    }
    // The number of lines read, 0 for an empty text; read() reports a panel without windows there.
    split.last_line = line;
    return split;
}

}  // namespace panel_host::panel_text
