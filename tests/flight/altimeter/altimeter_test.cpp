// The altimeter through the panel host: feet to metres within the dial, the
// reference needle and its bounds, the knob key events, the click boxes and
// the lit-set switching.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "gauge_panel.h"
#include "panel/panel_host.h"
#include "recording_host.h"

namespace {

using panel_host::KeyEvent;
using panel_host::PanelHost;
using test_support::direction_to;
using test_support::times;
using test_support::turn_between;

constexpr SINT32 LightToken = 10;
constexpr SINT32 AltitudeToken = 74;
constexpr UINT32 KnobLeftEvent = 65883;
constexpr UINT32 KnobRightEvent = 65884;

// Chain indexes.
constexpr int Face = 0;
constexpr int Overlay = 1;
constexpr int AltitudeLit = 2;
constexpr int ReferenceLit = 3;
constexpr int AltitudeNormal = 4;
constexpr int ReferenceNormal = 5;
constexpr int ChainLength = 6;

constexpr PIXPOINT KnobLeft{180, 30};
constexpr PIXPOINT KnobRight{213, 30};
constexpr PIXPOINT RightHalf{300, 250};  // reference up
constexpr PIXPOINT LeftHalf{100, 250};   // reference down

// The altitude needle's pivot on the face.
constexpr PIXPOINT Pivot{200, 230};

// One altimeter on a panel of its own, started and updated once with the
// panel light at 0. Its scripts: 'U' a click on the right half, 'D' on the
// left half, '.' one update.
struct AltimeterPanel : test_support::GaugePanel {
    AltimeterPanel() : GaugePanel("Kesk_Ravik_alt_100", {{LightToken, 0.0}}, {{'U', RightHalf}, {'D', LeftHalf}}) {}

    double altitude() const { return view(AltitudeNormal).value; }
    double reference() const { return view(ReferenceNormal).value; }
};

class Altimeter : public test_support::GaugeTest<AltimeterPanel> {
  protected:
    double altitude() const { return panel.altitude(); }
    double reference() const { return panel.reference(); }
};

TEST_F(Altimeter, IsTheGaugeAltimeterWithItsChain) {
    EXPECT_EQ(host.gauge_name(gauge), "altimeter");
    EXPECT_EQ(host.element_count(gauge), ChainLength);
    EXPECT_EQ(host.tooltip(gauge), 0xAB07u);
    test_support::expect_chain(panel, {
                                          {Face, ELEMENT_TYPE_STATIC_IMAGE, 0x1000},
                                          {Overlay, ELEMENT_TYPE_ICON, 0x1006},
                                          {AltitudeLit, ELEMENT_TYPE_NEEDLE, 0x1004},
                                          {ReferenceLit, ELEMENT_TYPE_NEEDLE, 0x1008},
                                          {AltitudeNormal, ELEMENT_TYPE_NEEDLE, 0x1002},
                                          {ReferenceNormal, ELEMENT_TYPE_NEEDLE, 0x1008},
                                      });
}

TEST_F(Altimeter, ShowsFeetAsMetresWithin0To8000) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double not_a_number = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double feet;
        double shown;
    };
    const Case cases[] = {
        {0.0, 0.0},
        {1000.0, 1000.0 * 0.3048},  // 304.8 in binary64
        {12345.0, 12345.0 * 0.3048},
        {26246.0, 26246.0 * 0.3048},  // 7999.78 m, just inside
        {26247.0, 8000.0},            // 8000.09 m
        {30000.0, 8000.0},
        {infinity, 8000.0},
        {-1.0, 0.0},
        {-infinity, 0.0},
        {not_a_number, 0.0},  // not a number gives 0
        {-not_a_number, 0.0},
    };
    for (const Case& c : cases) {
        host.set_token(AltitudeToken, c.feet);
        host.update();
        EXPECT_EQ(view(AltitudeNormal).value, c.shown) << c.feet << " ft";
        EXPECT_EQ(view(AltitudeLit).value, c.shown) << c.feet << " ft, lit needle";
    }
}

TEST_F(Altimeter, NeedlePointsAlongTheDial) {
    struct Case {
        double metres;
        double degrees;
    };
    const Case cases[] = {
        {0.0, direction_to(Pivot, 179, 361)},     // just left of straight down
        {4000.0, direction_to(Pivot, 199, 59)},   // straight up
        {6000.0, direction_to(Pivot, 332, 220)},  // three o'clock
        {8000.0, direction_to(Pivot, 218, 361)},  // just right of straight down
        // No row between 1300 and 2000: halfway turns half that step.
        {1650.0,
         direction_to(Pivot, 82, 286) + turn_between(direction_to(Pivot, 62, 220), direction_to(Pivot, 82, 286)) / 2},
    };
    for (const Case& c : cases) {
        host.set_token(AltitudeToken, c.metres / 0.3048);
        host.update();
        EXPECT_NEAR(turn_between(view(AltitudeNormal).needle_degrees, c.degrees), 0.0, 0.5) << c.metres << " m";
    }
}

// The reference is brought back within 0..8000 by its update routine, in
// place; clicks alone move it 50 m without a bound.
TEST(AltimeterReference, ClicksStepIt50AndTheUpdateBoundsIt) {
    const std::string to8000 = times(160, 'U') + ".";
    struct Case {
        const char* what;
        std::string script;
        double shown;
    };
    const Case cases[] = {
        {"starts at 0", ".", 0},
        {"one click up", "U.", 50},
        {"held at 0", "D.", 0},
        {"-50 then up before an update", "DU.", 0},
        {"bounded in place at 0", "D.U.", 50},
        {"far below 0 for one update", "DDDD.U.", 50},
        {"reaches 8000", to8000, 8000},
        {"held at 8000", to8000 + "U.", 8000},
        {"8050 then down before an update", to8000 + "UD.", 8000},
        {"bounded in place at 8000", to8000 + "U.D.", 7950},
        {"far above 8000 for one update", to8000 + "UUUU.D.", 7950},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AltimeterPanel panel;
        panel.run(c.script);
        EXPECT_EQ(panel.reference(), c.shown);
        EXPECT_EQ(panel.view(ReferenceLit).value, c.shown);
        EXPECT_EQ(panel.altitude(), 0.0) << "the clicks move only the reference";
        EXPECT_TRUE(panel.host.key_events().empty());
    }
}

