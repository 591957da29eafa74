// A gauge as the panel holds it, for the parts that show it (the renderer,
// its overlay, the benchmarks): its bitmaps, its elements with their
// geometry at the last update pass, its mouse rows, its name and size.
// Read only, but for one step a renderer needs: generating the gauge again
// for a new size. The panel's inner records stay inside panel/.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "load/bitmap_resources.h"
#include "load/gauge_check.h"
#include "panel/element_geometry.h"
#include "panel/panel_host.h"

namespace panel_host {

struct Gauge;

// One element as the update pass left it.
struct PlacedElement {
    UINT32 kind = 0;                   // ELEMENT_TYPE_...
    PIXPOINT position{0, 0};           // on the background: a needle's pivot; else the bitmap's top-left
                                       // corner, before a slider's displacement
    PIXPOINT pivot{0, 0};              // a needle's pivot pixel inside its bitmap
    ElementView shown;                 // its bitmap, flags and visibility, direction, picture, offset
    ELEMENT_HEADER* record = nullptr;  // the module's own record of the element
};

class GaugeView {
  public:
    // Gauge `gauge` of `host`, as it is at each call. A gauge that is not in
    // the panel, or unloaded, has no elements, bitmaps or mouse rows.
    GaugeView(const PanelHost& host, int gauge);

    bool loaded() const;
    const std::string& name() const;         // the gauge's own, from its header
    const std::string& module_name() const;  // file name without folder and extension
    // The background's (the root's bitmap's) size once installed; 0 unknown.
    int background_width() const;
    int background_height() const;

    // The bitmaps the install pass loaded, by resource id.
    const std::map<UINT32, Bitmap>& bitmaps() const;
    const Bitmap* bitmap(UINT32 id) const;  // nullptr where it is missing

    // Elements by chain index from the root.
    int element_count() const;
    PlacedElement element(int index) const;  // a default element past the chain
    // A needle's calibration rows with their directions; empty for any other element.
    const std::vector<CalibrationRow>& calibration(int index) const;

    // The child mouse rows, in table order.
    const std::vector<MouseRow>& mouse_rows() const;

  private:
    const PanelHost::State* state_ = nullptr;
    const Gauge* gauge_ = nullptr;
};

// Runs the gauge's generate step with kGeneratePhaseResize, through its
// routine as the life cycle does: for a renderer about to draw it at a size
// other than the last.
void generate_for_new_size(PanelHost& host, int gauge);

// While it lives, calls into the host table are taken to come from the
// gauge's module, as they are while the host calls into it: for calling a
// gauge's routines straight through their pointers (the benchmarks' bare
// update). Scopes nest.
class ModuleCaller {
  public:
    ModuleCaller(PanelHost& host, int gauge);
    ~ModuleCaller();
    ModuleCaller(const ModuleCaller&) = delete;
    ModuleCaller& operator=(const ModuleCaller&) = delete;

  private:
    PanelHost::State* saved_host_ = nullptr;
    int saved_gauge_ = -1;
};

}  // namespace panel_host
