// Pictures drawn with Cairo and the bitmap files made of them: the host's
// transparent colour, 8-bit bitmaps quantised to a palette that keeps the
// markings exact, 24-bit bitmaps, and reading a bitmap file back.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace art {

// A colour in 0..1 per channel.
struct Colour {
    double r = 0.0, g = 0.0, b = 0.0;
};

// An error of the generator: one line naming what is wrong.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A Cairo drawing surface of one bitmap's size. Whatever is left unpainted
// stays transparent in the bitmap.
class Picture {
  public:
    Picture(int width, int height);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }

  private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// A bitmap as the host reads it: 0xRRGGBB per pixel, top row first, pure
// black (kTransparent) where nothing is drawn.
struct Bitmap {
    int width = 0;
    int height = 0;
    int depth = 0;                       // 8 or 24 bits per pixel
    std::vector<std::uint32_t> pixels;   // width x height
    std::vector<std::uint32_t> palette;  // 8-bit only: 256 colours
    std::vector<std::uint8_t> indexes;   // 8-bit only: the palette index of each pixel
};

constexpr std::uint32_t kTransparent = 0x000000;

// The picture as a bitmap of `depth` bits. A pixel less than a quarter
// covered becomes transparent; a partly covered edge pixel is laid over
// `edge`, the colour it will mostly be seen against; no drawn pixel comes
// out pure black. An 8-bit bitmap is quantised with `exact` colours kept
// in its palette as they are (the markings' colours).
Bitmap make_bitmap(const Picture& picture, int depth, Colour edge, const std::vector<Colour>& exact = {});

// The bytes of a .bmp file: 8-bit with a 256-colour palette or 24-bit,
// uncompressed, bottom-up rows.
std::vector<std::uint8_t> bmp_file(const Bitmap& bitmap);

// Reads a .bmp file of the kind bmp_file writes; a Failure names the file
// and what is wrong.
Bitmap read_bmp(const std::string& path);

// Writes the file only when its contents change, so an unchanged bitmap
// keeps its time stamp; whole or not at all (common/output_file.h).
void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace art
