// The frame messages: which tiles changed, and their pixels as a page's
// canvas takes them.
#include "serve/frame_stream.h"

#include <algorithm>
#include <cstring>

namespace panel_host {

namespace {

// Finds which tiles of a picture changed and packs rectangles of pixels into binary messages.
// changed_rects compares two pictures and gives the rectangles; frame_message sends their pixels
// plain, difference_message sends them XORed with the earlier picture, and both leave the layout
// to frame_bytes and the pixel conversion to straight. copy_rects brings a kept picture up to date
// with the same rectangles. Where that kept picture is also the one compared against, the
// difference must be built before the copy, or every byte would come out zero.
const std::uint32_t* row_of(const Image& image, int y) {
    auto* data = reinterpret_cast<const std::uint8_t*>(pixman_image_get_data(image.get()));
    return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) *
                                                             pixman_image_get_stride(image.get()));
}

// Compares only the tile's own bytes in each row, so padding at the end of a stride cannot make a
// tile differ. The tile must lie inside both pictures.
bool tile_differs(const Image& a, const Image& b, int x, int y, int width, int height) {
    for (int row = y; row < y + height; ++row)
        if (std::memcmp(row_of(a, row) + x, row_of(b, row) + x, static_cast<std::size_t>(width) * 4) != 0) return true;
    return false;
}

// Low byte first, whatever the host's byte order: 0x1234 is written as 34 12. Only the low 16 bits
// are kept, so the value must fit in them.
void put16(std::string& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// A premultiplied a8r8g8b8 pixel as straight R, G, B, A.
void straight(std::uint32_t pixel, char* out) {
    std::uint32_t a = pixel >> 24;
    std::uint32_t rgb[3] = {(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF};
    for (int i = 0; i < 3; ++i) {
        // Undoes the premultiplication with rounding: alpha 128 and colour 64 give (16320 + 64) /
        // 128 = 128. Alpha 0 is handled apart to avoid dividing by zero, and the limit of 255
        // catches a colour larger than its alpha.
        std::uint32_t c = a == 255 ? rgb[i] : a == 0 ? 0 : std::min<std::uint32_t>(255, (rgb[i] * 255 + a / 2) / a);
        out[i] = static_cast<char>(c);
    }
    out[3] = static_cast<char>(a);
}

}  // namespace

std::vector<PixelBox> changed_rects(const Image& before, const Image& after) {
    if (after.empty()) return {};
    if (before.empty() || before.width() != after.width() || before.height() != after.height())
        return {PixelBox{0, 0, after.width(), after.height()}};
    std::vector<PixelBox> rects;
    for (int y = 0; y < after.height(); y += kTileSide) {
        int height = std::min(kTileSide, after.height() - y);
        int run_start = -1;
        // Runs one step past the right edge, where `differs` is false, so that a run reaching the
        // edge is closed by the same code as any other. At width 100 with the tiles at 64 and 96
        // changed, the run starts at 64, closes at x = 128 and is min(128, 100) - 64 = 36 wide.
        for (int x = 0;; x += kTileSide) {
            bool differs =
                x < after.width() && tile_differs(before, after, x, y, std::min(kTileSide, after.width() - x), height);
            if (differs && run_start < 0) run_start = x;
            if (!differs && run_start >= 0) {
                rects.push_back(PixelBox{run_start, y, std::min(x, after.width()) - run_start, height});
                run_start = -1;
            }
            if (x >= after.width()) break;
        }
    }
    return rects;
}

void copy_rects(Image& into, const Image& from, const std::vector<PixelBox>& rects) {
    // PIXMAN_OP_SRC replaces the pixels, alpha included; blending would leave traces of the old
    // picture under translucent ones.
    for (const auto& r : rects)
        pixman_image_composite32(PIXMAN_OP_SRC, from.get(), nullptr, into.get(), r.x, r.y, 0, 0, r.x, r.y, r.width,
                                 r.height);
}

namespace {

// The message's header and each rectangle's header, with room for its
// pixels; `pixels(rect, out)` writes a rectangle's.
template <class Pixels>
std::string frame_bytes(const Image& picture, const std::vector<PixelBox>& rects, std::uint32_t update,
                        std::uint8_t flags, Pixels pixels) {
    // The exact size of the message, reserved at once: a single 32 x 32 rectangle takes 12 + 8 +
    // 4096 = 4116 bytes.
    std::size_t bytes = kFrameHeaderBytes;
    for (const auto& r : rects) bytes += kRectHeaderBytes + static_cast<std::size_t>(r.width) * r.height * 4;
    std::string out;
    out.reserve(bytes);
    out += static_cast<char>(kFrameMagic);
    out += static_cast<char>(flags);
    put16(out, picture.width());
    put16(out, picture.height());
    put16(out, static_cast<int>(rects.size()));
    put32(out, update);
    for (const auto& r : rects) {
        put16(out, r.x);
        put16(out, r.y);
        put16(out, r.width);
        put16(out, r.height);
        // Kept as an offset and made a pointer only after the resize, since growing a string may
        // move its bytes.
        std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(r.width) * r.height * 4);
        pixels(r, &out[at]);
    }
    return out;
}

}  // namespace

std::string frame_message(const Image& picture, const std::vector<PixelBox>& rects, std::uint32_t update, bool full) {
    // `full` only sets the flag; the caller must pass rectangles that cover the whole picture with
    // it. Rows are written one after another without stride padding.
    return frame_bytes(picture, rects, update, full ? kFrameFull : 0, [&](const PixelBox& r, char* pixel) {
        for (int y = r.y; y < r.y + r.height; ++y) {
            const std::uint32_t* row = row_of(picture, y);
            for (int x = r.x; x < r.x + r.width; ++x, pixel += 4) straight(row[x], pixel);
        }
    });
}

std::string difference_message(const Image& shown, const Image& picture, const std::vector<PixelBox>& rects,
                               std::uint32_t update) {
    return frame_bytes(picture, rects, update, kFrameDifference, [&](const PixelBox& r, char* pixel) {
        for (int y = r.y; y < r.y + r.height; ++y) {
            const std::uint32_t* was = row_of(shown, y);
            const std::uint32_t* row = row_of(picture, y);
            for (int x = r.x; x < r.x + r.width; ++x, pixel += 4) {
                // Equal premultiplied pixels convert to equal bytes, whose XOR is zero, so both
                // conversions can be skipped.
                if (was[x] == row[x]) {
                    std::memset(pixel, 0, 4);
                    continue;
                }
                char before[4];
                straight(was[x], before);
                straight(row[x], pixel);
                // XORed after the conversion because the page holds straight bytes, not
                // premultiplied ones. A byte going from 0x10 to 0x13 is sent as 0x03, and 0x10 XOR
                // 0x03 gives 0x13 again.
                for (int i = 0; i < 4; ++i) pixel[i] ^= before[i];
            }
        }
    });
}

}  // namespace panel_host
