// pixman images of the renderer: a bitmap as an image with its transparent
// colour cleared, and night dimming.
#include "render/image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/bytes.h"

namespace panel_host {

namespace {

// Each image pairs a reference-counted pixel buffer with a pixman image that only points into it,
// so the buffer has to outlive that pixman image. Construction, copying and sharing all build the
// pixman image through one helper, which skips the margin. A module's bitmap is checked, converted
// pixel by pixel and given a content box; dimming then makes a new image from such a result and
// carries the box over. The last two functions copy regions between images and count differing
// pixels.
std::size_t pixel_count(int width, int height, int margin) {
    return static_cast<std::size_t>(width + 2 * margin) * static_cast<std::size_t>(height + 2 * margin);
}

// A pixman image over the inner pixels of `pixels`.
pixman_image_t* view_of(std::vector<std::uint32_t>& pixels, int width, int height, int margin) {
    // With width 10 and margin 2 a row is 14 pixels, so pixel (0, 0) sits at index 2 * 14 + 2 = 30
    // and pixman gets a stride of 56 bytes.
    const std::size_t stride = static_cast<std::size_t>(width + 2 * margin);
    std::uint32_t* first = pixels.data() + static_cast<std::size_t>(margin) * stride + static_cast<std::size_t>(margin);
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, first, static_cast<int>(stride * 4));
}

}  // namespace

Image::Image(int width, int height, int margin)
    : width_(width),
      height_(height),
      margin_(margin),
      content_{0, 0, width, height},
      pixels_(std::make_shared<std::vector<std::uint32_t>>(pixel_count(width, height, margin), 0u)) {
    // Made in the body because it needs the finished buffer: image_ is declared before pixels_.
    image_ = view_of(*pixels_, width, height, margin);
}

Image::~Image() {
    // Runs before the members are destroyed, so the buffer still exists while pixman lets go of
    // it.
    if (image_ != nullptr) pixman_image_unref(image_);
}