TEST_F(Altimeter, HoldingTheRightHalfRaisesTheReferenceUntil8000) {
    run(times(150, 'U') + ".");
    ASSERT_EQ(reference(), 7500.0);
    host.press(gauge, RightHalf.x, RightHalf.y);
    double previous = reference();
    for (int i = 0; i < 200; ++i) {
        host.update();
        const double now = reference();
        EXPECT_TRUE(now == previous || now == previous + 50) << previous << " -> " << now;
        previous = now;
    }
    host.release();
    host.update();
    EXPECT_EQ(reference(), 8000.0);
}

TEST_F(Altimeter, ReferenceIsKeptAcrossTheGaugeLifeCycle) {
    run("UUU.");
    host.stop();
    host.start();
    host.update();
    EXPECT_EQ(reference(), 150.0);
}

// What a click does at the edges of the four boxes: a knob sends exactly one
// key event with the value 0 and moves neither needle.
TEST_F(Altimeter, ClickBoxes) {
    host.set_token(AltitudeToken, 5000.0);
    run(times(20, 'U') + ".");
    struct Case {
        int x;
        int y;
        int cursor;
        UINT32 event;  // 0: none
        double reference_step;
    };
    const Case cases[] = {
        {166, 9, CursorDownArrow, KnobLeftEvent, 0},   // left knob, first pixel
        {195, 48, CursorDownArrow, KnobLeftEvent, 0},  // left knob, last pixel
        {196, 30, CursorNone, 0, 0},                   // the gap between the knobs
        {202, 30, CursorNone, 0, 0},
        {203, 9, CursorUpArrow, KnobRightEvent, 0},
        {224, 48, CursorUpArrow, KnobRightEvent, 0},
        {225, 30, CursorNone, 0, 0},
        {100, 20, CursorNone, 0, 0},  // top of the face, beside the knobs
        {165, 30, CursorNone, 0, 0},
        {300, 49, CursorNone, 0, 0},
        {200, 50, CursorUpArrow, 0, +50},  // right half
        {374, 404, CursorUpArrow, 0, +50},
        {375, 250, CursorNone, 0, 0},
        {300, 405, CursorNone, 0, 0},
        {199, 250, CursorNone, 0, 0},        // between the halves
        {198, 50, CursorDownArrow, 0, -50},  // left half
        {20, 404, CursorDownArrow, 0, -50},
        {19, 250, CursorNone, 0, 0},
        {100, 405, CursorNone, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "click at (" << c.x << "," << c.y << ")");
        EXPECT_EQ(host.cursor_at(gauge, c.x, c.y), c.cursor);
        host.clear_key_events();
        const double before = reference();
        host.click(gauge, c.x, c.y);
        host.update();
        const auto& events = host.key_events();
        if (c.event == 0) {
            EXPECT_TRUE(events.empty());
        } else {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].event, c.event);
            EXPECT_EQ(events[0].value, 0u);
        }
        EXPECT_EQ(reference() - before, c.reference_step);
        EXPECT_EQ(altitude(), 5000.0 * 0.3048);
        if (c.reference_step > 0) run("D.");
        if (c.reference_step < 0) run("U.");
    }
}

TEST_F(Altimeter, AKnobClickIsSentAtTheClickNotAtTheUpdate) {
    host.click(gauge, KnobLeft.x, KnobLeft.y);
    ASSERT_EQ(host.key_events().size(), 1u);
    EXPECT_EQ(host.key_events()[0].event, KnobLeftEvent);
    host.update(3);
    EXPECT_EQ(host.key_events().size(), 1u) << "updates send nothing";
    host.click(gauge, KnobRight.x, KnobRight.y);
    ASSERT_EQ(host.key_events().size(), 2u);
    EXPECT_EQ(host.key_events()[1].event, KnobRightEvent);
    EXPECT_EQ(host.key_events()[1].value, 0u);
}

TEST_F(Altimeter, PanelLightSwitchesTheLitAndNormalSets) {
    test_support::expect_lit_set_switching(panel, {Overlay, AltitudeLit, ReferenceLit},
                                           {AltitudeNormal, ReferenceNormal});
    // Switching changes nothing but ImageHidden.
    EXPECT_EQ(view(Face).image_flags, 0x1u);
    EXPECT_EQ(view(Overlay).image_flags, 0x40000007u);
    EXPECT_EQ(view(AltitudeNormal).image_flags, 0x3u);
    EXPECT_EQ(view(ReferenceNormal).image_flags, 0x3u);
}

TEST(AltimeterLight, OnlyTheFaceShowsUntilTheLightIsExactly0Or1) {
    test_support::expect_only_the_face_until_the_light_is_0_or_1("Kesk_Ravik_alt_100", 0.25);
}

TEST_F(Altimeter, FailureTwentyReachesTheFaceAndNeedlesNotTheOverlay) {
    host.set_failure(20, true);
    host.update();
    for (int index = 0; index < ChainLength; ++index)
        EXPECT_EQ(view(index).failed, index != Overlay) << "index " << index;
    host.set_failure(20, false);
    host.update();
    for (int index = 0; index < ChainLength; ++index) EXPECT_FALSE(view(index).failed) << "index " << index;
}

}  // namespace
