// The doctor's window picture (doctor_picture.h) put together from the
// renderer's pictures: the window's colour, its picture and the faces
// stretched over their boxes, then the marked boxes.
#include "install/doctor_picture.h"

#include <algorithm>

#include "render/overlay.h"
#include "render/panel_picture.h"

namespace panel_host {

void mark_missing(Image& canvas, const std::vector<DoctorGauge>& gauges) {
    for (const auto& gauge : gauges)
        if (!gauge.missing.empty())
            mark_box(canvas, gauge.box.x, gauge.box.y, std::max(gauge.box.width, 12), std::max(gauge.box.height, 12),
                     gauge.missing);
}

ImageResult draw_checked_window(const DoctorWindow& window) {
    ImageResult result;
    if (window.width < 1 || window.height < 1 || window.width > kMaxImageSide || window.height > kMaxImageSide) {
        result.error = "a window of " + std::to_string(window.width) + "x" + std::to_string(window.height) +
                       " pixels is not drawn (1 to " + std::to_string(kMaxImageSide) + " a side)";
        return result;
    }
    Image canvas = filled(window.width, window.height, window.colour);
    if (window.picture != nullptr) {
        ImageResult picture = image_of_bitmap(*window.picture, true);
        if (picture.ok()) paste_scaled(canvas, picture.image, 0, 0, window.width, window.height);
    }
    for (const auto& gauge : window.gauges) {
        if (!gauge.missing.empty() || !gauge.face) continue;
        ImageResult face = image_of_bitmap(*gauge.face, true);
        if (face.ok()) paste_scaled(canvas, face.image, gauge.box.x, gauge.box.y, gauge.box.width, gauge.box.height);
    }
    mark_missing(canvas, window.gauges);
    result.image = std::move(canvas);
    return result;
}

}  // namespace panel_host
