// Bytes from outside (a file's lines, a module's names, a command line's
// values) as they may stand in a message: on one line, and unable to steer
// the terminal that shows it.
#pragma once

#include <string>
#include <string_view>

namespace panel_host {

// A backslash as "\\", control bytes and bytes past 0x7E as "\xNN"; every
// other byte as it is. For texts whose every byte matters (a module's
// names): no escape can be mistaken for the bytes it stands for.
std::string printable(std::string_view text);

// A message as a tool prints it: control bytes and bytes past 0x7E as
// "\xNN", everything else (the backslashes of a Windows path too) as it
// is. Every tool's error lines pass through it, whatever they quote.
std::string printable_message(std::string_view text);

}  // namespace panel_host
