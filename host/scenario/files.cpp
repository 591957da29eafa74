// The files of a scenario run (files.h).
#include "scenario/files.h"

#include <cstdio>
#include <filesystem>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace panel_host {

// Whether a path is absolute is judged by its text alone, without asking the file system, so a
// scenario reads the same on either target, and join_path returns unchanged whatever is_absolute
// accepts.
bool is_absolute(const std::string& path) {
    return !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
}

std::string join_path(const std::string& folder, const std::string& path) {
    return is_absolute(path) || folder.empty() || folder == "." ? path : folder + "/" + path;
}

bool stdout_is_terminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

std::string temporary_sound_log() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) folder = ".";
        // The system makes the name and the file in one step, and never over
        // anything that stands there already: a name another user could guess
        // would let a link placed there in advance truncate the link's target.
#if defined(_WIN32)
    char name[MAX_PATH + 1] = {};
    if (GetTempFileNameA(folder.string().c_str(), "ghs", 0, name) == 0) return "";
    return name;
#else
    std::string name = (folder / "gauge-host-sound-XXXXXX").string();
    int descriptor = mkstemp(name.data());
    if (descriptor < 0) return "";
    close(descriptor);
    return name;
#endif
}

}  // namespace panel_host
