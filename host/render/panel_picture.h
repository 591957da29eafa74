// Pictures made of other pictures: a canvas of one colour, a picture
// pasted onto another as it is or stretched over a box, a picture beside
// lines of text, and a sheet of many gauge pictures with their labels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/image.h"

namespace panel_host {

// An opaque image of `width` x `height` in one colour (0xRRGGBB).
Image filled(int width, int height, std::uint32_t rgb);

// Draws `picture` over `into` with its top-left corner at (x, y), clipped.
void paste(Image& into, const Image& picture, int x, int y);

// Draws `picture` over `into` stretched (bilinear) over the box (x, y,
// width, height); nothing for an empty box.
void paste_scaled(Image& into, const Image& picture, int x, int y, int width, int height);

// `picture` with lines of text in a dark column to its right, in the
// overlay's letters at `scale` pixels a dot: a panel beside the values that
// drive it. Empty when it would pass kMaxImageSide.
Image beside_lines(const Image& picture, const std::vector<std::string>& lines, int scale);

// One cell of a sheet: a picture and the line printed under it.
struct SheetCell {
    const Image* picture = nullptr;
    std::string label;
};

// A sheet of cells in rows of `columns`, each cell as wide as the widest
// picture, on a dark background, each labelled underneath. Empty when
// there is no cell or the sheet would pass kMaxImageSide.
Image sheet(const std::vector<SheetCell>& cells, int columns);

}  // namespace panel_host