// The pixels stay where they are on the heap, so the pointer pixman holds remains valid. The
// source ends up empty, with zero sides.
Image::Image(Image&& other) noexcept
    : image_(std::exchange(other.image_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      margin_(std::exchange(other.margin_, 0)),
      content_(other.content_),
      pixels_(std::move(other.pixels_)) {}

Image& Image::operator=(Image&& other) noexcept {
    if (this != &other) {
        // The old pixman image goes first, since replacing pixels_ below may free the buffer it
        // points into.
        if (image_ != nullptr) pixman_image_unref(image_);
        image_ = std::exchange(other.image_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        margin_ = std::exchange(other.margin_, 0);
        content_ = other.content_;
        pixels_ = std::move(other.pixels_);
    }
    return *this;
}

std::uint32_t Image::pixel(int x, int y) const {
    // An empty image has zero sides, so this also keeps bits() from being read when it is null.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return bits()[static_cast<std::ptrdiff_t>(y) * stride() + x];
}

void Image::straight_rgba(int x, int y, std::uint8_t rgba[4]) const {
    std::uint32_t p = pixel(x, y);
    std::uint32_t a = p >> 24;
    for (int c = 0; c < 3; ++c) {
        std::uint32_t v = (p >> (16 - 8 * c)) & 0xFF;
        // Undoes the premultiplication, rounding to nearest: v = 64 at a = 128 gives (16320 + 64)
        // / 128 = 128. Alpha 0 would divide by zero, so it yields black.
        rgba[c] = static_cast<std::uint8_t>(a == 0 ? 0 : (v * 255 + a / 2) / a);
    }
    rgba[3] = static_cast<std::uint8_t>(a);
}

Image Image::copy() const {
    if (image_ == nullptr) return Image();
    Image out(width_, height_, margin_);
    // Into the buffer pixman already points at.
    std::copy(pixels_->begin(), pixels_->end(), out.pixels_->begin());
    out.content_ = content_;
    return out;
}

Image Image::share() const {
    Image out;
    if (image_ == nullptr) return out;
    out.width_ = width_;
    out.height_ = height_;
    out.margin_ = margin_;
    out.content_ = content_;
    out.pixels_ = pixels_;
    // A pixman image of its own over the common buffer, so either Image can be destroyed first.
    // The content box is a separate copy and does not follow later changes.
    out.image_ = view_of(*pixels_, width_, height_, margin_);
    return out;
}

ImageResult image_of_bitmap(const Bitmap& bitmap, bool transparent, int margin) {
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
    Image image(bitmap.width, bitmap.height, margin);
    std::uint32_t* bits = image.bits();
    // Starts inside out so that the first opaque pixel sets every edge: in a 10x10 bitmap, a lone
    // one at (3, 4) gives 3, 4, 4, 5. The right and bottom edges are exclusive.
    pixman_box32_t content{bitmap.width, bitmap.height, 0, 0};
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x) {
            auto colour = pixel_colour(bitmap, x, y);
            if (!colour) {
                result.error = name + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                               ") lies past the end of its data or names a colour its palette lacks";
                // The partly filled image is dropped; the caller gets an empty one with the error.
                return result;
            }
            bool clear = transparent && *colour == kTransparentColour;
            bits[static_cast<std::ptrdiff_t>(y) * image.stride() + x] = clear ? 0u : 0xFF000000u | *colour;
            if (!clear)
                content = {std::min(content.x1, x), std::min(content.y1, y), std::max(content.x2, x + 1),
                           std::max(content.y2, y + 1)};
        }
    // No opaque pixel was found, so the box is still inside out.
    if (content.x1 >= content.x2) content = {0, 0, 0, 0};
    image.set_content(content);
    result.image = std::move(image);
    return result;
}

Image dimmed(const Image& image, std::uint32_t tint) {
    Image out(image.width(), image.height(), image.margin());
    // SRC through a component-alpha mask of (a 1, r g b of the tint): each
    // colour channel is scaled, the coverage stays.
    auto level = [&](int shift) { return static_cast<std::uint16_t>(((tint >> shift) & 0xFF) * 0x101); };
    pixman_color_t colour{level(16), level(8), level(0), 0xFFFF};
    pixman_image_t* mask = pixman_image_create_solid_fill(&colour);
    // Without this pixman would use just the mask's alpha, which is full, and the colours would
    // come through undimmed.
    pixman_image_set_component_alpha(mask, 1);
    pixman_image_composite32(PIXMAN_OP_SRC, image.get(), mask, out.get(), 0, 0, 0, 0, 0, 0, image.width(),
                             image.height());
    pixman_image_unref(mask);
    out.set_content(image.content());  // dimming leaves clear pixels clear
    return out;
}

void copy_within(pixman_image_t* from, pixman_image_t* to, const pixman_region32_t* region) {
    const std::uint32_t* source = pixman_image_get_data(from);
    std::uint32_t* target = pixman_image_get_data(to);
    // pixman gives strides in bytes. Each image's own is used, as their margins may differ.
    const std::ptrdiff_t from_stride = pixman_image_get_stride(from) / 4, to_stride = pixman_image_get_stride(to) / 4;
    const int width = pixman_image_get_width(to), height = pixman_image_get_height(to);
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(region, &count);
    for (int i = 0; i < count; ++i) {
        // Clipped to the target alone, hence the need for equal sizes. A box from -5 to 10 on a
        // width of 8 becomes 0 to 8, or 32 bytes a row; one wholly outside fails x1 < x2 before
        // its negative width could turn into a huge size.
        int x1 = std::max(boxes[i].x1, 0), x2 = std::min(boxes[i].x2, width);
        int y1 = std::max(boxes[i].y1, 0), y2 = std::min(boxes[i].y2, height);
        for (int y = y1; x1 < x2 && y < y2; ++y)
            std::memcpy(target + y * to_stride + x1, source + y * from_stride + x1,
                        static_cast<std::size_t>(x2 - x1) * 4);
    }
}

long long pixels_differing(const Image& a, const Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return -1;
    long long count = 0;
    // Compares premultiplied values, coverage included; margins are left out and may differ.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

}  // namespace panel_host
