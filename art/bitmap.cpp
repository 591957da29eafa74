// Pictures made into bitmap files (bitmap.h): Cairo surfaces flattened
// over the transparent colour, quantised to 8 bits with libimagequant
// (the markings' colours kept exact) or kept at 24, written as BMP, and
// read back.
#include "bitmap.h"

#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>

#include "common/file_checks.h"
#include "common/output_file.h"

namespace art {

namespace {

// The largest bitmap file read back: 4096 x 4096 at 24 bits, with room
// for its headers.
constexpr std::uintmax_t kMaxBitmapFileBytes = 64u << 20;

}  // namespace

// The members initialise in the order the class declares them, surface_ before cr_, so the context
// can be made from the surface.
Picture::Picture(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    // Cairo returns an error surface rather than null, so a size it refuses shows up only in the
    // status.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
        throw Failure("cannot make a picture of " + std::to_string(width) + " x " + std::to_string(height));
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
}

Picture::~Picture() {
    // The context holds its own reference to the surface, so the pixels are freed once both
    // references are dropped.
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

namespace {

// Clamping first keeps an out-of-range value from wrapping in the byte. Rounding is to nearest, so
// 0.88 gives 224 (224.4) and 0.5 gives 128 (127.5).
std::uint8_t channel(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

std::uint32_t rgb_of(Colour c) {
    return (std::uint32_t{channel(c.r)} << 16) | (std::uint32_t{channel(c.g)} << 8) | channel(c.b);
}

// The darkest a drawn pixel may be: a near-black the host draws, well clear
// of the transparent colour after quantising.
constexpr int kDarkest = 10;

// Only a pixel with all three channels under kDarkest changes: (4, 9, 0) becomes 0x0A0A0A, while
// (0, 0, 12) stays. For channels within 0..255 the result is therefore never kTransparent. A
// larger channel would spill into its neighbour, so callers cap first.
std::uint32_t lift_from_black(int r, int g, int b) {
    if (std::max({r, g, b}) < kDarkest) r = g = b = kDarkest;
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

// Pixels of the flattened picture; 0 alpha marks a transparent pixel.
struct Flat {
    // Both vectors are indexed y * width + x, top row first, and are kept the same length.
    std::vector<std::uint32_t> rgb;
    std::vector<std::uint8_t> opaque;
};

Flat flatten(const Picture& picture, Colour edge) {
    // Pending drawing must reach the surface's memory before the pixels are read directly.
    cairo_surface_flush(picture.surface());
    const unsigned char* data = cairo_image_surface_get_data(picture.surface());
    const int stride = cairo_image_surface_get_stride(picture.surface());
    const int er = channel(edge.r), eg = channel(edge.g), eb = channel(edge.b);
    Flat flat;
    // Every pixel starts out transparent, so the loop only has to write the drawn ones.
    flat.rgb.resize(static_cast<std::size_t>(picture.width()) * picture.height(), kTransparent);
    flat.opaque.resize(flat.rgb.size(), 0);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint32_t argb = row[x];  // premultiplied
            const int a = static_cast<int>(argb >> 24);
            // Alpha runs to 255, so 64 is about a quarter. A skipped pixel keeps its transparent
            // start value.
            if (a < 64) continue;
            // Over the edge colour: premultiplied colour plus what shows through.
            const int r = static_cast<int>((argb >> 16) & 0xFF) + (er * (255 - a) + 127) / 255;
            // Adding 127 before dividing rounds to nearest. With alpha 128, a premultiplied 100
            // and an edge channel of 50, the sum is 100 + (50 * 127 + 127) / 255 = 125.
            const int g = static_cast<int>((argb >> 8) & 0xFF) + (eg * (255 - a) + 127) / 255;
            const int b = static_cast<int>(argb & 0xFF) + (eb * (255 - a) + 127) / 255;
            const std::size_t i = static_cast<std::size_t>(y) * picture.width() + x;
            flat.rgb[i] = lift_from_black(std::min(r, 255), std::min(g, 255), std::min(b, 255));
            flat.opaque[i] = 1;
        }
    }
    return flat;
}

// These three holders free their handles when quantise leaves, by return or by throw. It declares
// them as attributes, image, result, so they are released in the reverse order.
struct LiqAttr {
    liq_attr* p = liq_attr_create();
    ~LiqAttr() {
        if (p) liq_attr_destroy(p);
    }
};
struct LiqImage {
    liq_image* p = nullptr;
    ~LiqImage() {
        if (p) liq_image_destroy(p);
    }
};
struct LiqResult {
    liq_result* p = nullptr;
    ~LiqResult() {
        if (p) liq_result_destroy(p);
    }
};

// Fills the palette, the indexes and the pixels. The bitmap's width and height must already be set
// and match `flat`, as make_bitmap does before calling.
void quantise(Bitmap& bitmap, const Flat& flat, const std::vector<Colour>& exact) {
    const std::size_t count = flat.rgb.size();
    std::vector<liq_color> rgba(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t c = flat.rgb[i];
        // Transparent pixels go in with alpha 0 and drawn ones with 255, which lets the palette
        // loop below tell their entries apart by alpha.
        rgba[i] = flat.opaque[i] ? liq_color{static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                                             static_cast<unsigned char>(c), 255}
                                 : liq_color{0, 0, 0, 0};
    }
    LiqAttr attr;
    if (!attr.p) throw Failure("libimagequant: cannot start");
    // An index is one byte, so 256 colours is the most the bitmap can address.
    liq_set_max_colors(attr.p, 256);
    liq_set_speed(attr.p, 3);
    // A minimum quality of 0 means a picture with many colours is approximated rather than
    // refused.
    liq_set_quality(attr.p, 0, 100);
    LiqImage image;
    // The image keeps using `rgba` without copying it, so that vector must outlive the image; it
    // is declared earlier and so destroyed later.
    image.p = liq_image_create_rgba(attr.p, rgba.data(), bitmap.width, bitmap.height, 0.0);
    if (!image.p) throw Failure("libimagequant: cannot take the picture");
    // Fixed colours have to be added before quantising. They pass through the same rounding as any
    // other Colour here, so they are exact to the byte.
    for (Colour c : exact) {
        const std::uint32_t v = rgb_of(c);
        liq_image_add_fixed_color(image.p,
                                  liq_color{static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8),
                                            static_cast<unsigned char>(v), 255});
    }
    LiqResult result;
    if (liq_image_quantize(image.p, attr.p, &result.p) != LIQ_OK) throw Failure("libimagequant: quantising failed");
    // No dithering: a marking's edge stays a clean line of palette colours.
    liq_set_dithering_level(result.p, 0.0f);
    bitmap.indexes.resize(count);
    if (liq_write_remapped_image(result.p, image.p, bitmap.indexes.data(), count) != LIQ_OK)
        throw Failure("libimagequant: remapping failed");
    // Read after remapping, which may still refine the palette. The palette belongs to `result`
    // and is valid only while that lives.
    const liq_palette* palette = liq_get_palette(result.p);

    // libimagequant may return fewer than 256 entries; the rest stay black so that bmp_file can
    // write a full table.
    bitmap.palette.assign(256, kTransparent);
    std::vector<bool> transparent_entry(256, false);
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        if (c.a < 128) {
            transparent_entry[i] = true;  // stays pure black
        } else {
            // Quantising can pull a dark colour below the limit again, so the lift is repeated on
            // the palette.
            bitmap.palette[i] = lift_from_black(c.r, c.g, c.b);
        }
    }
    bitmap.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned index = bitmap.indexes[i];
        // Equal flags mean a mismatch: true and true is a drawn pixel on a transparent entry,
        // false and false a transparent pixel on a coloured one. Either would change what shows
        // through, so the bitmap is refused.
        if (transparent_entry[index] == bool(flat.opaque[i]))
            throw Failure("quantising mixed a drawn pixel with the transparent colour at (" +
                          std::to_string(i % bitmap.width) + ", " + std::to_string(i / bitmap.width) + ")");
        // The pixels are taken from the palette, so they hold the quantised colours and agree with
        // the indexes.
        bitmap.pixels[i] = bitmap.palette[index];
    }
}

