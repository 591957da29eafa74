// Turned images (the needles) drawn over a frame by our own bilinear
// rotation: the same pixels as pixman's bilinear filter with no repeat
// composed OVER, a good deal faster, since pixman's affine bilinear fetch is
// plain C one pixel at a time. SSE2 is the floor on both targets; AVX2 is
// chosen at run time where the processor has it. Images that are only
// scaled and moved stay with pixman, which has fast paths for them.
#pragma once

#include <pixman.h>

#include "render/image.h"

namespace panel_host {

// The margin (Image's) an image to be turned is made with: samples past its
// edge then read transparent pixels instead of being tested one by one. An
// image without it is turned from a copy that has it.
inline constexpr int kTurnMargin = 2;

enum class TurnPath {
    kScalar,  // one pixel at a time, pixman's arithmetic as it stands: the reference
    kSse2,
    kAvx2,
};

// Whether this processor (and its system, for AVX2's registers) runs `path`.
bool turn_path_runs(TurnPath path);
// The widest path that runs here.
TurnPath widest_turn_path();
const char* turn_path_name(TurnPath path);

// Draws `image` over `target` (both premultiplied a8r8g8b8) at the frame
// pixels of `box` that lie in the target and, when given, in `within`. Each
// frame pixel's centre is taken into the image through `reverse` (16.16
// fixed point, frame pixel to image pixel) and sampled bilinearly, pixels
// past the image's edge transparent; the sample is composed over the frame
// pixel. A box whose samples pass 16.16's range draws nothing, as pixman
// draws nothing then.
void draw_turned(const Image& image, const pixman_transform& reverse, pixman_image_t* target, const pixman_box32_t& box,
                 const pixman_region32_t* within = nullptr, TurnPath path = widest_turn_path());

}  // namespace panel_host
