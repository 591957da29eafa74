// Whole text files for the tools, read only when they are regular files of
// a bounded size, and the reason when they cannot be.
#include "common/text_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace panel_host {

std::string unreadable_file(const std::string& path, std::uintmax_t limit) {
    std::error_code error;
    auto status = std::filesystem::status(path, error);
    if (!error && status.type() != std::filesystem::file_type::regular)
        return "is not a regular file (a device or a pipe), so it cannot be read to an end";
    auto size = std::filesystem::file_size(path, error);
    if (!error && size > limit)
        return "is " + std::to_string(size) + " bytes, larger than the " + std::to_string(limit >> 20) +
               " MiB this reader takes";
    return "";
}

std::string read_text_file(const std::string& path, const std::string& kind, std::string& text) {
    std::error_code error;
    auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return "cannot be read: there is no such file";
    if (status.type() == std::filesystem::file_type::directory) return "is a folder, not a " + kind + " file";
    if (auto why = unreadable_file(path, kMaxTextFileBytes); !why.empty()) return why;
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
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace panel_host
