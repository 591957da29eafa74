// The airspeed indicator through the panel host: the speed conversion and
// its limits, the two marks and their click routines, the click boxes, the
// lit-set switching and the needle placement on the falling dial.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "gauge_panel.h"
#include "panel/panel_host.h"
#include "recording_host.h"

namespace {

using panel_host::PanelHost;
using test_support::direction_to;
using test_support::times;
using test_support::turn_between;

constexpr SINT32 LightToken = 10;
constexpr SINT32 AirspeedToken = 61;

// Chain indexes.
constexpr int Face = 0;
constexpr int SpeedLit = 1;
constexpr int HighMarkLit = 2;
constexpr int LowMarkLit = 3;
constexpr int SpeedNormal = 4;
constexpr int HighMarkNormal = 5;
constexpr int LowMarkNormal = 6;
constexpr int ChainLength = 7;

// A point inside each quarter of the face, clear of the overlap.
constexpr PIXPOINT UpperLeft{100, 100};   // LowMark down
constexpr PIXPOINT UpperRight{300, 100};  // LowMark up
constexpr PIXPOINT LowerLeft{100, 300};   // HighMark down
constexpr PIXPOINT LowerRight{300, 300};  // HighMark up

// The needle's pivot on the face.
constexpr PIXPOINT Pivot{193, 193};

// One airspeed indicator on a panel of its own, started and updated once
// with the panel light at 0. Its scripts: 'a' LowMark up, 'z' LowMark down,
// 'A' HighMark up, 'Z' HighMark down, each a click in its quarter; '.' one
// panel update.
struct SpeedPanel : test_support::GaugePanel {
    SpeedPanel()
        : GaugePanel("Kesk_Ravik_spd_100", {{LightToken, 0.0}},
                     {{'a', UpperRight}, {'z', UpperLeft}, {'A', LowerRight}, {'Z', LowerLeft}}) {}

    double low_mark() const { return view(LowMarkNormal).value; }
    double high_mark() const { return view(HighMarkNormal).value; }
};

class Airspeed : public test_support::GaugeTest<SpeedPanel> {
  protected:
    double low_mark() const { return panel.low_mark(); }
    double high_mark() const { return panel.high_mark(); }
};

TEST_F(Airspeed, IsTheGaugeSpeedWithItsChain) {
    EXPECT_EQ(host.gauge_name(gauge), "speed");
    EXPECT_EQ(host.element_count(gauge), ChainLength);
    EXPECT_EQ(host.tooltip(gauge), 0xAB02u);
    test_support::expect_chain(panel, {
                                          {Face, ELEMENT_TYPE_STATIC_IMAGE, 0x1000},
                                          {SpeedLit, ELEMENT_TYPE_NEEDLE, 0x1008},
                                          {HighMarkLit, ELEMENT_TYPE_NEEDLE, 0x2002},
                                          {LowMarkLit, ELEMENT_TYPE_NEEDLE, 0x2000},
                                          {SpeedNormal, ELEMENT_TYPE_NEEDLE, 0x1002},
                                          {HighMarkNormal, ELEMENT_TYPE_NEEDLE, 0x1006},
                                          {LowMarkNormal, ELEMENT_TYPE_NEEDLE, 0x1004},
                                      });
}

TEST_F(Airspeed, ShowsKnotsAsKmhWithin0To255) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double knots;
        double shown;
    };
    const Case cases[] = {
        {0.0, 0.0},
        {100.0, 100.0 * 1.852},  // 185.20000000000002 in binary64
        {135.0, 135.0 * 1.852},  // beyond the dial's last row (250), still shown
        {137.5, 137.5 * 1.852},
        {140.0, 255.0},  // 259.28 km/h
        {1.0e9, 255.0},
        {infinity, 255.0},
        {-1.0, 0.0},
        {-infinity, 0.0},
        // Found by gauge-fuzz: a speed that is not a number was shown as
        // such, outside 0..255; it shows 0, as the altimeter's does.
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
        {-std::numeric_limits<double>::quiet_NaN(), 0.0},
    };
    for (const Case& c : cases) {
        host.set_token(AirspeedToken, c.knots);
        host.update();
        EXPECT_EQ(view(SpeedNormal).value, c.shown) << c.knots << " knots";
        EXPECT_EQ(view(SpeedLit).value, c.shown) << c.knots << " knots, lit needle";
    }
}

