// The clock through the panel host: the three hands on the host's clock time
// and the two setting areas with the gauge's own carry into the hour.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gauge_panel.h"
#include "panel/panel_host.h"
#include "recording_host.h"
#include "scenario/scenario.h"

namespace {

using panel_host::ElementView;
using test_support::angle_between;
using test_support::direction_to;

// The twelve points of the face, 0 at the top and on clockwise: the hour
// dial's rows lie on them every 100 (twice round, 0 to 2400), the minute
// dial's every 5 (0 to 60), both about the centre. The small dial's seven
// rows, 0 to 60 every 10, lie about its own pivot.
constexpr PIXPOINT kClockCentre = {179, 179};
constexpr PIXPOINT kFacePoints[12] = {{178, 82},  {227, 96},  {261, 131}, {276, 179}, {262, 225}, {229, 262},
                                      {178, 274}, {131, 260}, {96, 226},  {83, 180},  {95, 131},  {129, 95}};
constexpr PIXPOINT kSecondDialCentre = {179, 231};
constexpr PIXPOINT kSecondDialPoints[7] = {{179, 193}, {208, 214}, {209, 246}, {178, 263},
                                           {151, 250}, {150, 216}, {179, 193}};

constexpr int kFace = 0;
constexpr int kSecondHand = 1;
constexpr int kMinuteHand = 2;
constexpr int kHourHand = 3;

constexpr SINT32 kHourToken = 3;
constexpr SINT32 kMinuteToken = 4;
constexpr SINT32 kSecondToken = 5;

constexpr UINT32 kHourBack = 65657;
constexpr UINT32 kHourForward = 65658;
constexpr UINT32 kMinuteBack = 65659;
constexpr UINT32 kMinuteForward = 65660;

// A point inside each setting area, and the mouse-table row behind it.
constexpr PIXPOINT kBackPoint = {160, 10};
constexpr PIXPOINT kForwardPoint = {195, 10};
constexpr int kBackRow = 1;
constexpr int kForwardRow = 2;

class ClockTest : public test_support::GaugeTest<> {
  protected:
    // Loaded, not started: each test starts the panel at its own time. The
    // panel reports any trap and host problem as the test ends.
    void SetUp() override { ASSERT_TRUE(panel.load("Kesk_Ravik_clk_100")); }

