// Where a window stands on the screen from its keys, which windows the
// screen shows, and the picture that fits the size a window is drawn at.
#include "layout/panel_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace panel_host {

namespace {

// Turns the screen fractions of a window into a pixel box, decides which windows are shown and in
// what order, and picks between two bitmaps by drawn width. Nothing is kept between calls: each
// answer comes from the window or layout passed in. Fractions are rounded to the nearest pixel,
// halves away from zero.
int pixels(double fraction, int side) { return static_cast<int>(std::lround(fraction * side)); }

}  // namespace

PixelBox window_on_screen(const PanelWindow& window, int screen_width, int screen_height) {
    PixelBox box{0, 0, window.width, window.height};
    // A window is drawn in its own proportions wherever only its width is set.
    auto in_proportion = [&](int width) {
        // An 800x600 window drawn 960 pixels wide gets 960 / 800 * 600 = 720 pixels of height. One
        // of width 0 has no proportion to divide by and keeps its own height.
        return window.width > 0 ? pixels(double(width) / window.width, window.height) : window.height;
    };
    if (window.size_x) {
        box.width = pixels(*window.size_x, screen_width);
        box.height = window.size_y ? pixels(*window.size_y, screen_height) : in_proportion(box.width);
    } else if (window.size_ratio) {
        box.width = pixels(*window.size_ratio, screen_width);
        box.height = in_proportion(box.width);
    }
    // The least size of 1 pixel is set before the place, as position is worked out from the space
    // the box leaves free.
    box.width = std::max(box.width, 1);
    box.height = std::max(box.height, 1);
    if (window.pos_x && window.pos_y) {
        box.x = pixels(*window.pos_x, screen_width);
        box.y = pixels(*window.pos_y, screen_height);
    } else if (window.position) {
        int column = *window.position % 3, row = *window.position / 3;
        // On a 1920x1080 screen a 400x300 box at position 5 (column 2, row 1) stands at 1520, 390.
        box.x = column * (screen_width - box.width) / 2;
        box.y = row * (screen_height - box.height) / 2;
    }
    return box;
}

std::vector<int> screen_windows(const PanelLayout& layout, int opened) {
    std::vector<int> shown;
    for (std::size_t i = 0; i < layout.windows.size(); ++i) {
        const PanelWindow& w = layout.windows[i];
        if (w.visible && w.drawn && !w.virtual_cockpit && static_cast<int>(i) != opened)
            shown.push_back(static_cast<int>(i));
    }
    std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) {
        return layout.windows[static_cast<std::size_t>(a)].zorder < layout.windows[static_cast<std::size_t>(b)].zorder;
    });
    // The opened window need only be drawn, so one with visible=0 can be opened too. The sign is
    // tested before the cast, which would turn -1 into a huge index.
    if (opened >= 0 && static_cast<std::size_t>(opened) < layout.windows.size() &&
        layout.windows[static_cast<std::size_t>(opened)].drawn)
        shown.push_back(opened);
    return shown;
}

const Bitmap* picture_for(const PanelWindow& window, int drawn_width) {
    const Bitmap* base = window.picture.bitmap.get();
    const Bitmap* large = window.picture_1024.bitmap.get();
    if (base == nullptr || large == nullptr) return base != nullptr ? base : large;
    // The strict comparison gives a tie to file=: with widths 640 and 1024, 832 pixels is 192 from
    // both and takes the first, 833 takes the second.
    return std::abs(large->width - drawn_width) < std::abs(base->width - drawn_width) ? large : base;
}

}  // namespace panel_host
