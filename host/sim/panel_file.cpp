// The reader of the panel configuration file: its sections, keys and gauge
// lines in the forms people keep, notes for what it passes over, errors
// naming the file and line, and the background pictures beside the file.
#include "sim/panel_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "common/file_checks.h"
#include "common/printable.h"
#include "common/text_file.h"
#include "common/words.h"

namespace panel_host {

namespace {

// Thrown by fail_at to leave the reading from any depth; parse_panel and read_panel catch it and
// turn it into the error text of a PanelRead. A line of 0 means there is no line to name, as with
// an empty file.
struct PanelError {
    int line = 0;
    std::string what;
};

[[noreturn]] void fail_at(int line, const std::string& what) { throw PanelError{line, what}; }

// Module and gauge names: what a file name may hold, without a folder, so a
// module is looked up in the gauge folder and never elsewhere. Blanks are
// part of a name (Trainer!Heading Indicator).
bool is_name(const std::string& text) {
    // "." and ".." hold no forbidden character, yet name folders, so they are refused by
    // themselves.
    if (text.empty() || text.size() > 128 || text == "." || text == "..") return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        // Where plain char is signed, a UTF-8 byte such as 0xC3 would compare as negative and fail
        // the test against 0x20; as unsigned it passes, so accented names are accepted.
        auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u != 0x7F && std::string("/\\:*?\"<>|!,").find(c) == std::string::npos;
    });
}

// A whole decimal number, 0 to kMaxPanelSize, as the format writes them.
int parse_size(const std::string& word, int line, const std::string& what) {
    std::string text = trim(word);
    // Nine digits at most keep std::stoi inside an int (999999999 is below 2147483647), so an
    // overlong number is reported with its line instead of throwing std::out_of_range. A sign is
    // no digit, so "-5" is refused here too.
    if (!all_digits(text) || text.size() > 9)
        fail_at(line, "bad number '" + text + "' for " + what + " (expected a whole number of pixels)");
    int value = std::stoi(text);
    if (value > kMaxPanelSize)
        fail_at(line, what + " " + text + " is beyond the limit of " + std::to_string(kMaxPanelSize) + " pixels");
    return value;
}

// A whole number, possibly negative, within lowest .. highest.
int parse_whole(const std::string& word, int line, const std::string& what, int lowest, int highest) {
    std::string text = trim(word);
    // The sign is taken off for the digit check alone; std::stoi below reads the whole text. "-12"
    // is checked as "12" and read as -12.
    std::string digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? text.substr(1) : text;
    if (!all_digits(digits) || digits.size() > 9) fail_at(line, "bad number '" + text + "' for " + what);
    int value = std::stoi(text);
    if (value < lowest || value > highest)
        fail_at(line, what + " is " + std::to_string(lowest) + " to " + std::to_string(highest) + ", not " + text);
    return value;
}

// A decimal fraction of the screen, 0 to `highest`; `above_zero` refuses 0.
double parse_fraction(const std::string& word, int line, const std::string& what, double highest, bool above_zero) {
    std::string text = trim(word);
    // strtod by itself would also take "inf", "nan", hexadecimal and exponents; this filter leaves
    // digits, points and signs, so "1e3" is refused at its "e".
    bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+';
    });
    char* end = nullptr;
    double value = plain ? std::strtod(text.c_str(), &end) : 0.0;
    // The filter lets through forms such as "1-2" or "."; there strtod stops early, and the
    // character left at `end` refuses them. A run of digits too long for a double comes back
    // infinite and is refused as well.
    if (!plain || end == nullptr || *end != '\0' || !std::isfinite(value))
        fail_at(line, "bad number '" + text + "' for " + what + " (expected a decimal number such as 0.25)");
    if (value < 0.0 || value > highest || (above_zero && value == 0.0)) {
        char range[64];
        std::snprintf(range, sizeof range, "%s%g", above_zero ? "above 0 to " : "0 to ", highest);
        fail_at(line, what + " is " + range + ", not " + text);
    }
    return value;
}

