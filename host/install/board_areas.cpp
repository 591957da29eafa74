// The board's plain areas found once per picture, then asked of box after
// box: each cell's area, and summed counts of the edges between areas, so
// that whether a box holds an edge is four look-ups.
#include "install/board_areas.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace panel_host {

namespace {

using Colour = std::array<int, 3>;

Colour channels(std::uint32_t rgb) {
    return {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF)};
}

// What a cell of the picture holds: its first pixel, the least and most of
// each channel, and whether a pixel of it is see-through or unreadable.
struct Cell {
    Colour first{}, least{255, 255, 255}, most{0, 0, 0};
    bool open = false;
};

// Whether every pixel of the cell lies within the tolerance of `colour`.
bool near(const Cell& cell, const Colour& colour) {
    for (int c = 0; c < 3; ++c)
        if (cell.least[c] < colour[c] - kPlainTolerance || cell.most[c] > colour[c] + kPlainTolerance) return false;
    return true;
}

// `marks` (width x height, 0 or 1) summed from the top-left corner, one row
// and column of zeros before them.
std::vector<std::uint32_t> summed(const std::vector<std::uint8_t>& marks, int width, int height) {
    const std::size_t stride = static_cast<std::size_t>(width) + 1;
    std::vector<std::uint32_t> sums(stride * (static_cast<std::size_t>(height) + 1), 0);
    for (int y = 0; y < height; ++y) {
        std::uint32_t row = 0;
        for (int x = 0; x < width; ++x) {
            row += marks[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            sums[(static_cast<std::size_t>(y) + 1) * stride + static_cast<std::size_t>(x) + 1] =
                sums[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) + 1] + row;
        }
    }
    return sums;
}

// The marks of cells x0 <= x < x1, y0 <= y < y1 of a summed grid `width`
// cells wide.
std::uint32_t marks_in(const std::vector<std::uint32_t>& sums, int width, int x0, int y0, int x1, int y1) {
    if (x1 <= x0 || y1 <= y0) return 0;
    const std::size_t stride = static_cast<std::size_t>(width) + 1;
    auto at = [&](int x, int y) { return sums[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)]; };
    return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
}

}  // namespace

BoardAreas::BoardAreas(const PanelWindow& window) : width_(window.width), height_(window.height) {
    for (const PanelPicture* picture : {&window.picture, &window.picture_1024})
        if (picture->bitmap && picture->bitmap->width > 0 && picture->bitmap->height > 0)
            pictures_.push_back(areas_of(*picture->bitmap));
}

BoardAreas::Areas BoardAreas::areas_of(const Bitmap& picture) {
    Areas areas;
    areas.picture_width = picture.width;
    areas.picture_height = picture.height;
    auto cells_across = [&](int side) { return (side + areas.cell - 1) / areas.cell; };
    while (static_cast<long long>(cells_across(picture.width)) * cells_across(picture.height) > kMaxBoardCells)
        ++areas.cell;
    areas.width = cells_across(picture.width);
    areas.height = cells_across(picture.height);
    const std::size_t count = static_cast<std::size_t>(areas.width) * static_cast<std::size_t>(areas.height);
    auto index = [&](int x, int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(areas.width) + static_cast<std::size_t>(x);
    };

    std::vector<Cell> cells(count);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            Cell& cell = cells[index(x / areas.cell, y / areas.cell)];
            auto rgb = pixel_colour(picture, x, y);
            if (!rgb || *rgb == kTransparentColour) {
                cell.open = true;
                continue;
            }
            Colour colour = channels(*rgb);
            if (x % areas.cell == 0 && y % areas.cell == 0) cell.first = colour;
            for (int c = 0; c < 3; ++c) {
                cell.least[c] = std::min(cell.least[c], colour[c]);
                cell.most[c] = std::max(cell.most[c], colour[c]);
            }
        }

    // Each area grown from its first cell in reading order, over the cells
    // beside it (left, right, above, below) within the tolerance of that
    // cell's first pixel.
    areas.area.assign(count, -1);
    std::int32_t next = 1;
    std::vector<std::pair<int, int>> todo;
    for (int y = 0; y < areas.height; ++y)
        for (int x = 0; x < areas.width; ++x) {
            if (areas.area[index(x, y)] != -1) continue;
            const Cell& seed = cells[index(x, y)];
            if (seed.open || !near(seed, seed.first)) {
                areas.area[index(x, y)] = 0;
                continue;
            }
            const Colour colour = seed.first;
            const std::int32_t number = next++;
            areas.area[index(x, y)] = number;
            todo.assign(1, {x, y});
            while (!todo.empty()) {
                auto [cx, cy] = todo.back();
                todo.pop_back();
                for (auto [nx, ny] : {std::pair{cx - 1, cy}, {cx + 1, cy}, {cx, cy - 1}, {cx, cy + 1}}) {
                    if (nx < 0 || ny < 0 || nx >= areas.width || ny >= areas.height) continue;
                    if (areas.area[index(nx, ny)] != -1) continue;
                    const Cell& cell = cells[index(nx, ny)];
                    if (cell.open || !near(cell, colour)) continue;
                    areas.area[index(nx, ny)] = number;
                    todo.emplace_back(nx, ny);
                }
            }
        }

    std::vector<std::uint8_t> across(count, 0), down(count, 0);
    for (int y = 0; y < areas.height; ++y)
        for (int x = 0; x < areas.width; ++x) {
            const std::int32_t here = areas.area[index(x, y)];
            if (x + 1 < areas.width) across[index(x, y)] = here != areas.area[index(x + 1, y)] ? 1 : 0;
            if (y + 1 < areas.height) down[index(x, y)] = here != areas.area[index(x, y + 1)] ? 1 : 0;
        }
    areas.across = summed(across, areas.width, areas.height);
    areas.down = summed(down, areas.width, areas.height);
    return areas;
}

bool BoardAreas::plain_in(const Areas& areas, const PixelBox& box, int window_width, int window_height) {
    // The picture's pixels the box touches, stretched as the picture is
    // over the window, then the cells that hold them.
    auto first = [](long long at, int picture, int window) { return at * picture / window; };
    auto past = [](long long at, int picture, int window) { return (at * picture + window - 1) / window; };
    const long long px0 = first(box.x, areas.picture_width, window_width);
    const long long py0 = first(box.y, areas.picture_height, window_height);
    const long long px1 = past(box.right(), areas.picture_width, window_width);
    const long long py1 = past(box.bottom(), areas.picture_height, window_height);
    const int x0 = static_cast<int>(px0 / areas.cell), y0 = static_cast<int>(py0 / areas.cell);
    const int x1 = static_cast<int>((px1 + areas.cell - 1) / areas.cell);
    const int y1 = static_cast<int>((py1 + areas.cell - 1) / areas.cell);
    if (x1 <= x0 || y1 <= y0 || x1 > areas.width || y1 > areas.height) return false;
    if (areas.area[static_cast<std::size_t>(y0) * static_cast<std::size_t>(areas.width) +
                   static_cast<std::size_t>(x0)] == 0)
        return false;
    return marks_in(areas.across, areas.width, x0, y0, x1 - 1, y1) == 0 &&
           marks_in(areas.down, areas.width, x0, y0, x1, y1 - 1) == 0;
}

bool BoardAreas::plain(const PixelBox& box) const {
    if (box.empty() || box.x < 0 || box.y < 0 || box.right() > width_ || box.bottom() > height_) return false;
    return std::all_of(pictures_.begin(), pictures_.end(),
                       [&](const Areas& areas) { return plain_in(areas, box, width_, height_); });
}

}  // namespace panel_host
