// Reading the two pilot's tools' command lines (install_options.h).
#include "cli/install_options.h"

#include "cli/options.h"
#include "install/doctor.h"
#include "install/installer.h"

namespace panel_host {

namespace {

// Binds each tool's options to the fields of its options struct, lets CommandLine fill them,
// checks that the required ones are there, then hands the struct to run_installer or run_doctor.
// The reader judges options one at a time, so rules that span several are checked here once read
// has returned. Both tools share the refusal texts for a missing folder or aircraft.
const char* const kInstallUsage =
    "usage: gauge-install --sim DIR --aircraft NAME|DIR [--main] [--dry-run] [--from DIR]\n"
    "       gauge-install --sim DIR --undo\n";

const char* const kDoctorUsage = "usage: gauge-doctor --sim DIR --aircraft NAME|DIR [--run] [--render FOLDER]\n";

const char* const kNoSim = "--sim DIR is needed: the simulator's folder";
const char* const kNoAircraft = "--aircraft NAME|DIR is needed: the aircraft's title or folder";

}  // namespace

int gauge_install_main(std::span<const std::string> args, const std::string& program_folder, std::ostream& out,
                       std::ostream& err) {
    InstallOptions options;
    CommandLine line("gauge-install", kInstallUsage);
    line.text("--sim", options.sim);
    line.text("--aircraft", options.aircraft);
    line.text("--from", options.from);
    line.flag("--main", options.main);
    line.flag("--dry-run", options.dry_run);
    line.flag("--undo", options.undo);
    // The reader writes through references into `options`, so the fields mean nothing before this
    // call. A status returned here means the text is already printed and the tool must end.
    if (auto done = line.read(args, out, err)) return *done;
    if (options.sim.empty()) return line.refuse(err, kNoSim);
    // Undoing needs the simulator's folder alone; an aircraft named beside --undo is let through
    // to run_installer.
    if (options.aircraft.empty() && !options.undo) return line.refuse(err, kNoAircraft);
    return run_installer(options, program_folder, out, err);
}

int gauge_doctor_main(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    DoctorOptions options;
    CommandLine line("gauge-doctor", kDoctorUsage);
    line.text("--sim", options.sim);
    line.text("--aircraft", options.aircraft);
    line.text("--render", options.render);
    line.flag("--run", options.run);
    if (auto done = line.read(args, out, err)) return *done;
    if (options.sim.empty()) return line.refuse(err, kNoSim);
    if (options.aircraft.empty()) return line.refuse(err, kNoAircraft);
    return run_doctor(options, out, err);
}

}  // namespace panel_host
