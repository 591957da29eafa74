// pixman images of the renderer: a bitmap as an image with its transparent
// colour cleared, and night dimming.
#include "render/image.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "common/bytes.h"

namespace panel_host {

Image::Image(int width, int height)
    : width_(width),
      height_(height),
      pixels_(std::make_shared<std::vector<std::uint32_t>>(
          static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u)) {
    image_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, pixels_->data(), width * 4);
}

Image::~Image() {
    if (image_ != nullptr) pixman_image_unref(image_);
}

Image::Image(Image&& other) noexcept
    : image_(std::exchange(other.image_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      pixels_(std::move(other.pixels_)) {}

Image& Image::operator=(Image&& other) noexcept {
    if (this != &other) {
        if (image_ != nullptr) pixman_image_unref(image_);
        image_ = std::exchange(other.image_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        pixels_ = std::move(other.pixels_);
    }
    return *this;
}

std::uint32_t Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return (*pixels_)[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

void Image::straight_rgba(int x, int y, std::uint8_t rgba[4]) const {
    std::uint32_t p = pixel(x, y);
    std::uint32_t a = p >> 24;
    for (int c = 0; c < 3; ++c) {
        std::uint32_t v = (p >> (16 - 8 * c)) & 0xFF;
        rgba[c] = static_cast<std::uint8_t>(a == 0 ? 0 : (v * 255 + a / 2) / a);
    }
    rgba[3] = static_cast<std::uint8_t>(a);
}

Image Image::copy() const {
    if (image_ == nullptr) return Image();
    Image out(width_, height_);
    // Into the buffer pixman already points at.
    std::copy(pixels_->begin(), pixels_->end(), out.pixels_->begin());
    return out;
}

Image Image::share() const {
    Image out;
    if (image_ == nullptr) return out;
    out.width_ = width_;
    out.height_ = height_;
    out.pixels_ = pixels_;
    out.image_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, width_, height_, pixels_->data(), width_ * 4);
    return out;
}

ImageResult image_of_bitmap(const Bitmap& bitmap, bool transparent) {
    ImageResult result;
    const std::string name = "bitmap " + hex(bitmap.id);
    if (bitmap.width < 1 || bitmap.height < 1 || bitmap.width > kMaxImageSide || bitmap.height > kMaxImageSide) {
        result.error = name + " is " + std::to_string(bitmap.width) + "x" + std::to_string(bitmap.height) +
                       " pixels; the renderer draws bitmaps of 1 to " + std::to_string(kMaxImageSide) +
                       " pixels a side";
        return result;
    }
    std::uint32_t compression = dib_compression(bitmap);
    if ((bitmap.depth != 8 && bitmap.depth != 24 && bitmap.depth != 32) || compression != 0) {
        result.error = name + " is a " + std::to_string(bitmap.depth) + "-bit bitmap" +
                       (compression != 0 ? " (compressed, method " + std::to_string(compression) + ")" : "") +
                       "; the renderer draws uncompressed 8-, 24- and 32-bit bitmaps";
        return result;
    }
    Image image(bitmap.width, bitmap.height);
    auto* bits = reinterpret_cast<std::uint32_t*>(pixman_image_get_data(image.get()));
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x) {
            auto colour = pixel_colour(bitmap, x, y);
            if (!colour) {
                result.error = name + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                               ") lies past the end of its data or names a colour its palette lacks";
                return result;
            }
            bool clear = transparent && *colour == kTransparentColour;
            bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width) + static_cast<std::size_t>(x)] =
                clear ? 0u : 0xFF000000u | *colour;
        }
    result.image = std::move(image);
    return result;
}

Image dimmed(const Image& image, std::uint32_t tint) {
    Image out(image.width(), image.height());
    // SRC through a component-alpha mask of (a 1, r g b of the tint): each
    // colour channel is scaled, the coverage stays.
    auto level = [&](int shift) { return static_cast<std::uint16_t>(((tint >> shift) & 0xFF) * 0x101); };
    pixman_color_t colour{level(16), level(8), level(0), 0xFFFF};
    pixman_image_t* mask = pixman_image_create_solid_fill(&colour);
    pixman_image_set_component_alpha(mask, 1);
    pixman_image_composite32(PIXMAN_OP_SRC, image.get(), mask, out.get(), 0, 0, 0, 0, 0, 0, image.width(),
                             image.height());
    pixman_image_unref(mask);
    return out;
}

long long pixels_differing(const Image& a, const Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return -1;
    long long count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

}  // namespace panel_host
