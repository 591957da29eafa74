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
#include "common/printable.h"
#include "common/text_file.h"
#include "scenario/commands.h"
#include "scenario/files.h"
#include "scenario/run_state.h"

namespace panel_host {

namespace {

const char* const kSoundLogVariable = "STAND_IN_SOUND_LOG";

struct Step {
    std::string where;  // "file:line"
    Action action;
};

// Reads the whole text into steps; the first parse error, "file:line: what
// is wrong", stops it.
std::string parse_steps(const std::string& text, const std::string& file, ParseContext& context,
                        std::vector<Step>& steps) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const std::string where = file + ":" + std::to_string(number);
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
            steps.push_back(Step{where, read_line(std::move(words), context)});
        } catch (const ScenarioError& error) {
            return printable_message(where + ": " + error.what);
        }
    }
    return "";
}

// The steps of lines made of words; the first error, "WHERE: what is
// wrong", stops it.
std::string read_steps(const std::vector<ScenarioLine>& lines, ParseContext& context, std::vector<Step>& steps) {
    for (const auto& line : lines) {
        try {
            if (line.words.empty()) stop_with("an empty line");
            steps.push_back(Step{line.where, read_line(line.words, context)});
        } catch (const ScenarioError& error) {
            return printable_message(line.where + ": " + error.what);
        }
    }
    return "";
}

// Runs the steps, with the stand-in sound libraries logging to a file of
// the run's own.
ScenarioResult run_steps(RunState& runner, const std::vector<Step>& steps) {
    std::ostream& out = runner.out;
    const ScenarioOptions& options = runner.options;
    auto saved_log = get_environment(kSoundLogVariable);
    runner.sound_log = !options.sound_log.empty() ? options.sound_log : temporary_sound_log();
    // A log that cannot be written would make every sound assertion fail
    // for a reason it does not name: the run stops before it starts. Only a
    // regular file is opened: a pipe would wait for a reader.
    std::string why = runner.sound_log.empty() ? "" : unwritable_file(runner.sound_log);
    if (runner.sound_log.empty()) {
        runner.result.error = "no sound log of the run's own can be made in the temporary folder";
        out << runner.result.error << "\n";
        return runner.result;
    }
    std::ofstream log;
    if (why.empty()) {
        errno = 0;
        log.open(runner.sound_log, std::ios::trunc);
        if (!log) why = errno != 0 ? std::strerror(errno) : "it cannot be opened";
    }
    if (!why.empty()) {
        runner.result.error = printable_message(runner.sound_log + ": cannot be written as the sound log: " + why);
        out << runner.result.error << "\n";
        return runner.result;
    }
    log.close();
    set_environment(kSoundLogVariable, runner.sound_log);

    for (const auto& step : steps) {
        runner.where = step.where;
        try {
            step.action(runner);
            runner.record();
        } catch (const ScenarioError& error) {
            runner.result.error = printable_message(step.where + ": " + error.what);
            out << runner.result.error << "\n";
            break;
        }
    }
    if (runner.result.error.empty()) {
        runner.result.error = runner.finish_log();
        if (!runner.result.error.empty()) out << runner.result.error << "\n";
        if (runner.result.error.empty()) runner.finish_frames();
    }
    runner.renderer.reset();
    runner.host.reset();  // stops the panel and unloads its modules while the log is still set
    set_environment(kSoundLogVariable, saved_log);
    if (options.sound_log.empty()) std::remove(runner.sound_log.c_str());
    return runner.result;
}

}  // namespace

std::string check_scenario(const std::string& text, const std::string& file) {
    std::vector<Step> steps;
    ParseContext context;
    context.folder = folder_of(file);
    return parse_steps(text, file, context, steps);
}

ScenarioResult run_scenario(const std::string& text, const std::string& file, const ScenarioOptions& options,
                            std::ostream& out) {
    RunState runner(folder_of(file), options, out);
    std::vector<Step> steps;
    ParseContext context;
    context.folder = runner.scenario_folder;
    runner.result.error = parse_steps(text, file, context, steps);
    if (!runner.result.error.empty()) {
        out << runner.result.error << "\n";
        return runner.result;
    }
    return run_steps(runner, steps);
}

ScenarioResult run_scenario_lines(const std::vector<ScenarioLine>& lines, const ScenarioOptions& options,
                                  std::ostream& out) {
    RunState runner(".", options, out);
    std::vector<Step> steps;
    ParseContext context;
    context.folder = runner.scenario_folder;
    runner.result.error = read_steps(lines, context, steps);
    if (!runner.result.error.empty()) {
        out << runner.result.error << "\n";
        return runner.result;
    }
    return run_steps(runner, steps);
}

ScenarioResult run_scenario_file(const std::string& path, const ScenarioOptions& options, std::ostream& out) {
    ScenarioResult result;
    auto refuse = [&](const std::string& why) {
        result.error = printable_message(path + ": " + why);
        out << result.error << "\n";
        return result;
    };
    std::string text;
    if (auto why = read_text_file(path, "scenario", text); !why.empty()) return refuse(why);
    return run_scenario(text, path, options, out);
}

}  // namespace panel_host
