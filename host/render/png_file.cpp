// PNG files through libpng: writing, reading back, comparing within a
// tolerance and the difference picture.
#include "render/png_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <png.h>

#include "common/file_checks.h"
#include "common/output_file.h"

namespace panel_host {

// Turns images into PNG files and back, and measures how far two pictures differ. Images hold
// premultiplied pixels while PNG stores straight alpha, so writing converts one way and reading
// the other. The functions that can fail report it in words: encoding and writing return the
// reason as a string, empty from the encoder on success, and reading puts it in its result.
// Comparing and drawing the difference share one per-pixel measure and one tolerance, so the red
// pixels in the difference picture are the ones the comparison counts.
std::string encode_png(const Image& image, std::string& bytes) {
    if (image.empty()) return "there is no picture to write";
    std::vector<png_byte> rgba(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()) * 4);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.straight_rgba(x, y,
                                &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width()) +
                                       static_cast<std::size_t>(x)) *
                                      4]);
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width());
    png.height = static_cast<png_uint_32>(image.height());
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer given, libpng only works out the encoded size. `bytes` is left untouched if
    // this fails.
    if (png_image_write_get_memory_size(png, size, 0, rgba.data(), 0, nullptr) == 0) {
        std::string why = png.message;
        png_image_free(&png);
        return "cannot be written (" + why + ")";
    }
    bytes.assign(size, '\0');
    int written = png_image_write_to_memory(&png, bytes.data(), &size, 0, rgba.data(), 0, nullptr);
    std::string why = written == 0 ? std::string(png.message) : std::string();
    png_image_free(&png);
    if (!why.empty()) return "cannot be written (" + why + ")";
    // The write call sets `size` to the number of bytes it produced, and the string is cut to
    // that.
    bytes.resize(size);
    return "";
}

std::string write_png(const Image& image, const std::string& path) {
    // Into memory first: the file is then written whole or not at all.
    std::string bytes;
    std::string why = encode_png(image, bytes);
    if (!why.empty()) return path + ": " + why;
    return write_file(path, bytes);
}

ImageResult read_png(const std::string& path) {
    ImageResult result;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    // Checked before libpng opens the file, so an unsuitable file is reported with its own reason.
    if (auto why = unreadable_file(path, "PNG picture", kMaxPictureFileBytes); !why.empty()) {
        result.error = path + ": " + why;
        return result;
    }
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        result.error = path + ": cannot be read as a PNG picture (" + png.message + ")";
        png_image_free(&png);
        return result;
    }
    // The header alone has been read at this point. Checking the size now keeps a huge claimed
    // size from reaching the buffer allocation below.
    if (png.width < 1 || png.height < 1 || png.width > kMaxImageSide || png.height > kMaxImageSide) {
        result.error = path + ": the picture is " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                       "; pictures are 1 to " + std::to_string(kMaxImageSide) + " pixels a side";
        png_image_free(&png);
        return result;
    }
    // Has to be set before PNG_IMAGE_SIZE, which works out the buffer from the format: four bytes
    // a pixel here. libpng then converts whatever the file holds, such as grey or palette, to
    // RGBA.
    png.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr) == 0) {
        result.error = path + ": cannot be read as a PNG picture (" + png.message + ")";
        png_image_free(&png);
        return result;
    }
    Image image(static_cast<int>(png.width), static_cast<int>(png.height));
    auto* bits = reinterpret_cast<std::uint32_t*>(pixman_image_get_data(image.get()));
    for (std::size_t i = 0; i < static_cast<std::size_t>(png.width) * png.height; ++i) {
        std::uint32_t a = rgba[i * 4 + 3];
        // Scales a channel by alpha, with 127 added so the division rounds to nearest: 200 at
        // alpha 128 is (25600 + 127) / 255 = 100. At alpha 0 every channel becomes 0, so the
        // colour of fully transparent pixels is not kept.
        auto premultiply = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        bits[i] =
            a << 24 | premultiply(rgba[i * 4]) << 16 | premultiply(rgba[i * 4 + 1]) << 8 | premultiply(rgba[i * 4 + 2]);
    }
    result.image = std::move(image);
    return result;
}

namespace {

// The largest channel difference of one pixel, straight RGBA; 0 where both
// are fully transparent.
int pixel_difference(const Image& a, const Image& b, int x, int y) {
    std::uint8_t pa[4], pb[4];
    a.straight_rgba(x, y, pa);
    b.straight_rgba(x, y, pb);
    // Colour under zero alpha cannot be seen, so it must not count as a difference.
    if (pa[3] == 0 && pb[3] == 0) return 0;
    int largest = 0;
    for (int c = 0; c < 4; ++c) largest = std::max(largest, std::abs(int(pa[c]) - int(pb[c])));
    return largest;
}

}  // namespace

// Pictures of different sizes are not compared pixel by pixel, so the other results keep their
// defaults and `same_size` has to be looked at first.
PictureComparison compare_pictures(const Image& actual, const Image& expected) {
    PictureComparison result;
    result.same_size = actual.width() == expected.width() && actual.height() == expected.height();
    if (!result.same_size) return result;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            int d = pixel_difference(actual, expected, x, y);
            // The largest difference is recorded even within the tolerance, so it can be above 0
            // while no pixel is counted as off.
            result.largest_difference = std::max(result.largest_difference, d);
            if (d > kPictureTolerance) ++result.pixels_off;
        }
    return result;
}

Image difference_picture(const Image& actual, const Image& expected) {
    // Takes the larger of each side, so that the parts only one picture covers can be shown too.
    int width = std::max(actual.width(), expected.width());
    int height = std::max(actual.height(), expected.height());
    Image out(width, height);
    auto* bits = reinterpret_cast<std::uint32_t*>(pixman_image_get_data(out.get()));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool inside = x < actual.width() && y < actual.height() && x < expected.width() && y < expected.height();
            std::uint32_t value = 0xFFFF00FFu;  // magenta: outside one of the two
            if (inside) {
                int d = pixel_difference(actual, expected, x, y);
                if (d > kPictureTolerance) {
                    // Starting at 128 keeps a small difference visible: 40 gives a red of 168, and
                    // anything from 127 up gives the full 255.
                    value = 0xFF000000u | static_cast<std::uint32_t>(std::min(255, 128 + d)) << 16;
                } else {
                    std::uint8_t e[4];
                    expected.straight_rgba(x, y, e);
                    // Matching pixels become a pale grey so that red stands out while the picture
                    // stays recognisable. Black gives 192, and white gives 192 + 765 / 12 = 255,
                    // so the value always fits a byte.
                    auto grey = static_cast<std::uint32_t>(192 + (int(e[0]) + int(e[1]) + int(e[2])) / 12);
                    value = 0xFF000000u | grey << 16 | grey << 8 | grey;
                }
            }
            bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = value;
        }
    return out;
}

}  // namespace panel_host
