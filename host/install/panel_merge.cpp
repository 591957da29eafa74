// The merge of our gauges into a panel file: lines inserted where the
// format wants them, every existing byte left as it was.
#include "install/panel_merge.h"
#include "common/words.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "common/file_checks.h"
#include "common/pixel_box.h"
#include "install/board_areas.h"
#include "install/sim_folder.h"

namespace panel_host {

namespace {

// The file as lines, each with its own line end (the last may have none).
std::vector<std::string> lines_of(const std::string& text) {
    // Joined again in order, these pieces give back the text byte for byte, which is what lets the
    // merge leave existing lines alone. Empty text gives no lines, and no piece is ever an empty
    // string.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // With no newline left, the end is set to the last character, so the piece runs to the end
        // of the text and start becomes text.size(), which ends the loop.
        if (end == std::string::npos) end = text.size() - 1;
        lines.push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
    return lines;
}

// What a line says: without its line end, a byte-order mark, a comment
// and the blanks around.
std::string content_of(std::string line, bool first) {
    if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    // find gives npos for a missing marker, the largest value, so min picks whichever comment
    // marker comes first, or the whole line when there is neither.
    return trim(line.substr(0, std::min(line.find("//"), line.find(';'))));
}

// The panel file being edited. Questions about it go through content(), which works on a stripped
// copy, while the stored lines keep their comments, blanks and byte-order mark. Line indexes count
// from 0, and an insertion shifts the index of every line after it, so an index found earlier may
// no longer fit.
struct Lines {
    std::vector<std::string> lines;
    std::string eol = "\n";

    explicit Lines(const std::string& text) : lines(lines_of(text)) {
        // The first line that has a line end decides the style for all added lines, so a CRLF file
        // gets CRLF additions. Text with no line end at all keeps the default.
        for (const auto& line : lines)
            if (!line.empty() && line.back() == '\n') {
                eol = line.size() >= 2 && line[line.size() - 2] == '\r' ? "\r\n" : "\n";
                break;
            }
    }

    std::string content(std::size_t i) const { return content_of(lines[i], i == 0); }

    // `name` is written only when the line is a header, in lower case and trimmed, so "[ Window
    // Titles ]" gives "window titles". The length test keeps a lone "[" or "]" from counting.
    bool header(std::size_t i, std::string* name = nullptr) const {
        std::string c = content(i);
        bool is = c.size() >= 2 && c.front() == '[' && c.back() == ']';
        if (is && name != nullptr) *name = lower(trim(c.substr(1, c.size() - 2)));
        return is;
    }

    // The header line of the first section of that name (lower case).
    std::optional<std::size_t> section(const std::string& name) const {
        std::string found;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (header(i, &found) && found == name) return i;
        return std::nullopt;
    }

    // The last line of the section at `header` that says something.
    std::size_t last_entry(std::size_t at) const {
        // Starts at the header itself, so a section with no entries answers with its header line.
        // Blank and comment lines at the section's end are passed over: with the header at 10, an
        // entry at 12 and a blank at 13, the answer is 12 and new lines go in before the blank.
        std::size_t last = at;
        for (std::size_t i = at + 1; i < lines.size() && !header(i); ++i)
            if (!content(i).empty()) last = i;
        return last;
    }

    // Inserts `added` after line `after` (-1: at the end).
    void insert_after(std::size_t after, const std::vector<std::string>& added) {
        std::vector<std::string> with_ends;
        for (const auto& line : added) with_ends.push_back(line + eol);
        // Callers append by passing lines.size(). The old last line must be closed first, or the
        // first added line would run on from it.
        if (after + 1 >= lines.size()) {
            // A last line without its line end gets one; one cut after its
            // CR gets the LF that completes it.
            if (!lines.empty() && lines.back().back() != '\n') lines.back() += lines.back().back() == '\r' ? "\n" : eol;
            lines.insert(lines.end(), with_ends.begin(), with_ends.end());
            return;
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after + 1), with_ends.begin(), with_ends.end());
    }

