// The two fuel quantity gauges side by side on one panel: each shows its own
// tank in litres on both needles, placed along the falling dial, and
// switches its lit set by the panel light.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "element_chain.h"
#include "gauge_panel.h"
#include "panel/panel_host.h"

namespace {

using panel_host::ElementView;
using test_support::angle_between;
using test_support::direction_to;

const std::string kRight = "Kesk_Ravik_fuelanr_100";
const std::string kLeft = "Kesk_Ravik_fuelanl_100";

constexpr SINT32 kRightTankToken = 303;
constexpr SINT32 kLeftTankToken = 304;

constexpr int kFace = 0;
constexpr int kOverlay = 1;
constexpr int kNeedleLit = 2;
constexpr int kNeedleNormal = 3;

constexpr double kLitresPerGallon = 3.785412;  // US gallons

// The dial about its pivot: the rows' points, from 175 litres down to 0 in
// steps of 25.
constexpr PIXPOINT kPivot = {182, 182};
constexpr PIXPOINT kRowPoints[] = {{227, 73},  {293, 136}, {292, 227}, {227, 289},
                                   {140, 289}, {78, 226},  {78, 139},  {140, 76}};
double row_direction(int row) { return direction_to(kPivot, kRowPoints[row]); }

// How far `to` lies clockwise from `from`, in [0, 360).
double clockwise_from(double from, double to) { return std::fmod(to - from + 720.0, 360.0); }

class FuelQuantityTest : public test_support::GaugeTest<> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(panel.load(kRight));
        right = panel.gauge;
        ASSERT_TRUE(panel.load(kLeft));
        left = panel.gauge;
        host.set_token(10, 0.0);  // the panel light off
        host.start();
    }
    void set_tanks(double right_gallons, double left_gallons) {
        host.set_token(kRightTankToken, right_gallons);
        host.set_token(kLeftTankToken, left_gallons);
        host.update();
    }
    ElementView element(int g, int index) {
        auto found = host.element(g, index);
        EXPECT_TRUE(found.has_value()) << "no element " << index;
        return found.value_or(ElementView{});
    }

    int right = -1;
    int left = -1;
};

TEST_F(FuelQuantityTest, EachModuleShowsItsOwnTankInLitresOnBothNeedles) {
    struct Case {
        double right_gallons;
        double left_gallons;
        double right_litres;
        double left_litres;
    };
    const Case cases[] = {
        {0.0, 0.0, 0.0, 0.0},
        {10.0, 10.0, 37.85412, 37.85412},
        {46.2, 46.2, 174.8860344, 174.8860344},  // just short of the 175 row
        {50.0, 50.0, 189.2706, 189.2706},        // beyond it, returned unchanged
        {20.0, 30.0, 75.70824, 113.56236},
        {30.0, 20.0, 113.56236, 75.70824},
        {-1.0, 0.0, -3.785412, 0.0},  // no lower limit either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "right " << c.right_gallons << " gal, left " << c.left_gallons << " gal");
        set_tanks(c.right_gallons, c.left_gallons);
        for (int index : {kNeedleLit, kNeedleNormal}) {
            EXPECT_DOUBLE_EQ(element(right, index).value, c.right_litres) << "right module, index " << index;
            EXPECT_DOUBLE_EQ(element(left, index).value, c.left_litres) << "left module, index " << index;
        }
    }
    EXPECT_TRUE(host.key_events().empty());
}

TEST_F(FuelQuantityTest, NeedlesPointAlongTheFallingDial) {
    // 10 gallons lie between the 50 row (5) and the 25 row (6), 46.2 gallons
    // just past the 175 row (0) towards the 150 row (1); beyond 175 the host
    // places the needle at row 0.
    auto between = [](int earlier, double fraction) {
        return row_direction(earlier) + clockwise_from(row_direction(earlier), row_direction(earlier + 1)) * fraction;
    };
    struct Case {
        double gallons;
        double degrees;
    };
    const Case cases[] = {
        {0.0, row_direction(7)},  // empty: (140,76)
        {75.0 / kLitresPerGallon, row_direction(4)},
        {100.0 / kLitresPerGallon, row_direction(3)},
        {10.0, between(5, (50.0 - 37.85412) / 25.0)},
        {46.2, between(0, (175.0 - 174.8860344) / 25.0)},
        {50.0, row_direction(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.gallons << " gal");
        set_tanks(c.gallons, c.gallons);
        for (int g : {right, left})
            EXPECT_NEAR(angle_between(element(g, kNeedleNormal).needle_degrees, c.degrees), 0.0, 0.01);
    }
    // About the pivot the scale runs anticlockwise: 75 litres just left of
    // straight down (90 degrees with y down), 100 just right of it.
    EXPECT_GT(row_direction(4), 90.0);
    EXPECT_LT(row_direction(3), 90.0);
}

TEST_F(FuelQuantityTest, RecordsAsThePanelSeesThem) {
    host.set_failure(20, true);
    host.update();
    for (int g : {right, left}) {
        SCOPED_TRACE(host.module_name(g));
        EXPECT_EQ(host.gauge_name(g), "fuel");
        EXPECT_EQ(host.tooltip(g), 0xAB26u);
        EXPECT_EQ(host.element_count(g), 4);
        EXPECT_EQ(host.background_width(g), 365);
        EXPECT_EQ(host.background_height(g), 365);
        for (auto point : {PIXPOINT{182, 182}, PIXPOINT{0, 0}, PIXPOINT{364, 364}})
            EXPECT_EQ(host.cursor_at(g, point.x, point.y), CursorNone) << "no click areas";
        EXPECT_EQ(element(g, kOverlay).bitmap_id, 0x1009u);
        EXPECT_EQ(element(g, kNeedleLit).bitmap_id, 0x1006u);
        EXPECT_EQ(element(g, kNeedleNormal).bitmap_id, 0x1003u);
        // Failure 20 reaches the face and both needles, not the overlay.
        EXPECT_TRUE(element(g, kFace).failed);
        EXPECT_FALSE(element(g, kOverlay).failed);
        EXPECT_TRUE(element(g, kNeedleLit).failed);
        EXPECT_TRUE(element(g, kNeedleNormal).failed);
        host.click(g, 182, 182);
    }
    host.update();
    EXPECT_TRUE(host.key_events().empty());
}

TEST(FuelQuantityLight, EachModuleSwitchesItsLitSet) {
    for (const std::string& module : {kRight, kLeft}) {
        SCOPED_TRACE(module);
        test_support::GaugePanel panel(module);
        test_support::expect_lit_set_switching(panel, {kOverlay, kNeedleLit}, {kNeedleNormal});
        EXPECT_EQ(panel.view(kNeedleLit).image_flags & ~ImageHidden, ImageBright | ImageErase | ImageTransparent);
        EXPECT_EQ(panel.view(kNeedleNormal).image_flags & ~ImageHidden, ImageErase | ImageTransparent);
    }
}

TEST(FuelQuantityLight, OnlyTheFaceShowsUntilTheLightIsExactly0Or1) {
    for (const std::string& module : {kRight, kLeft}) {
        SCOPED_TRACE(module);
        test_support::expect_only_the_face_until_the_light_is_0_or_1(module, 0.5);
    }
}

}  // namespace
