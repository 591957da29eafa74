// The bitmap reader: a resource's data (or a .bmp file's after its file
// header) gives a bitmap or one error, and no pixel read leaves the data.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "load/bitmap_resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> dib(data, data + size);
    auto read = panel_host::read_dib(0x1000, dib);
    if (!read.ok()) {
        if (read.error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const auto& bitmap = read.bitmap;
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.depth <= 0) {
        std::fprintf(stderr, "a bitmap of %dx%d, %d bits, was read\n", bitmap.width, bitmap.height, bitmap.depth);
        std::abort();
    }
    // Corners, the middle, just outside, and a spread of rows and columns.
    const int w = bitmap.width, h = bitmap.height;
    const int xs[] = {0, w - 1, w / 2, -1, w, INT32_MIN, INT32_MAX};
    const int ys[] = {0, h - 1, h / 2, -1, h, INT32_MIN, INT32_MAX};
    for (int x : xs)
        for (int y : ys) (void)panel_host::is_transparent(bitmap, x, y);
    for (int i = 0; i < 64; ++i)
        (void)panel_host::pixel_colour(bitmap, static_cast<int>((static_cast<long long>(w) * i) / 64),
                                       static_cast<int>((static_cast<long long>(h) * (63 - i)) / 64));
    return 0;
}
