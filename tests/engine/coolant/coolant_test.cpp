// The coolant temperature gauge through the panel host: the needle that
// creeps after the engine speed (a jump on the first update, steps of 1
// below 300 and 0.1 from 300 on, the swing below 300, the rest at the target
// from 300 on, the 1300 cap), its place on the dial, and the module's
// records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gauge_panel.h"
#include "load/module_loader.h"
#include "panel/panel_host.h"
#include "recording_host.h"

namespace {

using test_support::direction_to;
using test_support::turn_between;

constexpr const char* Module = "Kesk_Ravik_cw_100";
constexpr SINT32 EngineSpeedToken = 390;
constexpr SINT32 LightToken = 10;

// Chain indexes.
constexpr int Face = 0;
constexpr int Needle = 1;
constexpr int ChainLength = 2;

constexpr PIXPOINT Pivot{168, 168};
constexpr PIXPOINT Row0{140, 250};     // rest, just short of 30 degrees C
constexpr PIXPOINT Row300{134, 246};   // 30 degrees C
constexpr PIXPOINT Row1300{248, 196};  // 90 degrees C
constexpr PIXPOINT Row1600{202, 245};  // 100 degrees C, never reached

// One coolant gauge on a panel of its own; its first update, made by the
// panel's start, reads `first` as the engine speed.
struct CoolantPanel : test_support::GaugePanel {
    explicit CoolantPanel(double first) : GaugePanel(Module, {{EngineSpeedToken, first}}) {}

