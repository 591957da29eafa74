// Whole text files for the tools, read only when they are regular files of
// a bounded size, and the reason when they cannot be.
#include "common/text_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/file_checks.h"

namespace panel_host {

std::string read_text_file(const std::string& path, const std::string& kind, std::string& text) {
    return read_file_bytes(path, kind + " file", kMaxTextFileBytes, text);
}

std::string read_file_bytes(const std::string& path, const std::string& kind, std::uintmax_t limit, std::string& text) {
    if (auto why = unreadable_file(path, kind, limit); !why.empty()) return why;
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::string("cannot be read: ") + (errno != 0 ? std::strerror(errno) : "the file cannot be opened");
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) return "cannot be read to its end";
    text = content.str();
    return "";
}

std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    if (file_status(path).kind != FileKind::regular) return lines;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace panel_host