// BMP numbers are little-endian: 0x1234 is written as 34 12, and put32 writes its low half first
// for the same reason.
void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// The caller must know that four bytes exist from `at`. The top byte is widened to unsigned so
// that shifting it cannot touch a sign bit.
std::uint32_t get32(const std::vector<std::uint8_t>& in, std::size_t at) {
    return in[at] | (in[at + 1] << 8) | (in[at + 2] << 16) | (std::uint32_t{in[at + 3]} << 24);
}
unsigned get16(const std::vector<std::uint8_t>& in, std::size_t at) { return in[at] | (in[at + 1] << 8); }

// BMP rows are padded to a multiple of four bytes. A width of 5 takes 15 bytes at 24 bits, padded
// to 16, and 5 bytes at 8 bits, padded to 8.
std::size_t row_bytes(int width, int depth) { return (static_cast<std::size_t>(width) * depth / 8 + 3) / 4 * 4; }

}  // namespace

Bitmap make_bitmap(const Picture& picture, int depth, Colour edge, const std::vector<Colour>& exact) {
    Bitmap bitmap;
    bitmap.width = picture.width();
    bitmap.height = picture.height();
    bitmap.depth = depth;
    Flat flat = flatten(picture, edge);
    if (depth == 24) {
        // At 24 bits the flattened pixels are used as they are, and the palette and indexes stay
        // empty.
        bitmap.pixels = std::move(flat.rgb);
    } else if (depth == 8) {
        quantise(bitmap, flat, exact);
    } else {
        throw Failure("depth " + std::to_string(depth) + ": 8 or 24");
    }
    return bitmap;
}

