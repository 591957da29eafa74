// gauge-install: our gauges put into a pilot's simulator and merged into
// an aircraft's panel; its command line is cli/install_options.h.
//
//   gauge-install --sim DIR --aircraft NAME|DIR [--main] [--dry-run] [--from DIR]
//   gauge-install --sim DIR --undo
//
// It copies Gauges/*.gau and SOUND/*.wav of the folder it ships in (or
// --from's) into the simulator's folders, finds the aircraft's panel as the
// simulator does and merges our gauges into it (panel_merge.h); --main puts
// them on the main window. Every file it changes is kept first
// (backup.h); --undo puts back the latest install. --dry-run prints what it
// would do, the panel's change as a diff, and changes nothing. It writes
// nothing outside the simulator's folder, and nothing through a link
// (SimFolder::link_on): the simulator's folder may be one, nothing below it.
//
// Exit status: 0 done (or nothing to do); 2 bad input, a panel or aircraft
// that cannot be used, or a file that cannot be written (one line why).
#pragma once

#include <ostream>
#include <string>

namespace panel_host {

// What an install is asked to do (the command line: cli/install_options.h).
struct InstallOptions {
    std::string sim;       // the simulator's folder
    std::string aircraft;  // its title or folder; unused with `undo`
    std::string from;      // the folder of our gauges; empty: `program_folder`
    bool main = false;     // onto the main window
    bool dry_run = false;  // say what would be done, change nothing
    bool undo = false;     // put back the latest install
};

// `program_folder` is where the program lies, the default for `from`.
int run_installer(const InstallOptions& options, const std::string& program_folder, std::ostream& out,
                  std::ostream& err);

// The folder holding the running program, for a tool's files shipped
// beside it.
std::string running_program_folder(const char* argv0);

}  // namespace panel_host
