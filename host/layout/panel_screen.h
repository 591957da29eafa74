// Where a panel's windows stand on the pilot's screen, and which picture
// each is drawn with.
#pragma once

#include <vector>

#include "common/pixel_box.h"
#include "layout/panel_file.h"

namespace panel_host {

// Where the window stands on a screen of `screen_width` x `screen_height`
// and how large it is drawn, in screen pixels. The size: window_size (fractions of the
// screen; with one number the width, the height in the window's own
// proportions), else window_size_ratio (its width against the screen's, the
// height in proportion), else the window's own size in pixels. The place:
// window_pos (its top-left corner, fractions of the screen), else position
// (0 to 8: the top row left, middle and right, then the middle row, then
// the bottom row), else the top-left corner.
PixelBox window_on_screen(const PanelWindow& window, int screen_width, int screen_height);

// The windows on the screen, lowest first: every visible window (the
// virtual cockpit's textures are no windows of the screen, and one of size
// 0 shows nothing) by zorder, then by its number; then `opened` (an index
// into the layout's windows, or -1), over them all, as a pop-up the pilot
// opened.
std::vector<int> screen_windows(const PanelLayout& layout, int opened = -1);

// The picture to draw the window with at `drawn_width` pixels: of file= and
// file_1024=, those that were read, the one whose width is nearest (file=
// when both are as near); null when the window has none.
const Bitmap* picture_for(const PanelWindow& window, int drawn_width);

}  // namespace panel_host