    void set_time(double hour, double minute, double second) {
        host.set_token(kHourToken, hour);
        host.set_token(kMinuteToken, minute);
        host.set_token(kSecondToken, second);
    }
    // Starts the panel and runs one update at the given time.
    void show_time(double hour, double minute, double second = 0.0) {
        set_time(hour, minute, second);
        if (!host.running()) host.start();
        host.update();
        host.clear_key_events();
    }
    ElementView hand(int index) { return view(index); }
    std::vector<UINT32> events_sent() {
        std::vector<UINT32> events;
        for (const auto& key : host.key_events()) {
            EXPECT_EQ(key.value, 0u) << "event " << key.event;
            events.push_back(key.event);
        }
        host.clear_key_events();
        return events;
    }
    // Calls a setting routine as the host does and returns its result.
    SINT32 call_row(int row) {
        PIXPOINT point = row == kBackRow ? kBackPoint : kForwardPoint;
        return host.header(gauge)->mouse_rect[row].mouse_function(&point, MouseLeftClick);
    }
};

TEST_F(ClockTest, HandsShowTheHostsTimeUnchanged) {
    struct Case {
        double hour, minute, second;
        double hour_value;  // hour x 100 + minute x 1.66666666
    };
    const Case cases[] = {
        {10, 0, 0, 1000.0},
        {13, 30, 12, 1349.9999998},  // the decimal factor, not 100/60 (1350)
        {23, 59, 45, 2398.33333294},
        {22, 0, 0, 2200.0},
        {7, 15.5, 30.25, 725.83333323},  // fractions place the hands between marks
        {0, 0, 59.75, 0.0},
    };
    for (const auto& c : cases) {
        show_time(c.hour, c.minute, c.second);
        SCOPED_TRACE(::testing::Message() << c.hour << ":" << c.minute << ":" << c.second);
        EXPECT_DOUBLE_EQ(hand(kHourHand).value, c.hour_value);
        EXPECT_EQ(hand(kMinuteHand).value, c.minute);
        EXPECT_EQ(hand(kSecondHand).value, c.second);
    }
}

TEST_F(ClockTest, EachHandPointsAtItsDialRows) {
    // Each dial row by the value its hand shows: the hour hand on the hour
    // (hour x 100), the minute and second hands as they are.
    for (int row = 0; row <= 24; ++row) {
        show_time(row, 0);
        EXPECT_NEAR(angle_between(hand(kHourHand).needle_degrees, direction_to(kClockCentre, kFacePoints[row % 12])),
                    0.0, 0.01)
            << "hour row " << row;
    }
    for (int row = 0; row <= 12; ++row) {
        show_time(0, row * 5.0);
        EXPECT_NEAR(angle_between(hand(kMinuteHand).needle_degrees, direction_to(kClockCentre, kFacePoints[row % 12])),
                    0.0, 0.01)
            << "minute row " << row;
    }
    for (int row = 0; row <= 6; ++row) {
        show_time(0, 0, row * 10.0);
        EXPECT_NEAR(
            angle_between(hand(kSecondHand).needle_degrees, direction_to(kSecondDialCentre, kSecondDialPoints[row])),
            0.0, 0.01)
            << "second row " << row;
    }
    // Twelve hours apart, the hour hand points the same way.
    show_time(10, 0);
    double at_ten = hand(kHourHand).needle_degrees;
    show_time(22, 0);
    EXPECT_NEAR(angle_between(hand(kHourHand).needle_degrees, at_ten), 0.0, 1e-9);
}

TEST_F(ClockTest, HandsGoRoundClockwiseAsOnAClockFace) {
    // Against an ideal clock face: straight up (270 degrees, y down) at 0,
    // clockwise in proportion. The drawn dial points lie within about a
    // degree of it on the main dial and a few degrees on the small one.
    for (double value = 0.0; value <= 2400.0; value += 20.0) {
        show_time(value / 100.0, 0);
        EXPECT_NEAR(angle_between(hand(kHourHand).needle_degrees, 270.0 + value * 0.3), 0.0, 1.5)
            << "hour value " << value;
    }
    for (double minute = 0.0; minute <= 60.0; minute += 0.5) {
        show_time(0, minute, minute);
        EXPECT_NEAR(angle_between(hand(kMinuteHand).needle_degrees, 270.0 + minute * 6.0), 0.0, 1.5)
            << "minute " << minute;
        EXPECT_NEAR(angle_between(hand(kSecondHand).needle_degrees, 270.0 + minute * 6.0), 0.0, 5.0)
            << "second " << minute;
    }
}

TEST_F(ClockTest, SettingAreasCarryIntoTheHourFromTheMinuteShown) {
    struct Case {
        double minute;  // shown at the last update
        int row;
        std::vector<UINT32> events;
    };
    const Case cases[] = {
        {0, kBackRow, {kMinuteBack, kHourBack}},
        {1, kBackRow, {kMinuteBack}},
        {59, kBackRow, {kMinuteBack}},
        {0.5, kBackRow, {kMinuteBack}},
        {59, kForwardRow, {kMinuteForward, kHourForward}},
        {58, kForwardRow, {kMinuteForward}},
        {59.5, kForwardRow, {kMinuteForward}},  // not an exact 59
        {0, kForwardRow, {kMinuteForward}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "minute " << c.minute << (c.row == kBackRow ? ", back" : ", forward"));
        show_time(9, c.minute);
        PIXPOINT at = c.row == kBackRow ? kBackPoint : kForwardPoint;
        host.click(gauge, at.x, at.y);
        EXPECT_EQ(events_sent(), c.events);
        // The routine's result: 1 when it sent an hour event.
        EXPECT_EQ(call_row(c.row), c.events.size() == 2 ? 1 : 0);
        EXPECT_EQ(events_sent(), c.events);
    }
}

TEST_F(ClockTest, ClicksBetweenUpdatesTestTheSameLastMinute) {
    show_time(9, 0);
    // The host's minute moves on, but the hand has not been updated: both
    // clicks still carry from minute 0.
    host.set_token(kMinuteToken, 30);
    host.click(gauge, kBackPoint.x, kBackPoint.y);
    host.click(gauge, kBackPoint.x, kBackPoint.y);
    EXPECT_EQ(events_sent(), (std::vector<UINT32>{kMinuteBack, kHourBack, kMinuteBack, kHourBack}));
    host.update();
    host.clear_key_events();
    host.click(gauge, kBackPoint.x, kBackPoint.y);
    EXPECT_EQ(events_sent(), (std::vector<UINT32>{kMinuteBack}));
}

TEST_F(ClockTest, AClickBeforeTheFirstUpdateActsAsMinuteZero) {
    set_time(9, 30, 0);
    host.start();
    host.clear_key_events();
    host.click(gauge, kBackPoint.x, kBackPoint.y);
    EXPECT_EQ(events_sent(), (std::vector<UINT32>{kMinuteBack, kHourBack}));
    EXPECT_EQ(call_row(kBackRow), 1);
    EXPECT_EQ(call_row(kForwardRow), 0);
    EXPECT_EQ(events_sent(), (std::vector<UINT32>{kMinuteBack, kHourBack, kMinuteForward}));
}

TEST_F(ClockTest, MouseAreasLieSideBySideAtTheTopEdge) {
    show_time(9, 30);
    struct Case {
        int x, y;
        int cursor;
        std::vector<UINT32> events;
    };
    const Case cases[] = {
        {150, 0, CursorDownArrow, {kMinuteBack}},  // corners of the left area
        {179, 24, CursorDownArrow, {kMinuteBack}},
        {180, 0, CursorUpArrow, {kMinuteForward}},  // corners of the right area
        {209, 24, CursorUpArrow, {kMinuteForward}},
        {149, 10, CursorNone, {}},
        {210, 10, CursorNone, {}},
        {165, 25, CursorNone, {}},
        {179, 179, CursorNone, {}},  // the face itself is not an area
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << "," << c.y << ")");
        EXPECT_EQ(host.cursor_at(gauge, c.x, c.y), c.cursor);
        host.click(gauge, c.x, c.y);
        EXPECT_EQ(events_sent(), c.events);
    }
    EXPECT_EQ(host.tooltip(gauge), 0xAB16u);
}

