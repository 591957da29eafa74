// The inner loops of turned drawing (needle_rotate.h), each instruction
// set's in a file compiled for it, and the per-pixel arithmetic they share
// with the reference. Private to render/.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace panel_host::turn {

// A run of frame pixels along a row.
struct Span {
    // The image's pixel (0, 0), rows `stride` apart. The wide loops read a
    // margin of kTurnMargin transparent pixels round it.
    const std::uint32_t* image;
    std::ptrdiff_t stride;
    int width, height;
    // The first sample point less half a pixel (16.16): its integer part is
    // the top-left neighbour, its fraction's top seven bits the weights.
    std::int32_t x, y;
    std::int32_t ux, uy;  // the step from one frame pixel to the next
    std::uint32_t* out;   // the first frame pixel
    int count;
};

void span_sse2(const Span& span);
void span_avx2(const Span& span);

// Each file's own copy: one compiled for AVX2 must never stand in for the
// others' at link time.
namespace {

// `at` moved `steps` pixels along: wrapping, as past the span's end a point
// may leave the range (never a pixel drawn then).
inline std::int32_t advance(std::int32_t at, std::int32_t step, int steps = 1) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(at) +
                                     static_cast<std::uint32_t>(step) * static_cast<std::uint32_t>(steps));
}

// The top-left neighbour of a point, held to the margin: a point whose
// neighbours all lie past the edge reads four transparent margin pixels
// instead, the same transparent sample. One that touches the image is
// left where it is.
inline std::ptrdiff_t neighbour_at(const Span& s, std::int32_t x, std::int32_t y) {
    int left = std::clamp(x >> 16, -2, s.width), top = std::clamp(y >> 16, -2, s.height);
    return static_cast<std::ptrdiff_t>(top) * s.stride + left;
}

// Bilinear weights of 7 bits, as pixman's: the four neighbours weighted
// (128 - dx)(128 - dy), dx (128 - dy), (128 - dx) dy and dx dy, the sum's
// top bits kept (pixman's 8-bit weights are these doubled, its sum four
// times this one, its shift two more).
inline std::uint32_t bilinear(std::uint32_t tl, std::uint32_t tr, std::uint32_t bl, std::uint32_t br, int dx, int dy) {
    std::uint32_t w_tl = static_cast<std::uint32_t>((128 - dx) * (128 - dy));
    std::uint32_t w_tr = static_cast<std::uint32_t>(dx * (128 - dy));
    std::uint32_t w_bl = static_cast<std::uint32_t>((128 - dx) * dy);
    std::uint32_t w_br = static_cast<std::uint32_t>(dx * dy);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t sum = ((tl >> shift) & 0xFF) * w_tl + ((tr >> shift) & 0xFF) * w_tr +
                            ((bl >> shift) & 0xFF) * w_bl + ((br >> shift) & 0xFF) * w_br;
        out |= (sum >> 14) << shift;
    }
    return out;
}

// x * a / 255, rounded as pixman rounds it.
inline std::uint32_t multiply_255(std::uint32_t x, std::uint32_t a) {
    std::uint32_t t = x * a + 0x80;
    return (t + (t >> 8)) >> 8;
}

// The premultiplied `source` over `destination`, each channel saturated.
inline std::uint32_t over(std::uint32_t source, std::uint32_t destination) {
    std::uint32_t inverse = 255 - (source >> 24);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t v = ((source >> shift) & 0xFF) + multiply_255((destination >> shift) & 0xFF, inverse);
        out |= (v > 255 ? 255 : v) << shift;
    }
    return out;
}

// One frame pixel as pixman draws it: each neighbour tested against the
// image's edge, those past it transparent (no margin read).
inline void reference_pixel(const Span& s, std::int32_t x, std::int32_t y, std::uint32_t& out) {
    int left = x >> 16, top = y >> 16;
    if (left >= s.width || left + 1 < 0 || top >= s.height || top + 1 < 0) return;
    auto at = [&](int px, int py) -> std::uint32_t {
        if (px < 0 || py < 0 || px >= s.width || py >= s.height) return 0;
        return s.image[static_cast<std::ptrdiff_t>(py) * s.stride + px];
    };
    std::uint32_t sample = bilinear(at(left, top), at(left + 1, top), at(left, top + 1), at(left + 1, top + 1),
                                    (x >> 9) & 0x7F, (y >> 9) & 0x7F);
    if (sample != 0) out = over(sample, out);
}

}  // namespace

}  // namespace panel_host::turn
