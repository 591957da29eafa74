// The one box of pixels and the one rounding of a gauge's height: where
// the rows fall at the edges of whole numbers, and which pixels two boxes
// share where they overlap, touch or miss.
#include <gtest/gtest.h>

#include <climits>
#include <tuple>
#include <utility>

#include "common/pixel_box.h"

namespace {

using panel_host::PixelBox;

TEST(PixelBox, AGaugesHeightAtAWidthIsInWholeRowsDown) {
    struct Case {
        const char* name;
        long long picture_width, picture_height, width;
        long long height;
    };
    const Case cases[] = {
        {"exact", 100, 40, 50, 20},
        {"half a row over", 100, 37, 50, 18},  // 18.5
        {"nine tenths over", 10, 9, 11, 9},    // 9.9
        {"its own width", 385, 285, 385, 285},
        {"wider than its picture", 109, 105, 218, 210},
        {"below one row", 1000, 1, 50, 1},  // 0.05
        {"no width", 100, 37, 0, 0},
        {"a picture of no width", 0, 37, 50, 0},
        {"a picture of no height", 100, 0, 50, 0},
        // Past what an int holds: 100 times a picture 2^31 - 1 rows high.
        {"past int", 1, INT_MAX, 100, 214748364700LL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panel_host::height_at_width(c.picture_width, c.picture_height, c.width), c.height) << c.name;
    // The other way, the width at a height: 4096 rows of a 400 x 300
    // picture are 5461.33 columns.
    EXPECT_EQ(panel_host::width_at_height(400, 300, 4096), 5461);
    EXPECT_EQ(panel_host::width_at_height(400, 300, 0), 0);
}

TEST(PixelBox, ClipsToWhatTwoBoxesShare) {
    struct Case {
        const char* name;
        PixelBox a, b;
        PixelBox shared;  // empty: none
    };
    const Case cases[] = {
        {"overlapping corners", {10, 10, 20, 20}, {25, 5, 20, 10}, {25, 10, 5, 5}},
        {"one inside the other", {0, 0, 100, 50}, {10, 20, 5, 6}, {10, 20, 5, 6}},
        {"touching at an edge", {0, 0, 10, 10}, {10, 0, 10, 10}, {}},
        {"touching at a corner", {0, 0, 10, 10}, {10, 10, 1, 1}, {}},
        {"apart", {0, 0, 10, 10}, {50, 50, 10, 10}, {}},
        {"a box of no size within the other", {5, 5, 0, 0}, {0, 0, 10, 10}, {}},
        {"one pixel's overlap", {0, 0, 10, 10}, {9, 9, 10, 10}, {9, 9, 1, 1}},
        {"above and left of the screen", {-30, -20, 50, 40}, {0, 0, 1024, 768}, {0, 0, 20, 20}},
        {"reaching past int", {INT_MAX - 5, 0, INT_MAX, 10}, {INT_MAX - 10, 2, 8, 3}, {INT_MAX - 5, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        for (auto [first, second] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}}) {
            PixelBox shared = first.clipped_to(second);
            if (c.shared.empty())
                EXPECT_TRUE(shared.empty()) << c.name;
            else
                EXPECT_EQ(shared, c.shared) << c.name;
            EXPECT_EQ(first.intersects(second), !c.shared.empty()) << c.name;
        }
    }
}

TEST(PixelBox, HoldsItsPixelsFromTheCornerToBeforeTheFarEdges) {
    const PixelBox box = PixelBox::between(10, 20, 40, 25);
    for (auto [column, row, in] :
         {std::tuple{10, 20, true}, {39, 24, true}, {40, 24, false}, {39, 25, false}, {9, 20, false}, {10, 19, false}})
        EXPECT_EQ(box.contains(column, row), in) << column << "," << row;
    EXPECT_FALSE((PixelBox{10, 20, 0, 5}).contains(10, 20));
    EXPECT_EQ((PixelBox{INT_MAX, INT_MAX, INT_MAX, 1}).right(), 2LL * INT_MAX);
    for (const PixelBox& nothing : {PixelBox{}, PixelBox{5, 5, 0, 3}, PixelBox{5, 5, 3, 0}, PixelBox{5, 5, -1, 3}})
        EXPECT_TRUE(nothing.empty());
    EXPECT_FALSE(box.empty());
}

}  // namespace