// The fields of a value; an empty value is one empty field, which every
// reader of a number refuses.
std::vector<std::string> split(const std::string& text, char separator) {
    // getline gives no field at all for an empty text, and callers index parts[0] without asking,
    // so one empty field is supplied.
    if (text.empty()) return {""};
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) parts.push_back(trim(part));
    // getline does not report the empty field after a last separator: "1,2," would give two
    // fields. Adding it makes three, so a count check sees the stray comma.
    if (!text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

// Packs the three channels into one number with red highest; read_window takes them apart again
// for a window's background.
PanelColour parse_colour(const std::string& value, int line, const std::string& key) {
    auto parts = split(value, ',');
    if (parts.size() != 3) fail_at(line, "expected " + key + "=red,green,blue");
    PanelColour colour = 0;
    for (const auto& part : parts) {
        int channel = parse_size(part, line, "a colour channel");
        if (channel > 255) fail_at(line, "a colour channel is 0 to 255, not " + part);
        // Each channel pushes the earlier ones up 8 bits: 255,128,0 goes 0xFF, 0xFF80, 0xFF8000.
        // The limit of 255 above keeps a channel from spilling into its neighbour.
        colour = colour << 8 | static_cast<PanelColour>(channel);
    }
    return colour;
}

// The NN of a numbered key or section (gaugeNN, WindowNN) as the simulator
// names them: the number in two digits at least, without further leading
// zeros. `written` tells a number written otherwise (gauge5, gauge005),
// which the simulator does not read.
std::optional<int> numbered(const std::string& key, const std::string& prefix, bool* written = nullptr) {
    // Cleared first, so that the flag is right on each way out and a caller need not reset it.
    if (written != nullptr) *written = false;
    // The prefix alone is not a numbered key. "window titles" passes this test but fails the digit
    // test below, so it is not taken for a window.
    if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    std::string digits = key.substr(prefix.size());
    if (!all_digits(digits) || digits.size() > 4) return std::nullopt;
    int number = std::stoi(digits);
    // Writing the number back and comparing finds the other spellings: "005" reads as 5, which is
    // written "05", so gauge005 is reported through `written` and not read.
    if (digits != two_digits(number)) {
        if (written != nullptr) *written = true;
        return std::nullopt;
    }
    return number;
}

// Keys of a window section this host reads, and of a virtual cockpit's.
const std::vector<std::string> kWindowKeys = {"size_mm",    "file",        "file_1024",        "background_color",
                                              "visible",    "ident",       "zorder",           "position",
                                              "window_pos", "window_size", "window_size_ratio"};
// read_window picks this list or the one above by the kind of section. A key in the wrong kind,
// such as file= in a Vcockpit section, therefore goes to unused_key and has no effect.
const std::vector<std::string> kCockpitKeys = {"size_mm", "pixel_size", "texture", "background_color"};
// Keys of the format: one of them in a section that does not use it is no
// misspelling of another.
const std::vector<std::string> kFormatKeys = {
    "alpha_blend", "always_visible",   "child_3d", "hud",        "no_luminous", "nomenu",
    "pixel_size",  "render_3d_window", "sizeable", "texture",    "type",        "visible",
    "ident",       "zorder",           "position", "window_pos", "window_size", "window_size_ratio",
    "file",        "file_1024"};

// A key=value line of a section.
struct Entry {
    std::string key;  // lower case
    // Trimmed and with any comment cut off, but in its own upper and lower case, since titles,
    // picture names and gauge names are shown or looked up from it.
    std::string value;
    int line = 0;
};

// A header and the lines under it up to the next header. Repeated keys are still in `entries`;
// first_entries drops them when the section is read.
struct Section {
    std::string name;  // as written
    std::string key;   // lower case
    int line = 0;
    std::vector<Entry> entries;
};

// Turns the text of one panel file into a PanelLayout. What can be passed over becomes a note and
// the reading goes on; what cannot is thrown by fail_at. A Reader serves for one text, since
// read() moves its layout out at the end.
class Reader {
  public:
    // The name is used for the layout and the front of its notes; nothing is opened by it here.
    explicit Reader(const std::string& file) { layout_.file = file; }

    // Goes over the sections once, filling the maps below, and joins them afterwards, because
    // [Window Titles] may stand before or after the windows it names. The checks that compare
    // windows with each other wait until all of them are in layout_.
    PanelLayout read(const std::string& text) {
        auto sections = split_sections(text);
        std::map<int, std::pair<std::string, int>> titles;  // window number -> title, line
        bool has_titles = false;
        // Maps keyed by number put the windows in number order whatever their order in the file.
        // In the layout the windows come first, then the virtual cockpits.
        std::map<int, PanelWindow> windows, cockpits;
        std::map<std::string, int> seen;  // section key -> line
        for (const Section& section : sections) {
            // Compared in lower case, so [WINDOW01] counts as a repeat of [Window01]. Skipping it
            // here also keeps a repeated section from replacing the window already read.
            if (auto first = seen.find(section.key); first != seen.end()) {
                note(section.line, "section [" + section.name + "] appears again (first on line " +
                                       std::to_string(first->second) +
                                       "); only the first is read, as the simulator reads it");
                continue;
            }
            seen[section.key] = section.line;
            bool window_misnumbered = false, cockpit_misnumbered = false;
            auto window_number = numbered(section.key, "window", &window_misnumbered);
            auto cockpit_number = numbered(section.key, "vcockpit", &cockpit_misnumbered);
            if (section.key == "window titles") {
                has_titles = true;
                read_titles(section, titles);
            } else if (window_number || cockpit_number) {
                // Checked before the window is added and over both kinds together, so kMaxWindows
                // windows are accepted and the next one fails.
                if (windows.size() + cockpits.size() >= static_cast<std::size_t>(kMaxWindows))
                    fail_at(section.line, "more than " + std::to_string(kMaxWindows) + " windows");
                if (window_number)
                    windows[*window_number] = read_window(section, *window_number, false);
                else
                    cockpits[*cockpit_number] = read_window(section, *cockpit_number, true);
            } else if (window_misnumbered || cockpit_misnumbered) {
                note(section.line, "section [" + section.name +
                                       "] is not read: the simulator reads sections numbered in two digits, such as [" +
                                       (cockpit_misnumbered ? "Vcockpit01" : "Window01") + "]");
            } else if (section.key == "color") {
                read_colours(section);
            } else {
                // The keys are listed in the note so that a reader can tell what is lost with the
                // section.
                std::string keys;
                for (const auto& entry : section.entries)
                    if (keys.find(entry.key) == std::string::npos) keys += (keys.empty() ? "" : ", ") + entry.key;
                note(section.line, "section [" + section.name + "] is not used here" +
                                       (keys.empty() ? std::string() : " (" + keys + ")"));
            }
        }
        // For an empty text last_line_ is still 0, and the error then names the file without a
        // line.
        if (windows.empty() && cockpits.empty())
            fail_at(last_line_, "the panel has no [WindowNN] or [VcockpitNN] section");
        if (!has_titles) note(1, "the panel has no [Window Titles] section: its windows have no titles");
        // Titles are matched with the windows alone; a title whose number exists just as a
        // Vcockpit section is passed over with a note.
        for (const auto& [number, title] : titles) {
            auto found = windows.find(number);
            if (found == windows.end())
                note(title.second, "Window" + two_digits(number) + " is named here but there is no [Window" +
                                       two_digits(number) + "] section; passed over");
            else
                found->second.title = title.first;
        }
        for (auto& [number, window] : windows) {
            // Asked only when the section of titles exists; without it the single note above
            // covers all the windows.
            if (has_titles && titles.count(number) == 0)
                note(window.line, "[" + window.section +
                                      "] has no title in [Window Titles]: it is read and drawn, but the simulator's "
                                      "window menu does not list it");
            // The move empties the window in the map, so what follows must look at layout_.windows
            // and no longer at `windows`.
            layout_.windows.push_back(std::move(window));
        }
        for (auto& [number, cockpit] : cockpits) layout_.windows.push_back(std::move(cockpit));
        // Both calls walk layout_.windows, so they come after the last window is added. They must
        // also precede the sorting below if the notes on idents are to appear in line order.
        note_shared_idents();
        name_listings();
        // In the order of the file's lines, as a reader goes through it.
        std::stable_sort(notes_.begin(), notes_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [line, what] : notes_)
            layout_.notes.push_back(layout_.file + ":" + std::to_string(line) + ": " + what);
        // layout_ is a member, so a plain return would copy it; the move hands over the windows
        // and leaves this Reader spent.
        return std::move(layout_);
    }

  private:
    PanelLayout layout_;
    int last_line_ = 0;  // 0: the file has no line

    // Kept with the line as a number so that read() can sort them; notes arise out of order, since
    // titles and idents are checked after the sections. They become "file:line: what" at the end.
    std::vector<std::pair<int, std::string>> notes_;  // line, what

    void note(int line, const std::string& what) { notes_.emplace_back(line, what); }

    // Cuts the text into sections in file order, repeats included, with comments, blanks and line
    // ends removed. Deciding which repeat counts is left to read() and first_entries.
    std::vector<Section> split_sections(const std::string& text) {
        std::vector<Section> sections;
        std::string body = text;
        // The two byte orders of UTF-16 are told by their marks. Without this check the zero bytes
        // between the letters would spoil each key, and the errors would not show why.
        if (body.size() >= 2 && ((body[0] == '\xFF' && body[1] == '\xFE') || (body[0] == '\xFE' && body[1] == '\xFF')))
            fail_at(1, "the file is UTF-16 text: save it as plain text (ANSI or UTF-8)");
        if (body.rfind("\xEF\xBB\xBF", 0) == 0) body.erase(0, 3);  // the byte-order mark some editors write
        std::istringstream lines(body);
        std::string raw;
        int line = 0;
        while (std::getline(lines, raw)) {
            ++line;
            // getline splits at LF, so a CR LF file leaves one CR at the end of each line, which
            // is allowed. A CR further in means lines ended by CR alone: they would run together
            // as one, and a comment in the first would swallow the rest.
            auto cr = raw.find('\r');
            if (cr != std::string::npos && cr + 1 != raw.size())
                fail_at(line, "a line ends in a carriage return alone: save the file with LF or CR LF line ends");
            // Comments: from '//' or ';' to the end of the line, a whole line
            // or after a value alike.
            std::string content = trim(raw.substr(0, std::min(raw.find("//"), raw.find(';'))));
            if (content.empty()) continue;
            if (content.front() == '[') {
                // Comments are cut by now, so "[Window01] // main" is closed. The check also
                // refuses a lone "[", so the text has at least two characters when size() - 2 is
                // taken below.
                if (content.back() != ']') fail_at(line, "a section header is not closed: " + content);
                std::string name = trim(content.substr(1, content.size() - 2));
                sections.push_back(Section{name, lower(name), line, {}});
                continue;
            }
            // The first "=" divides key from value; later ones belong to the value, so "ident=a=b"
            // has the value "a=b".
            auto equals = content.find('=');
            if (equals == std::string::npos) {
                note(line, "'" + content + "' is neither key=value nor a [section]; passed over");
                continue;
            }
            Entry entry{lower(trim(content.substr(0, equals))), trim(content.substr(equals + 1)), line};
            if (sections.empty()) {
                note(line, "'" + entry.key + "' stands before any [section]; passed over");
                continue;
            }
            sections.back().entries.push_back(entry);
        }
        last_line_ = line;
        return sections;
    }

    // The entries of a section with each key once: a key given again is
    // passed over, as the simulator reads the first.
    std::vector<Entry> first_entries(const Section& section) {
        // Each repeat adds a note, so a section is passed through here once; a second call would
        // note the same repeats again.
        std::vector<Entry> entries;
        std::map<std::string, int> seen;
        for (const Entry& entry : section.entries) {
            if (auto first = seen.find(entry.key); first != seen.end()) {
                note(entry.line, "key '" + entry.key + "' appears again in [" + section.name + "] (first on line " +
                                     std::to_string(first->second) +
                                     "); only the first is read, as the simulator reads it");
                continue;
            }
            seen[entry.key] = entry.line;
            entries.push_back(entry);
        }
        return entries;
    }

    // Keeps each title with its line, so that read() can point at the title when no such window
    // exists. A key such as window1 gets the same note as one that names no window at all.
    void read_titles(const Section& section, std::map<int, std::pair<std::string, int>>& titles) {
        for (const Entry& entry : first_entries(section)) {
            if (auto number = numbered(entry.key, "window"))
                titles[*number] = {entry.value, entry.line};
            else
                note(entry.line,
                     "'" + entry.key + "' in [Window Titles] names no window (WindowNN=title); passed over");
        }
    }

    void read_colours(const Section& section) {
        for (const Entry& entry : first_entries(section)) {
            if (entry.key == "night") {
                // A malformed colour is an error for all three keys, also for day and luminous,
                // whose values are stored although the host does not tint by them.
                layout_.night = parse_colour(entry.value, entry.line, entry.key);
            } else if (entry.key == "day" || entry.key == "luminous") {
                (entry.key == "day" ? layout_.day : layout_.luminous) =
                    parse_colour(entry.value, entry.line, entry.key);
                note(entry.line, "key '" + entry.key + "' is not used here: the host tints only the night picture");
            } else {
                unused_key(section, entry, {"day", "night", "luminous"});
            }
        }
    }

    void unused_key(const Section& section, const Entry& entry, const std::vector<std::string>& used) {
        std::string what = "key '" + entry.key + "' in [" + section.name + "] is not used here";
        // A key the format knows is noted without a guess. Otherwise "type" or "texture" in the
        // wrong section might be called a misspelling of some short key.
        bool known = std::find(kFormatKeys.begin(), kFormatKeys.end(), entry.key) != kFormatKeys.end();
        if (!known) {
            // A key one or two letters off one this host reads is likely
            // that key misspelt: the simulator passes over it too.
            for (const auto& key : used)
                if (edit_distance(entry.key, key) <= 2) {
                    what += " (is it '" + key + "' misspelt? The simulator passes over it too)";
                    break;
                }
        }
        note(entry.line, what);
    }

    // Reads one window in three steps: its own keys, then its gauges, then the check that they lie
    // inside. A side left at 0 means "not given" and is filled by size_from_picture once the
    // pictures are read.
    PanelWindow read_window(const Section& section, int number, bool cockpit) {
        PanelWindow window;
        window.number = number;
        window.line = section.line;
        window.virtual_cockpit = cockpit;
        window.section = (cockpit ? "Vcockpit" : "Window") + two_digits(number);
        bool has_size = false;
        // Gauge lines may stand in any order and between other keys, so they are collected by
        // number and parsed after the loop.
        std::map<int, Entry> gauges;  // by number
        const auto& used = cockpit ? kCockpitKeys : kWindowKeys;
        for (const Entry& entry : first_entries(section)) {
            const std::string& key = entry.key;
            const std::string& value = entry.value;
            const int line = entry.line;
            bool misnumbered = false;
            if (auto n = numbered(key, "gauge", &misnumbered)) {
                gauges[*n] = entry;
                continue;
            }
            if (misnumbered) {
                note(line,
                     "key '" + key + "' is not read: the simulator reads gauge numbers in two digits, such as gauge05");
                continue;
            }
            if (std::find(used.begin(), used.end(), key) == used.end()) {
                unused_key(section, entry, used);
                continue;
            }
            if (key == "size_mm" || key == "pixel_size") {
                auto parts = split(value, ',');
                if (parts.size() > 2 || (key == "pixel_size" && parts.size() != 2))
                    fail_at(line, "expected " + key + "=width" + (key == "size_mm" ? "[,height]" : ",height"));
                // When a cockpit gives both sizes, pixel_size wins in either order: coming second
                // it overwrites, and coming first it makes size_mm skip here. With size_mm=800,600
                // and pixel_size=1024,512 the window is 1024 by 512.
                if (key == "size_mm" && has_size) continue;  // pixel_size is a texture's own size
                window.width = parse_size(parts[0], line, "the window width");
                // A width alone leaves the height at 0, to be worked out from the picture's
                // proportions.
                window.height = parts.size() == 2 ? parse_size(parts[1], line, "the window height") : 0;
                // Since 0 stands for a side not given, a written 0 must be refused, or it would
                // quietly be replaced by the picture's size.
                if (window.width == 0 || (parts.size() == 2 && window.height == 0))
                    fail_at(line, "a window is at least 1 pixel wide and high");
                has_size = true;
            } else if (key == "background_color") {
                PanelColour colour = parse_colour(value, line, key);
                // Shifts of 16, 8 and 0 take out red, green and blue: 0xFF8000 gives 255, 128, 0.
                // The cast keeps the low byte of each.
                for (int i = 0; i < 3; ++i) window.background[i] = static_cast<unsigned char>(colour >> (16 - 8 * i));
            } else if (key == "file" || key == "file_1024") {
                // An empty file= is an error and not "no picture", so an empty picture name later
                // on means that the key was absent.
                if (value.empty() || value.find_first_of("/\\:") != std::string::npos || value == "..")
                    fail_at(line, key + "= names a bitmap beside the panel file, without a folder");
                (key == "file" ? window.background_file : window.background_file_1024) = value;
                (key == "file" ? window.picture : window.picture_1024).file = value;
            } else if (key == "visible") {
                window.visible = parse_whole(value, line, "visible", 0, 1) != 0;
            } else if (key == "ident") {
                window.ident = value;
            } else if (key == "zorder") {
                window.zorder = parse_whole(value, line, "zorder", -1000, 1000);
            } else if (key == "position") {
                window.position = parse_whole(value, line, "position", 0, 8);
            } else if (key == "window_size_ratio") {
                window.size_ratio = parse_fraction(value, line, "window_size_ratio", 10.0, true);
            } else if (key == "window_pos" || key == "window_size") {
                auto parts = split(value, ',');
                // One branch serves both keys, with different ranges: a position is 0 to 1 and may
                // be 0, while a size is above 0 and up to 4 screens.
                bool size = key == "window_size";
                if (parts.size() != 2 && !(size && parts.size() == 1))
                    fail_at(line, "expected " + key + "=" + (size ? "width[,height]" : "x,y") +
                                      " as fractions of the screen");
                auto& x = size ? window.size_x : window.pos_x;
                auto& y = size ? window.size_y : window.pos_y;
                x = parse_fraction(parts[0], line, key, size ? 4.0 : 1.0, size);
                // A window_size with one field sets the width and leaves size_y as it was in the
                // new window.
                if (parts.size() == 2) y = parse_fraction(parts[1], line, key, size ? 4.0 : 1.0, size);
            } else if (key == "texture") {
                window.texture = value;
            }
        }
        // A picture's name is enough here, since the file has not been opened yet; if it turns out
        // unreadable, size_from_picture fails instead.
        if (!has_size && window.picture.file.empty() && window.picture_1024.file.empty())
            fail_at(section.line, "[" + window.section + "] has no " + (cockpit ? "pixel_size" : "size_mm") +
                                      "=width,height and no picture to take its size from");
        if (has_size && window.height == 0 && window.picture.file.empty() && window.picture_1024.file.empty())
            fail_at(section.line, "[" + window.section +
                                      "]: size_mm gives the width alone, and without a picture (file=) nothing gives "
                                      "the height");
        read_gauges(window, gauges);
        // A side that is still 0 is not checked in this call; size_from_picture repeats the check
        // when the side is known.
        check_inside(window);
        return window;
    }

    // The gauges in the order of their numbers from gauge00, up to the
    // first number missing: the simulator stops there.
    void read_gauges(PanelWindow& window, const std::map<int, Entry>& gauges) {
        // `next` is the number expected. The map runs in ascending order, so the first difference
        // is the first gap: with gauges 00, 01 and 03 the loop stops at 03 with next at 2, and the
        // note says that gauge02 is missing and gauge03 not read.
        int next = 0;
        for (const auto& [number, entry] : gauges) {
            if (number != next) break;
            if (window.gauges.size() >= static_cast<std::size_t>(kMaxGaugesPerWindow))
                fail_at(entry.line, "more than " + std::to_string(kMaxGaugesPerWindow) + " gauges in one window");
            window.gauges.push_back(parse_gauge(entry.value, number, entry.line));
            ++next;
        }
        // Equal counts mean that nothing was left behind the gap. Gauges behind it are not parsed,
        // so a mistake in one of their lines is not reported as an error.
        if (window.gauges.size() == gauges.size()) return;
        std::string lost;
        int first_line = 0;
        for (const auto& [number, entry] : gauges) {
            if (number < next) continue;
            lost += (lost.empty() ? "" : ", ") + std::string("gauge") + two_digits(number) + " (line " +
                    std::to_string(entry.line) + ")";
            // Lines count from 1, so 0 means not yet set. The note goes to the lost gauge with the
            // lowest number, which need not stand first in the file.
            if (first_line == 0) first_line = entry.line;
        }
        note(first_line, "[" + window.section + "] has no gauge" + two_digits(next) +
                             ", and the simulator reads the gauge numbers in sequence up to the first one missing: " +
                             lost + " not read");
    }

    // Reads "module!gauge, x, y[, width[, height]]". A width or height left out stays as
    // PanelGauge sets it; one that is written must be at least 1.
    PanelGauge parse_gauge(const std::string& value, int number, int line) {
        auto fields = split(value, ',');
        // A trailing comma leaves an empty field, which says nothing.
        while (fields.size() > 3 && fields.back().empty()) fields.pop_back();
        // The loop above stops at three fields, so "Module!Gauge,," gets past this count and is
        // refused below for its empty x.
        if (fields.size() < 3)
            fail_at(line, "expected gauge" + two_digits(number) + "=module!gauge, x, y[, width[, height]]");
        if (fields.size() > 5) {
            note(line, "gauge" + two_digits(number) + ": the fields after the height are not used here");
            // Cut to five before the numbers are read, so fields past the height cannot cause an
            // error.
            fields.resize(5);
        }
        // The first "!" divides the names. A second one stays in the gauge's name, where is_name
        // refuses it.
        auto bang = fields[0].find('!');
        if (bang == std::string::npos) fail_at(line, "'" + fields[0] + "' names no gauge: expected module!gauge");
        PanelGauge gauge;
        gauge.module = trim(fields[0].substr(0, bang));
        gauge.gauge = trim(fields[0].substr(bang + 1));
        if (!is_name(gauge.module))
            fail_at(line, "'" + gauge.module + "' is not a module name (a file name, no folder)");
        if (!is_name(gauge.gauge)) fail_at(line, "'" + gauge.gauge + "' is not a gauge name");
        gauge.x = parse_size(fields[1], line, "x");
        gauge.y = parse_size(fields[2], line, "y");
        // The height cannot be given without the width: in "Module!Gauge,10,20,,50" the empty
        // fourth field is refused as a number.
        if (fields.size() > 3) gauge.width = parse_size(fields[3], line, "the width");
        if (fields.size() > 4) gauge.height = parse_size(fields[4], line, "the height");
        if (fields.size() > 3 && gauge.width == 0) fail_at(line, "a gauge's width is at least 1 pixel");
        if (fields.size() > 4 && gauge.height == 0) fail_at(line, "a gauge's height is at least 1 pixel");
        gauge.number = number;
        gauge.line = line;
        return gauge;
    }

    void name_listings() {
        std::set<std::string> modules, names;
        for (auto& window : layout_.windows)
            for (auto& gauge : window.gauges) {
                // insert() tells by `second` whether the module is new. Modules and names are
                // compared in lower case, so "trainer" and "Trainer" are one module, while the
                // listing keeps the spelling of its own line.
                if (modules.insert(lower(gauge.module)).second) {
                    gauge.name = gauge.module;
                } else {
                    gauge.name = gauge.module + "@" + window.section;
                    for (int again = 2; names.count(lower(gauge.name)) != 0; ++again)
                        gauge.name = gauge.module + "@" + window.section + "." + std::to_string(again);
                }
                names.insert(lower(gauge.name));
            }
    }

    void note_shared_idents() {
        // The pointers go into layout_.windows, which must not grow while this map is in use.
        std::map<std::string, const PanelWindow*> owners;
        for (const auto& window : layout_.windows) {
            if (window.ident.empty()) continue;
            // emplace leaves an existing owner in place, so with three windows of one ident the
            // second and the third are both noted against the first.
            auto [owner, fresh] = owners.emplace(lower(window.ident), &window);
            if (!fresh)
                note(window.line, "[" + window.section + "] has the ident " + window.ident + " of [" +
                                      owner->second->section + "] (line " + std::to_string(owner->second->line) +
                                      "): the simulator opens only one of the two by it");
        }
    }

  public:
    // The height is known only once the gauge's background is read; what
    // the line says is checked here, against the sides the window has.
    static void check_inside(const PanelWindow& window) {
        for (const auto& gauge : window.gauges) {
            // A size not given counts as one pixel, so at least the gauge's corner must lie
            // inside: in a window 100 wide, x=99 gives 100 and passes, x=100 gives 101 and fails.
            // The nine-digit limit of parse_size keeps the sum within an int.
            int right = gauge.x + std::max(gauge.width, 1);
            int bottom = gauge.y + std::max(gauge.height, 1);
            bool outside = (window.width > 0 && right > window.width) || (window.height > 0 && bottom > window.height);
            if (outside)
                fail_at(gauge.line, gauge.module + "!" + gauge.gauge + " at " + std::to_string(gauge.x) + "," +
                                        std::to_string(gauge.y) + " lies outside its window (" +
                                        std::to_string(window.width) + "x" + std::to_string(window.height) + ")");
        }
    }
};

}  // namespace

