// The compass through the panel host: the heading passed through to its
// needle, the mark in word 50 of its header, and the run-time binding of the
// GaugeSound library over whole gauge lives.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gauge_panel.h"
#include "load/module_loader.h"
#include "panel/panel_host.h"
#include "platform_library.h"
#include "recording_host.h"

namespace {

using panel_host::ElementView;
using test_support::angle_between;
using test_support::direction_to;
namespace fs = std::filesystem;

constexpr int kNeedle = 1;

// The dial's two rows about the pivot: heading 1 and heading 359.
constexpr PIXPOINT kPivot = {172, 143};
constexpr PIXPOINT kRow1 = {166, 36};
constexpr PIXPOINT kRow359 = {157, 38};
constexpr SINT32 kHeadingToken = 83;

// The stand-in's log lines.
const std::string kLoad = "GaugeSound load";
const std::string kTerminate = "GaugeSound TerminateSounds";
const std::string kUnload = "GaugeSound unload";
using Log = std::vector<std::string>;

// The builds of the stand-in library a test can offer the compass.
constexpr const char* kFull = "full";
constexpr const char* kNoTerminate = "no_terminate";

// The folder where the compass finds GaugeSound (named in the program's
// search path by the test's environment); the program's own folder holds
// no GaugeSound.
const std::string kLibraryDir = std::string(GAUGE_TEST_WORK_DIR) + "/lib";
const std::string kLibraryFile = kLibraryDir + "/GaugeSound" GAUGE_LIBRARY_SUFFIX;

// Offers the given build of the library, or none. The old file is removed
// first, never overwritten: a loaded library keeps its file mapped.
void offer_library(const char* build) {
    fs::remove(kLibraryFile);
    if (build == nullptr) return;
    fs::copy_file(std::string(GAUGE_STAND_IN_DIR) + "/" + build + "/GaugeSound" GAUGE_LIBRARY_SUFFIX, kLibraryFile);
}

// How far `to` lies clockwise from `from`, in [0, 360).
double clockwise_from(double from, double to) { return std::fmod(to - from + 720.0, 360.0); }

class CompassTest : public test_support::GaugeTest<> {
  protected:
    void SetUp() override {
        std::remove(log_file.c_str());
        test_support::set_environment("STAND_IN_SOUND_LOG", log_file);
        offer_library(nullptr);
        ASSERT_TRUE(panel.load("Zo_Compass"));
    }
    // The panel reports every trap and host problem as the test ends, those
    // of this stop among them.
    void TearDown() override {
        if (host.running()) host.stop();
        EXPECT_TRUE(host.key_events().empty());
    }
    static void TearDownTestSuite() {
        offer_library(nullptr);
        test_support::set_environment("STAND_IN_SOUND_LOG", "");
    }

    Log log() { return test_support::read_lines(log_file); }
    ElementView needle() { return view(kNeedle); }
    UINT32& word_50() { return GAUGE_HEADER_800_LAST_WORD(reinterpret_cast<GAUGE_HEADER_800*>(host.header(gauge))); }

