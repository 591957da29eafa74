// The panel author's overlay (overlay.h): mouse boxes, pivots and
// calibration rows drawn over a finished frame, in 5x7 letters.
#include "render/overlay.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "common/scenario_words.h"
#include "panel/gauge_view.h"

namespace panel_host {

namespace {

// 5x7 letters, a row of five columns each ('#' set); lower case is drawn
// in capitals.
const std::map<char, const char*>& font() {
    // Each glyph is one string of 35 characters, seven rows of five from the top, so the dot at a
    // row and column is character row * 5 + column. For '1' the first five, "  #  ", are its top
    // row. draw_label reads all 35 without testing the length, so a new glyph needs its trailing
    // blanks too.
    static const std::map<char, const char*> glyphs = {
        {'0', " ### #   ##  ### # ###  ##   # ### "}, {'1', "  #   ##    #    #    #    #   ### "},
        {'2', " ### #   #    #   #   #   #   #####"}, {'3', "#####   #   #     #     ##   # ### "},
        {'4', "   #   ##  # # #  # #####   #    # "}, {'5', "######    ####     #    ##   # ### "},
        {'6', "  ##  #   #    #### #   ##   # ### "}, {'7', "#####    #   #   #   #    #    #   "},
        {'8', " ### #   ##   # ### #   ##   # ### "}, {'9', " ### #   ##   # ####    #   #  ##  "},
        {'.', "                         ##   ##   "}, {'-', "               ###                 "},
        {'+', "       #    #  #####  #    #       "}, {':', "      ##   ##        ##   ##       "},
        {'_', "                              #####"}, {'!', "  #    #    #    #    #         #  "},
        {'A', " ### #   ##   #######   ##   ##   #"}, {'B', "#### #   ##   ##### #   ##   ##### "},
        {'C', " ### #   ##    #    #    #   # ### "}, {'D', "#### #   ##   ##   ##   ##   ##### "},
        {'E', "######    #    #### #    #    #####"}, {'F', "######    #    #### #    #    #    "},
        {'G', " ### #   ##    # ####   ##   # ####"}, {'H', "#   ##   ##   #######   ##   ##   #"},
        {'I', " ###   #    #    #    #    #   ### "}, {'J', "  ###   #    #    #    # #  #  ##  "},
        {'K', "#   ##  # # #  ##   # #  #  # #   #"}, {'L', "#    #    #    #    #    #    #####"},
        {'M', "#   ### ### # ##   ##   ##   ##   #"}, {'N', "#   ###  ## # ##  ###   ##   ##   #"},
        {'O', " ### #   ##   ##   ##   ##   # ### "}, {'P', "#### #   ##   ##### #    #    #    "},
        {'Q', " ### #   ##   ##   ## # ##  #  ## #"}, {'R', "#### #   ##   ##### # #  #  # #   #"},
        {'S', " ####    #     ###     #    #####  "}, {'T', "#####  #    #    #    #    #    #  "},
        {'U', "#   ##   ##   ##   ##   ##   # ### "}, {'V', "#   ##   ##   ##   ##   # # #   #  "},
        {'W', "#   ##   ##   ## # ## # ## # # # # "}, {'X', "#   ##   # # #   #   # # #   ##   #"},
        {'Y', "#   ##   # # #   #    #    #    #  "}, {'Z', "#####    #   #   #   #   #    #####"},
    };
    return glyphs;
}

// pixman fills with premultiplied colour.
pixman_color_t colour_of(std::uint32_t argb) {
    // Times 0x101 spreads 8 bits over 16 evenly: 0xFF becomes 0xFFFF and 0x80 becomes 0x8080.
    auto channel = [argb](int shift) { return static_cast<std::uint16_t>(((argb >> shift) & 0xFF) * 0x101); };
    double alpha = ((argb >> 24) & 0xFF) / 255.0;
    // Alpha itself goes in unscaled: 0xB0000000 gives three zero channels and an alpha of 0xB0B0.
    return pixman_color_t{static_cast<std::uint16_t>(channel(16) * alpha),
                          static_cast<std::uint16_t>(channel(8) * alpha),
                          static_cast<std::uint16_t>(channel(0) * alpha), channel(24)};
}

// pixman fills an opaque colour without clipping to the image: the boxes
// are held inside it here.
void fill(Image& image, const std::vector<pixman_box32_t>& boxes, std::uint32_t argb) {
    std::vector<pixman_box32_t> inside;
    for (auto b : boxes) {
        b.x1 = std::max(b.x1, 0);
        b.y1 = std::max(b.y1, 0);
        b.x2 = std::min(b.x2, image.width());
        b.y2 = std::min(b.y2, image.height());
        // A box wholly outside comes out of the clamping empty or reversed (x from -5 to -2
        // becomes 0 to -2) and is dropped here.
        if (b.x1 < b.x2 && b.y1 < b.y2) inside.push_back(b);
    }
    if (inside.empty()) return;
    pixman_color_t colour = colour_of(argb);
    pixman_image_fill_boxes(PIXMAN_OP_OVER, image.get(), &colour, static_cast<int>(inside.size()), inside.data());
}

// The top and bottom rows take the corners and the sides run only between them, so on a box of at
// least two pixels each way no pixel is blended twice. From (0, 0) to (4, 6) the rows are 0 and 6
// and the sides cover rows 1 to 5.
void outline(Image& image, int x1, int y1, int x2, int y2, std::uint32_t argb) {
    // x2, y2 inclusive.
    fill(image,
         {{x1, y1, x2 + 1, y1 + 1}, {x1, y2, x2 + 1, y2 + 1}, {x1, y1 + 1, x1 + 1, y2}, {x2, y1 + 1, x2 + 1, y2}},
         argb);
}

// A text in lines of at most `most` letters, broken at its blanks; a word
// longer than a line is cut.
std::vector<std::string> wrapped(const std::string& text, std::size_t most) {
    // `most` must be at least 1: at 0 the cutting loop below would never shorten the word. With
    // `most` 3, "AB CDEFGH I" gives AB, CDE, FGH and I.
    std::vector<std::string> lines;
    std::string line, word;
    auto flush_word = [&]() {
        while (word.size() > most) {
            // The line so far goes out first, to keep the words in order; a cut word never shares
            // a line with the one before it.
            if (!line.empty()) lines.push_back(line), line.clear();
            lines.push_back(word.substr(0, most));
            word.erase(0, most);
        }
        // A run of blanks comes here with no word, so it counts as a single break and leaves no
        // empty line.
        if (word.empty()) return;
        // The 1 is the blank that would join the word to the line.
        if (!line.empty() && line.size() + 1 + word.size() > most) lines.push_back(line), line.clear();
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    };
    for (char c : text) {
        if (c == ' ')
            flush_word();
        else
            word.push_back(c);
    }
    // The last word has no blank after it to flush it.
    flush_word();
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Null for a cursor without a name here; draw_overlay then writes its number instead.
const char* cursor_name(int cursor) {
    switch (cursor) {
        case CursorNone: return "none";
        case CursorUpArrow: return "up";
        case CursorDownArrow: return "down";
        case CursorHand: return "hand";
        default: return nullptr;
    }
}

}  // namespace

// (x, y) is the top-left dot of the first letter; the dark backing reaches one pixel further on
// every side. Parts past the image are cut off by fill.
void draw_label(Image& image, int x, int y, const std::string& text, std::uint32_t colour) {
    if (text.empty()) return;
    // Six pixels a letter: five columns and a gap. Three letters at x = 10 cover columns 10 to 26,
    // and the backing 9 to 27.
    int width = static_cast<int>(text.size()) * 6 + 1;
    fill(image, {{x - 1, y - 1, x + width - 1, y + 8}}, 0xB0000000u);
    std::vector<pixman_box32_t> dots;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        int left = x + static_cast<int>(i) * 6;
        if (c == ' ') continue;
        auto glyph = font().find(c);
        // A character the font lacks shows as a hollow box of a letter's size, so it still takes
        // its place in the text.
        if (glyph == font().end()) {
            outline(image, left, y, left + 4, y + 6, colour);
            continue;
        }
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (glyph->second[row * 5 + column] == '#')
                    dots.push_back({left + column, y + row, left + column + 1, y + row + 1});
    }
    // The dots of all the letters go to pixman in one call; a text of blanks alone leaves none,
    // and fill returns at once.
    fill(image, dots, colour);
}

void mark_box(Image& image, const PixelBox& box, const PixelBox& within, const std::string& text, MarkKind kind) {
    // The edge is drawn round the part that shows, so a box cut off by its limits still has a
    // closed outline. The far sides x1 and y1 are exclusive, unlike those outline takes.
    const PixelBox shown = box.clipped_to(within).clipped_to(PixelBox{0, 0, image.width(), image.height()});
    if (shown.empty()) return;
    const int x = shown.x, y = shown.y, x1 = shown.x + shown.width, y1 = shown.y + shown.height;
    const std::uint32_t edge = kind == MarkKind::other_kind ? kMarkOtherEdge
                               : kind == MarkKind::outside  ? kMarkOutsideEdge
                                                            : kMarkEdge;
    const std::uint32_t wash = kind == MarkKind::other_kind ? kMarkOtherFill
                               : kind == MarkKind::outside  ? 0
                                                            : kMarkFill;
    // The wash goes down before the edge and the text, which would otherwise be tinted by it.
    if (wash != 0) fill(image, {{x, y, x1, y1}}, wash);
    fill(image,
         {{x, y, x1, y + kMarkEdgeWidth},
          {x, y1 - kMarkEdgeWidth, x1, y1},
          {x, y, x + kMarkEdgeWidth, y1},
          {x1 - kMarkEdgeWidth, y, x1, y1}},
         edge);
    // As many letters a line as the box holds inside its edge; none where
    // not one fits.
    const int most = (shown.width - 2 * kMarkEdgeWidth - 3) / 6;
    // This also keeps the precondition of wrapped, which needs room for one letter.
    if (most < 1) return;
    int line_y = y + kMarkEdgeWidth + 3;
    for (const auto& line : wrapped(text, static_cast<std::size_t>(most))) {
        // A label's backing ends just above line_y + 8. Lines that would run into the bottom edge
        // are left out, so a long text loses its end.
        if (line_y + 8 > y1 - kMarkEdgeWidth) break;
        draw_label(image, x + kMarkEdgeWidth + 3, line_y, line, 0xFFFFFFFF);
        // The backing is nine rows high, which leaves one row between lines.
        line_y += 10;
    }
}

void mark_box(Image& image, int x, int y, int width, int height, const std::string& text) {
    mark_box(image, PixelBox{x, y, width, height}, PixelBox{0, 0, image.width(), image.height()}, text);
}

// The colours named here must stay in step with those mark_box picks for each kind.
const char* mark_legend(MarkKind kind) {
    switch (kind) {
        case MarkKind::other_kind: return "blue: a gauge of another kind, which this tool does not run";
        case MarkKind::outside: return "orange: reaches past its window's edge, cut off there";
        default: return "red: left out";
    }
}

// Gauges are drawn in the order given, so where two overlap the later one's marks lie on top.
// Positions are in each gauge's background pixels, scaled to its placed size.
void draw_overlay(Image& image, const PanelHost& host, const std::vector<OverlayGauge>& gauges) {
    for (const auto& placed : gauges) {
        const GaugeView g(host, placed.gauge);
        double sx = double(placed.width) / g.background_width(), sy = double(placed.height) / g.background_height();
        // A background pixel's centre in frame pixels.
        auto px = [&](double x) { return placed.x + static_cast<int>(std::floor((x + 0.5) * sx)); };
        // With placed.y 50 and a scale of 2, background row 10 covers frame rows 70 and 71, and
        // its centre gives 50 + floor(21) = 71.
        auto py = [&](double y) { return placed.y + static_cast<int>(std::floor((y + 0.5) * sy)); };

        // Calibration rows: a dot at each row's point, its value outward of it.
        for (int i = 0; i < g.element_count(); ++i) {
            if (g.element(i).kind != ELEMENT_TYPE_NEEDLE) continue;
            for (const auto& row : g.calibration(i)) {
                int x = px(row.point.x), y = py(row.point.y);
                fill(image, {{x - 1, y - 1, x + 2, y + 2}}, kOverlayRowColour);
                // Frame rows grow downward, so 0 degrees points right and 90 points down.
                double radians = row.direction_degrees * 3.14159265358979323846 / 180.0;
                std::string text = number_text(row.value);
                int width = static_cast<int>(text.size()) * 6;
                // The text's centre moves out by half its width plus 6 across but only 9 down, as
                // a label is wider than it is high. Two letters (width 12) at 0 degrees start at x
                // + 6, y - 3; at 90 degrees at x - 6, y + 6.
                int lx = x + static_cast<int>(std::lround(std::cos(radians) * (width / 2 + 6))) - width / 2;
                int ly = y + static_cast<int>(std::lround(std::sin(radians) * 9)) - 3;
                draw_label(image, lx, ly, text, kOverlayRowColour);
            }
        }
        // Mouse boxes: outlined, the cursor's name inside the top-left corner.
        for (const auto& row : g.mouse_rows()) {
            if (row.box.width <= 0 || row.box.height <= 0) continue;
            int x1 = placed.x + static_cast<int>(std::floor(row.box.x * sx));
            int y1 = placed.y + static_cast<int>(std::floor(row.box.y * sy));
            // Rounding the start down and the end up takes in every frame pixel the box touches;
            // the 1 off is for outline's inclusive corner. At a scale of 1.5, a box at 3 of width
            // 3 covers columns 4 to 8.
            int x2 = placed.x + static_cast<int>(std::ceil((double(row.box.x) + row.box.width) * sx)) - 1;
            int y2 = placed.y + static_cast<int>(std::ceil((double(row.box.y) + row.box.height) * sy)) - 1;
            outline(image, x1, y1, x2, y2, kOverlayBoxColour);
            const char* name = cursor_name(row.cursor);
            // Two pixels in, the label's backing begins right beside the one-pixel outline and
            // leaves it visible.
            draw_label(image, x1 + 2, y1 + 2, name != nullptr ? name : std::to_string(row.cursor), kOverlayBoxColour);
        }
        // Pivots last, over the boxes: a cross two pixels thick on each needle's.
        for (int i = 0; i < g.element_count(); ++i) {
            const PlacedElement element = g.element(i);
            if (element.kind != ELEMENT_TYPE_NEEDLE) continue;
            int x = px(element.position.x), y = py(element.position.y);
            fill(image, {{x - 6, y - 1, x + 7, y + 1}, {x - 1, y - 6, x + 1, y + 7}}, kOverlayPivotColour);
        }
    }
}

}  // namespace panel_host
