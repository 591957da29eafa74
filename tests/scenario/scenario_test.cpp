// Scenario files: what a malformed one reports (file and line), and how a
// failed assertion is told.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/environment.h"
#include "common/text_file.h"
#include "render/png_file.h"
#include "scenario/scenario.h"
#include "work_folder.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

using test_support::contents;
using test_support::fresh_folder;
using test_support::names_in;

std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

panel_host::ScenarioResult run(const std::string& text, std::string* output = nullptr) {
    panel_host::ScenarioOptions options;
    options.module_dir = GAUGE_MODULE_DIR;
    std::ostringstream out;
    auto result = panel_host::run_scenario(text, "panel.scn", options, out);
    if (output != nullptr) *output = out.str();
    return result;
}

TEST(Scenario, ErrorsNameTheFileTheLineAndWhatIsWrong) {
    struct Case {
        std::string text;
        std::string error;  // expected start of the error
    };
    const std::vector<Case> cases = {
        {"frobnicate 1", "panel.scn:1: unknown command 'frobnicate'"},
        {"# a comment\n\ntoken x 5", "panel.scn:3: bad number 'x' for a token"},
        {"token 61 fast", "panel.scn:1: bad number 'fast' for a token value"},
        {"update 1.5", "panel.scn:1: bad number '1.5' for an update count"},
        {"start\nclick spd 10 10", "panel.scn:2: unknown module 'spd'"},
        {"load d host_dials\nexpect e 1 value 0", "panel.scn:2: unknown module 'e'"},
        {"load d host_dials\nexpect d 1 colour red", "panel.scn:2: unknown property 'colour'"},
        {"load d host_dials\nexpect d x value 1", "panel.scn:2: bad number 'x' for an element index"},
        {"load events host_dials", "panel.scn:1: 'events' cannot name a gauge"},
        {"load d host_dials\nload d probe_a", "panel.scn:2: a gauge is named 'd' already"},
        {"print \"open", "panel.scn:1: a quoted text is not closed"},
        {"click", "panel.scn:1: expected: click NAME X Y"},
        // Found when the line runs: after the module is loaded.
        {"load d host_dials\nstart\nupdate\nexpect d 42 value 1", "panel.scn:4: d has no element 42 (it has 9"},
        // Counts are bounded: no line may run for minutes or outgrow memory.
        {"update 100001", "panel.scn:1: number '100001' for an update count is out of range (0 to 100000)"},
        {"expect events 1*60000 2*40001", "panel.scn:1: more than 100000 expected key events on one line"},
        {"expect events 1*4294967296", "panel.scn:1: number '4294967296' for a repeat count is out of range"},
        // A lone carriage return would hide the lines after it.
        {"# a comment\rexpect no-traps\r", "panel.scn:1: a line ends in a carriage return alone"},
        {"var selpos", "panel.scn:1: expected: var NAME VALUE"},
        {"load d host_dials\nvar nothing 1", "panel.scn:2: variable nothing is not published by any gauge"},
        {"load d host_dials\nexpect d passes draw 1", "panel.scn:2: unknown pass 'draw' (known: query, install"},
        {"load d host_dials\nexpect d routines plot 1", "panel.scn:2: unknown routine 'plot'"},
        {"load d host_dials\nexpect d services pre-flight 1", "panel.scn:2: bad number 'pre-flight' for a service"},
        {"load d host_dials\nexpect d services 6", "panel.scn:2: expected: expect NAME services WHAT COUNT"},
        // The demo's pictures need a panel and snapshots.
        {"load d host_dials\nframes f 6", "panel.scn:2: frames draw the panel: a `panel` line first"},
        {"load d host_dials\nframes f 0", "panel.scn:2: frames come at least 1 update apart"},
        {"load d host_dials\nscreen 1024 768",
         "panel.scn:2: screen draws a panel file's windows: a `panel` line first"},
        {"screen 1024 0", "panel.scn:1: a screen is 1 to 4096 pixels a side"},
        {"window open MAIN", "panel.scn:1: window opens a panel file's window: a `panel` line first"},
        {"window show MAIN", "panel.scn:1: expected: window open|close NAME"},
        {"window open", "panel.scn:1: expected: window open|close NAME"},
        {"snapshot day", "panel.scn:1: snapshot draws the panel's gauges: a `panel` line first"},
        {"sheet gauges.png", "panel.scn:1: no snapshot to put on a sheet"},
        {"sheet gauges.gif", "panel.scn:1: a picture file ends in .png"},
        {"panel no_such.cfg", "panel.scn:1: panel no_such.cfg: does not exist"},
        {"load d no_such_module", "panel.scn:1: "},
        {"load d host_loop", "panel.scn:1: "},
        // A number that does not fit its type is refused, never wrapped:
        // 4294967295 was x = -1, 1e400 infinity.
        {"load d host_dials\nclick d 4294967295 0",
         "panel.scn:2: number '4294967295' for x is out of range (-2147483648 to 2147483647)"},
        {"token 2147483648 1", "panel.scn:1: number '2147483648' for a token is out of range"},
        {"token 61 1e400", "panel.scn:1: number '1e400' for a token value is too large for a double"},
        {"token 61 -1e400", "panel.scn:1: number '-1e400' for a token value is too large for a double"},
        {"token 61 1e-400", "panel.scn:1: number '1e-400' for a token value is too small for a double"},
        {"token 61 4.9e-324", "panel.scn:1: number '4.9e-324' for a token value is too small for a double"},
        // A value is decimal: the library's hexadecimal floats are not.
        {"token 61 0x1p3", "panel.scn:1: bad number '0x1p3' for a token value (expected a decimal number)"},
        {"token 61 -0X10", "panel.scn:1: bad number '-0X10' for a token value (expected a decimal number)"},
        {"token \" 61\" 5", "panel.scn:1: bad number ' 61' for a token"},
        {"token 61 \" 5\"", "panel.scn:1: bad number ' 5' for a token value"},
        {"fail 0x100000000", "panel.scn:1: number '0x100000000' for a failure key is out of range (0 to 4294967295"},
        {"expect events -1", "panel.scn:1: number '-1' for a key event is out of range (0 to 4294967295"},
        {"update 99999999999999999999",
         "panel.scn:1: number '99999999999999999999' for an update count is out of range"},
        // A run's whole work is bounded, whatever each line asks.
        {repeated("expect events 1*100000\n", 11),
         "panel.scn:11: the run would expect more than 1000000 key events, the bound on a whole run"},
        {repeated("update 100000\n", 11), "panel.scn:11: the run would run more than 1000000 updates, the bound"},
        {"load d host_dials\nframes f 1\nupdate 9999\nupdate 2",
         "panel.scn:4: the run would draw more than 10000 pictures (frames, renders, expected pictures and sheets)"},
        {"frames a 2\nframes b 3", "panel.scn:2: one `frames` line per run"},
        // Outside bytes are shown, never sent to the terminal.
        {"frob\x1B[2J", "panel.scn:1: unknown command 'frob\\x1B[2J'"},
        {"\xEF\xBB\xBFload d host_dials", "panel.scn:1: unknown command '\\xEF\\xBB\\xBFload'"},
    };
    for (const auto& c : cases) {
        std::string output;
        auto result = run(c.text, &output);
        EXPECT_EQ(result.exit_code(), 2) << c.text;
        EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << c.text << "\n -> " << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
        EXPECT_NE(output.find(result.error), std::string::npos) << "the error is reported";
    }
    EXPECT_NE(run("load d host_loop").error.find("host_loop" GAUGE_MODULE_SUFFIX ": the element chain loops"),
              std::string::npos);
}

