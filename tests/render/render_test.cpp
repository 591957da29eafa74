// The renderer on its fixture module (render_fixture.h): where needles,
// icons and sliders land, what is not drawn, night dimming, scaling, the
// overlay, incremental frames against full redraws, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "panel/panel_host.h"
#include "render/overlay.h"
#include "render/png_file.h"
#include "render/renderer.h"
#include "render_fixture.h"
#include "scenario/scenario.h"

namespace panel_host {
namespace {

using Rgba = std::array<int, 4>;

Rgba at(const Image& image, int x, int y) {
    std::uint8_t p[4];
    image.straight_rgba(x, y, p);
    return {p[0], p[1], p[2], p[3]};
}

const Rgba kFace{RENDER_FACE_GREY, RENDER_FACE_GREY, RENDER_FACE_GREY, 255};
const Rgba kWhite{255, 255, 255, 255};

std::string module_path(const std::string& name) {
    return std::string(GAUGE_MODULE_DIR "/") + name + GAUGE_MODULE_SUFFIX;
}

class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LoadOutcome outcome = host.load(module_path("render_dial"));
        ASSERT_TRUE(outcome.ok()) << outcome.error;
        gauge = outcome.gauge;
        host.start();
        host.update();
    }

    void show(double needle, double picture = 0, double slider = 0, double light = 0) {
        host.set_token(RENDER_NEEDLE_TOKEN, needle);
        host.set_token(RENDER_ICON_TOKEN, picture);
        host.set_token(RENDER_SLIDER_TOKEN, slider);
        host.set_token(10, light);
        host.update();
    }

    Image draw(int width = 0, int height = 0, FrameOptions options = {}) {
        Frame frame = renderer.draw({Placement{gauge, 0, 0, width, height}}, options);
        EXPECT_TRUE(frame.ok()) << frame.error;
        return std::move(frame.image);
    }

    PanelHost host;
    Renderer renderer{host};
    int gauge = -1;
};

// Each row's value puts the needle over the pixel its point names and off
// the pixels of the other rows, at the gauge's own size and scaled.
TEST_F(RenderTest, ANeedleAtARowsValueCoversThatRowsPointAndNotItsNeighbours) {
    struct Row {
        double value;
        int x, y;
    };
    const Row rows[] = {{0.0, 52, 24}, {10.0, 32, 44}, {20.0, 12, 24}};
    for (double scale : {1.0, 2.0, 0.75}) {
        int width = static_cast<int>(std::lround(RENDER_FACE_WIDTH * scale));
        for (const Row& shown : rows) {
            show(shown.value);
            Image image = draw(width);
            for (const Row& row : rows) {
                // The row point's pixel centre in the scaled frame.
                int x = static_cast<int>(std::floor((row.x + 0.5) * scale));
                int y = static_cast<int>(std::floor((row.y + 0.5) * scale));
                if (&row == &shown)
                    EXPECT_EQ(at(image, x, y), kWhite) << "value " << shown.value << " scale " << scale;
                else
                    EXPECT_EQ(at(image, x, y), kFace)
                        << "value " << shown.value << ", row " << row.value << " scale " << scale;
            }
        }
    }
}

// The fixture's needle is opaque to its edges: 26 x 3 white pixels, its
// pivot pixel (1, 1) on the face's (32, 24). Pointing east or west it
// covers exactly 26 x 3 pixels of the face, south the 25 rows of them that
// lie on it: its last column and rows drawn, the pixels just past them
// not. A move repaints exactly the pixels it leaves and those it reaches,
// without a pixel of slack round them.
TEST_F(RenderTest, ANeedleIsDrawnToItsEdgesAndRepaintedOverNoMoreThanItCovers) {
    struct Position {
        double value;
        int first_x, first_y, last_x, last_y;  // the face pixels it covers
    };
    const Position east{0.0, 31, 23, 56, 25}, south{10.0, 31, 23, 33, 47}, west{20.0, 8, 23, 33, 25};
    struct Move {
        const Position& from;
        const Position& to;
        long long repainted;  // the two strips, less what they share
    };
    const Move moves[] = {{east, west, 78 + 78 - 9}, {west, south, 78 + 75 - 9}, {south, east, 75 + 78 - 9}};
    for (const Move& move : moves) {
        SCOPED_TRACE(::testing::Message() << "value " << move.from.value << " to " << move.to.value);
        show(move.from.value);
        ASSERT_TRUE(renderer.draw({Placement{gauge, 0, 0, 0, 0}}).ok());
        show(move.to.value);
        Frame frame = renderer.draw({Placement{gauge, 0, 0, 0, 0}});
        ASSERT_TRUE(frame.ok()) << frame.error;
        EXPECT_EQ(frame.repainted, move.repainted);
        const Position& p = move.to;
        for (int y = p.first_y - 1; y <= std::min(p.last_y + 1, RENDER_FACE_HEIGHT - 1); ++y)
            for (int x = p.first_x - 1; x <= p.last_x + 1; ++x) {
                bool covered = x >= p.first_x && x <= p.last_x && y >= p.first_y && y <= p.last_y;
                EXPECT_EQ(at(frame.image, x, y), covered ? kWhite : kFace) << "(" << x << ", " << y << ")";
            }
    }
}

