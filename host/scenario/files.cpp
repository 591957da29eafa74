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
#if defined(_WIN32)
    unsigned long id = GetCurrentProcessId();
#else
    unsigned long id = static_cast<unsigned long>(getpid());
#endif
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    // The error_code overload reports failure instead of throwing, and the log then goes to the
    // current folder.
    if (error) folder = ".";
    // The process id keeps runs at the same time apart; a second call in one process gives the
    // same name.
    return (folder / ("gauge-host-" + std::to_string(id) + "-sound.log")).string();
}

}  // namespace panel_host