TEST(Scenario, AParseErrorStopsTheRunBeforeAnythingLoads) {
    // The module would report its services as key events; nothing ran, so
    // no assertion was even counted.
    auto result = run("load d host_dials\nstart\nupdate\nexpect events none\nbogus");
    EXPECT_EQ(result.error.rfind("panel.scn:5: unknown command", 0), 0u) << result.error;
    EXPECT_EQ(result.assertions, 0);
}

// A sound log that cannot be written stops the run before it starts, rather
// than failing every sound assertion for a reason it does not name.
TEST(Scenario, ASoundLogThatCannotBeWrittenStopsTheRunBeforeItStarts) {
    const std::string work = GAUGE_TEST_WORK_DIR;
    for (const std::string& log : {work + "/no/such/folder/sound.log", work}) {
        panel_host::ScenarioOptions options;
        options.module_dir = GAUGE_MODULE_DIR;
        options.sound_log = log;
        std::ostringstream out;
        auto result = panel_host::run_scenario("load d host_dials\nstart\n", "panel.scn", options, out);
        EXPECT_EQ(result.exit_code(), 2) << log;
        EXPECT_EQ(result.error.rfind(log + ": cannot be written as the sound log", 0), 0u) << result.error;
        EXPECT_EQ(out.str(), result.error + "\n");
    }
}