TEST_F(Airspeed, NeedlePointsAlongTheFallingDial) {
    struct Case {
        double kmh;
        double degrees;  // expected direction from the pivot
    };
    const Case cases[] = {
        {0.0, direction_to(Pivot, 117, 64)},  // last row, upper left
        {50.0, direction_to(Pivot, 96, 91)},
        // Between 50 and 0 the needle turns on clockwise from the 50 row.
        {25.0,
         direction_to(Pivot, 96, 91) + turn_between(direction_to(Pivot, 117, 64), direction_to(Pivot, 96, 91)) / 2},
        {150.0, direction_to(Pivot, 192, 328)},  // straight down
        {250.0, direction_to(Pivot, 284, 95)},   // first row, upper right
    };
    for (const Case& c : cases) {
        host.set_token(AirspeedToken, c.kmh / 1.852);
        host.update();
        EXPECT_NEAR(turn_between(view(SpeedNormal).needle_degrees, c.degrees), 0.0, 0.5) << c.kmh << " km/h";
    }
    // 100 knots lies between the 190 and 180 rows.
    host.set_token(AirspeedToken, 100.0);
    host.update();
    const double at190 = direction_to(Pivot, 306, 272);
    const double at180 = direction_to(Pivot, 282, 294);
    const double expected = at190 + turn_between(at180, at190) * (190.0 - 185.2) / 10.0;
    EXPECT_NEAR(turn_between(view(SpeedNormal).needle_degrees, expected), 0.0, 0.5);
}

TEST(AirspeedMarks, ClicksFollowTheirRules) {
    // LowMark is brought to 40 by 97 down clicks, HighMark to 60 by 87.
    const std::string at40and60 = times(97, 'z') + times(87, 'Z');
    struct Case {
        const char* what;
        std::string script;
        double low;
        double high;
    };
    const Case cases[] = {
        {"LowMark up, four clicks", "aaaa.", 141, 147},
        {"LowMark up stops 5 below HighMark", times(5, 'a') + ".", 142, 147},
        {"LowMark up stays stopped", times(10, 'a') + "." + times(10, 'a') + ".", 142, 147},
        {"HighMark down stops 5 above LowMark", times(5, 'Z') + ".", 137, 142},
        {"HighMark down stays stopped", times(10, 'Z') + ".", 137, 142},
        {"LowMark down and HighMark up never test", times(3, 'z') + times(4, 'A') + ".", 134, 151},
        {"under 50 LowMark up stops 20 below HighMark", at40and60 + "aaa.", 40, 60},
        {"HighMark down stops 5 above a low LowMark", times(97, 'z') + times(200, 'Z') + ".", 40, 45},
        {"then LowMark passes HighMark", times(97, 'z') + times(200, 'Z') + times(20, 'a') + ".", 60, 45},
        {"and HighMark down then passes LowMark", times(97, 'z') + times(200, 'Z') + times(20, 'a') + "ZZ.", 60, 43},
        {"from 50 LowMark up stops 5 below HighMark", times(87, 'z') + times(200, 'Z') + "aaa.", 50, 55},
        {"at 49 the 5 km/h gap does not stop it", times(88, 'z') + times(200, 'Z') + "aaa.", 52, 54},
        {"a moved HighMark moves LowMark's stop", times(10, 'A') + times(20, 'a') + ".", 152, 157},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpeedPanel fresh;
        fresh.run(c.script);
        EXPECT_EQ(fresh.low_mark(), c.low);
        EXPECT_EQ(fresh.high_mark(), c.high);
    }
}

