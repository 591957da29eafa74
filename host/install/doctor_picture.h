// The doctor's picture of a window as the simulator would draw it before
// its gauges move: the window's colour and picture, each gauge that would
// load as its face at its place and size, and where a gauge would be
// missing a marked box with the reason written in it; each box cut to its
// window, each kind of finding marked in colours of its own
// (render/overlay.h, MarkKind).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/pixel_box.h"
#include "load/bitmap_resources.h"
#include "render/image.h"
#include "render/overlay.h"

namespace panel_host {

struct DoctorGauge {
    PixelBox box;                        // on its window
    std::shared_ptr<const Bitmap> face;  // null: nothing of it would be drawn
    std::string missing;                 // why the simulator would leave it out; empty when it would not
    // `missing` names a gauge of another kind (XML gauges, a .cab): the
    // simulator runs it, this tool does not.
    bool other_kind = false;
    bool outside = false;  // drawn, and reaching past its window's edge
    // How its box is marked; nothing where it shows as it should.
    std::optional<MarkKind> mark() const;
};

struct DoctorWindow {
    int width = 0;
    int height = 0;
    std::uint32_t colour = 0;  // 0xRRGGBB
    const Bitmap* picture = nullptr;
    std::vector<DoctorGauge> gauges;
};

// The window drawn from the records alone: faces, and the marked boxes.
ImageResult draw_checked_window(const DoctorWindow& window);

// Marks each gauge of `gauges` that would be missing, is of another kind or
// reaches past the edge of its window, on the window drawn as `image`: its
// box (at least 12 pixels a side, so that a gauge of no size shows) cut to
// the window and marked in the colours of its kind, the reason written in
// it (render/overlay.h, mark_box).
void mark_findings(Image& image, const std::vector<DoctorGauge>& gauges);

}  // namespace panel_host