// An icon's or a slider's box is its bitmap's pixels, placed: the icon's
// new picture repaints its 6 x 6, the slider's move by a row the 4 x 5 it
// leaves and reaches.
TEST_F(RenderTest, AnIconOrSliderIsRepaintedOverItsPixelsAndNoMore) {
    struct Change {
        const char* what;
        double picture, slider;
        long long repainted;
    };
    const Change changes[] = {{"the icon's second picture", 1, 0, 6 * 6},
                              {"the icon's first picture again", 0, 0, 6 * 6},
                              {"the slider a row up", 0, 0.1, 4 * 5},
                              {"the slider back", 0, 0, 4 * 5}};
    show(20.0);
    ASSERT_TRUE(renderer.draw({Placement{gauge, 0, 0, 0, 0}}).ok());
    for (const Change& change : changes) {
        show(20.0, change.picture, change.slider);
        Frame frame = renderer.draw({Placement{gauge, 0, 0, 0, 0}});
        ASSERT_TRUE(frame.ok()) << frame.error;
        EXPECT_EQ(frame.repainted, change.repainted) << change.what;
    }
}

TEST_F(RenderTest, AHiddenElementLeavesNoPixelUntilShown) {
    show(20.0);
    EXPECT_EQ(at(draw(), RENDER_HIDDEN_X + 2, RENDER_HIDDEN_Y + 2), kFace);
    show(20.0, 0, 0, 1.0);  // the light on: the gauge shows it
    EXPECT_EQ(at(draw(), RENDER_HIDDEN_X + 2, RENDER_HIDDEN_Y + 2), (Rgba{0, 255, 0, 255}));
    show(20.0, 0, 0, 0.0);
    EXPECT_EQ(at(draw(), RENDER_HIDDEN_X + 2, RENDER_HIDDEN_Y + 2), kFace);
}

TEST_F(RenderTest, PureBlackIsNotDrawnAndOneStepFromItIs) {
    Image image = draw();
    EXPECT_EQ(at(image, 1, 1)[3], 0);
    EXPECT_EQ(at(image, 2, 1), (Rgba{1, 0, 0, 255}));
}

