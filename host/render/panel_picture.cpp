// Pictures made of other pictures: a filled canvas, a picture pasted onto
// another, the labelled sheet of gauges.
#include "render/panel_picture.h"

#include <algorithm>

#include "render/overlay.h"

namespace panel_host {

namespace {

constexpr std::uint32_t kSheetBackground = 0x202224;
constexpr std::uint32_t kSheetLabel = 0xFFE8E0C8;
constexpr int kSheetGap = 12;
constexpr int kLabelHeight = 14;

}  // namespace

Image filled(int width, int height, std::uint32_t rgb) {
    Image image(width, height);
    pixman_color_t colour{static_cast<std::uint16_t>(((rgb >> 16) & 0xFF) * 0x101),
                          static_cast<std::uint16_t>(((rgb >> 8) & 0xFF) * 0x101),
                          static_cast<std::uint16_t>((rgb & 0xFF) * 0x101), 0xFFFF};
    pixman_box32_t box{0, 0, width, height};
    pixman_image_fill_boxes(PIXMAN_OP_SRC, image.get(), &colour, 1, &box);
    return image;
}

void paste(Image& into, const Image& picture, int x, int y) {
    if (into.empty() || picture.empty()) return;
    pixman_image_composite32(PIXMAN_OP_OVER, picture.get(), nullptr, into.get(), 0, 0, 0, 0, x, y, picture.width(),
                             picture.height());
}

Image sheet(const std::vector<SheetCell>& cells, int columns) {
    if (cells.empty() || columns < 1) return Image();
    int cell_width = 0, cell_height = 0;
    for (const auto& cell : cells) {
        if (cell.picture == nullptr || cell.picture->empty()) continue;
        cell_width = std::max(cell_width, cell.picture->width());
        cell_height = std::max(cell_height, cell.picture->height());
    }
    cell_width = std::max(cell_width, 60);
    int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
    int used_columns = std::min(columns, static_cast<int>(cells.size()));
    long long width = kSheetGap + static_cast<long long>(used_columns) * (cell_width + kSheetGap);
    long long height = kSheetGap + static_cast<long long>(rows) * (cell_height + kLabelHeight + kSheetGap);
    if (width > kMaxImageSide || height > kMaxImageSide) return Image();
    Image out = filled(static_cast<int>(width), static_cast<int>(height), kSheetBackground);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        int column = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        int x = kSheetGap + column * (cell_width + kSheetGap);
        int y = kSheetGap + row * (cell_height + kLabelHeight + kSheetGap);
        if (cells[i].picture != nullptr) paste(out, *cells[i].picture, x, y);
        draw_label(out, x + 1, y + cell_height + 3, cells[i].label, kSheetLabel);
    }
    return out;
}

}  // namespace panel_host
