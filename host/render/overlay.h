// The panel author's overlay, drawn over a finished frame: each gauge's
// mouse boxes outlined and labelled with their cursor, needle pivots
// marked, and every calibration row's point drawn with its value, so a
// wrong box or table row shows at a glance.
#pragma once

#include <string>
#include <vector>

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

// Marks the box (x, y, width, height) of the image as one that should
// hold something and does not: a see-through red under a red edge, and
// `text` written inside it in the overlay's letters, broken at its blanks
// into as many lines as the box holds. Nothing is drawn outside the image.
void mark_box(Image& image, int x, int y, int width, int height, const std::string& text);

// The marked box's colours (0xAARRGGBB) and its edge's width in pixels.
inline constexpr std::uint32_t kMarkEdge = 0xFFFF2020;
inline constexpr std::uint32_t kMarkFill = 0x80A01010;
inline constexpr int kMarkEdgeWidth = 3;

// Draws `text` with its top-left corner at (x, y) in the overlay's 5x7
// font, one pixel between letters, on a dark backing; letters it lacks
// are drawn as a box.
void draw_label(Image& image, int x, int y, const std::string& text, std::uint32_t colour);

}  // namespace panel_host
