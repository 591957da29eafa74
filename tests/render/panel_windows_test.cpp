// A window drawn on its own canvas and on the screen, pixel by pixel: its
// colour, its picture stretched over it and see-through where the picture
// is black, the night tint channel by channel, the outside view.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/panel_windows.h"
#include "test_bitmaps.h"

namespace {

using namespace panel_host;

std::uint32_t opaque_rgb(const Image& image, int x, int y) {
    std::uint32_t p = image.pixel(x, y);
    EXPECT_EQ(p >> 24, 0xFFu) << x << "," << y << " is not opaque";
    return p & 0xFFFFFF;
}

// A window on its own canvas: its colour where it has no picture, tinted
// channel by channel at night; its picture stretched over it, see-through
// (alpha 0) where the picture has the transparent colour, and the outside
// view there on the screen.
TEST(PanelWindows, AWindowIsItsColourOrItsPictureSeeThroughWhereThePictureIsBlack) {
    PanelHost host;
    WindowPainter painter(host);
    WindowPicture plain{40, 20, 0x204060, nullptr, {}};
    Frame day = painter.draw(0, plain, 0, 0, {});
    ASSERT_TRUE(day.ok()) << day.error;
    EXPECT_EQ(day.image.width(), 40);
    EXPECT_EQ(opaque_rgb(day.image, 39, 19), 0x204060u);
    FrameOptions night;
    night.night = true;
    night.night_tint = 0x8080FF;
    Frame dark = painter.draw(0, plain, 0, 0, night);
    ASSERT_TRUE(dark.ok()) << dark.error;
    EXPECT_EQ(opaque_rgb(dark.image, 0, 0), (0x20u * 0x80 / 255) << 16 | (0x40u * 0x80 / 255) << 8 | 0x60u);

    // A picture of 20 x 10, its right half black, drawn over a window of
    // 40 x 20 and on the screen at 80 x 40.
    auto bytes = bitmap_file(20, 10, 24, [](int x, int) { return x < 10 ? 0x306090u : 0u; });
    BitmapLoad picture = read_dib(0, std::vector<std::uint8_t>(bytes.begin() + 14, bytes.end()));
    ASSERT_TRUE(picture.ok()) << picture.error;
    WindowPicture board{40, 20, 0xFF0000, &picture.bitmap, {}};
    Frame drawn = painter.draw(1, board, 0, 0, {});
    ASSERT_TRUE(drawn.ok()) << drawn.error;
    EXPECT_EQ(opaque_rgb(drawn.image, 5, 10), 0x306090u) << "the picture, not the colour";
    EXPECT_EQ(drawn.image.pixel(35, 10) >> 24, 0u) << "see-through";
    Frame screen = painter.screen(100, 100, {ScreenWindow{1, &board, 10, 0, 80, 40}}, {});
    ASSERT_TRUE(screen.ok()) << screen.error;
    EXPECT_EQ(opaque_rgb(screen.image, 20, 20), 0x306090u);
    EXPECT_EQ(opaque_rgb(screen.image, 85, 20), opaque_rgb(screen.image, 95, 20)) << "the sky through the picture";
    EXPECT_GT(opaque_rgb(screen.image, 85, 20) & 0xFF, opaque_rgb(screen.image, 85, 20) >> 16) << "blue sky";
    EXPECT_GT(opaque_rgb(screen.image, 50, 90) >> 8 & 0xFF, opaque_rgb(screen.image, 50, 90) & 0xFF) << "green ground";
    EXPECT_FALSE(painter.draw(2, board, 5000, 10, {}).ok()) << "beyond the limit of a side";
}

}  // namespace
