// The reader of the panel configuration file: its windows and their gauge
// lines, every error naming the file and line.
#include "sim/panel_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

#include "common/printable.h"
#include "common/text_file.h"

namespace panel_host {

namespace {

struct PanelError {
    int line = 0;
    std::string what;
};

[[noreturn]] void fail_at(int line, const std::string& what) { throw PanelError{line, what}; }

std::string trim(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Module and gauge names are bare words: a module is looked up in the
// gauge folder, never elsewhere through a name with a folder in it.
bool is_name(const std::string& text) {
    if (text.empty() || text.size() > 64) return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
}

// A whole decimal number, 0 to kMaxPanelSize, as the format writes them.
int parse_size(const std::string& word, int line, const std::string& what) {
    std::string text = trim(word);
    bool digits = !text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
    if (!digits) fail_at(line, "bad number '" + text + "' for " + what + " (expected a whole number of pixels)");
    int value = std::stoi(text);
    if (value > kMaxPanelSize)
        fail_at(line, what + " " + text + " is beyond the limit of " + std::to_string(kMaxPanelSize) + " pixels");
    return value;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) parts.push_back(trim(part));
    if (!text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

// The NN of WindowNN or gaugeNN: one or two decimal digits after the prefix.
std::optional<int> numbered(const std::string& key, const std::string& prefix) {
    if (key.size() <= prefix.size() || key.size() > prefix.size() + 2 || key.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    std::string digits = key.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    return std::stoi(digits);
}

std::string window_name(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "Window%02d", number);
    return text;
}

PanelGauge parse_gauge(const std::string& value, int number, int line) {
    auto fields = split(value, ',');
    if (fields.size() < 3 || fields.size() > 5)
        fail_at(line, "expected gauge" + std::string(number < 10 ? "0" : "") + std::to_string(number) +
                          "=module!gauge, x, y[, width[, height]]");
    auto bang = fields[0].find('!');
    if (bang == std::string::npos) fail_at(line, "'" + fields[0] + "' names no gauge: expected module!gauge");
    PanelGauge gauge;
    gauge.module = trim(fields[0].substr(0, bang));
    gauge.gauge = trim(fields[0].substr(bang + 1));
    if (!is_name(gauge.module))
        fail_at(line, "'" + gauge.module + "' is not a module name (letters, digits, _ and - only, no folder)");
    if (!is_name(gauge.gauge)) fail_at(line, "'" + gauge.gauge + "' is not a gauge name");
    gauge.x = parse_size(fields[1], line, "x");
    gauge.y = parse_size(fields[2], line, "y");
    if (fields.size() > 3) gauge.width = parse_size(fields[3], line, "the width");
    if (fields.size() > 4) gauge.height = parse_size(fields[4], line, "the height");
    if (fields.size() > 3 && gauge.width == 0) fail_at(line, "a gauge's width is at least 1 pixel");
    if (fields.size() > 4 && gauge.height == 0) fail_at(line, "a gauge's height is at least 1 pixel");
    gauge.number = number;
    gauge.line = line;
    return gauge;
}

// What the parser keeps of a window section while it reads it.
struct WindowSection {
    PanelWindow window;
    bool has_size = false;
    std::map<std::string, int> keys;  // key -> line, for duplicates
};

// Keys of the simulator's format that this host reads no meaning from.
bool known_unused_key(const std::string& key) {
    static const char* const keys[] = {
        "position", "visible", "ident",    "window_size_ratio", "window_pos",       "window_size", "zorder",
        "sizeable", "nomenu",  "child_3d", "always_visible",    "render_3d_window", "type",        "no_luminous"};
    return std::any_of(std::begin(keys), std::end(keys), [&](const char* k) { return key == k; });
}

PanelLayout parse(const std::string& text, const std::string& file) {
    PanelLayout layout;
    layout.file = file;
    std::map<int, std::pair<std::string, int>> titles;  // window number -> title, line
    bool has_titles = false;
    std::map<int, WindowSection> sections;
    std::map<std::string, int> section_lines;
    enum class In { Nothing, Titles, Window, Other } in = In::Nothing;
    WindowSection* current = nullptr;

    std::istringstream lines(text);
    std::string raw;
    int line = 0;
    while (std::getline(lines, raw)) {
        ++line;
        auto cr = raw.find('\r');
        if (cr != std::string::npos && cr + 1 != raw.size())
            fail_at(line, "a line ends in a carriage return alone: save the file with LF or CR LF line ends");
        // Comments: a line starting with ';', and anything after '//'.
        auto comment = raw.find("//");
        std::string content = trim(comment == std::string::npos ? raw : raw.substr(0, comment));
        if (content.empty() || content[0] == ';') continue;

        if (content.front() == '[') {
            if (content.back() != ']') fail_at(line, "a section header is not closed: " + content);
            std::string name = trim(content.substr(1, content.size() - 2));
            std::string key = lower(name);
            if (section_lines.count(key) != 0)
                fail_at(line, "section [" + name + "] appears twice (first on line " +
                                  std::to_string(section_lines[key]) + ")");
            section_lines[key] = line;
            current = nullptr;
            if (key == "window titles") {
                in = In::Titles;
                has_titles = true;
            } else if (auto number = numbered(key, "window")) {
                // [Window0] and [Window00] are one window: given twice.
                if (sections.count(*number) != 0)
                    fail_at(line, "section [" + name + "] names window " + std::to_string(*number) +
                                      " again (first on line " + std::to_string(sections[*number].window.line) + ")");
                if (sections.size() >= static_cast<std::size_t>(kMaxWindows))
                    fail_at(line, "more than " + std::to_string(kMaxWindows) + " windows");
                in = In::Window;
                current = &sections[*number];
                current->window.number = *number;
                current->window.line = line;
            } else {
                in = In::Other;  // [Views], [Vcockpit01] ...: not this host's
                layout.notes.push_back(file + ":" + std::to_string(line) + ": section [" + name + "] is not used here");
            }
            continue;
        }

        auto equals = content.find('=');
        if (equals == std::string::npos) fail_at(line, "expected key=value or a [section]: " + content);
        std::string key = lower(trim(content.substr(0, equals)));
        std::string value = trim(content.substr(equals + 1));
        if (in == In::Nothing) fail_at(line, "'" + key + "' stands before any [section]");
        if (in == In::Other) continue;
        if (in == In::Titles) {
            auto number = numbered(key, "window");
            if (!number) fail_at(line, "expected WindowNN=title in [Window Titles], not '" + key + "'");
            if (titles.count(*number) != 0) fail_at(line, window_name(*number) + " has a title already");
            titles[*number] = {value, line};
            continue;
        }
        WindowSection& section = *current;
        if (section.keys.count(key) != 0)
            fail_at(line, "key '" + key + "' appears twice in [" + window_name(section.window.number) +
                              "] (first on line " + std::to_string(section.keys[key]) + ")");
        section.keys[key] = line;
        if (key == "size_mm") {
            auto parts = split(value, ',');
            if (parts.size() != 2) fail_at(line, "expected size_mm=width,height");
            section.window.width = parse_size(parts[0], line, "the window width");
            section.window.height = parse_size(parts[1], line, "the window height");
            if (section.window.width == 0 || section.window.height == 0)
                fail_at(line, "a window is at least 1 pixel wide and high");
            section.has_size = true;
        } else if (key == "background_color") {
            auto parts = split(value, ',');
            if (parts.size() != 3) fail_at(line, "expected background_color=red,green,blue");
            for (int i = 0; i < 3; ++i) {
                int channel = parse_size(parts[static_cast<std::size_t>(i)], line, "a colour channel");
                if (channel > 255)
                    fail_at(line, "a colour channel is 0 to 255, not " + parts[static_cast<std::size_t>(i)]);
                section.window.background[i] = static_cast<unsigned char>(channel);
            }
        } else if (key == "file") {
            if (value.empty() || value.find_first_of("/\\:") != std::string::npos)
                fail_at(line, "file= names a bitmap beside the panel file, without a folder");
            section.window.background_file = value;
        } else if (auto number = numbered(key, "gauge")) {
            if (section.window.gauges.size() >= static_cast<std::size_t>(kMaxGaugesPerWindow))
                fail_at(line, "more than " + std::to_string(kMaxGaugesPerWindow) + " gauges in one window");
            section.window.gauges.push_back(parse_gauge(value, *number, line));
        } else if (known_unused_key(key)) {
            layout.notes.push_back(file + ":" + std::to_string(line) + ": key '" + key + "' is not used here");
        } else {
            fail_at(line, "unknown key '" + key + "' in [" + window_name(section.window.number) + "]");
        }
    }

    if (!has_titles) fail_at(line, "the panel has no [Window Titles] section");
    if (titles.empty()) fail_at(section_lines["window titles"], "[Window Titles] names no window");
    for (const auto& [number, title] : titles) {
        auto found = sections.find(number);
        if (found == sections.end())
            fail_at(title.second,
                    window_name(number) + " is named here but has no [" + window_name(number) + "] section");
        WindowSection& section = found->second;
        if (!section.has_size)
            fail_at(section.window.line, "[" + window_name(number) + "] has no size_mm=width,height");
        section.window.title = title.first;
        auto& gauges = section.window.gauges;
        std::stable_sort(gauges.begin(), gauges.end(),
                         [](const PanelGauge& a, const PanelGauge& b) { return a.number < b.number; });
        for (std::size_t i = 1; i < gauges.size(); ++i)
            if (gauges[i].number == gauges[i - 1].number)
                fail_at(gauges[i].line, "gauge" + std::to_string(gauges[i].number) + " appears twice (first on line " +
                                            std::to_string(gauges[i - 1].line) + ")");
        for (const auto& gauge : gauges) {
            // The height is known only once the gauge's background is read;
            // what the line says is checked here.
            int right = gauge.x + std::max(gauge.width, 1);
            int bottom = gauge.y + std::max(gauge.height, 1);
            if (right > section.window.width || bottom > section.window.height)
                fail_at(gauge.line, gauge.module + "!" + gauge.gauge + " at " + std::to_string(gauge.x) + "," +
                                        std::to_string(gauge.y) + " lies outside its window (" +
                                        std::to_string(section.window.width) + "x" +
                                        std::to_string(section.window.height) + ")");
        }
        layout.windows.push_back(section.window);
    }
    for (const auto& [number, section] : sections)
        if (titles.count(number) == 0)
            layout.notes.push_back(file + ":" + std::to_string(section.window.line) + ": [" + window_name(number) +
                                   "] has no title in [Window Titles] and is not used");
    return layout;
}

}  // namespace

PanelRead parse_panel(const std::string& text, const std::string& file) {
    PanelRead read;
    try {
        read.layout = parse(text, file);
    } catch (const PanelError& error) {
        // No line 0: an empty file is named alone.
        read.error =
            printable_message(file + (error.line > 0 ? ":" + std::to_string(error.line) : "") + ": " + error.what);
    }
    for (auto& note : read.layout.notes) note = printable_message(note);
    return read;
}

PanelRead read_panel(const std::string& path) {
    std::string text;
    if (auto why = read_text_file(path, "panel", text); !why.empty()) {
        PanelRead read;
        read.error = path + ": " + why;
        return read;
    }
    return parse_panel(text, path);
}

}  // namespace panel_host
