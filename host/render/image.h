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
    // must lie in 1 .. kMaxImageSide. With a `margin`, the pixels lie in a
    // buffer that many pixels larger on every side, transparent there for
    // good: what samples past an edge reads them (needle_rotate.h); pixman
    // and every other reader see only the image.
    Image(int width, int height, int margin = 0);
    ~Image();
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    bool empty() const { return image_ == nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    pixman_image_t* get() const { return image_; }
    int margin() const { return margin_; }
    // Pixels from one row to the next.
    int stride() const { return width_ + 2 * margin_; }
    // Pixel (0, 0); rows `stride()` apart.
    std::uint32_t* bits() const { return image_ != nullptr ? pixman_image_get_data(image_) : nullptr; }
    // The box outside which every pixel is transparent: the whole image,
    // or less where it was made so (a bitmap's image). Drawing into the
    // image keeps it true only within the box.
    const pixman_box32_t& content() const { return content_; }
    void set_content(const pixman_box32_t& box) { content_ = box; }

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
    int margin_ = 0;
    pixman_box32_t content_{0, 0, 0, 0};
    std::shared_ptr<std::vector<std::uint32_t>> pixels_;
};

struct ImageResult {
    Image image;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// The bitmap as an image (with `margin`, as Image's). With `transparent`,
// pixels of the host's transparent colour (pure black) become fully
// transparent; every other pixel is opaque. Uncompressed 8-bit (palette),
// 24- and 32-bit bitmaps of at most kMaxImageSide on a side; anything else
// is an error naming the bitmap and what the renderer cannot use.
ImageResult image_of_bitmap(const Bitmap& bitmap, bool transparent, int margin = 0);

// The image darkened as the panel is at night: each colour channel
// multiplied by the tint's (0xRRGGBB) / 255, coverage kept. The host's own
// tint is kNightBrightness / 255 on every channel; a panel file may give
// another ([Color] Night=). Its margin is kept too.
inline constexpr int kNightBrightness = 96;
inline constexpr std::uint32_t kNightTint = 0x010101u * kNightBrightness;
Image dimmed(const Image& image, std::uint32_t tint = kNightTint);

// The pixels of `from` within `region` copied into `to` at the same places,
// row by row with the C library's copy, wider than pixman's. Both images
// a8r8g8b8 of one size.
void copy_within(pixman_image_t* from, pixman_image_t* to, const pixman_region32_t* region);

// Pixels that differ between two images of one size (-1 when the sizes differ).
long long pixels_differing(const Image& a, const Image& b);

}  // namespace panel_host
