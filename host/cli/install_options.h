// The command lines of gauge-install and gauge-doctor: the simulator's
// folder, the aircraft, and each tool's own switches (install/installer.h,
// install/doctor.h say what the tools do).
//
//   gauge-install --sim DIR --aircraft NAME|DIR [--main] [--dry-run] [--from DIR]
//   gauge-install --sim DIR --undo
//   gauge-doctor --sim DIR --aircraft NAME|DIR [--run] [--render FOLDER]
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace panel_host {

// `args` without the program's name; `program_folder` is where the program
// lies, the default for --from. A refused command line is one line and the
// usage on `err`, status 2 (cli/options.h).
int gauge_install_main(std::span<const std::string> args, const std::string& program_folder, std::ostream& out,
                       std::ostream& err);
int gauge_doctor_main(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace panel_host
