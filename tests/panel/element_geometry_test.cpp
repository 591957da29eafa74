// The geometry of the panel's elements: a needle's direction from its
// calibration table, an icon's picture and a slider's displacement for the
// value shown.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "panel/element_geometry.h"

namespace {

// Each row's direction is the one from the pivot to its point, y down.
TEST(NeedleGeometry, RowsPointFromThePivot) {
    const std::vector<panel_host::NeedleRow> rows = {
        {0.0, {90, 50}}, {10.0, {50, 90}}, {20.0, {10, 50}}, {30.0, {50, 10}}, {40.0, {90, 10}}};
    const double degrees[] = {0.0, 90.0, 180.0, 270.0, 315.0};
    auto calibration = panel_host::calibration_of({50, 50}, rows);
    ASSERT_EQ(calibration.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(calibration[i].value, rows[i].value);
        EXPECT_EQ(calibration[i].point.x, rows[i].point.x);
        EXPECT_EQ(calibration[i].point.y, rows[i].point.y);
        EXPECT_NEAR(calibration[i].direction_degrees, degrees[i], 1e-12) << "row " << i;
    }
}

TEST(NeedleGeometry, StepsTurnClockwiseWhateverTheirSize) {
    using panel_host::CalibrationRow;
    auto row = [](double value, double degrees) { return CalibrationRow{value, {0, 0}, degrees}; };
    struct Case {
        std::vector<CalibrationRow> rows;
        double value;
        double degrees;
    };
    const Case cases[] = {
        {{row(0, 350), row(10, 10)}, 5, 0},                              // across 0 degrees
        {{row(0, 10), row(10, 350)}, 5, 180},                            // 340 degrees clockwise, not 20 back
        {{row(0, 90), row(10, 90)}, 5, 90},                              // no turn
        {{row(5, 30)}, 100, 30},                                         // one row: always there
        {{row(0, 0), row(10, 90), row(10, 180), row(20, 270)}, 10, 90},  // equal values: the first row reached
        {{row(0, 0), row(10, 90), row(10, 180), row(20, 270)}, 15, 225},
        // Rows so far apart that their difference overflows: the needle
        // still turns in proportion, never to a direction that is not a
        // number (the record fuzzer's rule).
        {{row(-1e308, 0), row(1e308, 90)}, 0, 45},
        {{row(-1e308, 0), row(1e308, 90)}, 0.9e308, 85.5},
        {{row(1e308, 0), row(-1e308, 90)}, -0.9e308, 85.5},  // falling
        {{row(-1.7e308, 0), row(1.7e308, 180)}, 1.7e308 / 2, 135},
    };
    for (const auto& c : cases) EXPECT_NEAR(panel_host::needle_direction(c.rows, c.value), c.degrees, 1e-9) << c.value;
    EXPECT_DOUBLE_EQ(panel_host::direction_degrees({0, 0}, {0, -5}), 270.0) << "y points down";
}

// An icon shows its value truncated toward zero, held to its pictures.
TEST(IconGeometry, ThePictureIsTheValueTruncatedAndHeld) {
    struct Case {
        double value;
        UINT32 count;
        int picture;
    };
    const Case cases[] = {
        {0.0, 3, 0},  {1.9, 3, 1},   {2.0, 3, 2},    {7.0, 3, 2},          {-0.5, 3, 0},
        {-4.0, 3, 0}, {1e308, 3, 2}, {-1e308, 3, 0}, {4294967296.0, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(panel_host::icon_picture(c.value, c.count), c.picture) << c.value << " of " << c.count;
}

// A slider moves by value x scale, unclamped; a product that is no finite
// number leaves it where it was.
TEST(SliderGeometry, TheOffsetIsValueTimesScaleWhenFinite) {
    EXPECT_EQ(panel_host::slider_offset(2.0, 3.0), 6.0);
    EXPECT_EQ(panel_host::slider_offset(-1.0, 2.5), -2.5);
    EXPECT_EQ(panel_host::slider_offset(1e6, 100.0), 1e8) << "no clamping";
    EXPECT_EQ(panel_host::slider_offset(1e308, 10.0), std::nullopt);
    EXPECT_EQ(panel_host::slider_offset(std::numeric_limits<double>::quiet_NaN(), 1.0), std::nullopt);
}

}  // namespace
