// gauge-doctor: why a gauge does not show, answered for every gauge line of
// an aircraft's panel; its command line is cli/install_options.h.
//
//   gauge-doctor --sim DIR --aircraft NAME|DIR [--run] [--render FOLDER]
//
// It finds the panel as the simulator does (sim_folder.h) and checks every
// window and gauge line: the module found (where, whatever its letter
// case), the gauge's name in its records, the libraries it imports, gaps in
// the gauge numbers, idents two windows share, gauges outside their window,
// the pictures file= names, the fuel switch before the selector. One line
// per finding, each with its fix. --run also loads and starts each gauge
// line in our panel host (the Windows program runs the .gau files; the
// native one says it cannot); --render writes FOLDER/<section>.png for each
// window as the simulator would draw it: the gauges as the host draws them
// running, with --run where they run, else their faces from the records;
// a missing gauge as a marked box with its reason.
//
// Exit status: 0 nothing found, 1 findings, 2 bad input or a panel that
// cannot be read (one line why).
#pragma once

#include <ostream>
#include <string>

namespace panel_host {

// What the doctor is asked to look at (the command line:
// cli/install_options.h).
struct DoctorOptions {
    std::string sim;       // the simulator's folder
    std::string aircraft;  // its title or folder
    std::string render;    // the folder for the windows' pictures; empty: none
    bool run = false;      // load and start each gauge line in our host
};

int run_doctor(const DoctorOptions& options, std::ostream& out, std::ostream& err);

}  // namespace panel_host
