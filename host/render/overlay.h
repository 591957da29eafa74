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

// Draws `text` with its top-left corner at (x, y) in the overlay's 5x7
// font, one pixel between letters, on a dark backing; letters it lacks
// are drawn as a box.
void draw_label(Image& image, int x, int y, const std::string& text, std::uint32_t colour);

}  // namespace panel_host
