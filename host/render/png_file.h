// Pictures as PNG files (8-bit RGBA, straight alpha), through libpng, and
// the comparison of a rendered picture with an expected one.
#pragma once

#include <cstdint>
#include <string>

#include "render/image.h"

namespace panel_host {

// Writes the image to `path` whole or not at all (common/output_file.h):
// a failed write never leaves a partial picture under the name, nor takes
// the old one away. Returns the error ("<path>: why"), empty on success.
std::string write_png(const Image& image, const std::string& path);

// The image as the bytes of a PNG file, into `bytes`. Returns why it cannot
// be encoded, empty on success.
std::string encode_png(const Image& image, std::string& bytes);

// The largest picture file read: far beyond what kMaxImageSide a side
// compresses to.
inline constexpr std::uintmax_t kMaxPictureFileBytes = 256u << 20;

// Reads a PNG file of at most kMaxImageSide on a side; only a regular file
// (common/file_checks.h) is opened.
ImageResult read_png(const std::string& path);

// How closely a picture must match the expected one: every pixel within
// kPictureTolerance in each of red, green, blue and alpha (straight, 0..255);
// the colour of a pixel transparent in both is not compared.
inline constexpr int kPictureTolerance = 2;

struct PictureComparison {
    bool same_size = false;
    long long pixels_off = 0;  // pixels beyond the tolerance
    int largest_difference = 0;
    bool matches() const { return same_size && pixels_off == 0; }
};

PictureComparison compare_pictures(const Image& actual, const Image& expected);

// A picture of where two images differ: matching pixels as a faint grey of
// the expected image, differing ones in red (brighter the larger the
// difference). Of the larger size when the sizes differ.
Image difference_picture(const Image& actual, const Image& expected);

}  // namespace panel_host
