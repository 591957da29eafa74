// The reader of the panel file's sections (panel_sections.h): one pass
// over the sections in file order, a window's keys and its gauge lines in
// the order of their numbers, then the listings named and the notes put in
// the order of the file's lines.
#include "layout/panel_sections.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "common/words.h"

namespace panel_host::panel_text {

namespace {

// Keys of a window section this host reads, and of a virtual cockpit's.
const std::vector<std::string> kWindowKeys = {"size_mm",    "file",        "file_1024",        "background_color",
                                              "visible",    "ident",       "zorder",           "position",
                                              "window_pos", "window_size", "window_size_ratio"};
// A cockpit's file=, visible= or ident= is not in this list, so it goes to unused_key and the
// window keeps its defaults. read_window therefore never finds a picture for a cockpit.
const std::vector<std::string> kCockpitKeys = {"size_mm", "pixel_size", "texture", "background_color"};
// Keys of the format: one of them in a section that does not use it is no
// misspelling of another.
const std::vector<std::string> kFormatKeys = {
    "alpha_blend", "always_visible",   "child_3d", "hud",        "no_luminous", "nomenu",
    "pixel_size",  "render_3d_window", "sizeable", "texture",    "type",        "visible",
    "ident",       "zorder",           "position", "window_pos", "window_size", "window_size_ratio",
    "file",        "file_1024"};

// Gathers the layout and its notes while the sections are read. What can be passed over becomes a
// note and reading goes on; what is plainly broken goes through fail_at, whose exception ends the
// read and drops layout and notes together. Notes are kept as line and words, in whatever order
// they arise, and become text only at the end of read().
class Reader {
  public:
    explicit Reader(const std::string& file) { layout_.file = file; }

    // Windows and cockpits are collected in maps by number, so the layout lists them by number
    // whatever their order in the file, the cockpits after all the windows. Titles are held aside
    // until every section is read, because [Window Titles] may stand before or after the windows
    // it names.
    PanelLayout read(const std::string& text) {
        auto [sections, last_line] = split_sections(text, notes_);
        std::map<int, std::pair<std::string, int>> titles;  // window number -> title, line
        bool has_titles = false;
        std::map<int, PanelWindow> windows, cockpits;
        std::map<std::string, int> seen;  // section key -> line
        for (const Section& section : sections) {
            // The key is the name in lower case, so [Window01] and [WINDOW01] count as the same
            // section.
            if (auto first = seen.find(section.key); first != seen.end()) {
                note(section.line, "section [" + section.name + "] appears again (first on line " +
                                       std::to_string(first->second) +
                                       "); only the first is read, as the simulator reads it");
                continue;
            }
            seen[section.key] = section.line;
            // Each prefix has its own flag, so that the note below can show the right example:
            // Window01 for [Window1], Vcockpit01 for [Vcockpit1].
            bool window_misnumbered = false, cockpit_misnumbered = false;
            auto window_number = numbered(section.key, "window", &window_misnumbered);
            auto cockpit_number = numbered(section.key, "vcockpit", &cockpit_misnumbered);
            if (section.key == "window titles") {
                has_titles = true;
                read_titles(section, titles);
            } else if (window_number || cockpit_number) {
                // Windows and cockpits share one limit. It is tested before the section is read,
                // so exactly kMaxWindows of them pass and the next one fails.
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
                std::string keys;
                for (const auto& entry : section.entries)
                    if (keys.find(entry.key) == std::string::npos) keys += (keys.empty() ? "" : ", ") + entry.key;
                note(section.line, "section [" + section.name + "] is not used here" +
                                       (keys.empty() ? std::string() : " (" + keys + ")"));
            }
        }
        // Sections with a wrongly written number do not count here: a file with only [Window1] in
        // it fails too.
        if (windows.empty() && cockpits.empty())
            fail_at(last_line, "the panel has no [WindowNN] or [VcockpitNN] section");
        if (!has_titles) note(1, "the panel has no [Window Titles] section: its windows have no titles");
        // Titles are matched with the windows alone; a cockpit of the same number does not take
        // one.
        for (const auto& [number, title] : titles) {
            auto found = windows.find(number);
            if (found == windows.end())
                note(title.second, "Window" + two_digits(number) + " is named here but there is no [Window" +
                                       two_digits(number) + "] section; passed over");
            else
                found->second.title = title.first;
        }
        // Without a [Window Titles] section the one note above stands for all the windows, so none
        // is noted singly. The note is made before the move, which empties the window.
        for (auto& [number, window] : windows) {
            if (has_titles && titles.count(number) == 0)
                note(window.line, "[" + window.section +
                                      "] has no title in [Window Titles]: it is read and drawn, but the simulator's "
                                      "window menu does not list it");
            layout_.windows.push_back(std::move(window));
        }
        for (auto& [number, cockpit] : cockpits) layout_.windows.push_back(std::move(cockpit));
        // Both steps go over the finished list, so they come after the last push_back: the first
        // takes pointers to the windows in it, and the second names gauges according to those that
        // stand before them.
        note_shared_idents();
        name_listings();
        // In the order of the file's lines, as a reader goes through it.
        std::stable_sort(notes_.begin(), notes_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [line, what] : notes_)
            layout_.notes.push_back(layout_.file + ":" + std::to_string(line) + ": " + what);
        // A plain return would copy the member, so it is moved out. The reader has nothing left to
        // give after that and serves a single read.
        return std::move(layout_);
    }

