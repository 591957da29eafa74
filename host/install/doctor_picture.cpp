// The doctor's window picture: pixman draws the window and the faces,
// scaled as the panel scales them; the overlay's letters write the reasons.
#include "install/doctor_picture.h"

#include <algorithm>

#include "render/overlay.h"
#include "render/panel_picture.h"

namespace panel_host {

namespace {

pixman_color_t colour_of(std::uint32_t argb) {
    auto channel = [&](int shift) { return static_cast<std::uint16_t>(((argb >> shift) & 0xFF) * 0x101); };
    // pixman fills with premultiplied colour.
    double alpha = ((argb >> 24) & 0xFF) / 255.0;
    return pixman_color_t{static_cast<std::uint16_t>(channel(16) * alpha),
                          static_cast<std::uint16_t>(channel(8) * alpha),
                          static_cast<std::uint16_t>(channel(0) * alpha), channel(24)};
}

void fill_box(Image& image, int x0, int y0, int x1, int y1, std::uint32_t argb) {
    pixman_color_t colour = colour_of(argb);
    pixman_box32_t box{x0, y0, x1, y1};
    pixman_image_fill_boxes(PIXMAN_OP_OVER, image.get(), &colour, 1, &box);
}

// `picture` stretched over (x, y, width, height) of `into`.
void draw_scaled(Image& into, const Image& picture, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(picture.width()) / width),
                                pixman_double_to_fixed(double(picture.height()) / height));
    pixman_image_set_transform(picture.get(), &scale);
    pixman_image_set_filter(picture.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_OVER, picture.get(), nullptr, into.get(), 0, 0, 0, 0, x, y, width, height);
    pixman_image_set_transform(picture.get(), nullptr);
}

// The reason in lines that fit the box, word by word.
std::vector<std::string> wrapped(const std::string& text, int width) {
    std::size_t most = static_cast<std::size_t>(std::max(4, (width - 8) / 6));
    std::vector<std::string> lines;
    std::string line, word;
    auto flush_word = [&]() {
        while (word.size() > most) {
            if (!line.empty()) lines.push_back(line), line.clear();
            lines.push_back(word.substr(0, most));
            word.erase(0, most);
        }
        if (word.empty()) return;
        if (!line.empty() && line.size() + 1 + word.size() > most) lines.push_back(line), line.clear();
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    };
    for (char c : text) {
        if (c == ' ')
            flush_word();
        else
            word.push_back(c);
    }
    flush_word();
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

void mark_missing(Image& canvas, const std::vector<DoctorGauge>& gauges) {
    for (const auto& gauge : gauges) {
        if (gauge.missing.empty()) continue;
        const int x1 = gauge.x + std::max(gauge.width, 12), y1 = gauge.y + std::max(gauge.height, 12);
        constexpr int kEdge = 3;
        fill_box(canvas, gauge.x, gauge.y, x1, y1, kMissingFill);
        fill_box(canvas, gauge.x, gauge.y, x1, gauge.y + kEdge, kMissingEdge);
        fill_box(canvas, gauge.x, y1 - kEdge, x1, y1, kMissingEdge);
        fill_box(canvas, gauge.x, gauge.y, gauge.x + kEdge, y1, kMissingEdge);
        fill_box(canvas, x1 - kEdge, gauge.y, x1, y1, kMissingEdge);
        int y = gauge.y + kEdge + 3;
        for (const auto& line : wrapped(gauge.missing, x1 - gauge.x)) {
            if (y + 8 > y1 - kEdge) break;
            draw_label(canvas, gauge.x + kEdge + 3, y, line, 0xFFFFFFFF);
            y += 10;
        }
    }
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
        if (picture.ok()) draw_scaled(canvas, picture.image, 0, 0, window.width, window.height);
    }
    for (const auto& gauge : window.gauges) {
        if (!gauge.missing.empty() || !gauge.face) continue;
        ImageResult face = image_of_bitmap(*gauge.face, true);
        if (face.ok()) draw_scaled(canvas, face.image, gauge.x, gauge.y, gauge.width, gauge.height);
    }
    mark_missing(canvas, window.gauges);
    result.image = std::move(canvas);
    return result;
}

}  // namespace panel_host
