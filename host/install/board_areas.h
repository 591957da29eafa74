// The plain areas of a window's board: where one of our gauges may go on a
// pilot's panel without hiding anything of it. The board's pictures are
// split into areas of one colour, each a connected run of pixels that stay
// within kPlainTolerance of its first pixel (the first in reading order) in
// red, green and blue. Painted switches, labels, screws, rivets and the
// recesses of the panel's own gauges break an area; pure black, where the
// pilot sees the outside through the board, belongs to none. A window
// without a picture is all one area, its colour.
#pragma once

#include <cstdint>
#include <vector>

#include "common/pixel_box.h"
#include "layout/panel_file.h"

namespace panel_host {

// How far a pixel of a plain area may be from the area's first pixel, in
// each of red, green and blue (0 to 255): wide enough for the grain of a
// painted or wooden board, narrow enough that a label or a painted switch
// stands apart from it.
inline constexpr int kPlainTolerance = 24;

// Pictures are looked at pixel by pixel up to this many pixels; a larger
// one in blocks of pixels as large as needed to stay within it, each
// block taken whole (a block that is not of one colour is no free board).
inline constexpr long long kMaxBoardCells = 1LL << 21;

class BoardAreas {
  public:
    // Both pictures of the window where it has them (file= and
    // file_1024=): the simulator shows one or the other by the screen's
    // width, so a gauge must lie on plain board in each.
    explicit BoardAreas(const PanelWindow& window);

    // Whether every pixel under `box` (the window's panel pixels) is
    // opaque and of one plain area, in each picture; false for a box that
    // reaches past the window.
    bool plain(const PixelBox& box) const;

  private:
    struct Areas {
        int width = 0, height = 0;  // in cells
        int cell = 1;               // pixels a side
        int picture_width = 0, picture_height = 0;
        std::vector<std::int32_t> area;     // per cell; 0: no free board (see-through, or not of one colour)
        std::vector<std::uint32_t> across;  // summed: cell and its right neighbour of different areas
        std::vector<std::uint32_t> down;    // summed: cell and the one below of different areas
    };
    static Areas areas_of(const Bitmap& picture);
    static bool plain_in(const Areas& areas, const PixelBox& box, int window_width, int window_height);

    int width_ = 0, height_ = 0;
    std::vector<Areas> pictures_;
};

}  // namespace panel_host
