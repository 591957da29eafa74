// Files the tests make and look at in their own folder under the build:
// a folder made empty for one test, what a file holds, what a folder holds,
// and natively a disk that fills.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>

#include <csignal>
#endif

namespace test_support {

#if defined(GAUGE_TEST_WORK_DIR)
// A folder of the test program's own, made empty.
inline std::string fresh_folder(const std::string& name) {
    std::string folder = std::string(GAUGE_TEST_WORK_DIR) + "/" + name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}
#endif

// Every byte of the file; nothing when it cannot be read.
inline std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    if (file) bytes << file.rdbuf();
    return bytes.str();
}

// The names in a folder, sorted: a temporary left behind shows.
inline std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

#if !defined(_WIN32)
// Runs `run` with the files this process writes limited to `bytes`, which
// stands in for a full disk: the write that passes the limit fails (rather
// than the signal stopping the process). True when the limit could be set.
template <typename Run>
bool with_file_size_limit(rlim_t bytes, Run run) {
    struct rlimit old_limit {};
    if (getrlimit(RLIMIT_FSIZE, &old_limit) != 0) return false;
    struct rlimit limit = old_limit;
    limit.rlim_cur = bytes;
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    bool set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (set) run();
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    return set;
}
#endif

}  // namespace test_support