// The run's own sound log is made by the system under a name it chooses:
// nothing that stands in the temporary folder beforehand, under the name
// a guess would give (the process's id) or linked from there, is opened,
// and the folder is left as it was found.
TEST(Scenario, TheRunsOwnSoundLogNeverOpensWhatStoodThere) {
    const std::string temporary = fresh_folder("temporary");
#if defined(_WIN32)
    const std::string variable = "TMP";
    const std::string guess = "gauge-host-" + std::to_string(GetCurrentProcessId()) + "-sound.log";
#else
    const std::string variable = "TMPDIR";
    const std::string guess = "gauge-host-" + std::to_string(getpid()) + "-sound.log";
#endif
    const std::string kept = fresh_folder("kept") + "/precious.txt";
    std::ofstream(kept, std::ios::binary) << "keep me\n";
    std::ofstream(temporary + "/" + guess, std::ios::binary) << "keep me too\n";
#if !defined(_WIN32)
    std::filesystem::create_symlink(kept, temporary + "/gauge-host-sound-link.log");
#endif
    auto before = names_in(temporary);
    auto saved = panel_host::get_environment(variable);
    panel_host::set_environment(variable, temporary);
    std::string output;
    auto result = run("load d host_dials\nstart\nupdate 2\n", &output);
    panel_host::set_environment(variable, saved);
    EXPECT_EQ(result.exit_code(), 0) << output;
    EXPECT_EQ(contents(kept), "keep me\n");
    EXPECT_EQ(contents(temporary + "/" + guess), "keep me too\n");
    EXPECT_EQ(names_in(temporary), before);
}

// The edges of each type read as the numbers they are.
TEST(Scenario, NumbersAtTheEdgesOfTheirTypesAreRead) {
    for (const char* text : {"token 2147483647 1.7976931348623157e308", "token -2147483648 -2.2250738585072014e-308",
                             "token 61 inf", "token 61 -inf", "token 61 nan", "token 61 0e999", "fail 0xFFFFFFFF",
                             "fail 4294967295", "expect events 4294967295:4294967295", "update 100000"})
        EXPECT_EQ(panel_host::check_scenario(text, "panel.scn"), "") << text;
}

// Checking a text reads it as a run would, and runs nothing: a load of a
// module that is not there is no error until it runs.
TEST(Scenario, ACheckReadsTheWholeTextAndRunsNothing) {
    EXPECT_EQ(panel_host::check_scenario("load d no_such_module\nstart\nupdate 3\n", "panel.scn"), "");
    EXPECT_EQ(panel_host::check_scenario("load d no_such_module\nupdate x\n", "panel.scn"),
              "panel.scn:2: bad number 'x' for an update count (expected an integer, decimal or 0x hexadecimal)");
}

TEST(Scenario, FailedAssertionsNameTheLineAndWhatDifferedAndTheRunGoesOn) {
    std::string output;
    auto result =
        run("load d host_dials\n"
            "start\n"
            "token 1001 5\n"
            "update\n"
            "expect d 1 value 6\n"    // fails
            "expect d 1 needle 45\n"  // passes
            "expect d 7 visible\n"    // fails
            "clear events\n"
            "click d 10 10\n"
            "expect events 0x12002\n",  // fails: row A sent 0x12001
            &output);
    EXPECT_TRUE(result.error.empty()) << result.error;
    EXPECT_EQ(result.assertions, 4);
    EXPECT_EQ(result.failures, 3);
    EXPECT_EQ(result.exit_code(), 1);
    EXPECT_NE(output.find("panel.scn:5: d element 1 value is 5, expected 6"), std::string::npos) << output;
    EXPECT_NE(output.find("panel.scn:7: d element 7 is hidden, expected visible"), std::string::npos) << output;
    EXPECT_NE(output.find("panel.scn:10: key events were 73729:0, expected 73730:0"), std::string::npos) << output;
}

