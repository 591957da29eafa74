// The install tools run as a test runs them: in this process, through
// their own command lines, their output with one separator between a path's
// parts whatever the platform writes; and a simulator's folder taken down
// byte for byte.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/host_options.h"
#include "cli/install_options.h"
#include "work_folder.h"

namespace test_support {

struct ToolRun {
    int status = 0;
    std::string out, err;
};

// Paths in the tools' output as one text whatever the platform writes
// between parts.
inline std::string slashed(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

template <typename Main>
ToolRun run_tool(Main&& main) {
    std::ostringstream out, err;
    ToolRun run;
    run.status = main(out, err);
    run.out = slashed(out.str());
    run.err = slashed(err.str());
    return run;
}

// gauge-install with our gauges taken from the shipped tree.
inline ToolRun install(std::vector<std::string> args) {
    args.insert(args.end(), {"--from", GAUGE_DIST});
    return run_tool(
        [&](std::ostream& out, std::ostream& err) { return panel_host::gauge_install_main(args, "", out, err); });
}

inline ToolRun doctor(const std::vector<std::string>& args) {
    return run_tool(
        [&](std::ostream& out, std::ostream& err) { return panel_host::gauge_doctor_main(args, out, err); });
}

inline ToolRun host(const std::vector<std::string>& args) {
    return run_tool([&](std::ostream& out, std::ostream& err) { return panel_host::gauge_host_main(args, out, err); });
}

// A file written with the folders it stands in.
inline void write(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every file below `folder` by its path from there, with its bytes, and
// every folder (bytes "/") and anything else ("|").
inline std::map<std::string, std::string> snapshot(const std::string& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string relative = fs::relative(entry.path(), folder).generic_string();
        // A pipe is named, never opened: it would wait for its other end.
        files[relative] = entry.is_directory() ? "/" : entry.is_regular_file() ? contents(entry.path().string()) : "|";
    }
    return files;
}

}  // namespace test_support