std::vector<std::uint8_t> bmp_file(const Bitmap& bitmap) {
    const std::size_t stride = row_bytes(bitmap.width, bitmap.depth);
    const std::uint32_t palette_bytes = bitmap.depth == 8 ? 256 * 4 : 0;
    // The pixels follow both headers and the palette: at 54 for 24 bits, at 54 + 1024 = 1078 for 8
    // bits.
    const std::uint32_t offset = 14 + 40 + palette_bytes;
    const std::uint32_t image_bytes = static_cast<std::uint32_t>(stride * bitmap.height);
    std::vector<std::uint8_t> out;
    out.reserve(offset + image_bytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + image_bytes);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(bitmap.width));
    put32(out, static_cast<std::uint32_t>(bitmap.height));  // positive: bottom-up
    put16(out, 1);
    put16(out, static_cast<unsigned>(bitmap.depth));
    put32(out, 0);  // uncompressed
    put32(out, image_bytes);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, bitmap.depth == 8 ? 256 : 0);
    put32(out, 0);
    if (bitmap.depth == 8) {
        // Each entry is blue, green, red and a zero byte. The palette must hold exactly 256
        // colours, or the offset written above would be wrong.
        for (std::uint32_t c : bitmap.palette) {
            out.push_back(static_cast<std::uint8_t>(c));
            out.push_back(static_cast<std::uint8_t>(c >> 8));
            out.push_back(static_cast<std::uint8_t>(c >> 16));
            out.push_back(0);
        }
    }
    for (int y = bitmap.height - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        for (int x = 0; x < bitmap.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * bitmap.width + x;
            if (bitmap.depth == 8) {
                out.push_back(bitmap.indexes[i]);
            } else {
                const std::uint32_t c = bitmap.pixels[i];
                out.push_back(static_cast<std::uint8_t>(c));
                out.push_back(static_cast<std::uint8_t>(c >> 8));
                out.push_back(static_cast<std::uint8_t>(c >> 16));
            }
        }
        // Fills the row up to its stride with zeros.
        out.resize(start + stride, 0);
    }
    return out;
}