TEST(Scenario, CrLfLineEndsAreLines) {
    auto result = run("load d host_dials\r\nstart\r\nexpect d elements 9\r\n");
    EXPECT_EQ(result.exit_code(), 0) << result.error;
    EXPECT_EQ(result.assertions, 1);
}

// The gauges compare doubles exactly, and so do the assertions on what they
// show: a wrong last digit of a constant fails, and the message shows the
// digits. Needle directions, the host's own arithmetic, keep a small
// tolerance.
TEST(Scenario, ValuesCompareExactlyUnlessAToleranceIsWritten) {
    std::string output;
    auto result =
        run("load p probe_a\n"
            "start\n"
            "token 61 0.1\n"
            "update\n"
            "expect p 1 value 0.1852\n"               // fails: 0.1 x 1.852 is 0.18520000000000003
            "expect p 1 value 0.18520000000000003\n"  // passes
            "expect p 1 value 0.1852 ~1e-15\n"        // passes
            "print p\n"
            "token 61 0\n"
            "update\n"
            "expect p 1 needle 269.99999\n"     // fails: outside the default 1e-6 degrees
            "expect p 1 needle 270.0000005\n",  // passes
            &output);
    EXPECT_EQ(result.assertions, 5);
    EXPECT_EQ(result.failures, 2) << output;
    EXPECT_NE(output.find("panel.scn:5: p element 1 value is 0.18520000000000003, expected 0.1852 (exactly)"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("panel.scn:11: p element 1 needle is 270, expected 269.99999 (within 1e-06)"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("value 0.18520000000000003 needle "), std::string::npos) << "print reads back exactly";
}

TEST(Scenario, CountsResultsNotesAndNamedVariablesCanBeAsserted) {
    std::string output;
    auto result =
        run("load b host_binder\n"
            "load o host_owner\n"
            "load p probe_log\n"
            "start\n"
            "update 3\n"
            "expect p passes query 1 install 1 initialize 1 update 3 generate 1 plot 3 kill 0\n"
            "expect p routines init 1 query 1 install 1 initialize 1 update 3 generate 1 draw 3 kill 0 deinit 0\n"
            "expect p services post-install 1 pre-initialize 1 pre-update 3 pre-draw 3 pre-kill 0 6 3\n"
            "expect p passes update 4\n"  // fails
            "click p 5 5\n"
            "expect p returned 7\n"
            "expect p returned 0\n"  // fails
            "expect note \"host_binder: InitializeVarByName(\\\"shared\\\") found no gauge\"\n"
            "expect no-notes\n"  // fails
            "var shared 42\n"
            "expect variable shared 42\n"
            "var level 0.25\n"
            "expect variable level 0.25\n"
            "stop\n"
            "expect p routines kill 1\n"
            "expect p services pre-kill 1\n",
            &output);
    EXPECT_TRUE(result.error.empty()) << result.error;
    EXPECT_EQ(result.failures, 3) << output;
    EXPECT_NE(output.find("panel.scn:9: p passes: update ran 3 times, expected 4"), std::string::npos) << output;
    EXPECT_NE(output.find("panel.scn:12: p's last mouse routine returned 7, expected 0"), std::string::npos) << output;
    EXPECT_NE(output.find("panel.scn:14: the host noted: host_binder: InitializeVarByName"), std::string::npos)
        << output;
}

TEST(Scenario, ALogRecordsEveryKeyEventWithItsUpdateAndAppearsWhenTheRunEnds) {
    const std::string work = GAUGE_TEST_WORK_DIR;
    std::remove((work + "/events.log").c_str());
    panel_host::ScenarioOptions options;
    options.module_dir = GAUGE_MODULE_DIR;
    options.output_dir = work;
    std::ostringstream out;
    auto result = panel_host::run_scenario(
        "load d host_dials\nlog events.log\nstart\nupdate 2\nclick d 10 10\nsummary\n", "panel.scn", options, out);
    EXPECT_EQ(result.exit_code(), 0) << out.str();
    auto lines = panel_host::read_lines(work + "/events.log");
    const std::vector<std::string> expected = {
        "update 0: host_dials key 69635:0", "update 0: host_dials key 69636:0",  // post-install, pre-initialize
        "update 0: host_dials key 69638:0", "update 0: host_dials key 69642:0",  // the first update's
        "update 1: host_dials key 69638:0", "update 1: host_dials key 69642:0",  // pre-update and pre-draw
        "update 2: host_dials key 73729:0",                                      // the click
    };
    EXPECT_EQ(lines, expected);
    EXPECT_NE(out.str().find("key events sent: host_dials 7;"), std::string::npos) << out.str();

    // A log that cannot be written stops the run; a run that stops leaves
    // no file that could pass for a complete log.
    std::ofstream(work + "/plain.txt") << "a file, not a folder\n";
    std::ostringstream refused;
    result = panel_host::run_scenario("log plain.txt/events.log\n", "panel.scn", options, refused);
    EXPECT_EQ(result.exit_code(), 2);
    EXPECT_EQ(result.error, "panel.scn:1: " + work + "/plain.txt/events.log: cannot be written (its folder " + work +
                                "/plain.txt is not a folder)");
    std::remove((work + "/stopped.log").c_str());
    result = panel_host::run_scenario("log stopped.log\nload d no_such_module\n", "panel.scn", options, refused);
    EXPECT_EQ(result.exit_code(), 2);
    EXPECT_TRUE(panel_host::read_lines(work + "/stopped.log").empty());
}

const std::string kPipe = std::string(GAUGE_SPECIAL_DIR) + "/pipe.png";
const std::string kZero = std::string(GAUGE_SPECIAL_DIR) + "/zero.png";

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// A panel file of the dials fixture alone, in `folder`.
std::string dials_panel(const std::string& folder, const std::string& gauges = "gauge00=host_dials!dials, 0, 0\n") {
    std::string path = folder + "/dials.cfg";
    std::ofstream(path, std::ios::binary) << "[Window Titles]\nWindow00=Main\n\n[Window00]\nsize_mm=300,200\n"
                                          << gauges;
    return path;
}

// A pipe or a device where a file is read or written is refused before it
// is opened: the tools used to wait for ever, or read /dev/zero to the end
// of memory.
TEST(Scenario, APipeOrADeviceIsNeverOpened) {
    const std::string not_regular = ": is not a regular file (a device or a pipe), so it cannot be read to an end";
    const std::string not_written = ": cannot be written (a device or a pipe stands there, not a file)";
    for (const std::string& special : {kPipe, kZero}) {
        SCOPED_TRACE(special);
        struct Case {
            std::string text;
            std::string error;
        };
        const std::vector<Case> cases = {
            {"load d " + quoted(special), "panel.scn:1: " + special + not_regular},
            {"panel " + quoted(special), "panel.scn:1: panel " + special + not_regular},
            {"load d host_dials\nstart\nrender " + quoted(special), "panel.scn:3: " + special + not_written},
            {"log " + quoted(special), "panel.scn:1: " + special + not_written},
        };
        for (const auto& c : cases) {
            auto result = run(c.text);
            EXPECT_EQ(result.exit_code(), 2) << c.text;
            EXPECT_EQ(result.error, c.error);
        }
        // An expected picture that is no file fails the assertion, naming it.
        std::string output;
        auto picture = run("load d host_dials\nstart\nexpect picture " + quoted(special), &output);
        EXPECT_EQ(picture.exit_code(), 1);
        EXPECT_NE(output.find("panel.scn:3: " + special + not_regular), std::string::npos) << output;

        std::ostringstream out;
        EXPECT_EQ(panel_host::run_scenario_file(special, {}, out).error, special + not_regular);
        panel_host::ScenarioOptions options;
        options.sound_log = special;
        auto sound = panel_host::run_scenario("start\n", "panel.scn", options, out);
        EXPECT_EQ(sound.error,
                  special + ": cannot be written as the sound log: a device or a pipe stands there, not a file");
    }
}

// A log is put in place only when the run ends well; a log that cannot be
// written whole fails the run, naming it, and the log that stood there
// stays.
TEST(Scenario, ALogIsWrittenWholeOrTheRunFails) {
    const std::string folder = fresh_folder("logs");
    panel_host::ScenarioOptions options;
    options.module_dir = GAUGE_MODULE_DIR;
    options.output_dir = folder;
    std::ostringstream out;
    auto result = panel_host::run_scenario("log .\n", "panel.scn", options, out);
    EXPECT_EQ(result.error, "panel.scn:1: " + folder + "/.: cannot be written (a folder stands there)");
    std::ofstream(folder + "/events.log", std::ios::binary) << "an earlier run's log\n";
    result = panel_host::run_scenario("load d host_dials\nlog events.log\nstart\nload e no_such_module\n", "panel.scn",
                                      options, out);
    EXPECT_EQ(result.exit_code(), 2);
    EXPECT_EQ(contents(folder + "/events.log"), "an earlier run's log\n");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"events.log"}) << "no temporary is left";
#if !defined(_WIN32)
    // A full disk: a limit on the size of the files this process writes
    // stands in for it.
    ASSERT_TRUE(test_support::with_file_size_limit(2048, [&] {
        result = panel_host::run_scenario("load d host_dials\nlog events.log\nstart\nupdate 200\n", "panel.scn",
                                          options, out);
    }));
    EXPECT_EQ(result.exit_code(), 2);
    EXPECT_EQ(result.error.rfind("panel.scn:2: " + folder + "/events.log: cannot be written (", 0), 0u) << result.error;
    EXPECT_EQ(contents(folder + "/events.log"), "an earlier run's log\n");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"events.log"});
