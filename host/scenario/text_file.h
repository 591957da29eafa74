// Text files the host and its tests read back, such as the log the stand-in
// sound libraries write.
#pragma once

#include <string>
#include <vector>

namespace panel_host {

// The file's lines without their line ends (LF or CR LF); none when the file
// cannot be read.
std::vector<std::string> read_lines(const std::string& path);

}  // namespace panel_host
