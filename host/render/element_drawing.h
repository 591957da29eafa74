// How one element is drawn into its gauge's frame: what decides its pixels
// (its look), the transform from its bitmap to frame pixels, the pixels it
// may touch (a turned needle's as bands along its slanted strip), and the
// compositing itself. Private to render/: the gauge frames (gauge_frame.h)
// keep these from one frame to the next.
#pragma once

#include <cstdint>
#include <vector>

#include <pixman.h>

#include "common/pixel_box.h"
#include "panel/gauge_view.h"
#include "render/image.h"

namespace panel_host::drawing {

// A box of frame pixels as pixman takes it; the frame's boxes lie within int.
inline pixman_box32_t pixman_box_of(const PixelBox& b) {
    return pixman_box32_t{b.x, b.y, static_cast<std::int32_t>(b.right()), static_cast<std::int32_t>(b.bottom())};
}

// What decides an element's pixels in its gauge's frame: two elements of
// the same look draw the same pixels.
struct Look {
    bool drawn = false;  // visible, with its bitmap
    UINT32 bitmap = 0;
    bool transparent = false;
    bool dim = false;
    double needle_degrees = 0.0;
    int offset_x = 0;  // a slider's displacement, whole background pixels
    int offset_y = 0;
    bool operator==(const Look&) const = default;
};

// What an element's drawing is made from, besides the gauge's size.
struct DrawingInputs {
    UINT32 kind = 0;
    PIXPOINT position{0, 0};
    PIXPOINT pivot{0, 0};
    bool visible = false;
    UINT32 bitmap = 0;
    UINT32 image_flags = 0;
    double needle_degrees = 0.0;
    double offset_x = 0.0;
    double offset_y = 0.0;
    bool night = false;
    bool operator==(const DrawingInputs& o) const {
        return kind == o.kind && position.x == o.position.x && position.y == o.position.y && pivot.x == o.pivot.x &&
               pivot.y == o.pivot.y && visible == o.visible && bitmap == o.bitmap && image_flags == o.image_flags &&
               needle_degrees == o.needle_degrees && offset_x == o.offset_x && offset_y == o.offset_y &&
               night == o.night;
    }
};

DrawingInputs inputs_of(const PlacedElement& e, bool night);

struct ElementDrawing {
    Look look;
    pixman_f_transform forward{};  // element bitmap -> frame pixels
    PixelBox box;                  // frame pixels the element may touch
    std::vector<PixelBox> bands;   // the same pixels more closely: boxes within `box`
};

// The element as it is to be drawn now into a frame of `frame_width` x
// `frame_height`, its gauge's background scaled by `sx`, `sy`.
ElementDrawing drawing_of(const GaugeView& g, const PlacedElement& element, bool night, double sx, double sy,
                          int frame_width, int frame_height);

// Whether the drawing turns its bitmap (a needle off the axes).
bool turned(const ElementDrawing& d);

// Draws the element over `destination` within its box (and the
// destination's clip). The bitmap is sampled through the reverse
// transform, frame pixels to bitmap pixels; a transform past pixman's
// fixed-point range (an element placed absurdly far away) draws nothing.
// Only the bands that meet `within` (all of them without it) are drawn.
// A turned element goes through our own rotation, the same pixels as
// pixman's; pixman draws the rest.
void composite(const Image& source, const ElementDrawing& d, pixman_image_t* destination,
               pixman_region32_t* within = nullptr);

// Whether the element is worth sampling once into an image of its box:
// not one placed at whole pixels at its own size (pixman lays that on as
// fast from the bitmap), nor one that touches no pixel.
bool worth_sampling(const ElementDrawing& d);

// The element sampled into an image of its box: its transform moved by the
// box's corner in fixed point, so every sample point is the one it has in
// the frame. Empty past the fixed point's range.
Image sampled_box(const Image& source, const ElementDrawing& d);

}  // namespace panel_host::drawing
