// Text files the host and its tests read back, such as the log the stand-in
// sound libraries write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace panel_host {

// The largest scenario, panel or manifest file the tools read: far beyond
// any real one, and a bound on what a wrong path can make them read.
inline constexpr std::uintmax_t kMaxTextFileBytes = 16u << 20;

// Reads a whole text file of the tools (a scenario, a panel file) into
// `text`. Returns why it cannot, without the path: unreadable_file's
// reasons (file_checks.h; larger than kMaxTextFileBytes), or the platform's;
// empty on success.
std::string read_text_file(const std::string& path, const std::string& kind, std::string& text);

// The same for any file of at most `limit` bytes (a module, a bitmap
// copied whole): `kind` names it in the reasons ("module file").
std::string read_file_bytes(const std::string& path, const std::string& kind, std::uintmax_t limit, std::string& bytes);

// The file's lines without their line ends (LF or CR LF); none when the file
// cannot be read or is no regular file.
std::vector<std::string> read_lines(const std::string& path);

}  // namespace panel_host
