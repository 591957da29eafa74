// Turned drawing (needle_rotate.h): the path chosen for the processor, each
// row of the box cut to about the run of pixels that touch the image, the
// run handed to the loop of the path.
//
// Where pixman's arithmetic is matched: a frame pixel's sample point is
// its centre through the 16.16 matrix with pixman's rounding of the half
// pixel; the point less half a pixel gives the top-left neighbour (its
// integer part) and the weights (the top seven bits of its fraction);
// neighbours past the edge are transparent; a sample is composed over the
// frame pixel with pixman's rounding of x * a / 255.
#include "render/needle_rotate.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "render/needle_rotate_kernels.h"

namespace panel_host {

namespace {

using turn::Span;

struct Pixels {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;  // in pixels
};

// One axis of the sample point, less half a pixel, as a line along a frame
// row: at column X it is `at + step * X` (16.16, exact in 64 bits).
struct Line {
    std::int64_t at;
    std::int64_t step;
    double inverse;  // 1 / step, or 0
};

// Row y of the transform's axis `axis` (0: x, 1: y). pixman takes the
// pixel centre's half to the matrix as (m0 + m1 + 1) / 2, rounded down.
Line line_of(const pixman_transform& m, int axis, int y) {
    std::int64_t m0 = m.matrix[axis][0], m1 = m.matrix[axis][1], m2 = m.matrix[axis][2];
    std::int64_t half = (m0 * 0x8000 + m1 * 0x8000 + 0x8000) >> 16;
    return Line{m1 * y + m2 + half - 0x8000, m0, m0 != 0 ? 1.0 / double(m0) : 0.0};
}

// The columns [from, to) of the row (`lx`, `ly`) about those whose points
// have a neighbour in the image (the point, less half a pixel, within
// [-1, width) x [-1, height) pixels): found in floating point and widened
// by a column each way for its rounding; the loops draw the columns past
// them as transparent samples.
bool touching_columns(const Line& lx, const Line& ly, int width, int height, std::int64_t& from, std::int64_t& to) {
    double first = double(from), last = double(to - 1);
    for (auto [line, size] : {std::pair{&lx, width}, std::pair{&ly, height}}) {
        double lo = -0x10000, hi = double(size) * 0x10000 - 1;
        if (line->step == 0) {
            if (double(line->at) < lo || double(line->at) > hi) return false;
            continue;
        }
        double a = (lo - double(line->at)) * line->inverse, b = (hi - double(line->at)) * line->inverse;
        if (a > b) std::swap(a, b);
        first = std::max(first, a - 1);
        last = std::min(last, b + 1);
    }
    if (first > last) return false;
    // Both lie within the row (from >= 0), so truncation is their floor.
    to = static_cast<std::int64_t>(last) + 1;
    from = static_cast<std::int64_t>(first);
    return from < to;
}

Span span_of(const Image& image, const Line& lx, const Line& ly, std::uint32_t* row, std::int64_t from,
             std::int64_t to) {
    return Span{image.bits(),
                image.stride(),
                image.width(),
                image.height(),
                static_cast<std::int32_t>(lx.at + lx.step * from),
                static_cast<std::int32_t>(ly.at + ly.step * from),
                static_cast<std::int32_t>(lx.step),
                static_cast<std::int32_t>(ly.step),
                row + from,
                static_cast<int>(to - from)};
}

// The reference: every pixel of the box on its own, as pixman draws it.
void reference_span(const Span& s) {
    std::int32_t x = s.x, y = s.y;
    for (int i = 0; i < s.count; ++i, x = turn::advance(x, s.ux), y = turn::advance(y, s.uy))
        turn::reference_pixel(s, x, y, s.out[i]);
}

// Whether every sample point of the box lies well inside 16.16's range;
// the point is linear in the pixel, so the corners decide.
bool within_fixed_range(const pixman_transform& m, const pixman_box32_t& b) {
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max() - 4 * 0x10000;
    for (int axis = 0; axis < 2; ++axis)
        for (int y : {b.y1, b.y2 - 1}) {
            Line line = line_of(m, axis, y);
            for (int x : {b.x1, b.x2 - 1}) {
                std::int64_t v = line.at + line.step * x;
                if (v < -kLimit || v > kLimit) return false;
            }
        }
    return true;
}

void draw_box(const Image& image, const pixman_transform& m, const Pixels& target, pixman_box32_t b, TurnPath path) {
    b.x1 = std::max(b.x1, 0);
    b.y1 = std::max(b.y1, 0);
    b.x2 = std::min(b.x2, target.width);
    b.y2 = std::min(b.y2, target.height);
    if (b.x1 >= b.x2 || b.y1 >= b.y2 || !within_fixed_range(m, b)) return;
    void (*loop)(const Span&) = path == TurnPath::kScalar ? reference_span
                                : path == TurnPath::kAvx2 ? turn::span_avx2
                                                          : turn::span_sse2;
    for (int y = b.y1; y < b.y2; ++y) {
        Line lx = line_of(m, 0, y), ly = line_of(m, 1, y);
        std::int64_t from = b.x1, to = b.x2;
        // The reference takes every pixel of the row.
        if (path != TurnPath::kScalar && !touching_columns(lx, ly, image.width(), image.height(), from, to)) continue;
        loop(span_of(image, lx, ly, target.pixels + static_cast<std::ptrdiff_t>(y) * target.stride, from, to));
    }
}

// `image` with the margin the wide loops read.
Image with_margin(const Image& image) {
    Image out(image.width(), image.height(), kTurnMargin);
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(image.bits() + static_cast<std::ptrdiff_t>(y) * image.stride(), image.width(),
                    out.bits() + static_cast<std::ptrdiff_t>(y) * out.stride());
    return out;
}

bool processor_has_avx2() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // GCC's check includes the system's saving of the wide registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

bool turn_path_runs(TurnPath path) {
    static const bool avx2 = processor_has_avx2();
    return path != TurnPath::kAvx2 || avx2;
}

TurnPath widest_turn_path() { return turn_path_runs(TurnPath::kAvx2) ? TurnPath::kAvx2 : TurnPath::kSse2; }

const char* turn_path_name(TurnPath path) {
    switch (path) {
        case TurnPath::kScalar: return "scalar";
        case TurnPath::kSse2: return "SSE2";
        case TurnPath::kAvx2: return "AVX2";
    }
    return "?";
}

void draw_turned(const Image& image, const pixman_transform& reverse, pixman_image_t* target, const pixman_box32_t& box,
                 const pixman_region32_t* within, TurnPath path) {
    if (image.empty()) return;
    if (!turn_path_runs(path)) path = TurnPath::kSse2;
    if (path != TurnPath::kScalar && image.margin() < kTurnMargin) {
        draw_turned(with_margin(image), reverse, target, box, within, path);
        return;
    }
    const Pixels to{pixman_image_get_data(target), pixman_image_get_width(target), pixman_image_get_height(target),
                    pixman_image_get_stride(target) / 4};
    if (within == nullptr) {
        draw_box(image, reverse, to, box, path);
        return;
    }
    int count = 0;
    const pixman_box32_t* rects = pixman_region32_rectangles(within, &count);
    for (int i = 0; i < count; ++i) {
        const pixman_box32_t& r = rects[i];
        if (r.y1 >= box.y2) break;  // the rectangles run down the region
        pixman_box32_t b{std::max(box.x1, r.x1), std::max(box.y1, r.y1), std::min(box.x2, r.x2),
                         std::min(box.y2, r.y2)};
        if (b.x1 < b.x2 && b.y1 < b.y2) draw_box(image, reverse, to, b, path);
    }
}

}  // namespace panel_host