  private:
    PanelLayout layout_;
    Notes notes_;

    void note(int line, const std::string& what) { notes_.emplace_back(line, what); }

    // The entries of a section with each key once: a key given again is
    // passed over, as the simulator reads the first.
    std::vector<Entry> first_entries(const Section& section) {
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

    // Each accepted key has its number in two digits and stands once in first_entries, so no title
    // overwrites another. A key such as window1 gets the same note as one that names no window.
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
                // All three colours go through parse_colour, also the two that are not used, so a
                // broken day= or luminous= ends the read just as a broken night= does.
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

    // Notes a key that is passed over, with a guess at the key meant. The guess is the first key
    // in `used` that is near enough, not the nearest: "visble" in a window section brings up
    // 'visible', but in a cockpit's it does not, as visible is not among the keys read there.
    void unused_key(const Section& section, const Entry& entry, const std::vector<std::string>& used) {
        std::string what = "key '" + entry.key + "' in [" + section.name + "] is not used here";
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

    // Goes over the keys first and settles the size after them, since size_mm, pixel_size and
    // file= may come in any order and the size depends on all three. The gauges come last:
    // parse_gauge and check_inside both look at window.drawn, which is not final until then.
    PanelWindow read_window(const Section& section, int number, bool cockpit) {
        PanelWindow window;
        window.number = number;
        window.line = section.line;
        window.virtual_cockpit = cockpit;
        window.section = (cockpit ? "Vcockpit" : "Window") + two_digits(number);
        // `both` tells "400" from "400,0": the height is 0 in each, but the first leaves it open
        // and the second asks for a window that shows nothing.
        struct Size {
            int width = 0, height = 0, line = 0;  // line 0: not given
            bool both = false;
        } size_mm, pixel_size;
        std::map<int, Entry> gauges;  // by number
        const auto& used = cockpit ? kCockpitKeys : kWindowKeys;
        for (const Entry& entry : first_entries(section)) {
            const std::string& key = entry.key;
            const std::string& value = entry.value;
            const int line = entry.line;
            bool misnumbered = false;
            if (auto n = numbered(key, "gauge", &misnumbered)) {
                // Only kept here and parsed in read_gauges, so a broken gauge line after a missing
                // number is never parsed and does not end the read.
                gauges[*n] = entry;
                continue;
            }
            if (misnumbered) {
                note(line,
                     "key '" + key + "' is not read: the simulator reads gauge numbers in two digits, such as gauge05");
                continue;
            }
            // Past this test the key is one of `used`, and the chain below has a branch for each
            // of those. A key added to either list needs its branch there, or it is dropped
            // without a note.
            if (std::find(used.begin(), used.end(), key) == used.end()) {
                unused_key(section, entry, used);
                continue;
            }
            if (key == "size_mm" || key == "pixel_size") {
                // split gives at least one part even for an empty value, so parts[0] is there.
                auto parts = split(value, ',');
                if (parts.size() > 2) fail_at(line, "expected " + key + "=width[,height]");
                Size& size = key == "size_mm" ? size_mm : pixel_size;
                size.width = parse_size(parts[0], line, "the window width");
                size.height = parts.size() == 2 ? parse_size(parts[1], line, "the window height") : 0;
                size.both = parts.size() == 2;
                size.line = line;
            } else if (key == "background_color") {
                PanelColour colour = parse_colour(value, line, key);
                // parse_colour packs red into bits 16 to 23, green into 8 to 15 and blue into 0 to
                // 7; the shifts 16, 8 and 0 take them out in that order. 255,128,0 comes as
                // 0xFF8000 and is stored as 255, 128, 0.
                for (int i = 0; i < 3; ++i) window.background[i] = static_cast<unsigned char>(colour >> (16 - 8 * i));
            } else if (key == "file" || key == "file_1024") {
                // A slash, a backslash, a colon or ".." could lead out of the panel file's own
                // folder.
                if (value.empty() || value.find_first_of("/\\:") != std::string::npos || value == "..")
                    fail_at(line, key + "= names a bitmap beside the panel file, without a folder");
                (key == "file" ? window.background_file : window.background_file_1024) = value;
                (key == "file" ? window.picture : window.picture_1024).file = value;
            } else if (key == "visible") {
                window.visible = parse_whole(value, line, "visible", 0, 1) != 0;
            } else if (key == "ident") {
                window.ident = value;
            } else if (key == "zorder") {
                window.zorder = parse_whole(value, line, "zorder", -999999999, 999999999);
            } else if (key == "position") {
                window.position = parse_whole(value, line, "position", 0, 8);
            } else if (key == "window_size_ratio") {
                window.size_ratio = parse_fraction(value, line, "window_size_ratio", 10.0, true);
            } else if (key == "window_pos" || key == "window_size") {
                auto parts = split(value, ',');
                bool size = key == "window_size";
                if (parts.size() != 2 && !(size && parts.size() == 1))
                    fail_at(line, "expected " + key + "=" + (size ? "width[,height]" : "x,y") +
                                      " as fractions of the screen");
                // One branch fills either pair. A window_size of one number leaves size_y unset,
                // which window_on_screen takes as a height in proportion. The bounds differ: a
                // size is above 0 and up to 4 screens, a place is 0 to 1 with 0 allowed.
                auto& x = size ? window.size_x : window.pos_x;
                auto& y = size ? window.size_y : window.pos_y;
                x = parse_fraction(parts[0], line, key, size ? 4.0 : 1.0, size);
                if (parts.size() == 2) y = parse_fraction(parts[1], line, key, size ? 4.0 : 1.0, size);
            } else if (key == "texture") {
                window.texture = value;
            }
        }
        // This goes by the names given; no bitmap has been read at this point.
        const bool has_picture = !window.picture.file.empty() || !window.picture_1024.file.empty();
        // A texture's own size is pixel_size; size_mm where it gives none.
        const Size& size = cockpit && pixel_size.line != 0 ? pixel_size : size_mm;
        // These may stay incomplete: with a picture named, a missing size_mm leaves 0x0 and a
        // width alone leaves the height 0, and neither case below changes that.
        window.width = size.width;
        window.height = size.height;
        // The cases are tried in order: no size and no picture, a 0 written in the size, a
        // pixel_size of one number, and a size_mm of one number without a picture. Each of them
        // adds a note, and all but the third turn drawn off. A size given in full above 0 falls
        // through them unchanged.
        if (size.line == 0 && !has_picture) {
            window.drawn = false;
            note(section.line, "[" + window.section + "] has no " + (cockpit ? "pixel_size" : "size_mm") +
                                   " and no picture to take its size from: it is of size 0, its gauges run and "
                                   "nothing of it is drawn");
        } else if (size.line != 0 && (size.width == 0 || (size.both && size.height == 0))) {
            window.drawn = false;
            // Both sides are cleared, so "400,0" does not leave a window 400 wide with no height.
            window.width = window.height = 0;
            note(size.line, "[" + window.section + "] is of size " + std::to_string(size.width) + "x" +
                                std::to_string(size.height) + ": its gauges run and nothing of it is drawn");
        } else if (cockpit && &size == &pixel_size && !size.both) {
            // One number: the width, the height in size_mm's proportions
            // where it gives both, else as high as wide.
            window.height =
                size_mm.both && size_mm.width > 0 && size_mm.height > 0
                    ? std::max(1, static_cast<int>(std::lround(double(size.width) * size_mm.height / size_mm.width)))
                    : size.width;
            // parse_size has limited only the numbers written in the file, and this height is
            // worked out. pixel_size=512 with size_mm=400,300 gives 512 * 300 / 400 = 384, but
            // with size_mm=1,100 it would give 51200.
            if (window.height > kMaxPanelSize)
                fail_at(size.line, "[" + window.section + "]: pixel_size makes it " + std::to_string(window.height) +
                                       " pixels high, beyond the limit of " + std::to_string(kMaxPanelSize));
            note(size.line, "[" + window.section + "]: pixel_size gives one number, read as " +
                                std::to_string(window.width) + "x" + std::to_string(window.height) +
                                (size_mm.both ? " (in size_mm's proportions)" : " (as high as wide)"));
        } else if (size.line != 0 && !size.both && !has_picture) {
            // The height would come from the picture: with none, the
            // simulator's window has none either.
            window.drawn = false;
            window.width = window.height = 0;
            note(size.line, "[" + window.section +
                                "]: size_mm gives the width alone, and without a picture (file=) nothing gives the "
                                "height: it is of size 0, its gauges run and nothing of it is drawn");
        }
        read_gauges(window, gauges);
        // Needs the gauges just read and the settled size.
        check_inside(window, notes_);
        return window;
    }

    // The gauges in the order of their numbers from gauge00, up to the
    // first number missing: the simulator stops there.
    void read_gauges(PanelWindow& window, const std::map<int, Entry>& gauges) {
        // The number expected next, which is also the count of gauges taken so far. The map runs
        // in rising order, so the first number that differs marks a gap.
        int next = 0;
        for (const auto& [number, entry] : gauges) {
            if (number != next) break;
            if (window.gauges.size() >= static_cast<std::size_t>(kMaxGaugesPerWindow))
                fail_at(entry.line, "more than " + std::to_string(kMaxGaugesPerWindow) + " gauges in one window");
            window.gauges.push_back(parse_gauge(window, entry.value, number, entry.line));
            ++next;
        }
        // Equal counts mean there was no gap. With gauges 00, 01, 03 and 04 the loop stops at next
        // = 2, and the rest of the method lists 03 and 04 in one note.
        if (window.gauges.size() == gauges.size()) return;
        std::string lost;
        int first_line = 0;
        for (const auto& [number, entry] : gauges) {
            if (number < next) continue;
            lost += (lost.empty() ? "" : ", ") + std::string("gauge") + two_digits(number) + " (line " +
                    std::to_string(entry.line) + ")";
            // The note stands on the line of the lowest number lost, which need not be the first
            // of those lines in the file.
            if (first_line == 0) first_line = entry.line;
        }
        note(first_line, "[" + window.section + "] has no gauge" + two_digits(next) +
                             ", and the simulator reads the gauge numbers in sequence up to the first one missing: " +
                             lost + " not read");
    }

    // Reads "module!gauge, x, y[, width[, height]]". Bad names and numbers end the read, while
    // extra fields and a size of 0 leave only a note. `window` is used only for its drawn flag.
    PanelGauge parse_gauge(const PanelWindow& window, const std::string& value, int number, int line) {
        auto fields = split(value, ',');
        // A trailing comma leaves an empty field, which says nothing.
        while (fields.size() > 3 && fields.back().empty()) fields.pop_back();
        if (fields.size() < 3)
            fail_at(line, "expected gauge" + two_digits(number) + "=module!gauge, x, y[, width[, height]]");
        // Counted after the empty fields at the end are gone, so "a!b,1,2,30,40," has five fields
        // and gets no note.
        if (fields.size() > 5) {
            note(line, "gauge" + two_digits(number) + ": the fields after the height are not used here");
            fields.resize(5);
        }
        // The first '!' divides the two names. A second one ends up in the gauge's name, where
        // is_name refuses it.
        auto bang = fields[0].find('!');
        if (bang == std::string::npos) fail_at(line, "'" + fields[0] + "' names no gauge: expected module!gauge");
        PanelGauge gauge;
        gauge.module = trim(fields[0].substr(0, bang));
        gauge.gauge = trim(fields[0].substr(bang + 1));
        if (!is_module_path(gauge.module))
            fail_at(line, "'" + gauge.module +
                              "' is not a module name (a file name, or one in a folder below the "
                              "gauges folder)");
        if (!is_name(gauge.gauge)) fail_at(line, "'" + gauge.gauge + "' is not a gauge name");
        // A position is a position: left of or above the window, the gauge
        // is drawn clipped to it.
        gauge.x = parse_whole(fields[1], line, "x", -kMaxPanelSize, kMaxPanelSize);
        gauge.y = parse_whole(fields[2], line, "y", -kMaxPanelSize, kMaxPanelSize);
        // An empty width or height is none given.
        if (fields.size() > 3 && !fields[3].empty()) gauge.width = parse_size(fields[3], line, "the width");
        if (fields.size() > 4 && !fields[4].empty()) gauge.height = parse_size(fields[4], line, "the height");
        // Width and height are 0 both when left out and when written as 0, so the fields are
        // looked at again: only a written 0 makes the gauge unseen, and a size left out stays
        // open.
        if ((fields.size() > 3 && !fields[3].empty() && gauge.width == 0) ||
            (fields.size() > 4 && !fields[4].empty() && gauge.height == 0)) {
            gauge.unseen = true;
            // A window that is not drawn already has its own note saying so, and its gauges add
            // none.
            if (window.drawn)
                note(line, "gauge" + two_digits(number) + " is " +
                               (gauge.width == 0 ? "0 pixels wide" : "0 pixels high") +
                               ": it runs, and nothing of it is drawn");
        }
        gauge.number = number;
        gauge.line = line;
        return gauge;
    }

    void name_listings() {
        std::set<std::string> modules, names;
        for (auto& window : layout_.windows)
            for (auto& gauge : window.gauges) {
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
        // The first window with an ident stays its owner, as emplace does not replace an entry, so
        // a third window is noted against the first and not the second. The pointers hold only
        // while the list of windows does not change.
        std::map<std::string, const PanelWindow*> owners;
        for (const auto& window : layout_.windows) {
            if (window.ident.empty()) continue;
            auto [owner, fresh] = owners.emplace(lower(window.ident), &window);
            if (!fresh)
                note(window.line, "[" + window.section + "] has the ident " + window.ident + " of [" +
                                      owner->second->section + "] (line " + std::to_string(owner->second->line) +
                                      "): the simulator opens only one of the two by it");
        }
    }
};

}  // namespace

// Makes a new Reader for each file, since read() moves the layout out of it.
PanelLayout read_sections(const std::string& text, const std::string& file) { return Reader(file).read(text); }

void check_inside(const PanelWindow& window, Notes& notes) {
    // A side of 0 here is a size still open, for example a height to come from the picture, and
    // there is no edge yet to measure against.
    if (!window.drawn || window.width <= 0 || window.height <= 0) return;
    for (const auto& gauge : window.gauges) {
        if (gauge.unseen || gauge.width == 0 || gauge.height == 0) continue;
        // An empty text means there is nothing to note about this gauge.
        std::string note = outside_note(gauge, window, gauge.width, gauge.height);
        if (!note.empty()) notes.emplace_back(gauge.line, note);
    }
}

}  // namespace panel_host::panel_text
