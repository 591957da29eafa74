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

// Where along a frame row one axis of the sample point (less half a pixel)
// lies in [lo, hi] (16.16): between `first` and `last` (real columns,
// either way round), which move by `per_row` from one row to the next.
struct Reach {
    bool whole_rows = false;  // the axis does not move along a row: each row is in or out whole
    double first = 0, last = 0, per_row = 0;
};

Reach reach_of(const Line& line, std::int64_t down, std::int64_t lo, std::int64_t hi) {
    Reach r;
    if (line.step == 0) {
        r.whole_rows = true;
        return r;
    }
    r.first = (double(lo) - double(line.at)) * line.inverse;
    r.last = (double(hi) - double(line.at)) * line.inverse;
    r.per_row = -double(down) * line.inverse;
    return r;
}

// Narrows the columns [first, last] of a row to about those where the axis
// (`r`, `line`) lies in [lo, hi]; false when none do.
inline bool narrow(const Reach& r, const Line& line, std::int64_t lo, std::int64_t hi, double& first, double& last) {
    if (r.whole_rows) return line.at >= lo && line.at <= hi && first <= last;
    first = std::max(first, std::min(r.first, r.last) - 1);
    last = std::min(last, std::max(r.first, r.last) + 1);
    return first <= last;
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

// What every box of one drawing shares: the transform's lines and reaches
// at row 0 and how they move down the rows.
struct Turn {
    const Image& image;
    Pixels target;
    TurnPath path;
    void (*loop)(const Span&);
    Line lx, ly;
    std::int64_t down_x, down_y;
    std::int64_t x_lo, x_hi, y_lo, y_hi;  // the sample points with a neighbour in the image's content
    Reach rx, ry;
};

Turn turn_of(const Image& image, const pixman_transform& m, const Pixels& target, TurnPath path) {
    constexpr std::int64_t kOne = 0x10000;
    const pixman_box32_t& content = image.content();
    Turn t{image,
           target,
           path,
           path == TurnPath::kScalar ? reference_span
           : path == TurnPath::kAvx2 ? turn::span_avx2
                                     : turn::span_sse2,
           line_of(m, 0, 0),
           line_of(m, 1, 0),
           m.matrix[0][1],
           m.matrix[1][1],
           (content.x1 - 1) * kOne,
           content.x2 * kOne - 1,
           (content.y1 - 1) * kOne,
           content.y2 * kOne - 1,
           {},
           {}};
    t.rx = reach_of(t.lx, t.down_x, t.x_lo, t.x_hi);
    t.ry = reach_of(t.ly, t.down_y, t.y_lo, t.y_hi);
    return t;
}

// Each row of the box (within the target) cut to about the columns whose
// samples have a neighbour in the image's content: the bounds found in
// floating point, widened by a column each way for its rounding; the loops
// draw the columns past them as the transparent samples they are. The
// reference takes every pixel of the row.
void draw_box(const Turn& t, const pixman_box32_t& b) {
    Line lx = t.lx, ly = t.ly;
    lx.at += t.down_x * b.y1;
    ly.at += t.down_y * b.y1;
    Reach rx = t.rx, ry = t.ry;
    for (Reach* r : {&rx, &ry}) {
        r->first += r->per_row * b.y1;
        r->last += r->per_row * b.y1;
    }
    for (int y = b.y1; y < b.y2; ++y) {
        std::int64_t from = b.x1, to = b.x2;
        bool drawn = true;
        if (t.path != TurnPath::kScalar) {
            double first = double(b.x1), last = double(b.x2 - 1);
            drawn = narrow(rx, lx, t.x_lo, t.x_hi, first, last) && narrow(ry, ly, t.y_lo, t.y_hi, first, last);
            // Both lie within the row (b.x1 >= 0), so truncation is their floor.
            if (drawn) {
                from = static_cast<std::int64_t>(first);
                to = static_cast<std::int64_t>(last) + 1;
            }
        }
        if (drawn && from < to)
            t.loop(
                span_of(t.image, lx, ly, t.target.pixels + static_cast<std::ptrdiff_t>(y) * t.target.stride, from, to));
        lx.at += t.down_x;
        ly.at += t.down_y;
        rx.first += rx.per_row;
        rx.last += rx.per_row;
        ry.first += ry.per_row;
        ry.last += ry.per_row;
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
    pixman_box32_t b{std::max(box.x1, 0), std::max(box.y1, 0), std::min(box.x2, to.width), std::min(box.y2, to.height)};
    const pixman_box32_t& content = image.content();
    if (b.x1 >= b.x2 || b.y1 >= b.y2 || content.x1 >= content.x2 || !within_fixed_range(reverse, b)) return;
    const Turn turn = turn_of(image, reverse, to, path);
    if (within == nullptr) {
        draw_box(turn, b);
        return;
    }
    int count = 0;
    const pixman_box32_t* rects = pixman_region32_rectangles(within, &count);
    for (int i = 0; i < count; ++i) {
        const pixman_box32_t& r = rects[i];
        if (r.y1 >= b.y2) break;  // the rectangles run down the region
        pixman_box32_t part{std::max(b.x1, r.x1), std::max(b.y1, r.y1), std::min(b.x2, r.x2), std::min(b.y2, r.y2)};
        if (part.x1 < part.x2 && part.y1 < part.y2) draw_box(turn, part);
    }
}

}  // namespace panel_host
