// Our turned drawing (render/needle_rotate.h) against pixman's bilinear
// composite of the same image through the same transform: random needles,
// angles, scales and frames, every path this processor runs, each within
// the pictures' tolerance of pixman, the reference pixman's very pixels and
// the wide paths the reference's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "render/image.h"
#include "render/needle_rotate.h"
#include "render/png_file.h"

namespace panel_host {
namespace {

std::uint32_t& at(const Image& image, int x, int y) { return image.bits()[y * image.stride() + x]; }

// A premultiplied pixel: clear, opaque, or partly covered.
std::uint32_t random_pixel(std::mt19937& random) {
    int kind = static_cast<int>(random() % 4);
    if (kind == 0) return 0;
    std::uint32_t a = kind == 1 ? 255 : random() % 256;
    std::uint32_t p = a << 24;
    for (int shift = 0; shift < 24; shift += 8) p |= (a == 0 ? 0 : random() % (a + 1)) << shift;
    return p;
}

// A needle as the modules draw one: an opaque blade down the middle of a
// clear bitmap, a ragged edge of partly covered pixels; or noise. Made with
// the margin turning reads, or without it (turned from a copy that has it).
Image random_needle(std::mt19937& random, int width, int height) {
    Image image(width, height, random() % 2 == 0 ? kTurnMargin : 0);
    bool noise = random() % 3 == 0;
    int blade = std::max(1, width / 3), left = (width - blade) / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint32_t& p = at(image, x, y);
            if (noise)
                p = random_pixel(random);
            else if (x >= left && x < left + blade)
                p = 0xFF000000u | (random() % 0x1000000);
            else if (x == left - 1 || x == left + blade)
                p = random_pixel(random);
        }
    return image;
}

Image random_frame(std::mt19937& random, int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) at(image, x, y) = random_pixel(random);
    return image;
}

Image copy_of(const Image& image) { return image.copy(); }

// The frame -> image transform of a needle turned about its pivot, placed
// and scaled, as the renderer builds it.
bool needle_transform(std::mt19937& random, int width, int height, int frame_width, int frame_height,
                      pixman_transform& fixed) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double degrees = unit(random) * 360.0, scale = 0.3 + unit(random) * 2.7, aspect = 0.8 + unit(random) * 0.4;
    double pivot_x = unit(random) * width, pivot_y = unit(random) * height;
    double at_x = unit(random) * frame_width / scale, at_y = unit(random) * frame_height / scale;
    pixman_f_transform forward, reverse;
    pixman_f_transform_init_identity(&forward);
    pixman_f_transform_init_identity(&reverse);
    double radians = degrees * 3.14159265358979323846 / 180.0;
    pixman_f_transform_translate(&forward, &reverse, -(pivot_x + 0.5), -(pivot_y + 0.5));
    pixman_f_transform_rotate(&forward, &reverse, std::cos(radians), std::sin(radians));
    pixman_f_transform_translate(&forward, &reverse, at_x + 0.5, at_y + 0.5);
    pixman_f_transform_scale(&forward, &reverse, scale, scale * aspect);
    return pixman_f_transform_invert(&reverse, &forward) && pixman_transform_from_pixman_f_transform(&fixed, &reverse);
}