#endif
}

// `frames` replaces only the frames of its own naming: other pictures in
// the folder (the run's own renders too) stay; an earlier run's frames past
// this run's last go once the run has ended well, and not when it fails.
TEST(Scenario, FramesReplaceOnlyFramesOfTheirOwnNaming) {
    const std::string folder = fresh_folder("frames");
    const std::string panel = dials_panel(folder);
    for (const char* name : {"frame_00000.png", "frame_00099.png", "other.png", "frame_1.png"})
        std::ofstream(folder + "/" + name, std::ios::binary) << "not this run's\n";
    panel_host::ScenarioOptions options;
    options.module_dir = GAUGE_MODULE_DIR;
    options.output_dir = folder;
    std::ostringstream out;
    const std::string run_text = "panel " + quoted(panel) + "\nstart\nrender day.png\nframes . 1\nupdate 2\n";
    auto not_a_folder =
        panel_host::run_scenario("panel " + quoted(panel) + "\nframes other.png 1\n", "panel.scn", options, out);
    EXPECT_EQ(not_a_folder.error, "panel.scn:2: cannot write frames into " + folder + "/other.png: it is not a folder");
    auto failed = panel_host::run_scenario(run_text + "load x no_such_module\n", "panel.scn", options, out);
    EXPECT_EQ(failed.exit_code(), 2);
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"day.png", "dials.cfg", "frame_00000.png", "frame_00001.png",
                                                          "frame_00099.png", "frame_1.png", "other.png"}));
    auto passed = panel_host::run_scenario(run_text + "summary\n", "panel.scn", options, out);
    EXPECT_EQ(passed.exit_code(), 0) << out.str();
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"day.png", "dials.cfg", "frame_00000.png", "frame_00001.png",
                                                          "frame_1.png", "other.png"}));
    EXPECT_EQ(contents(folder + "/other.png"), "not this run's\n");
    EXPECT_TRUE(panel_host::read_png(folder + "/frame_00000.png").ok());
    EXPECT_NE(out.str().find("wrote " + folder + "/day.png"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("wrote " + folder + "/./frame_*.png"), std::string::npos) << out.str();
    // A summary before the first frame claims none.
    std::ostringstream early;
    passed = panel_host::run_scenario("panel " + quoted(panel) + "\nstart\nframes . 5\nupdate 2\nsummary\n",
                                      "panel.scn", options, early);
    EXPECT_EQ(passed.exit_code(), 0) << early.str();
    EXPECT_EQ(early.str().find("frame_*.png"), std::string::npos) << early.str();
    EXPECT_NE(early.str().find("no frame drawn into " + folder + "/. yet (one every 5 updates)"), std::string::npos)
        << early.str();
}