// The marks are limited by their update routines, which store the limited
// value; a click beyond a limit stands until the next update.
TEST(AirspeedMarks, LimitsApplyAtTheNextUpdate) {
    struct Case {
        const char* what;
        std::string script;
        double low;
        double high;
    };
    const Case cases[] = {
        {"LowMark held at 0", times(137, 'z') + "." + times(5, 'z') + ".", 0, 147},
        {"LowMark -1 then up before an update", times(137, 'z') + ".z" + "a.", 0, 147},
        {"LowMark limited in place", times(137, 'z') + ".z." + "a.", 1, 147},
        {"LowMark far below 0 for one update", times(140, 'z') + "." + "a.", 1, 147},
        {"HighMark held at 250", times(103, 'A') + "." + times(5, 'A') + ".", 137, 250},
        {"HighMark 251 then down before an update", times(103, 'A') + ".A" + "Z.", 137, 250},
        {"HighMark limited in place", times(103, 'A') + ".A." + "Z.", 137, 249},
        // With LowMark 0, HighMark's own stop lies at 5: shown as 20.
        {"HighMark never shown below 20", times(137, 'z') + "." + times(200, 'Z') + ".", 0, 20},
        {"HighMark at 20 stays 20", times(137, 'z') + "." + times(127, 'Z') + ".Z.Z.", 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpeedPanel fresh;
        fresh.run(c.script);
        EXPECT_EQ(fresh.low_mark(), c.low);
        EXPECT_EQ(fresh.view(LowMarkLit).value, c.low);
        EXPECT_EQ(fresh.high_mark(), c.high);
        EXPECT_EQ(fresh.view(HighMarkLit).value, c.high);
    }
}

// Which mark a click moves, and which way, at the edges of the four boxes.
TEST_F(Airspeed, ClickBoxesSplitTheFaceIntoQuarters) {
    struct Case {
        int x;
        int y;
        int cursor;
        double low_step;   // change of LowMark
        double high_step;  // change of HighMark
    };
    const Case cases[] = {
        {19, 18, CursorDownArrow, -1, 0},                                     // upper left box, first pixel
        {191, 181, CursorDownArrow, -1, 0},                                   // upper left, above the overlap
        {18, 100, CursorNone, 0, 0},                                          // left of every box
        {192, 100, CursorNone, 0, 0},                                         // column 192 lies in no box
        {192, 300, CursorNone, 0, 0},       {193, 18, CursorUpArrow, +1, 0},  // upper right box
        {365, 192, CursorUpArrow, +1, 0},   {366, 100, CursorNone, 0, 0},
        {300, 17, CursorNone, 0, 0},       // above the top boxes
        {193, 193, CursorUpArrow, 0, +1},  // lower right box
        {365, 367, CursorUpArrow, 0, +1},   {300, 368, CursorNone, 0, 0},
        {19, 193, CursorDownArrow, 0, -1},  // lower left, below the overlap
        {191, 356, CursorDownArrow, 0, -1}, {100, 357, CursorNone, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "click at (" << c.x << "," << c.y << ")");
        EXPECT_EQ(host.cursor_at(gauge, c.x, c.y), c.cursor);
        const double low = low_mark();
        const double high = high_mark();
        host.click(gauge, c.x, c.y);
        host.update();
        EXPECT_EQ(low_mark() - low, c.low_step);
        EXPECT_EQ(high_mark() - high, c.high_step);
        // Back to the start values for the next case.
        if (c.low_step > 0) run("z.");
        if (c.low_step < 0) run("a.");
        if (c.high_step > 0) run("Z.");
        if (c.high_step < 0) run("A.");
    }
}

TEST_F(Airspeed, AClickWhereTheLeftBoxesOverlapReachesOneRoutine) {
    for (int y = 182; y <= 192; ++y) {
        for (int x : {19, 100, 191}) {
            SCOPED_TRACE(testing::Message() << "click at (" << x << "," << y << ")");
            EXPECT_EQ(host.cursor_at(gauge, x, y), CursorDownArrow);
            const double low = low_mark();
            const double high = high_mark();
            host.click(gauge, x, y);
            host.update();
            const bool low_moved = low_mark() == low - 1;
            const bool high_moved = high_mark() == high - 1;
            EXPECT_TRUE(low_moved != high_moved)
                << "LowMark " << low << " -> " << low_mark() << ", HighMark " << high << " -> " << high_mark();
            run(low_moved ? "a." : "A.");
        }
    }
}

TEST_F(Airspeed, HoldingAButtonRepeatsTheStep) {
    host.press(gauge, UpperLeft.x, UpperLeft.y);
    double previous = low_mark();
    for (int i = 0; i < 400; ++i) {
        host.update();
        const double now = low_mark();
        EXPECT_TRUE(now == previous || now == previous - 1) << previous << " -> " << now;
        previous = now;
    }
    host.release();
    host.update();
    EXPECT_EQ(low_mark(), 0.0);
}

TEST_F(Airspeed, PanelLightSwitchesTheLitAndNormalSets) {
    test_support::expect_lit_set_switching(panel, {SpeedLit, HighMarkLit, LowMarkLit},
                                           {SpeedNormal, HighMarkNormal, LowMarkNormal});
    // Switching changes nothing but ImageHidden.
    EXPECT_EQ(view(Face).image_flags, 0x1u);
    EXPECT_EQ(view(SpeedLit).image_flags, 0x40000007u);
    EXPECT_EQ(view(SpeedNormal).image_flags, 0x3u);
    EXPECT_EQ(view(LowMarkNormal).image_flags, 0x3u);
}

TEST(AirspeedLight, OnlyTheFaceShowsUntilTheLightIsExactly0Or1) {
    test_support::expect_only_the_face_until_the_light_is_0_or_1("Kesk_Ravik_spd_100", 0.5);
}

TEST_F(Airspeed, FailureTwentyReachesEveryElement) {
    host.set_failure(20, true);
    host.update();
    for (int index = 0; index < ChainLength; ++index) EXPECT_TRUE(view(index).failed) << "index " << index;
    host.set_failure(20, false);
    host.update();
    for (int index = 0; index < ChainLength; ++index) EXPECT_FALSE(view(index).failed) << "index " << index;
}

TEST(AirspeedMarks, StartAgainAtEveryLoad) {
    for (int life = 1; life <= 2; ++life) {
        SCOPED_TRACE(testing::Message() << "load " << life);
        SpeedPanel panel;
        EXPECT_EQ(panel.low_mark(), 137.0);
        EXPECT_EQ(panel.view(LowMarkLit).value, 137.0);
        EXPECT_EQ(panel.high_mark(), 147.0);
        EXPECT_EQ(panel.view(HighMarkLit).value, 147.0);
        panel.run("zA.");
        EXPECT_EQ(panel.low_mark(), 136.0);
        EXPECT_EQ(panel.high_mark(), 148.0);
    }
}

TEST_F(Airspeed, SendsNoKeyEvents) {
    run("aAzZ.");
    host.set_token(AirspeedToken, 120.0);
    host.update(2);
    EXPECT_TRUE(host.key_events().empty());
}

}  // namespace
