// The account of a flight that ends a run's summary once the aircraft model
// is attached: when the engine started, after how many calls of the crank,
// and the flight's figures: take-off, climb, cruise and the fuel used per
// tank. Through a scenario on the whole panel, as the demo
// runs it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "scenario/scenario.h"

namespace {

std::string summary_of(const std::string& steps) {
    panel_host::ScenarioOptions options;
    options.module_dir = GAUGE_MODULE_DIR;
    std::ostringstream out;
    auto result = panel_host::run_scenario(std::string("panel \"") + PANEL_FILE + "\"\n" +
                                               "token 303 40\ntoken 304 40\ntoken 393 1\ntoken 10 0\n"
                                               "aircraft 6\nstart\nupdate 6\n" +
                                               steps + "summary\n",
                                           "flight.scn", options, out);
    EXPECT_EQ(result.exit_code(), 0) << out.str();
    return out.str();
}

TEST(FlightSummary, CountsEveryCallOfTheCrankUpToTheEnginesStart) {
    // The crank turns an eighth of a turn a call and enters its starting
    // phase after four turns: 32 calls, then the phase's six steps start
    // the engine. The other crank of the panel is not turned.
    std::string out = summary_of(
        "click Kesk_Ravik_magsw_100 250 150\nclick Kesk_Ravik_magsw_100 250 150\n"
        "click Kesk_Ravik_magsw_100 250 150\nupdate 2\n"
        "press Kesk_Ravik_stupmag_100 200 200\nupdate 90\nrelease\nexpect engine running\n");
    EXPECT_NE(out.find(" after 38 crank calls (6 steps of the starting phase)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  engine started at update "), std::string::npos) << out;
    EXPECT_NE(out.find(", right tank 0.00 l (0.000 US gal)\n"), std::string::npos) << out;
}

TEST(FlightSummary, SaysSoWhenTheEngineNeverStarted) {
    // Magnetos off: cranking turns the engine over, but it never runs.
    std::string out = summary_of("press Kesk_Ravik_stupmag_100 200 200\nupdate 90\nrelease\nexpect engine stopped\n");
    EXPECT_NE(out.find("summary:\n  the engine never started\n  no take-off\n"
                       "  fuel used: left tank 0.00 l (0.000 US gal), right tank 0.00 l (0.000 US gal)\n"),
              std::string::npos)
        << out;
}

}  // namespace
