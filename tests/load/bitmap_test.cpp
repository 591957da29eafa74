// Bitmaps as the host reads them: the header of a resource's data, the
// pixels' colours, and the transparent colour, pure black only.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "load/bitmap_resources.h"

namespace {

using panel_host::Bitmap;

void put32(std::vector<std::uint8_t>& bytes, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A 2 x 2 bitmap, rows stored bottom-up unless top_down; `colours` are the
// pixels top-left, top-right, bottom-left, bottom-right as 0xRRGGBB.
std::vector<std::uint8_t> dib(int depth, const std::uint32_t (&colours)[4], bool top_down = false) {
    std::vector<std::uint8_t> bytes;
    put32(bytes, 40);
    put32(bytes, 2);
    put32(bytes, top_down ? std::uint32_t(-2) : 2u);
    bytes.push_back(1), bytes.push_back(0);                                 // planes
    bytes.push_back(static_cast<std::uint8_t>(depth)), bytes.push_back(0);  // bit count
    // Compression, image size, resolution, colours used (4 in a palette), important colours.
    for (int i = 0; i < 6; ++i) put32(bytes, i == 4 && depth == 8 ? 4 : 0);
    auto bgr = [&](std::uint32_t c) {
        bytes.push_back(static_cast<std::uint8_t>(c)), bytes.push_back(static_cast<std::uint8_t>(c >> 8)),
            bytes.push_back(static_cast<std::uint8_t>(c >> 16));
    };
    if (depth == 8)
        for (auto c : colours) bgr(c), bytes.push_back(0);  // palette: entry i is pixel i's colour
    const int order[2][2] = {{2, 3}, {0, 1}};               // bottom row first
    for (int r = 0; r < 2; ++r) {
        const int* row = top_down ? order[1 - r] : order[r];
        std::size_t start = bytes.size();
        for (int k = 0; k < 2; ++k) {
            if (depth == 8) bytes.push_back(static_cast<std::uint8_t>(row[k]));
            if (depth == 24) bgr(colours[row[k]]);
        }
        while ((bytes.size() - start) % 4 != 0) bytes.push_back(0);
    }
    return bytes;
}

TEST(Bitmap, OnlyPureBlackIsTransparent) {
    const std::uint32_t colours[4] = {0x000000, 0x010000, 0x000001, 0xFFFFFF};
    for (int depth : {8, 24}) {
        for (bool top_down : {false, true}) {
            auto loaded = panel_host::read_dib(0x1000, dib(depth, colours, top_down));
            ASSERT_TRUE(loaded.ok()) << loaded.error;
            const Bitmap& b = loaded.bitmap;
            EXPECT_EQ(b.width, 2);
            EXPECT_EQ(b.height, 2);
            EXPECT_EQ(b.depth, depth);
            const int xy[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE(testing::Message() << "depth " << depth << " top-down " << top_down << " pixel " << i);
                EXPECT_EQ(panel_host::pixel_colour(b, xy[i][0], xy[i][1]), colours[i]);
                EXPECT_EQ(panel_host::is_transparent(b, xy[i][0], xy[i][1]), i == 0);
            }
            EXPECT_FALSE(panel_host::pixel_colour(b, 2, 0)) << "outside the bitmap";
            EXPECT_FALSE(panel_host::is_transparent(b, -1, 0));
        }
    }
    EXPECT_EQ(panel_host::kTransparentColour, 0x000000u);
}

TEST(Bitmap, ABadHeaderIsOneErrorNamingTheId) {
    const std::uint32_t colours[4] = {0, 0, 0, 0};
    auto truncated = dib(24, colours);
    truncated.resize(30);
    auto no_width = dib(24, colours);
    no_width[4] = 0;
    for (const auto& bytes : {truncated, no_width}) {
        auto loaded = panel_host::read_dib(0x2001, bytes);
        EXPECT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error.rfind("bitmap 0x2001 ", 0), 0u) << loaded.error;
    }
    auto short_pixels = dib(24, colours);
    short_pixels.resize(44);  // header intact, pixels cut off
    auto loaded = panel_host::read_dib(0x1000, short_pixels);
    ASSERT_TRUE(loaded.ok());
    EXPECT_FALSE(panel_host::pixel_colour(loaded.bitmap, 1, 1)) << "no read past the data";
}

// Damaged bitmaps either read or give one error naming the id; reading any
// pixel of one that reads stays inside its data (the sanitizer build checks
// every access).
TEST(Bitmap, DamagedDataIsReadSafely) {
    const std::uint32_t colours[4] = {0x102030, 0, 0xFFFFFF, 0x0000FF};
    std::mt19937 random(1220);
    for (int depth : {8, 24}) {
        const auto original = dib(depth, colours);
        std::uniform_int_distribution<std::size_t> where(0, original.size() - 1);
        std::uniform_int_distribution<int> byte(0, 255);
        for (int round = 0; round < 2000; ++round) {
            auto damaged = original;
            if (round % 5 == 0) damaged.resize(where(random));
            for (int n = 0; n < 1 + round % 4 && !damaged.empty(); ++n)
                damaged[where(random) % damaged.size()] = static_cast<std::uint8_t>(byte(random));
            auto loaded = panel_host::read_dib(0x1000, damaged);
            if (!loaded.ok()) {
                EXPECT_EQ(loaded.error.rfind("bitmap 0x1000 ", 0), 0u) << loaded.error;
                continue;
            }
            const Bitmap& b = loaded.bitmap;
            const int xs[] = {-1, 0, 1, b.width / 2, b.width - 1, b.width};
            const int ys[] = {-1, 0, 1, b.height / 2, b.height - 1, b.height};
            for (int x : xs)
                for (int y : ys) (void)panel_host::pixel_colour(b, x, y);
        }
    }
}

}  // namespace