// Returns folder and name joined, or "" when there is no such entry or the folder cannot be
// opened: the error_code then makes the iterator an empty range.
std::string find_in_folder(const std::string& folder, const std::string& name) {
    // The folder's own spelling of the name, on every target alike (a
    // Windows file system would find it by the panel file's spelling).
    std::error_code error;
    std::string found;
    const std::string wanted = lower(name);
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string entry_name = entry.path().filename().string();
        // An exact match ends the search even after a match in other case was found, so on a
        // system that tells "Back.bmp" from "back.bmp" the spelling asked for wins.
        if (entry_name == name) return folder + "/" + entry_name;
        // Among several matches in other case the first one met is kept, and the order in which a
        // folder lists its entries is not specified.
        if (found.empty() && lower(entry_name) == wanted) found = folder + "/" + entry_name;
    }
    return found;
}

namespace {

// Reads one background picture; a note says why one cannot be used, and
// the window is then drawn on its background colour.
void read_picture(PanelPicture& picture, const std::string& folder, const PanelWindow& window, PanelLayout& layout) {
    if (picture.file.empty()) return;
    // The lambda returns nothing, so `return note(...)` below notes the reason and leaves in one
    // statement, with picture.bitmap still null. These notes are added after the Reader has sorted
    // its own and so follow them.
    auto note = [&](const std::string& why) {
        layout.notes.push_back(layout.file + ":" + std::to_string(window.line) + ": [" + window.section + "]: " + why +
                               "; the window is drawn on its background colour");
    };
    std::string path = find_in_folder(folder, picture.file);
    if (path.empty()) return note("its picture " + picture.file + " is not in " + folder);
    // The size is bounded before the file is read, since the whole of it is taken into memory
    // below.
    if (auto why = unreadable_file(path, "bitmap file", kMaxTextFileBytes * 4); !why.empty())
        return note(path + " " + why);
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A bitmap file starts with a 14-byte file header that begins with "BM". The length test also
    // makes begin() + 14 below valid.
    if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M') return note(path + " is not a bitmap file");
    // read_dib is given what follows the file header, that is the bitmap header with its colours
    // and pixels.
    BitmapLoad loaded = read_dib(0, std::vector<std::uint8_t>(bytes.begin() + 14, bytes.end()));
    if (!loaded.ok()) return note(path + " has no usable bitmap header");
    const Bitmap& b = loaded.bitmap;
    if ((b.depth != 8 && b.depth != 24 && b.depth != 32) || dib_compression(b) != 0)
        return note(path + " is a " + std::to_string(b.depth) + "-bit bitmap" +
                    (dib_compression(b) != 0 ? " (compressed)" : "") +
                    "; pictures are read uncompressed in 8, 24 or 32 bits");
    if (b.width > kMaxPanelSize || b.height > kMaxPanelSize)
        return note(path + " is " + std::to_string(b.width) + "x" + std::to_string(b.height) +
                    " pixels, beyond the limit of " + std::to_string(kMaxPanelSize));
    // `b` refers to the bitmap moved from here, so it must not be used after this line. The shared
    // pointer to const lets copies of the layout share the pixels.
    picture.bitmap = std::make_shared<const Bitmap>(std::move(loaded.bitmap));
}

// A window whose size the picture gives takes it from there: file= first,
// as the simulator's base picture, else file_1024=.
void size_from_picture(PanelWindow& window) {
    if (window.width > 0 && window.height > 0) return;
    // The file= picture counts when it was really loaded, not just named, so an unreadable one
    // still falls back on file_1024=.
    const PanelPicture& source = window.picture.bitmap ? window.picture : window.picture_1024;
    // read_window has made sure that a window lacking a side names at least one picture, so there
    // is a name for this message.
    if (!source.bitmap) {
        const std::string& name = window.picture.file.empty() ? window.picture_1024.file : window.picture.file;
        fail_at(window.line, "[" + window.section + "] takes its " + (window.width > 0 ? "height" : "size") +
                                 " from its picture " + name + ", which cannot be read");
    }
    const Bitmap& b = *source.bitmap;
    // No width means no height either, so both come from the picture, whose sides read_picture has
    // already held to kMaxPanelSize.
    if (window.width == 0) {
        window.width = b.width;
        window.height = b.height;
    } else {
        // Keeps the picture's proportions: a width of 400 with a picture of 800 by 300 gives 400 *
        // 300 / 800 = 150. Going through double avoids overflow and cut-off fractions, and the 1
        // keeps a very flat picture from giving a height of 0, which would read as not given.
        window.height = std::max(1, static_cast<int>(std::lround(double(window.width) * b.height / b.width)));
        if (window.height > kMaxPanelSize)
            fail_at(window.line, "[" + window.section + "]: its picture makes it " + std::to_string(window.height) +
                                     " pixels high, beyond the limit of " + std::to_string(kMaxPanelSize));
    }
    // The Reader could not check the gauges against a side that was still unknown, so the check is
    // made again with both sides set.
    Reader::check_inside(window);
}

}  // namespace

// Works on the text alone and opens no file, so a window whose size comes from its picture still
// has a side of 0 in the result.
PanelRead parse_panel(const std::string& text, const std::string& file) {
    PanelRead read;
    try {
        // If the reading throws, nothing is assigned and the layout stays empty beside the error.
        read.layout = Reader(file).read(text);
    } catch (const PanelError& error) {
        // No line 0: an empty file is named alone.
        read.error =
            printable_message(file + (error.line > 0 ? ":" + std::to_string(error.line) : "") + ": " + error.what);
    }
    // Notes quote keys, names and values straight from the file, so they go through
    // printable_message as the error does.
    for (auto& note : read.layout.notes) note = printable_message(note);
    return read;
}

// Reads the file, parses it, then loads the pictures from the folder it stands in. The text must
// have parsed first, since the pictures' names come from it.
PanelRead read_panel(const std::string& path) {
    std::string text;
    if (auto why = read_text_file(path, "panel", text); !why.empty()) {
        PanelRead read;
        read.error = path + ": " + why;
        return read;
    }
    PanelRead read = parse_panel(text, path);
    if (!read.ok()) return read;
    const std::string folder = folder_of(path);
    try {
        for (auto& window : read.layout.windows) {
            read_picture(window.picture, folder, window, read.layout);
            read_picture(window.picture_1024, folder, window, read.layout);
            // Comes after both pictures, as it may fall back from the first to the second.
            size_from_picture(window);
        }
    } catch (const PanelError& error) {
        // The layout keeps the windows and notes it has at this point, so a caller must look at
        // the error before using it.
        read.error = printable_message(path + ":" + std::to_string(error.line) + ": " + error.what);
    }
    return read;
}

