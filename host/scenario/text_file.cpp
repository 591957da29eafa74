/*
 * Reads a file to its end and drops one trailing CR per line, so both line-end styles give equal
 * strings.
 */
#include "text_file.h"

#include <fstream>

namespace panel_host {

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
