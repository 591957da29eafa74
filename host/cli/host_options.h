// gauge-host's command line: runs scenario files against gauge modules in a
// panel host, or draws gauges straight from the command line; `serve` runs
// the live panel (cli/serve_options.h).
//
//   gauge-host [--modules FOLDER] [--sound-log FILE] [--output FOLDER] [--check-frames] [--update-pictures]
//              SCENARIO ...
//   gauge-host [--modules FOLDER] --render OUT.png [--night] [--overlay] [--token NUMBER=VALUE ...]
//              [--updates COUNT] MODULE ...
//   gauge-host [--modules FOLDER] --panel PANEL.cfg|FOLDER [--render OUT.png [--window N|IDENT]
//              [--screen WxH] [--night] [--overlay] ...]
//   gauge-host serve [--panel FILE|DIR] [--modules DIR] [--port N] [--listen ADDR] ...
//
// --panel loads a panel file's gauges (a folder: its panel.cfg), runs the
// updates and prints where each gauge stands and what it shows; with
// --render it draws the main window, --window another, --screen the screen
// with every visible window on it (and --window's over them). The panel
// file's notes follow.
//
// Bare module names in a scenario are looked up in FOLDER (else in the
// folder a `modules` line names, else beside the scenario) with the
// target's extension (.gau on win32, .so natively), so one scenario runs on
// both targets. Exit status: 0 every scenario passed, 1 an assertion failed,
// 2 a scenario could not be run (a parse error, a module that does not
// load...); each failure is one line "file:line: what". A command line
// that cannot be used is refused as cli/options.h says, status 2.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace panel_host {

// Runs `gauge-host ARGS...` (without the program's name): results on `out`,
// a refused command line on `err`.
int gauge_host_main(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace panel_host