// Takes a panel file or the folder that holds one. A path that is not a folder comes back
// unchanged, whether or not it exists, and reading it then reports what is wrong.
std::string panel_file_of(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) return path;
    std::string found = find_in_folder(path, "panel.cfg");
    // The folder may spell it "Panel.cfg" or "PANEL.CFG". With none there, the usual name is
    // returned, so that the error of read_panel names the file expected.
    return found.empty() ? path + "/panel.cfg" : found;
}

// Finds a window by number, ident, section name or texture, and returns its index in
// layout.windows, or -1. Numbers are tried over all windows first, so "10" means Window10 even
// when an earlier window has the ident 10.
int find_window(const PanelLayout& layout, const std::string& name) {
    const std::string wanted = lower(trim(name));
    // An empty name would otherwise equal the ident of a window that has none.
    if (wanted.empty()) return -1;
    for (std::size_t i = 0; i < layout.windows.size(); ++i) {
        const PanelWindow& w = layout.windows[i];
        // The digit and length tests stand before std::stoi, so it gets neither letters nor a
        // number too long for an int. "1", "01" and "0001" all find Window01; a virtual cockpit is
        // not found by its number.
        if (all_digits(wanted) && !w.virtual_cockpit && wanted.size() <= 4 && w.number == std::stoi(wanted))
            return int(i);
    }
    for (std::size_t i = 0; i < layout.windows.size(); ++i) {
        const PanelWindow& w = layout.windows[i];
        std::string texture = lower(w.texture);
        // The texture matches with or without its leading "$": "$Main" is found by "$main" and by
        // "main". Where several windows match, the first in the layout is returned.
        if (lower(w.ident) == wanted || lower(w.section) == wanted || (!texture.empty() && texture == wanted) ||
            (!texture.empty() && texture[0] == '$' && texture.substr(1) == wanted))
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace panel_host
