// The pairing address drawn as a QR code in a terminal, with libqrencode
// (natively; the Windows build has none and prints the address alone).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace panel_host {

// The light margin around the code, in modules, that a reader needs to
// find it.
inline constexpr int kQrQuietModules = 4;

// How the code is drawn. Half blocks (UTF-8) put two rows of modules in one
// line of text; ASCII draws a module as two characters, "##" or spaces.
// With colour the code is black on white whatever the terminal's own
// colours, so that a camera reads it from a dark terminal as from a light
// one; without (the output is no terminal), the dark modules are ink.
struct QrLook {
    bool half_blocks = false;
    bool colour = false;
};

// The look for an output that is (or is not) a terminal of type `term`, in
// the locale the variables name (the first one set of LC_ALL, LC_CTYPE,
// LANG decides whether it is UTF-8; an empty one is not set).
using Variable = std::optional<std::string>;
QrLook qr_look(bool terminal, const Variable& term, const Variable& lc_all, const Variable& lc_ctype,
               const Variable& lang);
// The look for this program's standard output.
QrLook standard_output_qr_look();

// Whether this build draws QR codes.
bool qr_codes_drawn();

// `text` as a QR code of error correction level M with its quiet zone, one
// line of text after another; empty where no code is drawn (no libqrencode,
// or a text too long for a code).
std::string terminal_qr(std::string_view text, QrLook look);

}  // namespace panel_host
