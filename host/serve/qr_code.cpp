// The pairing address as a QR code in a terminal (qr_code.h).
#include "serve/qr_code.h"

#include <cctype>
#include <memory>

#include "common/environment.h"

#if defined(GAUGE_HAVE_QRENCODE)
#include <qrencode.h>
#endif
#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace panel_host {

namespace {

// Case is folded first, so that "en_US.UTF-8" and "de_DE.utf8" both match. The cast to unsigned
// char keeps std::tolower defined for bytes above 127.
bool names_utf8(std::string_view locale) {
    std::string lower;
    for (char c : locale) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

bool set(const Variable& variable) { return variable && !variable->empty(); }

// Black on bright white, and back to the terminal's own colours.
constexpr std::string_view kBlackOnWhite = "\x1b[30;107m";
constexpr std::string_view kBlack = "\x1b[40m";
constexpr std::string_view kWhite = "\x1b[107m";
constexpr std::string_view kReset = "\x1b[0m";

}  // namespace

QrLook qr_look(bool terminal, const Variable& term, const Variable& lc_all, const Variable& lc_ctype,
               const Variable& lang) {
    QrLook look;
    // The first variable set decides alone: LC_CTYPE "C" gives ASCII even where LANG names UTF-8.
    // LANG is taken unchecked, hence set() again before the dereference below.
    const Variable& locale = set(lc_all) ? lc_all : set(lc_ctype) ? lc_ctype : lang;
    look.half_blocks = set(locale) && names_utf8(*locale);
    look.colour = terminal && set(term) && *term != "dumb";
    return look;
}

QrLook standard_output_qr_look() {
#if defined(_WIN32)
    return QrLook{};
#else
    return qr_look(isatty(STDOUT_FILENO) == 1, get_environment("TERM"), get_environment("LC_ALL"),
                   get_environment("LC_CTYPE"), get_environment("LANG"));
#endif
}

#if defined(GAUGE_HAVE_QRENCODE)

bool qr_codes_drawn() { return true; }

std::string terminal_qr(std::string_view text, QrLook look) {
    // The library reads up to a NUL, which a string_view need not have at its end.
    std::string terminated(text);
    // Version 0 lets the library pick the smallest size that fits; the last 1 keeps upper and
    // lower case apart.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeString(terminated.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), QRcode_free);
    if (!code) return {};
    const int width = code->width;
    const int side = width + 2 * kQrQuietModules;
    // Takes coordinates that count the margin: with 4 quiet modules, (4, 4) is the code's own (0,
    // 0), and whatever lies outside the code is light. The lowest bit of a module's byte is its
    // colour.
    auto dark = [&](int x, int y) {
        x -= kQrQuietModules;
        y -= kQrQuietModules;
        return x >= 0 && y >= 0 && x < width && y < width && (code->data[y * width + x] & 1) != 0;
    };
    std::string drawn;
    if (look.half_blocks) {
        // Two rows a line: the upper half block is the upper module.
        for (int y = 0; y < side; y += 2) {
            if (look.colour) drawn += kBlackOnWhite;
            for (int x = 0; x < side; ++x) {
                // A code's width is odd, so the last line has no lower row: width 21 gives side
                // 29, and y = 28 stands alone.
                bool upper = dark(x, y), lower = y + 1 < side && dark(x, y + 1);
                drawn += upper && lower ? "\u2588" : upper ? "\u2580" : lower ? "\u2584" : " ";
            }
            if (look.colour) drawn += kReset;
            drawn += '\n';
        }
        return drawn;
    }
    for (int y = 0; y < side; ++y) {
        bool black = false;
        for (int x = 0; x < side; ++x) {
            bool module = dark(x, y);
            if (!look.colour) {
                drawn += module ? "##" : "  ";
                continue;
            }
            // The colour is sent only where it changes. The first column needs it regardless,
            // since the reset ended the line before and `black` starts false, like the light
            // margin.
            if (x == 0 || module != black) drawn += module ? kBlack : kWhite;
            black = module;
            drawn += "  ";
        }
        if (look.colour) drawn += kReset;
        drawn += '\n';
    }
    return drawn;
}

#else

bool qr_codes_drawn() { return false; }

std::string terminal_qr(std::string_view, QrLook) { return {}; }

#endif

}  // namespace panel_host