TEST_F(RenderTest, IconPicturesAndSliderDisplacement) {
    show(20.0, 1.0, 1.0);  // picture 1 (blue); the slider 10 pixels up
    Image image = draw();
    EXPECT_EQ(at(image, RENDER_ICON_X + 3, RENDER_ICON_Y + 3), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(at(image, RENDER_SLIDER_X + 1, RENDER_SLIDER_Y + 1 - 10), (Rgba{0, 128, 255, 255}));
    EXPECT_EQ(at(image, RENDER_SLIDER_X + 1, RENDER_SLIDER_Y + 1), kFace);
    show(20.0, 0.0, 0.26);  // 2.6 pixels up: drawn 3 up, whole pixels
    image = draw();
    EXPECT_EQ(at(image, RENDER_ICON_X + 3, RENDER_ICON_Y + 3), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(image, RENDER_SLIDER_X, RENDER_SLIDER_Y - 3), (Rgba{0, 128, 255, 255}));
    EXPECT_EQ(at(image, RENDER_SLIDER_X, RENDER_SLIDER_Y + 1), kFace);
}

// While the panel light is exactly 1 (or with --night) every element but
// the bright ones is darkened to 96/255 of its colour; the bright patch
// keeps its colour.
TEST_F(RenderTest, NightDarkensNormalElementsAndLeavesBrightOnes) {
    const int dim = (RENDER_FACE_GREY * 96 + 127) / 255;
    for (bool forced : {false, true}) {
        show(20.0, 0, 0, forced ? 0.0 : 1.0);
        FrameOptions options;
        options.night = forced;
        Image image = draw(0, 0, options);
        Rgba face = at(image, 40, 10);
        EXPECT_NEAR(face[0], dim, 1) << (forced ? "--night" : "light 1");
        EXPECT_EQ(face[0], face[1]);
        EXPECT_EQ(face[3], 255);
        EXPECT_EQ(at(image, RENDER_BRIGHT_X + 4, RENDER_BRIGHT_Y + 4), (Rgba{255, 255, 0, 255}));
    }
    show(20.0, 0, 0, 0.0);
    EXPECT_EQ(at(draw(), 40, 10), kFace);
    show(20.0, 0, 0, 0.5);  // not exactly 1: day
    EXPECT_EQ(at(draw(), 40, 10), kFace);
}

// After every step, the frame drawn from the kept one equals a frame drawn
// from nothing; small changes repaint only a part of the gauge.
TEST_F(RenderTest, EveryIncrementalFrameEqualsAFullRedraw) {
    struct Step {
        const char* what;
        double needle, picture, slider, light;
        int width;
        bool night;
        bool fail;
    };
    const Step steps[] = {
        {"first frame", 0, 0, 0, 0, 0, false, false},
        {"needle a little on", 1.5, 0, 0, 0, 0, false, false},
        {"needle far round", 17.25, 0, 0, 0, 0, false, false},
        {"icon's second picture", 17.25, 1, 0, 0, 0, false, false},
        {"slider up", 17.25, 1, 2.5, 0, 0, false, false},
        {"light on: the hidden patch shows, the panel dims", 17.25, 1, 2.5, 1, 0, false, false},
        {"needle moves at night", 3, 1, 2.5, 1, 0, false, false},
        {"light off", 3, 1, 2.5, 0, 0, false, false},
        {"frozen by a failure while the value moves", 12, 0, 1, 0, 0, false, true},
        {"forced night", 12, 0, 1, 0, 0, true, true},
        {"scaled up", 12, 0, 1, 0, 150, false, false},
        {"scaled, needle moves", 8, 0, 1, 0, 150, false, false},
        {"back to its own size", 8, 0, 0, 0, 0, false, false},
        {"nothing changes", 8, 0, 0, 0, 0, false, false},
    };
    const long long whole = RENDER_FACE_WIDTH * RENDER_FACE_HEIGHT;
    for (const Step& step : steps) {
        host.set_failure(20, step.fail);
        show(step.needle, step.picture, step.slider, step.light);
        FrameOptions options;
        options.night = step.night;
        std::vector<Placement> where{Placement{gauge, 0, 0, step.width, 0}};
        Frame incremental = renderer.draw(where, options);
        Frame full = renderer.draw_full(where, options);
        ASSERT_TRUE(incremental.ok() && full.ok()) << incremental.error << full.error;
        EXPECT_EQ(pixels_differing(incremental.image, full.image), 0) << step.what;
        const std::string what = step.what;
        if (what == "needle a little on" || what == "slider up") {
            EXPECT_LT(incremental.repainted, whole / 2) << what;
        }
        if (what == "nothing changes") {
            EXPECT_EQ(incremental.repainted, 0);
        }
    }
}

// Two gauges on one panel: the render fixture and another module's dials.
class RenderPanel : public ::testing::Test {
  protected:
    void SetUp() override {
        dial = host.load(module_path("render_dial"));
        other = host.load(module_path("host_dials"));
        ASSERT_TRUE(dial.ok() && other.ok()) << dial.error << other.error;
        host.start();
    }

    PanelHost host;
    LoadOutcome dial, other;
    Renderer renderer{host};
};

// One of them scaled, moved between frames.
TEST_F(RenderPanel, APanelOfTwoGaugesRedrawsIncrementallyAsAWhole) {
    for (int step = 0; step < 4; ++step) {
        host.set_token(RENDER_NEEDLE_TOKEN, step * 5.0);
        host.set_token(1001, step * 3.0);
        host.update();
        std::vector<Placement> where{Placement{dial.gauge, 10, 5, 128, 0}, Placement{other.gauge, 100 + step, 0, 0, 0}};
        Frame incremental = renderer.draw(where);
        Frame full = renderer.draw_full(where);
        ASSERT_TRUE(incremental.ok() && full.ok()) << incremental.error << full.error;
        EXPECT_EQ(incremental.image.width(), 200 + step);
        EXPECT_EQ(incremental.image.height(), 101);  // 5 + 128 / 64 * 48
        EXPECT_EQ(pixels_differing(incremental.image, full.image), 0) << "step " << step;
        EXPECT_EQ(at(incremental.image, 5, 5)[3], 0);  // the panel outside every gauge is transparent
    }
}

// Gauges that overlap no other are drawn into the panel's own pixels, the
// others into frames of their own: moved apart, over each other, apart
// again and along, with the needles moving, each frame is a full redraw's
// pixels and a frame still held keeps its own.
TEST_F(RenderPanel, GaugesMovedApartAndOverEachOtherKeepEveryFrameAndHeldOnesWhole) {
    struct Step {
        const char* what;
        int other_x;  // the dial spans 10 to 138
    };
    const Step steps[] = {{"apart", 150},
                          {"apart, needles moved", 150},
                          {"over the dial", 60},
                          {"over it, needles moved", 60},
                          {"apart again", 150},
                          {"moved, still apart", 170},
                          {"apart, needles moved", 170}};
    Frame held;
    Image held_copy;
    for (int i = 0; i < static_cast<int>(std::size(steps)); ++i) {
        const Step& step = steps[i];
        host.set_token(RENDER_NEEDLE_TOKEN, i * 4.0);
        host.set_token(1001, i * 3.0);
        host.update();
        std::vector<Placement> where{Placement{dial.gauge, 10, 5, 128, 0},
                                     Placement{other.gauge, step.other_x, 0, 0, 0}};
        Frame incremental = renderer.draw(where);
        Frame full = renderer.draw_full(where);
        ASSERT_TRUE(incremental.ok() && full.ok()) << incremental.error << full.error;
        EXPECT_EQ(pixels_differing(incremental.image, full.image), 0) << step.what;
        if (!held.image.empty()) {
            EXPECT_EQ(pixels_differing(held.image, held_copy), 0) << step.what;
        }
        held = std::move(incremental);
        held_copy = held.image.copy();
    }
}

TEST_F(RenderTest, ADrawingSizeOtherThanTheLastRunsGenerateAgain) {
    int before = host.routines(gauge).generate;
    draw();
    EXPECT_EQ(host.routines(gauge).generate, before);
    draw(128);
    draw(128);
    EXPECT_EQ(host.routines(gauge).generate, before + 1);
    draw();
    EXPECT_EQ(host.routines(gauge).generate, before + 2);
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

TEST_F(RenderTest, TheOverlayMarksBoxesPivotsAndRows) {
    FrameOptions options;
    options.overlay = true;
    show(20.0);
    Image plain = draw();
    Image image = draw(0, 0, options);
    auto colour = [](std::uint32_t argb) {
        return Rgba{int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF), 255};
    };
    EXPECT_EQ(at(image, 40, 39), colour(kOverlayBoxColour));  // the hand box's corner
    EXPECT_EQ(at(image, 49, 30), colour(kOverlayBoxColour));
    EXPECT_EQ(at(image, RENDER_PIVOT_X - 5, RENDER_PIVOT_Y), colour(kOverlayPivotColour));
    EXPECT_EQ(at(image, 52, 24), colour(kOverlayRowColour));  // row 0's point
    EXPECT_EQ(at(image, 32, 44), colour(kOverlayRowColour));
    EXPECT_EQ(at(plain, 52, 24), kFace);  // the kept frame has none of it
    EXPECT_EQ(pixels_differing(draw(), plain), 0);
}

// A marked box over an image with a transparent margin round it: every
// image pixel the box covers is marked, and every other one and the whole
// margin stay transparent, however far past an edge the box reaches.
TEST(RenderMarkedBox, IsDrawnWithinTheImageWhereverTheBoxReaches) {
    constexpr int kWidth = 50, kHeight = 40, kMargin = 40, kBoxWidth = 40, kBoxHeight = 30;
    const int corners[][2] = {{5, 5}, {30, 25}, {45, 2}, {2, 35}, {-20, 5}, {5, -20}, {60, 50}};
    for (const auto& [x0, y0] : corners) {
        SCOPED_TRACE("a box at " + std::to_string(x0) + "," + std::to_string(y0));
        Image image(kWidth, kHeight, kMargin);
        mark_box(image, x0, y0, kBoxWidth, kBoxHeight, "module not found");
        int wrong = 0;
        for (int y = -kMargin; y < kHeight + kMargin; ++y)
            for (int x = -kMargin; x < kWidth + kMargin; ++x) {
                bool in_image = x >= 0 && y >= 0 && x < kWidth && y < kHeight;
                bool in_box = x >= x0 && y >= y0 && x < x0 + kBoxWidth && y < y0 + kBoxHeight;
                std::uint32_t pixel = image.bits()[static_cast<std::ptrdiff_t>(y) * image.stride() + x];
                wrong += (in_image && in_box) ? pixel >> 24 == 0 : pixel != 0;
            }
        EXPECT_EQ(wrong, 0);
    }
    // The edge opaque red, the fill a see-through red over nothing.
    Image image(kWidth, kHeight);
    mark_box(image, 5, 5, kBoxWidth, kBoxHeight, "module not found");
    EXPECT_EQ(at(image, 5, 5), (Rgba{255, 32, 32, 255}));
    EXPECT_EQ(at(image, 5 + kBoxWidth / 2, 5 + kBoxHeight - 5)[3], 128);
}

TEST(RenderBadInput, BitmapsTheRendererCannotUseAreOneErrorNamingTheGaugeAndBitmap) {
    struct Case {
        const char* module;
        const char* words[3];
    };
    const Case cases[] = {
        {"render_bad_depth", {"render_bad_depth: element 3: bitmap 0x1200", "4-bit", "8-, 24- and 32-bit"}},
        {"render_bad_size", {"render_bad_size: element 1: bitmap 0x1100", "4097x1", "1 to 4096"}},
    };
    for (const Case& c : cases) {
        PanelHost host;
        LoadOutcome outcome = host.load(module_path(c.module));
        ASSERT_TRUE(outcome.ok()) << outcome.error;
        host.start();
        host.update();
        Renderer renderer(host);
        Frame frame = renderer.draw({Placement{outcome.gauge, 0, 0, 0, 0}});
        EXPECT_TRUE(frame.image.empty());
        for (const char* word : c.words) EXPECT_NE(frame.error.find(word), std::string::npos) << frame.error;
    }
}

// A picture whose bitmap the module lacks draws nothing of the gauge, but
// only while it is shown: the gauge runs on and draws its other pictures.
TEST(RenderBadInput, AMissingBitmapIsAnErrorOnlyWhileItIsShown) {
    PanelHost host;
    LoadOutcome outcome = host.load(module_path("host_missing_bitmap"));
    ASSERT_TRUE(outcome.ok()) << outcome.error;
    host.start();
    host.update();
    Renderer renderer(host);
    EXPECT_TRUE(renderer.draw({Placement{outcome.gauge, 0, 0, 0, 0}}).ok());
    host.set_token(1006, 1.0);  // the icon's second picture, 0x2001, is missing
    host.update();
    Frame frame = renderer.draw({Placement{outcome.gauge, 0, 0, 0, 0}});
    EXPECT_NE(frame.error.find("host_missing_bitmap: element 6: bitmap 0x2001 is missing"), std::string::npos)
        << frame.error;
    host.set_token(1006, 2.0);
    host.update();
    Frame again = renderer.draw({Placement{outcome.gauge, 0, 0, 0, 0}});
    ASSERT_TRUE(again.ok()) << again.error;
    EXPECT_EQ(pixels_differing(again.image, renderer.draw_full({Placement{outcome.gauge, 0, 0, 0, 0}}).image), 0);
}

TEST_F(RenderTest, SizesOfZeroOrPastTheLimitAreRefused) {
    struct Case {
        Placement placement;
        const char* word;  // nullptr: drawn
    };
    const Case cases[] = {
        {Placement{gauge, 0, 0, -1, 0}, "render_dial: cannot be drawn -1x0"},
        {Placement{gauge, 0, 0, 4097, 0}, "a gauge is drawn 1 to 4096 pixels a side"},
        {Placement{gauge, 0, 0, 0, 4096}, "drawn 5461x4096 pixels it would pass the limit of 4096"},
        {Placement{gauge, 0, 0, 4096, 0}, nullptr},  // 4096 x 3072
        {Placement{gauge, 1, 0, 4096, 0}, "a panel is at most 4096"},
        {Placement{gauge, -1, 0, 0, 0}, "a gauge is placed at 0 to 4096"},
        {Placement{gauge + 5, 0, 0, 0, 0}, "is not in the panel"},
    };
    for (const Case& c : cases) {
        Frame frame = renderer.draw({c.placement});
        if (c.word == nullptr) {
            EXPECT_TRUE(frame.ok()) << frame.error;
            continue;
        }
        EXPECT_TRUE(frame.image.empty());
        EXPECT_NE(frame.error.find(c.word), std::string::npos) << frame.error;
    }
    Frame twice = renderer.draw({Placement{gauge, 0, 0, 0, 0}, Placement{gauge, 70, 0, 0, 0}});
    EXPECT_NE(twice.error.find("placed twice"), std::string::npos) << twice.error;
    host.stop();
    Frame stopped = renderer.draw({Placement{gauge, 0, 0, 0, 0}});
    EXPECT_NE(stopped.error.find("start the panel first"), std::string::npos) << stopped.error;
}

bool exists(const std::string& path) { return std::ifstream(path).good(); }

TEST(RenderFiles, AnUnwritableTargetIsOneErrorAndLeavesNoFile) {
    Image image(4, 4);
    const std::string path = std::string(GAUGE_TEST_WORK_DIR) + "/no-such-folder/out.png";
    std::string error = write_png(image, path);
    EXPECT_NE(error.find(path + ": cannot be written"), std::string::npos) << error;
    EXPECT_FALSE(exists(path));
    // A finished write replaces an older picture whole.
    const std::string good = std::string(GAUGE_TEST_WORK_DIR) + "/out.png";
    ASSERT_EQ(write_png(image, good), "");
    ASSERT_EQ(write_png(Image(3, 2), good), "");
    ImageResult back = read_png(good);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.image.width(), 3);
    EXPECT_FALSE(exists(good + ".tmp-"));
    std::ofstream(good, std::ios::trunc) << "not a picture";
    EXPECT_NE(read_png(good).error.find(good + ": cannot be read as a PNG picture"), std::string::npos);
}

