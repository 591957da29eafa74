// Scenarios: small line-based scripts that load modules into a panel, feed
// them values, step updates, click, fail and restore, and assert on what the
// gauges show and send. The format is described in host/scenario/README.md.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "panel/panel_host.h"
#include "scenario/tokens.h"

namespace panel_host {

struct ScenarioOptions {
    // Folder for bare module names; wins over a scenario's own `modules` line.
    std::string module_dir;
    // File the stand-in sound libraries log to during the run (environment
    // STAND_IN_SOUND_LOG); empty: a file of the run's own in the temporary folder.
    std::string sound_log;
    // Folder that relative output files (`log FILE`) are written to; empty:
    // the working directory.
    std::string output_dir;
    // Every frame drawn (render, expect picture) is drawn a second time from
    // nothing and must equal the incremental one pixel for pixel.
    bool check_frames = false;
    // `expect picture` writes the expected picture instead of comparing.
    bool update_pictures = false;
};

struct ScenarioResult {
    int assertions = 0;
    int failures = 0;   // failed assertions; each was reported as "file:line: what differed"
    std::string error;  // a parse or run error that stopped the run: "file:line: what is wrong"

    // 0 passed, 1 an assertion failed, 2 the scenario could not be run.
    int exit_code() const { return !error.empty() ? 2 : failures > 0 ? 1 : 0; }
};

// Runs a scenario's text. `file` names it in messages; relative paths in it
// start from the file's folder. The whole text is read before anything runs,
// so a parse error stops it before any module is loaded. Reports go to `out`.
ScenarioResult run_scenario(const std::string& text, const std::string& file, const ScenarioOptions& options,
                            std::ostream& out);

// Reads a scenario's text without running any of it: the error that would
// stop it before its first step, "file:line: what is wrong", or empty. Lines
// that read other files (`panel FILE`) read them, as a run would.
std::string check_scenario(const std::string& text, const std::string& file);

// A line of a run made of values rather than read from a text (the
// command line's drawing): its words, each one word whatever it holds, and
// what names the line in messages.
struct ScenarioLine {
    std::vector<Word> words;
    std::string where;
};

// Runs such lines, every one read before any runs, as a scenario in the
// working directory.
ScenarioResult run_scenario_lines(const std::vector<ScenarioLine>& lines, const ScenarioOptions& options,
                                  std::ostream& out);

// Reads and runs the scenario file at `path`.
ScenarioResult run_scenario_file(const std::string& path, const ScenarioOptions& options, std::ostream& out);

}  // namespace panel_host
