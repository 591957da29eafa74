// The pairing address's QR code as a terminal shows it: read back module by
// module from the text drawn, it is libqrencode's own symbol for the
// address, inside a light quiet zone of four modules, in each look (half
// blocks or ASCII, with colours or without).
#include <gtest/gtest.h>
#include <qrencode.h>

#include <memory>
#include <string>
#include <vector>

#include "serve/qr_code.h"

namespace {

using namespace panel_host;
using Modules = std::vector<std::vector<bool>>;  // [row][column], true: dark

// The symbol libqrencode makes of `text` at level M, without a quiet zone.
Modules library_symbol(const std::string& text) {
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1),
                                                    QRcode_free);
    Modules modules(code->width, std::vector<bool>(code->width));
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x) modules[y][x] = (code->data[y * code->width + x] & 1) != 0;
    return modules;
}

// One cell of a line of text: its character and its background colour.
struct Cell {
    std::string glyph;
    int background = -1;  // the SGR number, -1 the terminal's own
    int foreground = -1;
};

std::vector<std::vector<Cell>> cells(const std::string& drawn) {
    std::vector<std::vector<Cell>> lines(1);
    int background = -1, foreground = -1;
    for (std::size_t i = 0; i < drawn.size();) {
        if (drawn[i] == '\n') {
            lines.emplace_back();
            ++i;
        } else if (drawn.compare(i, 2, "\x1b[") == 0) {
            std::size_t end = drawn.find('m', i);
            std::string codes = drawn.substr(i + 2, end - i - 2);
            for (std::size_t at = 0; at <= codes.size();) {
                std::size_t next = codes.find(';', at);
                int code = std::stoi(codes.substr(at, next - at));
                if (code == 0) background = foreground = -1;
                if (code >= 30 && code <= 37) foreground = code;
                if (code >= 40 && code <= 47) background = code;
                if (code >= 100 && code <= 107) background = code;
                if (next == std::string::npos) break;
                at = next + 1;
            }
            i = end + 1;
        } else {
            // One character of UTF-8.
            std::size_t length = (drawn[i] & 0x80) == 0 ? 1 : (drawn[i] & 0xE0) == 0xC0 ? 2 : 3;
            lines.back().push_back(Cell{drawn.substr(i, length), background, foreground});
            i += length;
        }
    }
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

// Whether a cell's (upper, lower) halves show ink: black text on white, or
// the terminal's own ink without colours.
std::pair<bool, bool> halves(const Cell& cell, bool colour) {
    if (colour) {
        EXPECT_EQ(cell.background, 107) << "white behind the code";
        EXPECT_EQ(cell.foreground, 30) << "black ink";
    }
    if (cell.glyph == "\u2588") return {true, true};
    if (cell.glyph == "\u2580") return {true, false};
    if (cell.glyph == "\u2584") return {false, true};
    EXPECT_EQ(cell.glyph, " ");
    return {false, false};
}

// The modules the text shows, quiet zone and all.
Modules read_back(const std::string& drawn, QrLook look) {
    Modules modules;
    for (const auto& line : cells(drawn)) {
        if (look.half_blocks) {
            std::vector<bool> upper, lower;
            for (const Cell& cell : line) {
                auto [top, bottom] = halves(cell, look.colour);
                upper.push_back(top);
                lower.push_back(bottom);
            }
            modules.push_back(upper);
            modules.push_back(lower);
            continue;
        }
        std::vector<bool> row;
        EXPECT_EQ(line.size() % 2, 0u) << "two characters a module";
        for (std::size_t x = 0; x + 1 < line.size(); x += 2) {
            const Cell &left = line[x], &right = line[x + 1];
            if (look.colour) {
                // Spaces on black or white.
                EXPECT_EQ(left.glyph + right.glyph, "  ");
                EXPECT_EQ(left.background, right.background);
                EXPECT_TRUE(left.background == 40 || left.background == 107) << left.background;
                row.push_back(left.background == 40);
            } else {
                std::string module = left.glyph + right.glyph;
                EXPECT_TRUE(module == "##" || module == "  ") << module;
                row.push_back(module == "##");
            }
        }
        modules.push_back(row);
    }
    return modules;
}

TEST(QrCode, ShowsTheLibrarysSymbolInsideItsQuietZone) {
    ASSERT_TRUE(qr_codes_drawn());
    const std::string addresses[] = {
        "http://192.168.100.200:65535/?token=AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_abcde",
        "http://127.0.0.1:8018/?token=x",
    };
    const QrLook looks[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const std::string& address : addresses) {
        Modules symbol = library_symbol(address);
        const std::size_t side = symbol.size() + 8;  // four light modules each side
        for (const QrLook& look : looks) {
            SCOPED_TRACE(address + (look.half_blocks ? " half blocks" : " ASCII") +
                         (look.colour ? " in colour" : " without colour"));
            Modules shown = read_back(terminal_qr(address, look), look);
            // Half blocks show an odd side with a light half line below.
            if (look.half_blocks && shown.size() == side + 1) {
                EXPECT_EQ(shown.back(), std::vector<bool>(side, false));
                shown.pop_back();
            }
            ASSERT_EQ(shown.size(), side);
            for (std::size_t y = 0; y < side; ++y) {
                ASSERT_EQ(shown[y].size(), side) << "row " << y;
                for (std::size_t x = 0; x < side; ++x) {
                    bool inside = x >= 4 && y >= 4 && x < side - 4 && y < side - 4;
                    EXPECT_EQ(shown[y][x], inside && symbol[y - 4][x - 4]) << "module " << x << "," << y;
                }
            }
        }
    }
}

TEST(QrCode, TheLookFollowsTheTerminalAndItsLocale) {
    using V = Variable;
    struct Case {
        bool terminal;
        V term, lc_all, lc_ctype, lang;
        bool half_blocks, colour;
    };
    const Case cases[] = {
        {true, "xterm-256color", {}, {}, "en_GB.UTF-8", true, true},
        {true, "xterm", {}, "C.utf8", {}, true, true},
        {true, "xterm", {}, {}, {}, false, true},
        // LC_ALL decides over the others, LC_CTYPE over LANG; an empty one
        // is not set.
        {true, "xterm", "C", {}, "en_GB.UTF-8", false, true},
        {true, "xterm", {}, "POSIX", "en_GB.UTF-8", false, true},
        {true, "xterm", "", "", "de_DE.utf8", true, true},
        {true, "xterm", "en_US.ISO-8859-1", {}, {}, false, true},
        // No colours but on a terminal that takes them.
        {false, "xterm", {}, {}, "en_GB.UTF-8", true, false},
        {true, "dumb", {}, {}, "en_GB.UTF-8", true, false},
        {true, {}, {}, {}, {}, false, false},
    };
    for (const Case& c : cases) {
        QrLook look = qr_look(c.terminal, c.term, c.lc_all, c.lc_ctype, c.lang);
        EXPECT_EQ(look.half_blocks, c.half_blocks) << c.term.value_or("-") << " " << c.lang.value_or("-");
        EXPECT_EQ(look.colour, c.colour) << c.term.value_or("-") << " " << c.lang.value_or("-");
    }
}

}  // namespace
