// Bitmap files written by the panel tests: pictures beside a panel file.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A bitmap file of `depth` 8 or 24 bits, its pixels from `colour` (x, y ->
// 0xRRGGBB); an 8-bit one has a palette of grey levels, so `colour` gives
// the level's index in its low byte.
inline std::vector<std::uint8_t> bitmap_file(int width, int height, int depth, std::uint32_t (*colour)(int, int)) {
    const int stride = (width * depth / 8 + 3) / 4 * 4;
    const std::uint32_t palette = depth == 8 ? 1024 : 0;
    const std::uint32_t offset = 54 + palette;
    std::vector<std::uint8_t> out;
    auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    out.push_back('B');
    out.push_back('M');
    put(offset + static_cast<std::uint32_t>(stride * height), 4);
    put(0, 4);
    put(offset, 4);
    put(40, 4);
    put(static_cast<std::uint32_t>(width), 4);
    put(static_cast<std::uint32_t>(height), 4);
    put(1, 2);
    put(static_cast<std::uint32_t>(depth), 2);
    for (int i = 0; i < 6; ++i) put(0, 4);
    if (depth == 8)
        for (std::uint32_t level = 0; level < 256; ++level) put(level | level << 8 | level << 16, 4);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t c = colour(x, y);
            if (depth == 8)
                put(c & 0xFF, 1);
            else
                put(c, 3);
        }
        for (int pad = width * depth / 8; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

inline void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace
