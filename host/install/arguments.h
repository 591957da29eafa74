// The command lines of gauge-install and gauge-doctor: the simulator's
// folder, the aircraft, and each tool's own switches.
#pragma once

#include <string>
#include <vector>

namespace panel_host {

struct ToolArguments {
    std::string sim;       // --sim DIR
    std::string aircraft;  // --aircraft NAME|DIR
    std::string from;      // --from DIR: the folder of our gauges (gauge-install)
    std::string render;    // --render FOLDER (gauge-doctor)
    bool main = false;     // --main
    bool dry_run = false;  // --dry-run
    bool undo = false;     // --undo
    bool run = false;      // --run
};

// Reads `args` (without the program name); `switches` are the flags this
// tool takes ("--main", "--dry-run", ...), `values` the options with a
// value beyond --sim and --aircraft. Empty on success, else what is wrong.
std::string read_tool_arguments(const std::vector<std::string>& args, const std::vector<std::string>& switches,
                                const std::vector<std::string>& values, ToolArguments& read);

}  // namespace panel_host
