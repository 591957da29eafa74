// Running a scenario (scenario.h): the whole text read into steps by the
// command table first, then the steps run in order against one run's
// state, with the stand-in sound libraries logging to a file of the run's
// own.
#include "scenario/scenario.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/environment.h"
#include "common/text_file.h"
#include "scenario/commands.h"
#include "scenario/files.h"
#include "scenario/run_state.h"

namespace panel_host {

namespace {

const char* const kSoundLogVariable = "STAND_IN_SOUND_LOG";

struct Step {
    int line = 0;
    Action action;
};

// Reads the whole text into steps; the first parse error, "file:line: what
// is wrong", stops it.
std::string parse_steps(const std::string& text, const std::string& file, const std::string& folder,
                        std::vector<Step>& steps) {
    ParseContext context;
    context.folder = folder;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        try {
            // A carriage return alone would hide every later line in
            // this one; a CR LF line end is fine.
            auto cr = line.find('\r');
            if (cr != std::string::npos && cr + 1 != line.size())
                stop_with(
                    "a line ends in a carriage return alone (old Mac line ends): save the file with LF "
                    "or CR LF line ends");
            auto words = split_words(line);
            if (words.empty()) continue;
            steps.push_back(Step{number, read_line(std::move(words), context)});
        } catch (const ScenarioError& error) {
            return file + ":" + std::to_string(number) + ": " + error.what;
        }
    }
    return "";
}

}  // namespace

std::string check_scenario(const std::string& text, const std::string& file) {
    std::vector<Step> steps;
    return parse_steps(text, file, folder_of(file), steps);
}

ScenarioResult run_scenario(const std::string& text, const std::string& file, const ScenarioOptions& options,
                            std::ostream& out) {
    RunState runner(file, options, out);
    std::vector<Step> steps;
    runner.result.error = parse_steps(text, file, runner.scenario_folder, steps);
    if (!runner.result.error.empty()) {
        out << runner.result.error << "\n";
        return runner.result;
    }

    // The stand-in sound libraries log to a file of this run's own.
    auto saved_log = get_environment(kSoundLogVariable);
    runner.sound_log = !options.sound_log.empty() ? options.sound_log : temporary_sound_log();
    // A log that cannot be written would make every sound assertion fail
    // for a reason it does not name: the run stops before it starts.
    errno = 0;
    std::ofstream log(runner.sound_log, std::ios::trunc);
    if (!log) {
        runner.result.error = runner.sound_log + ": cannot be written as the sound log" +
                              (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
        out << runner.result.error << "\n";
        return runner.result;
    }
    log.close();
    set_environment(kSoundLogVariable, runner.sound_log);

    for (const auto& step : steps) {
        runner.line = step.line;
        try {
            step.action(runner);
            runner.record();
        } catch (const ScenarioError& error) {
            runner.result.error = file + ":" + std::to_string(step.line) + ": " + error.what;
            out << runner.result.error << "\n";
            break;
        }
    }
    if (runner.result.error.empty()) runner.finish_log();
    runner.renderer.reset();
    runner.host.reset();  // stops the panel and unloads its modules while the log is still set
    set_environment(kSoundLogVariable, saved_log);
    if (options.sound_log.empty()) std::remove(runner.sound_log.c_str());
    return runner.result;
}

ScenarioResult run_scenario_file(const std::string& path, const ScenarioOptions& options, std::ostream& out) {
    ScenarioResult result;
    auto refuse = [&](const std::string& why) {
        result.error = path + ": " + why;
        out << result.error << "\n";
        return result;
    };
    std::string text;
    if (auto why = read_text_file(path, "scenario", text); !why.empty()) return refuse(why);
    return run_scenario(text, path, options, out);
}

}  // namespace panel_host
