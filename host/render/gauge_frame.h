// What the renderer keeps from one frame to the next, and the step that
// brings one gauge's kept frame up to date: the gauge's unchanging face in
// a layer of its own, each element's drawing with what it was made from,
// only what changed repainted. Private to render/: the renderer
// (renderer.cpp) lays the gauges' frames on its panel.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <pixman.h>

#include "render/element_drawing.h"
#include "render/renderer.h"

namespace panel_host {

struct GaugeFrame {
    int width = 0;
    int height = 0;
    // The gauge's own frame, laid on the panel; none for a gauge that
    // overlaps no other, drawn straight into the panel's pixels.
    Image frame;
    bool in_panel = false;
    std::size_t static_count = 0;  // the leading elements kept in the layer
    std::vector<drawing::Look> static_looks;
    Image static_layer;
    // By element, as last drawn, and what its drawing was made from: an
    // element shown as before keeps its drawing.
    std::vector<drawing::ElementDrawing> drawings;
    std::vector<drawing::DrawingInputs> inputs;
    // By element, one that is scaled (not turned) sampled once for its look
    // into an image of its box, then laid on the frame as it stands each
    // time it is drawn: the same pixels as sampling it each time.
    std::vector<Image> sampled;
    std::vector<drawing::Look> sampled_looks;
};

// Where each gauge goes in a frame: gauge, x, y, width, height, in
// placement order.
using GaugeLayout = std::vector<std::tuple<int, int, int, int, int>>;

struct Renderer::Kept {
    std::map<int, GaugeFrame> gauges;
    std::map<int, std::pair<int, int>> drawn_size;  // the size each gauge was last drawn at
    // Bitmaps as images, by gauge, bitmap id, transparency and dimming.
    std::map<std::tuple<int, UINT32, bool, bool>, Image> images;
    Image panel;
    GaugeLayout layout;
    std::vector<bool> alone;                // by placement: overlapping no other
    bool repaint = false;                   // the next frame repaints every pixel
    std::uint32_t night_tint = kNightTint;  // of the dimmed images kept
};

// One gauge of a frame, as the renderer asks for it.
struct GaugeToDraw {
    int gauge = -1;
    int width = 0;  // frame pixels
    int height = 0;
    bool night = false;
    bool repaint = false;  // every pixel of it, whatever changed
    // The panel's pixels under a gauge drawn straight into them, made (the
    // panel copied first if a frame still shares it) only when there is
    // something to draw; null for a gauge drawn into a frame of its own.
    const std::function<pixman_image_t*()>* in_panel = nullptr;
};

// What bringing gauges' frames up to date repainted: its pixels, or why
// a gauge cannot be drawn (naming the gauge, the element and the bitmap).
struct Repainted {
    long long pixels = 0;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// Brings one gauge's kept frame up to date; `damage` receives what was
// repainted, in the gauge's frame pixels, and the result counts its pixels.
// An error when a bitmap cannot be drawn.
Repainted draw_gauge(PanelHost& host, Renderer::Kept& kept, const GaugeToDraw& what, pixman_region32_t* damage);

// A pixman region owned for a scope.
class Region {
  public:
    Region() { pixman_region32_init(&region_); }
    ~Region() { pixman_region32_fini(&region_); }
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;
    pixman_region32_t* get() { return &region_; }

  private:
    pixman_region32_t region_;
};

}  // namespace panel_host