// pixman's own drawing of the same: bilinear, no repeat, OVER, clipped.
void pixman_turned(const Image& needle, const pixman_transform& fixed, const Image& frame, pixman_region32_t* clip) {
    pixman_image_set_transform(needle.get(), &fixed);
    pixman_image_set_filter(needle.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_clip_region32(frame.get(), clip);
    pixman_image_composite32(PIXMAN_OP_OVER, needle.get(), nullptr, frame.get(), 0, 0, 0, 0, 0, 0, frame.width(),
                             frame.height());
    pixman_image_set_clip_region32(frame.get(), nullptr);
    pixman_image_set_transform(needle.get(), nullptr);
}

struct Difference {
    long long beyond_tolerance = 0;  // pixels with a channel further off than the pictures allow
    long long differing = 0;         // pixels not identical
    int largest = 0;
};

Difference difference(const Image& a, const Image& b) {
    Difference d;
    for (int i = 0; i < a.width() * a.height(); ++i) {
        std::uint32_t p = a.pixel(i % a.width(), i / a.width()), q = b.pixel(i % a.width(), i / a.width());
        int largest = 0;
        for (int shift = 0; shift < 32; shift += 8)
            largest = std::max(largest, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
        d.beyond_tolerance += largest > kPictureTolerance;
        d.differing += p != q;
        d.largest = std::max(d.largest, largest);
    }
    return d;
}

std::vector<TurnPath> paths_here() {
    std::vector<TurnPath> paths;
    for (TurnPath path : {TurnPath::kScalar, TurnPath::kSse2, TurnPath::kAvx2})
        if (turn_path_runs(path)) paths.push_back(path);
    return paths;
}

TEST(NeedleRotate, SseTwoIsTheFloorAndTheWidestPathRuns) {
    EXPECT_TRUE(turn_path_runs(TurnPath::kScalar));
    EXPECT_TRUE(turn_path_runs(TurnPath::kSse2));
    EXPECT_TRUE(turn_path_runs(widest_turn_path()));
    EXPECT_NE(widest_turn_path(), TurnPath::kScalar);
}

// Random needles (a pixel wide to wide blades, noise among them) turned to
// random angles and scales over random frames, each drawn into the whole
// frame, a box of it, or a region of several rectangles.
TEST(NeedleRotate, EveryPathDrawsPixmansPixelsAndTheWidePathsTheReferences) {
    std::mt19937 random(20261220);
    const std::vector<TurnPath> paths = paths_here();
    long long changed = 0;  // pixels the needles cover: the rounds draw something
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int width = 1 + static_cast<int>(random() % 40), height = 1 + static_cast<int>(random() % 120);
        if (round % 10 == 0) width = height = 1 + round % 3;
        int frame_width = 8 + static_cast<int>(random() % 150), frame_height = 8 + static_cast<int>(random() % 150);
        Image needle = random_needle(random, width, height);
        Image frame = random_frame(random, frame_width, frame_height);
        pixman_transform fixed;
        if (!needle_transform(random, width, height, frame_width, frame_height, fixed)) continue;

        pixman_box32_t box{0, 0, frame_width, frame_height};
        pixman_region32_t region;
        pixman_region32_init(&region);
        int shape = static_cast<int>(random() % 3);
        if (shape == 1) {
            box.x1 = static_cast<int>(random() % frame_width);
            box.y1 = static_cast<int>(random() % frame_height);
            box.x2 = box.x1 + 1 + static_cast<int>(random() % (frame_width - box.x1));
            box.y2 = box.y1 + 1 + static_cast<int>(random() % (frame_height - box.y1));
        }
        if (shape == 2)
            for (int r = 0; r < 4; ++r) {
                int x = static_cast<int>(random() % frame_width), y = static_cast<int>(random() % frame_height);
                pixman_region32_union_rect(&region, &region, x, y, 1 + random() % 40, 1 + random() % 40);
            }
        pixman_region32_t clip;
        if (shape == 2)
            pixman_region32_init(&clip), pixman_region32_copy(&clip, &region);
        else
            pixman_region32_init_rect(&clip, box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1);

        Image expected = copy_of(frame);
        pixman_turned(needle, fixed, expected, &clip);
        Image reference;
        for (TurnPath path : paths) {
            SCOPED_TRACE(turn_path_name(path));
            Image drawn = copy_of(frame);
            draw_turned(needle, fixed, drawn.get(), box, shape == 2 ? &region : nullptr, path);
            Difference from_pixman = difference(drawn, expected);
            EXPECT_EQ(from_pixman.beyond_tolerance, 0) << "largest difference " << from_pixman.largest;
            if (path == TurnPath::kScalar) {
                // The reference is pixman's arithmetic, so its very pixels.
                EXPECT_EQ(from_pixman.differing, 0) << "largest difference " << from_pixman.largest;
                reference = std::move(drawn);
                continue;
            }
            Difference from_reference = difference(drawn, reference);
            EXPECT_EQ(from_reference.differing, 0) << "largest difference " << from_reference.largest;
        }
        changed += pixels_differing(expected, frame);
        pixman_region32_fini(&clip);
        pixman_region32_fini(&region);
    }
    EXPECT_GT(changed, 300 * 100);
}

// A transform that takes the frame far past 16.16's range draws nothing,
// as pixman draws nothing then; so does an empty box.
TEST(NeedleRotate, ABoxPastTheFixedPointRangeOrEmptyDrawsNothing) {
    std::mt19937 random(7);
    Image needle = random_needle(random, 10, 40);
    Image frame = random_frame(random, 64, 64);
    pixman_transform far;
    pixman_transform_init_identity(&far);
    far.matrix[0][0] = pixman_int_to_fixed(30000);
    far.matrix[0][1] = pixman_int_to_fixed(1);
    Image by_pixman = copy_of(frame);
    pixman_turned(needle, far, by_pixman, nullptr);
    EXPECT_EQ(pixels_differing(by_pixman, frame), 0);
    for (TurnPath path : paths_here()) {
        Image drawn = copy_of(frame);
        draw_turned(needle, far, drawn.get(), pixman_box32_t{0, 0, 64, 64}, nullptr, path);
        draw_turned(needle, far, drawn.get(), pixman_box32_t{10, 10, 10, 30}, nullptr, path);
        EXPECT_EQ(pixels_differing(drawn, frame), 0) << turn_path_name(path);
    }
}

}  // namespace
}  // namespace panel_host