Bitmap read_bmp(const std::string& path) {
    // Only a regular file is opened, and none larger than the largest
    // bitmap: 4096 x 4096 at 24 bits and its headers.
    if (auto why = panel_host::unreadable_file(path, "bitmap file", kMaxBitmapFileBytes); !why.empty())
        throw Failure(path + ": " + why);
    std::ifstream file(path, std::ios::binary);
    if (!file) throw Failure(path + ": cannot be read");
    std::vector<std::uint8_t> in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto bad = [&path](const std::string& what) { return Failure(path + ": " + what); };
    // With 54 bytes present, every fixed header read below stays inside the file.
    if (in.size() < 54 || in[0] != 'B' || in[1] != 'M') throw bad("not a bitmap file");
    const std::uint32_t offset = get32(in, 10);
    Bitmap bitmap;
    // Read as signed, so that a negative width, or the negative height of a top-down file, fails
    // the range check.
    bitmap.width = static_cast<std::int32_t>(get32(in, 18));
    const auto height = static_cast<std::int32_t>(get32(in, 22));
    bitmap.depth = static_cast<int>(get16(in, 28));
    if (get32(in, 14) != 40 || get32(in, 30) != 0) throw bad("not an uncompressed bitmap with a 40-byte header");
    if (bitmap.width <= 0 || bitmap.width > 4096 || height <= 0 || height > 4096) throw bad("size out of range");
    bitmap.height = height;
    if (bitmap.depth != 8 && bitmap.depth != 24) throw bad("depth " + std::to_string(bitmap.depth) + ": 8 or 24");
    const std::size_t stride = row_bytes(bitmap.width, bitmap.depth);
    // The pixels must start after the headers and palette and end within the file. This one check
    // bounds both the palette reads and the row reads below.
    if (offset < 54 + (bitmap.depth == 8 ? 1024u : 0u) || offset + stride * bitmap.height > in.size())
        throw bad("pixel data outside the file");
    if (bitmap.depth == 8) {
        bitmap.palette.resize(256);
        for (int i = 0; i < 256; ++i) {
            const std::size_t at = 54 + static_cast<std::size_t>(i) * 4;
            bitmap.palette[i] = (std::uint32_t{in[at + 2]} << 16) | (in[at + 1] << 8) | in[at];
        }
        bitmap.indexes.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height);
    }
    bitmap.pixels.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height);
    for (int y = 0; y < bitmap.height; ++y) {
        // The file's first row is the bottom one, so y = 0 is found height - 1 strides after the
        // offset.
        const std::size_t row = offset + stride * (bitmap.height - 1 - y);
        for (int x = 0; x < bitmap.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * bitmap.width + x;
            if (bitmap.depth == 8) {
                bitmap.indexes[i] = in[row + x];
                bitmap.pixels[i] = bitmap.palette[in[row + x]];
            } else {
                const std::size_t at = row + static_cast<std::size_t>(x) * 3;
                bitmap.pixels[i] = (std::uint32_t{in[at + 2]} << 16) | (in[at + 1] << 8) | in[at];
            }
        }
    }
    return bitmap;
}

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Compared only with a regular file of the same size: a pipe standing
    // there is not read, a link to a device not read without end.
    panel_host::FileStatus old = panel_host::file_status(path);
    if (old.kind == panel_host::FileKind::regular && old.size == bytes.size()) {
        std::ifstream file(path, std::ios::binary);
        std::vector<std::uint8_t> had((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (had == bytes) return;
    }
    // An empty string means the write succeeded; any other text becomes the Failure's message.
    std::string error =
        panel_host::write_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!error.empty()) throw Failure(error);
}

}  // namespace art
