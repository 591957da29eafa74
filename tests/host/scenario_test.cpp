// Scenario files: what a malformed one reports (file and line), and how a
// failed assertion is told.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "scenario.h"

namespace {

// Runs a scenario held in a string and hands back its result, copying the printed report into
// `output` only when the caller passes one. No scenario file is read: "panel.scn" is just the name
// that messages carry, so the expected texts below all begin with it. The tests use this to tell
// apart a scenario that cannot be carried out, which sets `error`, from one whose assertions fail,
// which leaves `error` empty and counts failures.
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
        const char* text;
        const char* error;  // expected start of the error
    };
    const Case cases[] = {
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
        {"load d no_such_module", "panel.scn:1: "},
        {"load d host_loop", "panel.scn:1: "},
    };
    for (const auto& c : cases) {
        std::string output;
        auto result = run(c.text, &output);
        // Exit code 2 covers both errors found while parsing and those found when a line runs;
        // failed assertions alone give 1.
        EXPECT_EQ(result.exit_code(), 2) << c.text;
        // `rfind` with position 0 can match only at the start, so this is a prefix test; the rows
        // that end at "panel.scn:1: " leave the rest of the message open.
        EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << c.text << "\n -> " << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
        EXPECT_NE(output.find(result.error), std::string::npos) << "the error is reported";
    }
    // The module's file suffix differs by platform, so it is joined in as a string literal, and
    // the text is looked for anywhere in the error.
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

TEST(Scenario, FailedAssertionsNameTheLineAndWhatDifferedAndTheRunGoesOn) {
    std::string output;
    auto result = run(
        "load d host_dials\n"
        "start\n"
        "token 1001 5\n"
        "update\n"
        "expect d 1 value 6\n"                 // fails
        "expect d 1 needle 45\n"               // passes
        "expect d 7 visible\n"                 // fails
        "clear events\n"
        "click d 10 10\n"
        "expect events 0x12002\n",             // fails: row A sent 0x12001
        &output);
    EXPECT_TRUE(result.error.empty()) << result.error;
    // Four `expect` lines ran, the last three of them after the first failure; only the needle one
    // passes.
    EXPECT_EQ(result.assertions, 4);
    EXPECT_EQ(result.failures, 3);
    EXPECT_EQ(result.exit_code(), 1);
    EXPECT_NE(output.find("panel.scn:5: d element 1 value is 5, expected 6"), std::string::npos) << output;
    EXPECT_NE(output.find("panel.scn:7: d element 7 is hidden, expected visible"), std::string::npos) << output;
    // The report gives events in decimal: 0x12001 is 73729 and 0x12002 is 73730. Clearing the
    // events before the click leaves only the click's own event to compare.
    EXPECT_NE(output.find("panel.scn:10: key events were 73729:0, expected 73730:0"), std::string::npos) << output;
}

}  // namespace
