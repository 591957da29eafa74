// The doctor's picture of a window as the simulator would draw it before
// its gauges move: the window's colour and picture, each gauge that would
// load as its face at its place and size, and where a gauge would be
// missing a marked box with the reason written in it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/pixel_box.h"
#include "load/bitmap_resources.h"
#include "render/image.h"

namespace panel_host {

struct DoctorGauge {
    PixelBox box;                        // on its window
    std::shared_ptr<const Bitmap> face;  // null: nothing of it would be drawn
    std::string missing;                 // why the simulator would leave it out; empty when it would not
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

// Marks each gauge of `gauges` that would be missing on a drawn window:
// its box (at least 12 pixels a side, so that a gauge of no size shows)
// marked, with the reason written in it (render/overlay.h, mark_box).
void mark_missing(Image& image, const std::vector<DoctorGauge>& gauges);

}  // namespace panel_host
