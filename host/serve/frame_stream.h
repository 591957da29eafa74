// What the server sends a page of the pictures: the renderer's pixels, a
// first full frame and after it the rectangles that changed, in one binary
// WebSocket message per frame.
//
// A frame message, little-endian:
//   u8 'F', u8 flags, u16 width, u16 height, u16 rectangles, u32 the panel
//   update it shows; then per rectangle u16 x, y, width, height and width x
//   height pixels of straight (not premultiplied) R, G, B, A.
// Flags: 1, a full frame (the whole picture, plain: a page takes it whatever
// it showed); 2, a difference: each rectangle's bytes are the XOR of the
// pixels the page already shows there with the new ones, so that a page
// holding the last picture it was sent gets the new one exactly, and the
// bytes are zeros wherever nothing changed (a creeping needle's tile is
// mostly zeros, which the WebSocket's deflate all but removes). A
// difference is never a full frame, and is sent only at the size the page
// already has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/pixel_box.h"
#include "render/image.h"

namespace panel_host {

// Changes are found and sent in tiles of this side.
inline constexpr int kTileSide = 32;
inline constexpr std::uint8_t kFrameMagic = 'F';
inline constexpr std::uint8_t kFrameFull = 1;
inline constexpr std::uint8_t kFrameDifference = 2;
inline constexpr std::size_t kFrameHeaderBytes = 12;
inline constexpr std::size_t kRectHeaderBytes = 8;

// The tiles whose pixels differ between the two pictures, neighbours along
// a row of tiles joined into one rectangle; the whole picture when there is
// no `before` or the sizes differ. None when nothing changed.
std::vector<PixelBox> changed_rects(const Image& before, const Image& after);

// Copies the rectangles of `from` into `into`, a picture of the same size.
void copy_rects(Image& into, const Image& from, const std::vector<PixelBox>& rects);

// The frame message of the picture's rectangles, plain.
std::string frame_message(const Image& picture, const std::vector<PixelBox>& rects, std::uint32_t update, bool full);

// The difference message from `shown` (what the page was last sent, the
// same size) to `picture`, over the rectangles.
std::string difference_message(const Image& shown, const Image& picture, const std::vector<PixelBox>& rects,
                               std::uint32_t update);

}  // namespace panel_host