    double needle() const { return view(Needle).value; }
    // Sets the engine speed and updates once; what the needle shows then.
    double step(double target) {
        host.set_token(EngineSpeedToken, target);
        host.update();
        return needle();
    }
};

TEST(Coolant, IsTheGaugeWaterWithItsChain) {
    CoolantPanel panel(0.0);
    panel_host::PanelHost& host = panel.host;
    EXPECT_EQ(host.gauge_name(panel.gauge), "water");
    EXPECT_EQ(host.element_count(panel.gauge), ChainLength);
    EXPECT_EQ(host.tooltip(panel.gauge), 0u) << "no tooltip";
    EXPECT_EQ(host.cursor_at(panel.gauge, 168, 168), CursorNone) << "no click areas";
    EXPECT_EQ(panel.view(Face).kind, UINT32(ELEMENT_TYPE_STATIC_IMAGE));
    EXPECT_EQ(panel.view(Face).bitmap_id, 0x1000u);
    EXPECT_EQ(panel.view(Needle).kind, UINT32(ELEMENT_TYPE_NEEDLE));
    EXPECT_EQ(panel.view(Needle).bitmap_id, 0x1003u);
    EXPECT_FALSE(host.element(panel.gauge, ChainLength).has_value());
    // Never hidden, whatever the panel light.
    for (double light : {1.0, 0.0}) {
        host.set_token(LightToken, light);
        host.update();
        EXPECT_EQ(panel.view(Face).image_flags, 0x1u);
        EXPECT_EQ(panel.view(Needle).image_flags, 0x3u);
    }
}

// Each case: the engine speed of the first update, the one held after it,
// and what the needle shows on the first update and each one after.
TEST(CoolantNeedle, CreepsTowardsTheEngineSpeed) {
    struct Case {
        const char* what;
        double first;
        double target;
        std::vector<double> shown;
    };
    const Case cases[] = {
        {"first update at 0: rests there", 0.0, 0.0, {0, 0, 0, 0}},
        {"first update at 650: there at once", 650.0, 650.0, {650, 650, 650}},
        {"0 towards 500: one unit per update", 0.0, 500.0, {0, 1, 2, 3, 4}},
        {"290 towards 1000: ten steps of 1, then 0.1 from 300",
         290.0,
         1000.0,
         {290, 291, 292, 293, 294, 295, 296, 297, 298, 299, 300, 300 + 0.1, 300 + 0.1 + 0.1}},
        {"exactly 300 towards 0: a tenth, then 1 below 300", 300.0, 0.0, {300, 300 - 0.1, 300 - 0.1 - 1}},
        {"exactly 300 towards 1000: a tenth", 300.0, 1000.0, {300, 300 + 0.1, 300 + 0.1 + 0.1}},
        {"300.05 towards 0: one step of 0.1, then 1 below 300",
         300.05,
         0.0,
         {300.05, 300.05 - 0.1, 300.05 - 0.1 - 1, 300.05 - 0.1 - 1 - 1, 300.05 - 0.1 - 1 - 1 - 1}},
        {"150 with 150.5: swings one unit", 150.0, 150.5, {150, 151, 150, 151, 150, 151}},
        {"a first target above 1300: at 1300 at once", 1600.0, 1600.0, {1300, 1300, 1300}},
        {"1299.95 towards 1600: stops at 1300", 1299.95, 1600.0, {1299.95, 1300, 1300}},
        {"exactly 1300 is kept", 1300.0, 1300.0, {1300, 1300}},
        {"a first speed of exactly -1: still unset", -1.0, 500.0, {-1, 500, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoolantPanel panel(c.first);
        std::vector<double> shown{panel.needle()};
        while (shown.size() < c.shown.size()) shown.push_back(panel.step(c.target));
        EXPECT_EQ(shown, c.shown);
    }
}

// 650 held at 800: 0.1 per update, about 1500 of them, then at rest at 800
// or less than 0.1 above it.
TEST(CoolantNeedle, RisesInTenthsAndComesToRestAtItsTarget) {
    CoolantPanel panel(650.0);
    ASSERT_EQ(panel.needle(), 650.0);
    double previous = panel.needle();
    int rising = 0;
    while (previous < 800.0 && rising < 2000) {
        const double now = panel.step(800.0);
        ASSERT_EQ(now, previous + 0.1) << "update " << rising + 1;
        previous = now;
        ++rising;
    }
    EXPECT_GE(rising, 1499);
    EXPECT_LE(rising, 1501);
    EXPECT_GE(previous, 800.0);
    EXPECT_LT(previous, 800.1);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(panel.step(800.0), previous) << "held, update " << i;
}

// From above the step down that passes the target is taken back by the
// step up of the same update.
TEST(CoolantNeedle, FallsInTenthsAndComesToRestAtItsTarget) {
    CoolantPanel panel(900.0);
    double previous = panel.needle();
    int falling = 0;
    while (falling < 2000) {
        const double now = panel.step(800.0);
        if (now == previous) break;
        ASSERT_EQ(now, previous - 0.1) << "update " << falling + 1;
        previous = now;
        ++falling;
    }
    EXPECT_GE(falling, 999);
    EXPECT_LE(falling, 1001);
    EXPECT_GE(previous, 800.0);
    EXPECT_LT(previous, 800.1);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(panel.step(800.0), previous) << "held, update " << i;
}

// From rest to the cap: 300 updates to the 30 mark, 10000 more to the 90
// mark, and there it stays, short of the 100 mark.
TEST(CoolantNeedle, ClimbsFromRestTo1300AndStaysThere) {
    CoolantPanel panel(0.0);
    for (int i = 0; i < 300; ++i) panel.step(1600.0);
    EXPECT_EQ(panel.needle(), 300.0);
    int fine_updates = 0;
    while (panel.needle() < 1300.0 && fine_updates < 11000) {
        panel.step(1600.0);
        ++fine_updates;
    }
    EXPECT_GE(fine_updates, 9999);
    EXPECT_LE(fine_updates, 10001);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(panel.step(1600.0), 1300.0);
    EXPECT_NEAR(turn_between(panel.view(Needle).needle_degrees, direction_to(Pivot, Row1300)), 0.0, 0.01);
    EXPECT_GT(test_support::angle_between(panel.view(Needle).needle_degrees, direction_to(Pivot, Row1600)), 20.0);
}

TEST(CoolantNeedle, PointsAtTheTemperatureMarks) {
    struct Case {
        double value;
        PIXPOINT row;
    };
    const Case cases[] = {{0.0, Row0}, {300.0, Row300}, {1300.0, Row1300}};
    for (const Case& c : cases) {
        CoolantPanel panel(c.value);
        EXPECT_NEAR(turn_between(panel.view(Needle).needle_degrees, direction_to(Pivot, c.row)), 0.0, 0.01) << c.value;
    }
}

TEST(Coolant, FailureTwentyReachesBothElements) {
    CoolantPanel panel(0.0);
    panel.host.set_failure(20, true);
    panel.host.update();
    EXPECT_TRUE(panel.view(Face).failed);
    EXPECT_TRUE(panel.view(Needle).failed);
    panel.host.set_failure(20, false);
    panel.host.update();
    EXPECT_FALSE(panel.view(Needle).failed);
}

// This module's Linkage names two module routines of its own, both empty.
TEST(CoolantModule, HasTwoEmptyModuleRoutines) {
    test_support::reset_recording_host();
    auto loaded = panel_host::load_module(test_support::module_path(Module), &test_support::recording_host().table);
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    const GAUGESLINKAGE* linkage = loaded.module.linkage;
    EXPECT_EQ(linkage->ModuleID, UINT32(GAUGE_MODULE_ID));
    EXPECT_EQ(linkage->ModuleVersion, 0u);
    EXPECT_NE(linkage->ModuleInit, linkage->ModuleDeinit);
    linkage->ModuleInit();
    linkage->ModuleDeinit();
    EXPECT_TRUE(test_support::recording_host().calls.empty());
    EXPECT_TRUE(test_support::recording_host().traps.empty());
    panel_host::unload_module(loaded.module);
}

}  // namespace
