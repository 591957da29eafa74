// A rectangle of pixels, the one box every layer speaks of (a gauge on its
// window, a window on the screen, the pixels an element may touch), and a
// gauge's height at a width from its picture's size, rounded one way: as
// the host draws it.
#pragma once

#include <algorithm>
#include <climits>

namespace panel_host {

// Columns x to x + width - 1 and rows y to y + height - 1. The far edges
// are given wide, so that a box as large as a bitmap may say it is (2^31 -
// 1 pixels a side) still has them.
struct PixelBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // The box of columns x1 <= x < x2 and rows y1 <= y < y2.
    static PixelBox between(int x1, int y1, int x2, int y2) { return PixelBox{x1, y1, x2 - x1, y2 - y1}; }

    long long right() const { return static_cast<long long>(x) + width; }    // one past the last column
    long long bottom() const { return static_cast<long long>(y) + height; }  // one past the last row
    bool empty() const { return width <= 0 || height <= 0; }
    bool contains(long long column, long long row) const {
        return column >= x && column < right() && row >= y && row < bottom();
    }
    // The pixels of this box that lie in `other`: an empty box where they
    // share none.
    PixelBox clipped_to(const PixelBox& other) const {
        long long x1 = std::max(x, other.x), y1 = std::max(y, other.y);
        long long x2 = std::min(right(), other.right()), y2 = std::min(bottom(), other.bottom());
        if (x2 <= x1 || y2 <= y1) return PixelBox{};
        return PixelBox{static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1),
                        static_cast<int>(y2 - y1)};
    }
    // Whether the two share a pixel; a box of no size shares none.
    bool intersects(const PixelBox& other) const { return !clipped_to(other).empty(); }
    bool operator==(const PixelBox&) const = default;
};

// The height a gauge is drawn at `width` pixels wide, from its picture's
// `picture_width` x `picture_height`: the picture's shape kept, rounded down
// to whole rows (a 100 x 37 picture at 50 wide is 18 rows), never less than
// one row; 0 at no width or for a picture of no size. Each side within int,
// the result wide: a picture 2^31 - 1 rows high at a larger width than its
// own passes what an int holds.
constexpr long long height_at_width(long long picture_width, long long picture_height, long long width) {
    if (width <= 0 || picture_width <= 0 || picture_height <= 0) return 0;
    return std::max(1LL, picture_height * width / picture_width);
}

// The same the other way: the width a gauge is drawn at `height` rows high.
constexpr long long width_at_height(long long picture_width, long long picture_height, long long height) {
    return height_at_width(picture_height, picture_width, height);
}

// A side held to what a box's int holds.
constexpr int within_int(long long side) { return static_cast<int>(std::clamp<long long>(side, INT_MIN, INT_MAX)); }

}  // namespace panel_host
