// The tachometer through the panel host: the engine speed with its 1600
// limit and no lower one, the needle on the dial, the lit overlay and lit
// needle replacing the normal needle, and the failure table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gauge_panel.h"
#include "panel/panel_host.h"

namespace {

using test_support::angle_between;
using test_support::direction_to;
using test_support::turn_between;

constexpr const char* Module = "Kesk_Ravik_rpm_100";
constexpr SINT32 LightToken = 10;
constexpr SINT32 EngineSpeedToken = 390;

// Chain indexes.
constexpr int Face = 0;
constexpr int Overlay = 1;
constexpr int NeedleLit = 2;
constexpr int NeedleNormal = 3;
constexpr int ChainLength = 4;

// The needles' pivot on the face and the dial rows the tests aim at.
constexpr PIXPOINT Pivot{183, 183};
constexpr PIXPOINT Row0{194, 58};  // 0 rpm
constexpr PIXPOINT Row300{209, 59};
constexpr PIXPOINT Row600{302, 182};  // three o'clock
constexpr PIXPOINT Row1300{62, 182};  // nine o'clock
constexpr PIXPOINT Row1600{155, 62};
constexpr PIXPOINT Row1700{170, 56};  // never reached

// One tachometer on a panel of its own, started and updated once with the
// panel light at 0.
struct RpmPanel : test_support::GaugePanel {
    RpmPanel() : GaugePanel(Module, {{LightToken, 0.0}}) {}
};

using Tachometer = test_support::GaugeTest<RpmPanel>;

TEST_F(Tachometer, IsTheGaugeRpmWithItsChain) {
    EXPECT_EQ(host.gauge_name(gauge), "rpm");
    EXPECT_EQ(host.element_count(gauge), ChainLength);
    EXPECT_EQ(host.tooltip(gauge), 0xAB58u);
    EXPECT_EQ(host.cursor_at(gauge, 183, 183), CursorNone) << "no click areas";
    test_support::expect_chain(panel, {
                                          {Face, ELEMENT_TYPE_STATIC_IMAGE, 0x1000},
                                          {Overlay, ELEMENT_TYPE_ICON, 0x1003},
                                          {NeedleLit, ELEMENT_TYPE_NEEDLE, 0x1009},
                                          {NeedleNormal, ELEMENT_TYPE_NEEDLE, 0x1006},
                                      });
}

TEST_F(Tachometer, ShowsTheEngineSpeedUpTo1600WithoutALowerLimit) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double rpm;
        double shown;
    };
    const Case cases[] = {
        {0.0, 0.0},
        {150.0, 150.0},
        {1234.5, 1234.5},  // used as delivered, no factor
        {1600.0, 1600.0},
        {1600.0001, 1600.0},
        {1700.0, 1600.0},
        {2000.0, 1600.0},
        {infinity, 1600.0},
        {-50.0, -50.0},  // passed on unchanged
        {-infinity, -infinity},
    };
    for (const Case& c : cases) {
        host.set_token(EngineSpeedToken, c.rpm);
        host.update();
        EXPECT_EQ(view(NeedleNormal).value, c.shown) << c.rpm << " rpm";
        EXPECT_EQ(view(NeedleLit).value, c.shown) << c.rpm << " rpm, lit needle";
    }
}

TEST_F(Tachometer, NeedlePointsAlongTheDialAndStopsOnThe1600Row) {
    struct Case {
        double rpm;
        double degrees;
    };
    const Case cases[] = {
        {0.0, direction_to(Pivot, Row0)},
        // The first row pair spans only about 7 degrees; 150 turns half of it.
        {150.0, direction_to(Pivot, Row0) + turn_between(direction_to(Pivot, Row300), direction_to(Pivot, Row0)) / 2},
        {600.0, direction_to(Pivot, Row600)},
        {1300.0, direction_to(Pivot, Row1300)},
        {1600.0, direction_to(Pivot, Row1600)},
        {2000.0, direction_to(Pivot, Row1600)},
        {-50.0, direction_to(Pivot, Row0)},  // below the first row: placed on it
    };
    for (const Case& c : cases) {
        host.set_token(EngineSpeedToken, c.rpm);
        host.update();
        EXPECT_NEAR(turn_between(view(NeedleNormal).needle_degrees, c.degrees), 0.0, 0.01) << c.rpm << " rpm";
        EXPECT_NEAR(turn_between(view(NeedleLit).needle_degrees, c.degrees), 0.0, 0.01) << c.rpm << " rpm";
    }
    // The 1700 row lies about 7 degrees on from the 1600 row.
    host.set_token(EngineSpeedToken, 5000.0);
    host.update();
    EXPECT_GT(angle_between(view(NeedleNormal).needle_degrees, direction_to(Pivot, Row1700)), 5.0);
}

TEST_F(Tachometer, PanelLightSwitchesTheOverlayAndLitNeedleAgainstTheNormalNeedle) {
    test_support::expect_lit_set_switching(panel, {Overlay, NeedleLit}, {NeedleNormal});
    // Switching changes nothing but ImageHidden.
    EXPECT_EQ(view(Face).image_flags, 0x1u);
    EXPECT_EQ(view(Overlay).image_flags, 0x40000007u);
    EXPECT_EQ(view(NeedleLit).image_flags, 0x40000007u);
    EXPECT_EQ(view(NeedleNormal).image_flags, 0x3u);
}

// The overlay and the lit needle appear, and the normal needle goes, in the
// one pre-update that first reads 1; the lit needle already shows the speed.
TEST_F(Tachometer, LightOnSwitchesEverythingInOneUpdate) {
    host.set_token(EngineSpeedToken, 900.0);
    host.update();
    ASSERT_TRUE(view(NeedleNormal).visible);
    const int drawn = host.passes(gauge).plot;
    host.set_token(LightToken, 1.0);
    host.update();
    EXPECT_EQ(host.passes(gauge).plot, drawn + 1);
    EXPECT_TRUE(view(Overlay).visible);
    EXPECT_TRUE(view(NeedleLit).visible);
    EXPECT_FALSE(view(NeedleNormal).visible);
    EXPECT_EQ(view(NeedleLit).value, 900.0);
    // The overlay has one picture and no variable: always that picture.
    EXPECT_EQ(view(Overlay).picture, 0);
    EXPECT_EQ(view(Overlay).bitmap_id, 0x1003u);
}

TEST(TachometerLight, OnlyTheFaceShowsUntilTheLightIsExactly0Or1) {
    for (double light : {0.5, 2.0}) {
        SCOPED_TRACE(testing::Message() << "light " << light);
        test_support::expect_only_the_face_until_the_light_is_0_or_1(Module, light);
    }
}

TEST_F(Tachometer, FailureTwentyReachesTheFaceAndNeedlesNotTheOverlay) {
    host.set_failure(20, true);
    host.update();
    for (int index = 0; index < ChainLength; ++index)
        EXPECT_EQ(view(index).failed, index != Overlay) << "index " << index;
    host.set_failure(20, false);
    host.update();
    for (int index = 0; index < ChainLength; ++index) EXPECT_FALSE(view(index).failed) << "index " << index;
}

}  // namespace