    const std::string log_file = test_support::work_file("sound.log");
};

TEST_F(CompassTest, NeedleShowsTheHeadingUnchanged) {
    host.start();
    for (double heading : {1.0, 90.0, 180.0, 359.0, 0.5, 359.5, -20.0, 725.0}) {
        host.set_token(kHeadingToken, heading);
        host.update();
        EXPECT_EQ(needle().value, heading);
    }
}

TEST_F(CompassTest, NeedleTurnsClockwiseFromRowZeroToRowOne) {
    const double row0 = direction_to(kPivot, kRow1);
    const double row1 = direction_to(kPivot, kRow359);
    const double sweep = clockwise_from(row0, row1);  // about 355 degrees for 358 units
    host.start();
    struct Case {
        double heading;
        double expected;
    };
    const Case cases[] = {
        {1.0, row0},
        {359.0, row1},
        {180.0, row0 + sweep * 179.0 / 358.0},
        {90.0, row0 + sweep * 89.0 / 358.0},
        {270.0, row0 + sweep * 269.0 / 358.0},
    };
    for (const auto& c : cases) {
        host.set_token(kHeadingToken, c.heading);
        host.update();
        EXPECT_NEAR(angle_between(needle().needle_degrees, c.expected), 0.0, 0.01) << "heading " << c.heading;
    }
    // 180 lies about half a turn clockwise from row 0, not a few degrees
    // anticlockwise of it.
    host.set_token(kHeadingToken, 180.0);
    host.update();
    double turned = clockwise_from(row0, needle().needle_degrees);
    EXPECT_GT(turned, 170.0);
    EXPECT_LT(turned, 190.0);
}

TEST_F(CompassTest, TheFirstPreDrawMarksWordFifty) {
    EXPECT_EQ(word_50(), 0u);
    host.start();
    EXPECT_EQ(word_50(), 0u) << "set by pre-draw, not before";
    host.update();
    EXPECT_EQ(word_50(), 1u);
    // Once set, the word is the host's: the compass never touches it again.
    word_50() = 7;
    host.update(2);
    EXPECT_EQ(word_50(), 7u);
}

TEST_F(CompassTest, FaceAndNeedleAlwaysShowAndNoFailureReachesThem) {
    host.start();
    host.set_failure(20, true);
    host.update();
    for (int index = 0; index <= kNeedle; ++index) {
        std::optional<ElementView> view = host.element(gauge, index);
        ASSERT_TRUE(view.has_value()) << index;
        EXPECT_TRUE(view->visible) << index;
        EXPECT_FALSE(view->failed) << index;
    }
    EXPECT_EQ(host.element_count(gauge), 2);
    EXPECT_EQ(host.tooltip(gauge), 0u);
    EXPECT_EQ(host.cursor_at(gauge, 172, 143), CursorNone);
}

// One gauge life: the library offered at start (or not), four updates with a
// second offer after the first two, then pre-kill.
TEST_F(CompassTest, OneLifeTakesAndGivesBackOneReference) {
    struct Case {
        const char* name;
        const char* at_start;     // build in the folder at pre-initialize
        const char* later;        // offered after the first two updates
        int updates_after_offer;  // updates between that offer and pre-kill
        Log after_start;
        Log after_updates;
        Log after_stop;
    };
    const Case cases[] = {
        {"present", kFull, nullptr, 2, {kLoad}, {kLoad}, {kLoad, kTerminate, kUnload}},
        {"lacking TerminateSounds", kNoTerminate, nullptr, 2, {kLoad}, {kLoad}, {kLoad, kUnload}},
        {"absent", nullptr, nullptr, 2, {}, {}, {}},
        // Every pre-update tries to load it again: the first one after it
        // appears finds it.
        {"appears later", nullptr, kFull, 1, {}, {kLoad}, {kLoad, kTerminate, kUnload}},
        {"appears lacking TerminateSounds", nullptr, kNoTerminate, 1, {}, {kLoad}, {kLoad, kUnload}},
        // Pre-kill makes one more attempt, terminates and releases it again.
        {"appears before pre-kill", nullptr, kFull, 0, {}, {}, {kLoad, kTerminate, kUnload}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(log_file.c_str());
        offer_library(c.at_start);
        host.set_token(kHeadingToken, 42.0);
        host.start();
        EXPECT_EQ(log(), c.after_start);
        host.update(2);
        if (c.later != nullptr) offer_library(c.later);
        host.update(c.updates_after_offer);
        EXPECT_EQ(log(), c.after_updates);
        EXPECT_EQ(needle().value, 42.0) << "the needle works with or without the library";
        host.stop();
        EXPECT_EQ(log(), c.after_stop);
        offer_library(nullptr);
    }
}

TEST_F(CompassTest, ASecondLifeLoadsTheLibraryAgain) {
    offer_library(kFull);
    for (int life = 0; life < 2; ++life) {
        host.start();
        host.update(3);
        host.stop();
    }
    EXPECT_EQ(log(), (Log{kLoad, kTerminate, kUnload, kLoad, kTerminate, kUnload}));
}

// Something else in the process (another gauge, the host) holds GaugeSound
// too. The compass gives back only the reference it took: it never unloads
// the library from under its other holder.
TEST_F(CompassTest, OnlyItsOwnReferenceIsGivenBack) {
    struct Case {
        const char* name;
        bool held_before_start;  // else taken between the first and second update
        Log after_stop;
    };
    const Case cases[] = {
        // The compass loads it on pre-initialize: its own reference.
        {"held before pre-initialize", true, {kLoad, kTerminate}},
        // Absent at pre-initialize, then found loaded: the compass took no
        // reference, so it releases none.
        {"found loaded by another", false, {kLoad, kTerminate}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(log_file.c_str());
        LIBRARY_HANDLE other = nullptr;
        if (c.held_before_start) {
            offer_library(kFull);
            other = PlatformLoadLibrary("GaugeSound");
            ASSERT_NE(other, nullptr);
        }
        host.start();
        host.update();
        if (!c.held_before_start) {
            offer_library(kFull);
            other = PlatformLoadLibrary("GaugeSound");
            ASSERT_NE(other, nullptr);
        }
        host.update(2);
        host.stop();
        EXPECT_EQ(log(), c.after_stop) << "still loaded for its other holder";
        PlatformFreeLibrary(other);
        EXPECT_EQ(log().back(), kUnload) << "the other holder's reference was the last";
        offer_library(nullptr);
    }
}

// Below the panel host: the module's own records and a whole life through
// a host table that records every call, to show the compass calls none.
TEST(CompassModule, RecordsAndNoCallIntoTheHost) {
    test_support::reset_recording_host();
    auto loaded =
        panel_host::load_module(test_support::module_path("Zo_Compass"), &test_support::recording_host().table);
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    panel_host::LoadedModule& module = loaded.module;
    const GAUGESLINKAGE* linkage = module.linkage;
    EXPECT_EQ(linkage->ModuleVersion, UINT32(GAUGE_MODULE_VERSION_800));
    EXPECT_NE(linkage->ModuleInit, linkage->ModuleDeinit) << "two routines of their own";
    EXPECT_EQ(linkage->gauge_table[1], nullptr);
    GAUGE_HEADER* header = module.header;
    EXPECT_EQ(header->gauge_header_version, 800u);
    EXPECT_STREQ(header->gauge_name, "Zo_Compass");
    EXPECT_EQ(header->size_x_mm, 100u);
    EXPECT_TRUE(header->query_routine == nullptr && header->install_routine == nullptr &&
                header->initialize_routine == nullptr && header->update_routine == nullptr &&
                header->generate_routine == nullptr && header->draw_routine == nullptr &&
                header->kill_routine == nullptr);

    offer_library(kFull);
    linkage->ModuleInit();
    for (SINT32 service = 0; service <= 14; ++service) header->gauge_callback(header, service, 0);
    auto* needle = reinterpret_cast<ELEMENT_NEEDLE*>(header->elements_list[0]->next_element[0]);
    needle->source_var.var_value = 123.5;
    EXPECT_EQ(needle->update_cb(needle), 123.5);
    linkage->ModuleDeinit();
    EXPECT_TRUE(test_support::recording_host().calls.empty());
    EXPECT_TRUE(test_support::recording_host().traps.empty());
    panel_host::unload_module(module);
    offer_library(nullptr);
}

}  // namespace