    std::string text() const {
        std::string all;
        for (const auto& line : lines) all += line;
        return all;
    }
};

PixelBox box_of(const PanelGauge& gauge, const GaugeShape& shape) {
    PixelBox box{gauge.x, gauge.y, gauge.width, gauge.height};
    auto size = shape(gauge.module, gauge.gauge);
    if (box.width == 0) box.width = size ? size->first : 0;
    if (box.height == 0)
        box.height = size && size->first > 0 ? within_int(height_at_width(size->first, size->second, box.width))
                                             : box.width;  // a module not found: taken as square
    return box;
}

std::string gauge_line(int number, const OurGauge& gauge, const PixelBox& box) {
    return "gauge" + two_digits(number) + "=" + gauge.module + "!" + gauge.gauge + ", " + std::to_string(box.x) + ", " +
           std::to_string(box.y) + ", " + std::to_string(box.width);
}

// The gauge numbers a window section lists, as the simulator names them.
std::vector<std::pair<int, int>> gauge_numbers(const Lines& file, std::size_t header) {
    std::vector<std::pair<int, int>> numbers;  // number, line
    for (std::size_t i = header + 1; i < file.lines.size() && !file.header(i); ++i) {
        std::string c = file.content(i);
        auto equals = c.find('=');
        if (equals == std::string::npos) continue;
        std::string key = lower(trim(c.substr(0, equals)));
        // Seven characters are "gauge" and at least two digits, so "gauge3" is passed over.
        if (key.size() < 7 || key.rfind("gauge", 0) != 0) continue;
        std::string digits = key.substr(5);
        // Both tests must come before std::stoi, which throws on text that is no number and on a
        // value too large for an int; four digits fit.
        if (!std::all_of(digits.begin(), digits.end(),
                         [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }) ||
            digits.size() > 4)
            continue;
        int number = std::stoi(digits);
        // A number spelled otherwise than two_digits writes it is left out. The line is stored
        // counting from 1, ready for messages.
        if (two_digits(number) == digits) numbers.emplace_back(number, static_cast<int>(i) + 1);
    }
    return numbers;
}

// Places `gauges` on the window's plain board (board_areas.h) where none
// of `taken` lies, at the largest scale that fits them all; false when even
// at 30% of their size they do not fit.
bool place_free(const std::vector<OurGauge>& gauges, const PanelWindow& window, const BoardAreas& board,
                std::vector<PixelBox> taken, std::vector<PixelBox>& placed, double& scale) {
    const int width = window.width, height = window.height;
    constexpr int kStep = 5;
    // In whole steps of 5%, down to 30% itself.
    for (int percent = 100; percent >= 30; percent -= 5) {
        scale = percent / 100.0;
        placed.clear();
        std::vector<PixelBox> occupied = taken;
        bool all = true;
        for (const auto& gauge : gauges) {
            PixelBox want{0, 0, std::max(1, static_cast<int>(std::lround(gauge.width * scale))),
                          std::max(1, static_cast<int>(std::lround(gauge.height * scale)))};
            bool found = false;
            for (int y = 0; !found && y + want.height <= height; y += kStep)
                for (int x = 0; !found && x + want.width <= width; x += kStep) {
                    PixelBox at{x, y, want.width, want.height};
                    if (board.plain(at) && std::none_of(occupied.begin(), occupied.end(),
                                                        [&](const PixelBox& b) { return b.intersects(at); })) {
                        placed.push_back(at);
                        occupied.push_back(at);
                        found = true;
                    }
                }
            if (!found) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

// Whether a window of our ident holds our gauges already.
bool holds_our_window(const PanelLayout& layout, const OurLayout& ours, PanelMerge& merge) {
    for (const auto& window : layout.windows)
        if (!window.ident.empty() && lower(window.ident).rfind(lower(ours.ident), 0) == 0) {
            merge.said.push_back("[" + window.section + "] (ident " + window.ident + ") holds our gauges already");
            return true;
        }
    return false;
}

// Our gauges the panel does not list yet, each one it lists noted as
// kept; none, with `merge.error` set, where an added gauge would come
// after one the panel lists that must follow it in panel order.
std::vector<OurGauge> gauges_to_add(const PanelLayout& layout, const OurLayout& ours, PanelMerge& merge) {
    std::map<std::string, const PanelGauge*> listed;  // lower-case module -> first listing
    for (const auto& window : layout.windows)
        for (const auto& gauge : window.gauges) listed.emplace(lower(gauge.module), &gauge);
    std::vector<OurGauge> adding;
    for (const auto& gauge : ours.gauges) {
        auto found = listed.find(lower(gauge.module));
        if (found == listed.end()) {
            adding.push_back(gauge);
            continue;
        }
        merge.kept.push_back(gauge.module + " is listed already (line " + std::to_string(found->second->line) +
                             "): left as it stands, not listed again");
    }
    auto is_adding = [&](const std::string& module) {
        return std::any_of(adding.begin(), adding.end(),
                           [&](const OurGauge& g) { return lower(g.module) == lower(module); });
    };
    for (const auto& [first, second] : ours.first_before) {
        auto kept_second = listed.find(lower(second));
        if (is_adding(first) && kept_second != listed.end()) {
            merge.error = layout.file + ":" + std::to_string(kept_second->second->line) + ": the panel lists " +
                          second + " without " + first + " before it, and an added " + first +
                          " would come after it in panel order; list " + first + " before line " +
                          std::to_string(kept_second->second->line) + " first";
            return {};
        }
    }
    return adding;
}

// The number the first gauge added to the main window takes: the one
// after its gauges, which must follow one another without a gap (the
// simulator reads none after a gap, and ours would wake the lines past it);
// empty, with `merge.error` set, where they do not.
std::optional<int> next_main_gauge(const Lines& file, std::size_t header, const PanelLayout& layout,
                                   const PanelWindow& main, PanelMerge& merge) {
    auto numbers = gauge_numbers(file, header);
    std::set<int> used;
    for (auto [number, line] : numbers) used.insert(number);
    int next = 0;
    while (used.count(next) != 0) ++next;
    const std::string section = "[" + main.section + "]";
    for (auto [number, line] : numbers)
        if (number > next) {
            merge.error = layout.file + ":" + std::to_string(line) + ": " + section + " has no gauge" +
                          two_digits(next) + ", so the simulator reads no gauge after it; a gauge added now would be " +
                          "gauge" + two_digits(next) + " and wake the lines after the gap. Number " + section +
                          "'s gauges without a gap first, or leave out --main to add a window of our own";
            return std::nullopt;
        }
    return next;
}

// A window the pilot sees drawn: on the screen, not the virtual cockpit's,
// of a size.
bool has_board(const PanelWindow& window) {
    return !window.virtual_cockpit && window.drawn && window.width > 0 && window.height > 0;
}

std::string named(const PanelWindow& window) {
    return "[" + window.section + "]" + (window.title.empty() ? "" : " \"" + window.title + "\"");
}

// The window --main puts our gauges on: the main window the pilot sees in
// flight. That is [Window00] where it is shown from the start, as the
// simulator's main panel is; where the file hides it (or has none, or
// one without a size), the largest window shown from the start, the
// lowest number of those as large: a panel that keeps its main window
// hidden shows the one flown with in its place, beside pop-ups that stay
// open (a compass, a radio), and that one is the widest along the screen.
// Null, with `merge.error` set, where no window is shown with a board.
const PanelWindow* main_window_of(const PanelLayout& layout, PanelMerge& merge) {
    auto zero = std::find_if(layout.windows.begin(), layout.windows.end(),
                             [](const PanelWindow& w) { return !w.virtual_cockpit && w.number == 0; });
    const PanelWindow* first = zero == layout.windows.end() ? nullptr : &*zero;
    if (first != nullptr && first->visible && has_board(*first)) {
        merge.said.push_back("our gauges go on " + named(*first) + ", the main window, shown in flight");
        return first;
    }
    const PanelWindow* largest = nullptr;
    auto area = [](const PanelWindow& w) { return static_cast<long long>(w.width) * w.height; };
    for (const auto& window : layout.windows)
        if (window.visible && has_board(window) && (largest == nullptr || area(window) > area(*largest)))
            largest = &window;
    std::string why_not_00 = first == nullptr     ? "the panel has no [Window00]"
                             : !has_board(*first) ? "[Window00] has no board: it is of size 0"
                                                  : "[Window00] is hidden (visible=0)";
    if (largest != nullptr) {
        merge.said.push_back("our gauges go on " + named(*largest) + ", the largest window shown in flight (" +
                             why_not_00 + ")");
        return largest;
    }
    std::string hidden, sizeless, cockpit;
    auto add = [](std::string& list, const std::string& section) { list += (list.empty() ? "" : ", ") + section; };
    for (const auto& window : layout.windows)
        add(window.virtual_cockpit ? cockpit : !has_board(window) ? sizeless : hidden, window.section);
    std::string which;
    if (!hidden.empty()) which += "hidden (visible=0): " + hidden;
    if (!sizeless.empty()) which += (which.empty() ? "" : "; ") + std::string("of size 0: ") + sizeless;
    if (!cockpit.empty()) which += (which.empty() ? "" : "; ") + std::string("the virtual cockpit's: ") + cockpit;
    merge.error = layout.file + ": no 2D window of this panel is shown in flight for --main to put our gauges on (" +
                  (which.empty() ? std::string("it has no window") : which) + "); use the pop-up (omit --main)";
    return nullptr;
}

// `adding` on the main window the pilot sees (main_window_of), only over
// its plain opaque board and where none of its gauges sits, at the largest
// scale that fits them all.
void add_to_main_window(Lines& file, const PanelLayout& layout, const OurLayout& ours,
                        const std::vector<OurGauge>& adding, const GaugeShape& shape, PanelMerge& merge) {
    const PanelWindow* main = main_window_of(layout, merge);
    if (main == nullptr) return;
    auto header = file.section(lower(main->section));
    if (!header) {
        merge.error = layout.file + ": [" + main->section + "] cannot be found again in the file's lines";
        return;
    }
    std::optional<int> next = next_main_gauge(file, *header, layout, *main, merge);
    if (!next) return;
    // A picture that stands beside the panel but cannot be read here is
    // still the board the simulator shows: where it lets the outside show
    // is not known.
    for (const PanelPicture* picture : {&main->picture, &main->picture_1024})
        if (!picture->file.empty() && !picture->bitmap &&
            !find_in_folder(folder_of(layout.file), picture->file).empty()) {
            merge.error = layout.file + ": the picture of [" + main->section + "], " + picture->file +
                          ", cannot be read here, so where it is see-through is not known; use the pop-up (omit "
                          "--main), or save the picture uncompressed in 8, 24 or 32 bits";
            return;
        }
    std::vector<PixelBox> taken;
    for (const auto& gauge : main->gauges) taken.push_back(box_of(gauge, shape));
    std::vector<PixelBox> placed;
    double scale = 1.0;
    if (!place_free(adding, *main, BoardAreas(*main), taken, placed, scale)) {
        merge.error = layout.file + ": no free board big enough for " + std::to_string(adding.size()) + " gauges on " +
                      main->section + " (" + std::to_string(main->width) + "x" + std::to_string(main->height) +
                      ": its plain opaque board, clear of its own gauges and painted controls, holds them not even "
                      "at 30% of their size); use the pop-up (omit --main)";
        return;
    }
    std::vector<std::string> added = {"// " + ours.title + ", added by gauge-install"};
    for (std::size_t i = 0; i < adding.size(); ++i)
        added.push_back(gauge_line(*next + static_cast<int>(i), adding[i], placed[i]));
    file.insert_after(file.last_entry(*header), added);
    char at_scale[32];
    std::snprintf(at_scale, sizeof at_scale, "%.0f%%", scale * 100);
    merge.said.push_back("[" + main->section + "]: gauge" + two_digits(*next) + " to gauge" +
                         two_digits(*next + static_cast<int>(adding.size()) - 1) +
                         " added on its plain board where no gauge sits, at " + at_scale + " of their size");
    merge.text = file.text();
}

// The number of a pop-up of our own: the next after every window and
// every title of [Window Titles], and never 00. Window00 is the main
// window, the one shown in flight: in a panel of the virtual cockpit alone
// a pop-up of that number would be taken for the 2D panel and shown over
// the cockpit. Ours is then Window01, the first pop-up's number.
int next_window_number(const Lines& file, const PanelLayout& layout) {
    int number = -1;
    for (const auto& window : layout.windows)
        if (!window.virtual_cockpit) number = std::max(number, window.number);
    if (auto titles = file.section("window titles"))
        for (std::size_t i = *titles + 1; i < file.lines.size() && !file.header(i); ++i) {
            std::string c = lower(file.content(i));
            if (c.rfind("window", 0) != 0) continue;
            std::string digits;
            for (std::size_t k = 6; k < c.size() && std::isdigit(static_cast<unsigned char>(c[k])); ++k) digits += c[k];
            if (!digits.empty() && digits.size() <= 4) number = std::max(number, std::stoi(digits));
        }
    return std::max(1, number + 1);
}

// `adding` in a pop-up of our own at the end of the file, hidden until
// opened from the window menu, with its title in [Window Titles] (made
// where the panel has none).
void add_pop_up(Lines& file, const PanelLayout& layout, const OurLayout& ours, const std::vector<OurGauge>& adding,
                PanelMerge& merge) {
    const int number = next_window_number(file, layout);
    if (number > 99) {
        merge.error = layout.file + ": has windows up to Window99: there is no two-digit number left for ours";
        return;
    }
    if (number == 1 && std::none_of(layout.windows.begin(), layout.windows.end(),
                                    [](const PanelWindow& w) { return !w.virtual_cockpit && w.number == 0; }))
        merge.said.push_back(
            "the panel has no [Window00]: ours is Window01, as Window00 would make it the main "
            "window shown in flight");
    std::set<std::string> idents;
    for (const auto& window : layout.windows) idents.insert(lower(window.ident));
    std::string ident = ours.ident;
    for (int again = 2; idents.count(lower(ident)) != 0; ++again) ident = ours.ident + "_" + std::to_string(again);
    const std::string section = "Window" + two_digits(number);

    std::vector<std::string> window = {"",
                                       "// " + ours.title + ", added by gauge-install: opened from the window menu",
                                       "[" + section + "]",
                                       "file=" + ours.picture,
                                       "size_mm=" + std::to_string(ours.width) + "," + std::to_string(ours.height),
                                       "background_color=" + std::to_string(ours.colour[0]) + "," +
                                           std::to_string(ours.colour[1]) + "," + std::to_string(ours.colour[2]),
                                       "position=7",
                                       "window_size_ratio=1.000",
                                       "visible=0",
                                       "ident=" + ident,
                                       ""};
    for (std::size_t i = 0; i < adding.size(); ++i)
        window.push_back(gauge_line(static_cast<int>(i), adding[i],
                                    PixelBox{adding[i].x, adding[i].y, adding[i].width, adding[i].height}));
    const std::string title_line = section + "=" + ours.title;
    if (auto titles = file.section("window titles")) {
        file.insert_after(file.last_entry(*titles), {title_line});
        file.insert_after(file.lines.size(), window);
    } else {
        std::vector<std::string> with_titles = {"", "[Window Titles]", title_line};
        with_titles.insert(with_titles.end(), window.begin(), window.end());
        file.insert_after(file.lines.size(), with_titles);
        merge.said.push_back("the panel had no [Window Titles]: one is added, naming our window");
    }
    merge.said.push_back("[" + section + "] \"" + ours.title + "\" added, ident " + ident + ", visible=0, " +
                         std::to_string(adding.size()) + " gauges on " + ours.picture);
    merge.needs_picture = true;
    merge.text = file.text();
}

// The merged panel read again: a module that must come first, listed only
// after where an added one that needs it went in panel order (the fuel
// switch kept in a later window or a virtual cockpit's texture, our
// selector added before it), refuses the merge.
void check_order(const PanelLayout& layout, const OurLayout& ours, const std::vector<OurGauge>& adding,
                 PanelMerge& merge) {
    PanelRead merged = parse_panel(merge.text, layout.file);
    if (!merged.ok()) return;
    struct Listing {
        int order = -1;
        const PanelGauge* gauge = nullptr;
        const PanelWindow* window = nullptr;
    };
    auto first_listing = [](const PanelLayout& panel, const std::string& module) {
        int order = 0;
        for (const auto& window : panel.windows)
            for (const auto& gauge : window.gauges) {
                if (lower(gauge.module) == lower(module)) return Listing{order, &gauge, &window};
                ++order;
            }
        return Listing{};
    };
    for (const auto& pair : ours.first_before) {
        // Named apart: a lambda may not take a structured binding here.
        const std::string& first = pair.first;
        const std::string& second = pair.second;
        bool adds_second = std::any_of(adding.begin(), adding.end(),
                                       [&](const OurGauge& g) { return lower(g.module) == lower(second); });
        if (!adds_second) continue;
        Listing kept = first_listing(layout, first);
        Listing first_now = first_listing(merged.layout, first), second_now = first_listing(merged.layout, second);
        if (kept.gauge == nullptr || first_now.order < 0 || second_now.order < 0 || first_now.order < second_now.order)
            continue;
        merge.error = layout.file + ":" + std::to_string(kept.gauge->line) + ": the panel lists " + first + " in [" +
                      kept.window->section + "], which comes after [" + second_now.window->section +
                      "], where the added " + second + " would go, in panel order, and " + second + " binds what " +
                      first + " publishes as it starts; list " + first + " in a window before it first";
        merge.text.clear();
        return;
    }
}

}  // namespace

PanelMerge merge_panel(const std::string& text, const PanelLayout& layout, const OurLayout& ours, bool main_window,
                       const GaugeShape& shape) {
    PanelMerge merge;
    // Ours already there: a window of our ident, or each of our modules
    // listed somewhere.
    if (holds_our_window(layout, ours, merge)) {
        merge.already = true;
        merge.text = text;
        return merge;
    }
    std::vector<OurGauge> adding = gauges_to_add(layout, ours, merge);
    if (!merge.ok()) return merge;
    if (adding.empty()) {
        merge.already = true;
        merge.said.push_back("the panel lists every one of our gauges already");
        merge.text = text;
        return merge;
    }
    Lines file(text);
    if (main_window)
        add_to_main_window(file, layout, ours, adding, shape, merge);
    else
        add_pop_up(file, layout, ours, adding, merge);
    if (merge.ok()) check_order(layout, ours, adding, merge);
    return merge;
}

// Works for a text made from `before` purely by inserting lines, as merge_panel does. It has no
// way to show a removed or altered line, and equal texts give just the two label lines.
std::string added_lines_diff(const std::string& before, const std::string& after, const std::string& label) {
    // Line ends are dropped before comparing, so a last line that merely gained its line end
    // counts as unchanged.
    auto shown = [](std::string line) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        return line;
    };
    std::vector<std::string> old_lines = lines_of(before), new_lines = lines_of(after);
    // Which new lines are added: the old ones appear in order among them.
    std::vector<bool> added(new_lines.size(), true);
    // Each old line is paired with the earliest equal new line still free. If an added blank
    // stands before an old blank, the first is taken as old and the second as added, which reads
    // differently but describes the same result.
    for (std::size_t o = 0, n = 0; o < old_lines.size() && n < new_lines.size(); ++n)
        if (shown(new_lines[n]) == shown(old_lines[o])) {
            added[n] = false;
            ++o;
        }
    constexpr std::size_t kContext = 2;
    std::string diff = "--- " + label + "\n+++ " + label + "\n";
    std::size_t n = 0;
    while (n < new_lines.size()) {
        if (!added[n]) {
            ++n;
            continue;
        }
        std::size_t begin = n >= kContext ? n - kContext : 0, end = n;
        // A hunk runs while the next added line is within two contexts.
        for (;;) {
            while (end < new_lines.size() && added[end]) ++end;
            // Looks past up to four unchanged lines for another addition. With four between them
            // the two contexts would meet, so the hunks are joined; with five, the next hunk
            // begins one line after this one stops, and no line is printed twice.
            std::size_t next = end;
            while (next < new_lines.size() && !added[next] && next - end < 2 * kContext) ++next;
            if (next < new_lines.size() && added[next]) {
                end = next;
                continue;
            }
            break;
        }
        std::size_t stop = std::min(new_lines.size(), end + kContext);
        std::size_t old_start = 0, old_count = 0, new_count = stop - begin;
        for (std::size_t i = 0; i < begin; ++i) old_start += added[i] ? 0 : 1;
        for (std::size_t i = begin; i < stop; ++i) old_count += added[i] ? 0 : 1;
        diff += "@@ -" + std::to_string(old_start + 1) + "," + std::to_string(old_count) + " +" +
                std::to_string(begin + 1) + "," + std::to_string(new_count) + " @@\n";
        for (std::size_t i = begin; i < stop; ++i) diff += (added[i] ? "+" : " ") + shown(new_lines[i]) + "\n";
        // The lines from `end` to `stop` are context already printed and hold no addition, so the
        // search resumes after them.
        n = stop;
    }
    return diff;
}

}  // namespace panel_host
