// The panel author's overlay, drawn over a finished frame: each gauge's
// mouse boxes outlined and labelled with their cursor, needle pivots
// marked, and every calibration row's point drawn with its value, so a
// wrong box or table row shows at a glance.
#pragma once

#include <string>
#include <vector>

#include "common/pixel_box.h"
#include "panel/panel_host.h"
#include "render/image.h"

namespace panel_host {

// A gauge as the frame shows it: where, and at what size, in frame pixels.
struct OverlayGauge {
    int gauge = -1;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Colours of the overlay, as 0xAARRGGBB (opaque).
inline constexpr std::uint32_t kOverlayBoxColour = 0xFF00E0FF;    // mouse boxes: cyan
inline constexpr std::uint32_t kOverlayPivotColour = 0xFFFF2020;  // needle pivots: red
inline constexpr std::uint32_t kOverlayRowColour = 0xFFFFE000;    // calibration rows: yellow

void draw_overlay(Image& image, const PanelHost& host, const std::vector<OverlayGauge>& gauges);

// What a marked box says of the gauge in it, each in colours of its own:
// left out (red wash, red edge), a gauge of another kind that this host
// does not run (blue wash, blue edge), drawn but reaching past its window's
// edge (an orange edge over its face).
enum class MarkKind { left_out, other_kind, outside };

// Marks `box` of the image as one that should hold something and does not
// (or, `outside`, holds it cut off): a see-through wash under an edge in
// the colours of its kind, and `text` written inside it in the overlay's
// letters, broken at its blanks into as many lines as the box holds. The
// box is cut to `within` (its window) and to the image first, and the edge
// and the text drawn on what is left of it: nothing is drawn outside
// either, and a box wholly outside them is not drawn.
void mark_box(Image& image, const PixelBox& box, const PixelBox& within, const std::string& text,
              MarkKind kind = MarkKind::left_out);
// A box left out, within the whole image.
void mark_box(Image& image, int x, int y, int width, int height, const std::string& text);

// The marked boxes' colours (0xAARRGGBB; a fill of 0 is none) and their
// edge's width in pixels.
inline constexpr std::uint32_t kMarkEdge = 0xFFFF2020;
inline constexpr std::uint32_t kMarkFill = 0x80A01010;
inline constexpr std::uint32_t kMarkOtherEdge = 0xFF3080FF;
inline constexpr std::uint32_t kMarkOtherFill = 0x80103880;
inline constexpr std::uint32_t kMarkOutsideEdge = 0xFFFFA000;
inline constexpr int kMarkEdgeWidth = 3;

// The words a picture's legend gives each kind: "red: left out" ...
const char* mark_legend(MarkKind kind);

// Draws `text` with its top-left corner at (x, y) in the overlay's 5x7
// font, one pixel between letters, on a dark backing; letters it lacks
// are drawn as a box.
void draw_label(Image& image, int x, int y, const std::string& text, std::uint32_t colour);

}  // namespace panel_host
