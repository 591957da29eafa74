// The renderer: draws gauges, alone or placed on a panel, by the host's
// rules, frame by frame. Each gauge is drawn at the size it is given,
// straight into the panel where it overlaps no other gauge, else into a
// frame of its own laid on the panel; a new frame repaints only what
// changed since the last one (the old and new boxes of every element whose
// picture, place or visibility changed), over a kept layer of the gauge's
// unchanging face. An incremental frame equals a full redraw pixel for
// pixel.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/sim_values.h"
#include "panel/panel_host.h"
#include "render/image.h"

namespace panel_host {

// Where a gauge goes on the panel, in panel pixels; a width or height of 0
// is the gauge's own (its background's) size.
struct Placement {
    int gauge = -1;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct FrameOptions {
    // Darken the panel as at night whatever the panel-light value (token
    // 10); without it the panel is dimmed while that value is exactly 1.
    bool night = false;
    // Mark mouse boxes with their cursors, needle pivots, and every
    // calibration row's point with its value (drawn over the frame, never
    // kept in it).
    bool overlay = false;
    // What night does to the elements that are not bright: each channel
    // multiplied by the tint's (0xRRGGBB) / 255.
    std::uint32_t night_tint = kNightTint;
};

struct Frame {
    // Shares its pixels with the renderer's kept panel (the renderer copies
    // the panel before drawing into it again while a frame still holds
    // them): read it, or draw on image.copy().
    Image image;
    std::string error;        // one line naming the gauge, the element or the bitmap; no image then
    long long repainted = 0;  // pixels of the gauges' frames repainted for this frame
    // Where the image may differ from the last frame of the same renderer
    // (or window): every pixel of a frame laid out or drawn afresh, none of
    // one that repainted nothing.
    std::vector<pixman_box32_t> damage;
    bool ok() const { return error.empty(); }
};

// The panel-light token: 1 is night.
inline constexpr SINT32 kPanelLightToken = sim_token::PanelLight;

class Renderer {
  public:
    // `resize_generates`: a gauge drawn at a size other than the last one
    // gets its generate routine run first (phase kGeneratePhaseResize).
    explicit Renderer(PanelHost& host, bool resize_generates = true);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws a frame of the placed gauges, in the order given (later ones
    // over earlier ones), onto a transparent panel just large enough for
    // them. Repaints only what changed since this renderer's last frame.
    Frame draw(const std::vector<Placement>& placements, const FrameOptions& options = {});

    // The next frame repaints every pixel from what is kept (each gauge's
    // face as drawn at its size, the bitmaps as images), as a window that
    // was covered needs.
    void repaint();

    // The same frame drawn from nothing, without touching the kept frames.
    Frame draw_full(const std::vector<Placement>& placements, const FrameOptions& options = {});

    struct Kept;

  private:
    PanelHost& host_;
    bool resize_generates_;
    std::unique_ptr<Kept> kept_;
};

}  // namespace panel_host