// A module listed twice runs as a second instance, and a window with no
// gauge is drawn as its board alone: neither is an error of the panel.
TEST(Scenario, APanelsSecondListingAndEmptyWindowAreDrawn) {
    const std::string folder = fresh_folder("panels");
    const std::string twice = dials_panel(folder, "gauge00=host_dials!dials, 0, 0\ngauge01=host_dials!dials, 120, 0\n");
    auto listed_twice = run("panel " + quoted(twice) + "\nstart\nupdate 1\n");
    EXPECT_EQ(listed_twice.exit_code(), 0) << listed_twice.error;
    const std::string empty = dials_panel(folder, "");
    auto nothing = run("panel " + quoted(empty) + "\nstart\nrender nothing.png\n");
    EXPECT_EQ(nothing.exit_code(), 0) << nothing.error;
}

// A window the panel file hides opens on the screen with a `window` line,
// named as --window names it, and closes again; a name that is no window
// of the screen is refused before anything runs.
TEST(Scenario, AWindowLineOpensAndClosesAWindowOfTheScreen) {
    const std::string folder = fresh_folder("windows");
    const std::string panel = folder + "/popup.cfg";
    std::ofstream(panel, std::ios::binary)
        << "[Window Titles]\nWindow00=Main\nWindow01=Pop-up\n\n"
           "[Window00]\nsize_mm=300,200\nbackground_color=10,20,30\nposition=7\ngauge00=host_dials!dials, 0, 0\n\n"
           "[Window01]\nsize_mm=100,50\nbackground_color=200,0,0\nwindow_pos=0.5,0.0\nvisible=0\nident=POPUP\n\n"
           "[Window02]\nsize_mm=0,0\n\n"
           "[Vcockpit01]\npixel_size=64,64\ntexture=$VC01\n";
    const std::string head = "panel " + quoted(panel) + "\nscreen 400 300\n";
    struct Case {
        std::string line;
        std::string error;
    };
    const std::vector<Case> refused = {
        {"window open NOPE", "panel.scn:3: the panel file has no window 'NOPE'"},
        {"window open Vcockpit01", "panel.scn:3: [Vcockpit01] is no window of the screen: a texture of the virtual"},
        {"window open Window02", "panel.scn:3: [Window02] is no window of the screen: a window of size 0"},
        {"window open POPUP now", "panel.scn:3: expected: window open|close NAME"},
    };
    for (const auto& c : refused) {
        auto result = run(head + c.line + "\n");
        EXPECT_EQ(result.exit_code(), 2) << c.line;
        EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << c.line << "\n -> " << result.error;
    }
    panel_host::ScenarioOptions options;
    options.module_dir = GAUGE_MODULE_DIR;
    options.output_dir = folder;
    std::ostringstream out;
    auto result = panel_host::run_scenario(head +
                                               "start\nupdate\nrender closed.png\nwindow open POPUP\nrender open.png\n"
                                               "window close 1\nrender again.png\nwindow open window01\n"
                                               "render reopened.png\n",
                                           "panel.scn", options, out);
    ASSERT_EQ(result.exit_code(), 0) << out.str() << result.error;
    auto closed = panel_host::read_png(folder + "/closed.png"), open = panel_host::read_png(folder + "/open.png");
    auto again = panel_host::read_png(folder + "/again.png"), reopened = panel_host::read_png(folder + "/reopened.png");
    ASSERT_TRUE(closed.ok() && open.ok() && again.ok() && reopened.ok());
    // The pop-up at its own 100 x 50 pixels, its corner at the middle of
    // the screen's top edge, over the sky.
    EXPECT_EQ(open.image.pixel(210, 10) & 0xFFFFFF, 0xC80000u);
    EXPECT_NE(closed.image.pixel(210, 10) & 0xFFFFFF, 0xC80000u) << "the sky";
    EXPECT_EQ(panel_host::compare_pictures(again.image, closed.image).pixels_off, 0);
    EXPECT_EQ(panel_host::compare_pictures(reopened.image, open.image).pixels_off, 0);
}

}  // namespace
