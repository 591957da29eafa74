// The reference for the renderer: the same panel frame composed with Cairo
// the way a host built on a 2D library straightforwardly would, every
// element drawn on every frame: each bitmap a Cairo surface made once,
// placed, scaled and (a needle) rotated about its pivot with bilinear
// filtering, and darkened at night by a paint of black with alpha through
// the element's own shape.
#pragma once

#include <map>
#include <vector>

#include <cairo.h>

#include "demo_panel.h"

namespace bench {

class CairoPanel {
  public:
    explicit CairoPanel(BenchPanel& panel);
    ~CairoPanel();
    CairoPanel(const CairoPanel&) = delete;
    CairoPanel& operator=(const CairoPanel&) = delete;

    void draw(bool night);
    cairo_surface_t* target() const { return target_; }

  private:
    BenchPanel& panel_;
    cairo_surface_t* target_ = nullptr;
    cairo_t* cr_ = nullptr;
    // By gauge: its bitmaps as surfaces, by id and transparency.
    std::vector<std::map<std::pair<UINT32, bool>, cairo_surface_t*>> surfaces_;
};

}  // namespace bench
