// Outside bytes made safe to print (printable.h).
#include "common/printable.h"

#include <cstdio>

namespace panel_host {

namespace {

// The cast to unsigned matters: where char is signed, a byte such as 0xC3 would be negative and
// count as below 0x20 rather than past 0x7E, and %02X would print it with leading F digits.
std::string escaped(std::string_view text, bool backslashes) {
    std::string shown;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == '\\' && backslashes) {
            shown += "\\\\";
        } else if (byte < 0x20 || byte > 0x7E) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            shown += code;
        } else {
            shown.push_back(c);
        }
    }
    return shown;
}

}  // namespace

std::string printable(std::string_view text) { return escaped(text, true); }

// Running a message through this twice changes nothing, since its own escapes are plain ASCII and
// backslashes are left alone; printable would double them.
std::string printable_message(std::string_view text) { return escaped(text, false); }

}  // namespace panel_host
