// Reading the two tools' command lines.
#include "install/arguments.h"

#include <algorithm>

#include "common/printable.h"

namespace panel_host {

// Walks the arguments once, returns at the first thing wrong and leaves in `read` what was set up
// to then. --sim and --aircraft are taken for both tools, other options only if the caller lists
// them.
std::string read_tool_arguments(const std::vector<std::string>& args, const std::vector<std::string>& switches,
                                const std::vector<std::string>& values, ToolArguments& read) {
    auto takes = [](const std::vector<std::string>& list, const std::string& arg) {
        return std::find(list.begin(), list.end(), arg) != list.end();
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--sim" || arg == "--aircraft" || takes(values, arg)) {
            if (i + 1 >= args.size()) return arg + " needs a value";
            // render is the fallback, as run is for the switches below: a new option listed by a
            // caller needs its own case here, or it lands in the wrong member.
            std::string& value = arg == "--sim"        ? read.sim
                                 : arg == "--aircraft" ? read.aircraft
                                 : arg == "--from"     ? read.from
                                                       : read.render;
            // An empty member means "not given yet", which is why an empty value is refused below.
            if (!value.empty()) return arg + " is given twice";
            value = args[++i];
            if (value.empty()) return arg + " needs a value";
        } else if (takes(switches, arg)) {
            bool& flag = arg == "--main"      ? read.main
                         : arg == "--dry-run" ? read.dry_run
                         : arg == "--undo"    ? read.undo
                                              : read.run;
            flag = true;
        } else {
            return "'" + printable(arg) + "' is not an option of this tool";
        }
    }
    if (read.sim.empty()) return "--sim DIR is needed: the simulator's folder";
    // Undo works from the backup's manifest, so it needs no aircraft.
    if (read.aircraft.empty() && !read.undo) return "--aircraft NAME|DIR is needed: the aircraft's title or folder";
    return "";
}

}  // namespace panel_host
