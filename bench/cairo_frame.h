// The renderer's references: the same panel frame composed with Cairo by
// two hosts built on a 2D library:
//
//   CairoPanel, the straightforward host: every element drawn on every
//     frame from its bitmap's surface, placed, scaled and (a needle) turned
//     with bilinear filtering; at night each darkened element's bitmap is
//     darkened anew, then drawn;
//   CairoBestPanel, the best a Cairo host can do: each gauge's face (its
//     leading static images) scaled and dimmed once into a surface of its
//     own and kept, its bitmaps let go; the moving elements drawn each frame
//     from surfaces dimmed once, needles turned by Cairo's bilinear filter;
//     the face painted in place of the panel's pixels, the panel cleared
//     only between the gauges.
//
// Each element's pattern matrix is the renderer's own frame-to-bitmap
// transform in 16.16, so all three sample the same points: with Cairo's
// own translate, rotate and scale the last bit of 16.16 rounds otherwise,
// which shows at a face's anti-aliased rim as a straight colour beyond the
// pictures' tolerance. Each host's frame is compared with ours once before
// it is timed.
#pragma once

#include <map>
#include <tuple>
#include <vector>

#include <cairo.h>

#include "demo_panel.h"
#include "render/image.h"

namespace bench {

// The gauges' bitmaps as Cairo surfaces, by gauge, then id and
// transparency, each made when first asked for; nullptr for a bitmap the
// gauge lacks.
class CairoSurfaces {
  public:
    explicit CairoSurfaces(panel_host::PanelHost& host) : host_(host) {}
    ~CairoSurfaces();
    CairoSurfaces(const CairoSurfaces&) = delete;
    CairoSurfaces& operator=(const CairoSurfaces&) = delete;
    cairo_surface_t* plain(int gauge, UINT32 id, bool transparent);
    // The same with its colour darkened as at night.
    cairo_surface_t* dimmed(int gauge, UINT32 id, bool transparent);
    cairo_surface_t* of(int gauge, UINT32 id, bool transparent, bool dim) {
        return dim ? dimmed(gauge, id, transparent) : plain(gauge, id, transparent);
    }
    // Lets both go: a face's bitmaps once the face is made.
    void drop(int gauge, UINT32 id, bool transparent);

  private:
    using Key = std::tuple<int, UINT32, bool>;
    panel_host::PanelHost& host_;
    std::map<Key, cairo_surface_t*> plain_, dimmed_;
};

class CairoPanel {
  public:
    explicit CairoPanel(BenchPanel& panel);
    ~CairoPanel();
    CairoPanel(const CairoPanel&) = delete;
    CairoPanel& operator=(const CairoPanel&) = delete;

    void draw(bool night);
    // The last frame drawn, as an image of ours.
    panel_host::Image picture() const;

  private:
    BenchPanel& panel_;
    CairoSurfaces surfaces_;
    cairo_surface_t* target_ = nullptr;
    cairo_t* cr_ = nullptr;
};

class CairoBestPanel {
  public:
    explicit CairoBestPanel(BenchPanel& panel);
    ~CairoBestPanel();
    CairoBestPanel(const CairoBestPanel&) = delete;
    CairoBestPanel& operator=(const CairoBestPanel&) = delete;

    void draw(bool night);
    panel_host::Image picture() const;

  private:
    struct Face {
        bool night = false;
        std::size_t static_count = 0;
        cairo_surface_t* surface = nullptr;
    };
    Face& face_of(std::size_t placement, bool night);

    BenchPanel& panel_;
    CairoSurfaces surfaces_;
    cairo_surface_t* target_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::vector<Face> faces_;  // by placement
    bool apart_ = true;        // no gauge overlaps another: each face is painted in place of the panel's pixels
};

}  // namespace bench