TEST_F(ClockTest, HoldingAnAreaRepeatsTheStep) {
    show_time(9, 0);
    host.press(gauge, kBackPoint.x, kBackPoint.y);
    host.update(12);
    host.release();
    std::vector<UINT32> events = events_sent();
    // Each repeat is a minute step carrying from minute 0, the minute the
    // host still shows.
    ASSERT_GE(events.size(), 4u);
    ASSERT_EQ(events.size() % 2, 0u);
    for (std::size_t i = 0; i < events.size(); i += 2) {
        EXPECT_EQ(events[i], kMinuteBack);
        EXPECT_EQ(events[i + 1], kHourBack);
    }
}

TEST_F(ClockTest, FailureTwentyReachesTheFaceAndEveryHand) {
    show_time(9, 30);
    for (int index = kFace; index <= kHourHand; ++index) EXPECT_FALSE(hand(index).failed) << index;
    host.set_failure(21, true);
    host.update();
    for (int index = kFace; index <= kHourHand; ++index) EXPECT_FALSE(hand(index).failed) << index;
    host.set_failure(20, true);
    host.update();
    for (int index = kFace; index <= kHourHand; ++index) EXPECT_TRUE(hand(index).failed) << index;
}

TEST_F(ClockTest, RunsAWholeLifeSendingNothingUnasked) {
    show_time(12, 0);
    host.update(5);
    EXPECT_EQ(host.gauge_name(gauge), "clock");
    EXPECT_EQ(host.element_count(gauge), 4);
    for (int index = kFace; index <= kHourHand; ++index) EXPECT_TRUE(hand(index).visible) << index;
    host.stop();
    EXPECT_TRUE(host.key_events().empty());
}

// The clock's scenario states its hands exactly; run on a clock built with
// 100/60 in place of 1.66666666, the hour hand's assertions fail and show
// the digits that differ.
TEST(ClockScenario, FailsOnAClockWithAWrongMinuteFactor) {
    std::ifstream file(CLOCK_HANDS_SCENARIO);
    ASSERT_TRUE(file) << CLOCK_HANDS_SCENARIO;
    std::ostringstream text;
    text << file.rdbuf();
    panel_host::ScenarioOptions options;
    options.module_dir = GAUGE_MODULE_DIR;
    for (const char* module : {"Kesk_Ravik_clk_100", "clock_wrong_factor"}) {
        std::string scenario = text.str();
        auto at = scenario.find("Kesk_Ravik_clk_100");
        ASSERT_NE(at, std::string::npos);
        scenario.replace(at, std::string("Kesk_Ravik_clk_100").size(), module);
        std::ostringstream out;
        auto result = panel_host::run_scenario(scenario, "clock_hands.scn", options, out);
        ASSERT_TRUE(result.error.empty()) << result.error;
        if (std::string(module) == "Kesk_Ravik_clk_100") {
            EXPECT_EQ(result.failures, 0) << out.str();
            continue;
        }
        EXPECT_EQ(result.failures, 3) << out.str();
        EXPECT_NE(out.str().find("clk element 3 value is 1050, expected 1049.9999998 (exactly)"), std::string::npos)
            << out.str();
        EXPECT_NE(out.str().find("value is 1098.3333333333333, expected 1098.33333294"), std::string::npos)
            << out.str();
    }
}

}  // namespace