// A picture that differs beyond the tolerance fails the scenario's
// assertion and leaves the actual picture and a difference picture beside
// the expected one; within the tolerance it passes.
TEST(RenderScenario, AFailedPictureComparisonWritesTheActualAndTheDifference) {
    const std::string work = GAUGE_TEST_WORK_DIR;
    const std::string scenario = work + "/picture.scn";
    const std::string text =
        "load dial " + module_path("render_dial") + "\nstart\ntoken 3003 10\nupdate\nexpect picture dial.png dial\n";
    ScenarioOptions update;
    update.update_pictures = true;
    std::ostringstream out;
    ASSERT_EQ(run_scenario(text, scenario, update, out).exit_code(), 0) << out.str();
    ASSERT_TRUE(exists(work + "/dial.png"));

    ScenarioOptions compare;
    compare.check_frames = true;
    EXPECT_EQ(run_scenario(text, scenario, compare, out).exit_code(), 0) << out.str();

    // The needle moved: the same expected picture no longer matches.
    std::string moved = text;
    moved.replace(moved.find("3003 10"), 7, "3003 12");
    std::ostringstream failed;
    EXPECT_EQ(run_scenario(moved, scenario, compare, failed).exit_code(), 1);
    EXPECT_NE(failed.str().find("picture dial.png differs in"), std::string::npos) << failed.str();
    EXPECT_TRUE(exists(work + "/dial.actual.png"));
    EXPECT_TRUE(exists(work + "/dial.diff.png"));
    // Passing again clears them away.
    EXPECT_EQ(run_scenario(text, scenario, compare, out).exit_code(), 0) << out.str();
    EXPECT_FALSE(exists(work + "/dial.actual.png"));
    EXPECT_FALSE(exists(work + "/dial.diff.png"));
}

TEST(RenderScenario, RenderCommandErrorsStopTheRunNamingTheLine) {
    const std::string work = GAUGE_TEST_WORK_DIR;
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string load = "load dial " + module_path("render_dial") + "\nstart\n";
    const Case cases[] = {
        {load + "render " + work + "/missing/x.png\n", ":3: " + work + "/missing/x.png: cannot be written"},
        {load + "render out.bmp\n", ":3: a picture file ends in .png"},
        {load + "render out.png --sideways\n", ":3: unknown option '--sideways'"},
        {load + "place dial 0 0 0\n", ":3: a gauge is drawn 1 to 4096 pixels a side"},
        {"load dial " + module_path("render_bad_depth") + "\nstart\nrender " + work + "/bad.png\n",
         ":3: render_bad_depth: element 3: bitmap 0x1200"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        ScenarioResult result = run_scenario(c.text, work + "/errors.scn", ScenarioOptions{}, out);
        EXPECT_EQ(result.exit_code(), 2) << c.text;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
    EXPECT_FALSE(exists(work + "/bad.png"));
}

}  // namespace
}  // namespace panel_host
