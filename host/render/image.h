// Images the renderer composes: pixman images of premultiplied 8-bit ARGB
// (a8r8g8b8), owned by one Image each, and the conversion of a module's
// bitmap into one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pixman.h>

#include "load/bitmap_resources.h"

namespace panel_host {

// Largest width or height of any image the renderer makes or reads: a
// bitmap, a gauge drawn at a given size, a panel, a picture file.
inline constexpr int kMaxImageSide = 4096;

class Image {
  public:
    Image() = default;
    // A new image of `width` x `height`, every pixel transparent. Both sides
    // must lie in 1 .. kMaxImageSide.
    Image(int width, int height);
    ~Image();
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    bool empty() const { return image_ == nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    pixman_image_t* get() const { return image_; }

    // Pixel (x, y) as premultiplied 0xAARRGGBB.
    std::uint32_t pixel(int x, int y) const;
    // Pixel (x, y) as straight (not premultiplied) red, green, blue, alpha.
    void straight_rgba(int x, int y, std::uint8_t rgba[4]) const;
    // A copy of every pixel.
    Image copy() const;
    // A second image over the same pixels: what is drawn into one shows in
    // the other. The renderer hands out its kept panel this way, and copies
    // the panel before drawing into it again while a frame still shares it.
    Image share() const;
    // Whether another image shares these pixels.
    bool shared() const { return pixels_ != nullptr && pixels_.use_count() > 1; }

  private:
    pixman_image_t* image_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::shared_ptr<std::vector<std::uint32_t>> pixels_;
};

struct ImageResult {
    Image image;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// The bitmap as an image. With `transparent`, pixels of the host's
// transparent colour (pure black) become fully transparent; every other
// pixel is opaque. Uncompressed 8-bit (palette), 24- and 32-bit bitmaps of
// at most kMaxImageSide on a side; anything else is an error naming the
// bitmap and what the renderer cannot use.
ImageResult image_of_bitmap(const Bitmap& bitmap, bool transparent);

// The image darkened as the panel is at night: each colour channel
// multiplied by the tint's (0xRRGGBB) / 255, coverage kept. The host's own
// tint is kNightBrightness / 255 on every channel; a panel file may give
// another ([Color] Night=).
inline constexpr int kNightBrightness = 96;
inline constexpr std::uint32_t kNightTint = 0x010101u * kNightBrightness;
Image dimmed(const Image& image, std::uint32_t tint = kNightTint);

// Pixels that differ between two images of one size (-1 when the sizes differ).
long long pixels_differing(const Image& a, const Image& b);

}  // namespace panel_host
