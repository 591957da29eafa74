// Pictures made of other pictures (panel_picture.h): a filled canvas, a
// picture pasted onto another or stretched over a box, a picture beside its
// lines, the labelled sheet of gauges.
#include "render/panel_picture.h"

#include <algorithm>

#include "render/overlay.h"

namespace panel_host {

namespace {

// Builds new images out of existing ones through pixman. The canvas comes from filled, pictures go
// onto it with paste, and text is written with draw_label; beside_lines and sheet combine these
// steps. Both work out the finished size first and return an empty Image, with no message, when
// there is nothing to draw or a side would pass kMaxImageSide. The pasting functions skip an empty
// picture, so their callers need not test for one.
constexpr std::uint32_t kSheetBackground = 0x202224;
constexpr std::uint32_t kSheetLabel = 0xFFE8E0C8;
constexpr int kSheetGap = 12;
constexpr int kLabelHeight = 14;

}  // namespace

Image filled(int width, int height, std::uint32_t rgb) {
    Image image(width, height);
    // Pixman colours have 16 bits a channel; multiplying by 0x101 repeats the byte, so 0x20
    // becomes 0x2020 and 0xFF the full 0xFFFF.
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

void paste_scaled(Image& into, const Image& picture, int x, int y, int width, int height) {
    if (into.empty() || picture.empty() || width <= 0 || height <= 0) return;
    pixman_transform_t scale;
    // A pixman transform leads from the box back to the picture, hence picture size over box size:
    // 200 pixels shown in 100 give 2.0, two source pixels a step.
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(picture.width()) / width),
                                pixman_double_to_fixed(double(picture.height()) / height));
    pixman_image_set_transform(picture.get(), &scale);
    pixman_image_set_filter(picture.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_OVER, picture.get(), nullptr, into.get(), 0, 0, 0, 0, x, y, width, height);
    // The transform belongs to the picture, not to this call; left set, the next paste of the same
    // picture would come out scaled.
    pixman_image_set_transform(picture.get(), nullptr);
}

Image beside_lines(const Image& picture, const std::vector<std::string>& lines, int scale) {
    if (picture.empty() || scale < 1) return Image();
    // Starting at 1 keeps the column one letter wide when there are no lines.
    std::size_t longest = 1;
    for (const auto& line : lines) longest = std::max(longest, line.size());
    // A letter takes 6 pixels with its gap. Three lines of up to 10 letters make 84 x 66, which at
    // scale 2 adds 168 pixels to the width; long long holds the sums until the limit is checked.
    long long text_width = static_cast<long long>(longest) * 6 + 2 * kSheetGap;
    long long text_height = static_cast<long long>(lines.size()) * kLabelHeight + 2 * kSheetGap;
    long long width = picture.width() + text_width * scale;
    long long height = std::max<long long>(picture.height(), text_height * scale);
    if (width > kMaxImageSide || height > kMaxImageSide) return Image();
    Image text = filled(static_cast<int>(text_width), static_cast<int>(text_height), kSheetBackground);
    for (std::size_t i = 0; i < lines.size(); ++i)
        draw_label(text, kSheetGap, kSheetGap + static_cast<int>(i) * kLabelHeight, lines[i], kSheetLabel);
    Image out = filled(static_cast<int>(width), static_cast<int>(height), kSheetBackground);
    paste(out, picture, 0, 0);
    // The letters grown dot by dot, so they stay as sharp as the panel.
    pixman_transform_t shrink;
    // Scale 2 gives a step of half a source pixel, so each dot covers 2 x 2 pixels.
    pixman_transform_init_scale(&shrink, pixman_int_to_fixed(1) / scale, pixman_int_to_fixed(1) / scale);
    pixman_image_set_transform(text.get(), &shrink);
    pixman_image_set_filter(text.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, text.get(), nullptr, out.get(), 0, 0, 0, 0, picture.width(), 0,
                             static_cast<int>(text_width) * scale, static_cast<int>(text_height) * scale);
    return out;
}

Image sheet(const std::vector<SheetCell>& cells, int columns) {
    if (cells.empty() || columns < 1) return Image();
    int cell_width = 0, cell_height = 0;
    for (const auto& cell : cells) {
        // A cell without a picture has no say in the size, but keeps its place and its label
        // below.
        if (cell.picture == nullptr || cell.picture->empty()) continue;
        cell_width = std::max(cell_width, cell.picture->width());
        cell_height = std::max(cell_height, cell.picture->height());
    }
    cell_width = std::max(cell_width, 60);
    // Rounded up: 7 cells in 3 columns take 3 rows.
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
        // Placed by the cell's height, not the picture's own, so the labels of a row line up.
        draw_label(out, x + 1, y + cell_height + 3, cells[i].label, kSheetLabel);
    }
    return out;
}

}  // namespace panel_host
