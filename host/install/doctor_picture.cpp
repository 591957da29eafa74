// The doctor's window picture (doctor_picture.h) put together from the
// renderer's pictures: the window's colour, its picture and the faces
// stretched over their boxes, then the marked boxes.
#include "install/doctor_picture.h"

#include <algorithm>

#include "render/panel_picture.h"

namespace panel_host {

// The order matters: a gauge of another kind also carries its reason in `missing`, so other_kind
// is tested first; otherwise an XML gauge would be marked as left out.
std::optional<MarkKind> DoctorGauge::mark() const {
    if (other_kind) return MarkKind::other_kind;
    if (!missing.empty()) return MarkKind::left_out;
    if (outside) return MarkKind::outside;
    return std::nullopt;
}

void mark_findings(Image& canvas, const std::vector<DoctorGauge>& gauges) {
    const PixelBox window{0, 0, canvas.width(), canvas.height()};
    for (const auto& gauge : gauges) {
        std::optional<MarkKind> kind = gauge.mark();
        if (!kind) continue;
        PixelBox box = gauge.box;
        // Widened on a copy, with x and y kept, so the box grows right and down: 0x0 becomes
        // 12x12, 5x40 becomes 12x40.
        box.width = std::max(box.width, 12);
        box.height = std::max(box.height, 12);
        // A gauge marked as outside has an empty `missing`, so it gets a text of its own.
        mark_box(canvas, box, window, *kind == MarkKind::outside ? "past its window" : gauge.missing, *kind);
    }
}

ImageResult draw_checked_window(const DoctorWindow& window) {
    ImageResult result;
    // Checked before the canvas is made, so a zero, negative or huge size ends in an error without
    // an image.
    if (window.width < 1 || window.height < 1 || window.width > kMaxImageSide || window.height > kMaxImageSide) {
        result.error = "a window of " + std::to_string(window.width) + "x" + std::to_string(window.height) +
                       " pixels is not drawn (1 to " + std::to_string(kMaxImageSide) + " a side)";
        return result;
    }
    Image canvas = filled(window.width, window.height, window.colour);
    if (window.picture != nullptr) {
        ImageResult picture = image_of_bitmap(*window.picture, true);
        // A picture that does not convert is skipped, and the window's colour stays visible.
        if (picture.ok()) paste_scaled(canvas, picture.image, 0, 0, window.width, window.height);
    }
    // Faces go on in the list's order, so a later gauge covers an earlier one where they overlap.
    for (const auto& gauge : window.gauges) {
        if (!gauge.missing.empty() || !gauge.face) continue;
        ImageResult face = image_of_bitmap(*gauge.face, true);
        if (face.ok()) paste_scaled(canvas, face.image, gauge.box.x, gauge.box.y, gauge.box.width, gauge.box.height);
    }
    // Marked after the last face, so that no face hides a mark.
    mark_findings(canvas, window.gauges);
    result.image = std::move(canvas);
    return result;
}

}  // namespace panel_host
