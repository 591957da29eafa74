// The corpus of panel files (tests/layout/panels/), each in forms aircraft
// authors write: loaded from the real modules, with the notes and the
// gauges left out that each should give, and every window, virtual-cockpit
// texture and screen drawn and compared with its picture. On both targets,
// from the same pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "render/panel_pictures.h"
#include "render/png_file.h"

namespace {

using namespace panel_host;

// A picture of a panel: a window by its name (--window's), or the screen.
struct Picture {
    std::string name;    // of the file in panels/pictures/, without .png
    std::string window;  // empty: the screen
    int screen_width = 0;
    int screen_height = 0;
    bool night = false;
};

struct CorpusPanel {
    std::string folder;
    std::vector<std::string> notes;     // after "<panel file>:"
    std::vector<std::string> left_out;  // the load's reports, after "<panel file>:"
    std::vector<std::string> placed;    // module!gauge in panel order
    std::vector<Picture> pictures;
    // Once started, the notes of the gauges over their windows' edges whose
    // boxes only their backgrounds give, after "<panel file>:".
    std::vector<std::string> clipped = {};
    std::string module_dir = GAUGE_MODULE_DIR;
};

// A scene every picture shows: in a climb at 95 knots through 3000 ft,
// heading 120, at 10:10:30, the engine at 1250 rpm.
void set_the_scene(PanelHost& host) {
    for (auto [token, value] : {std::pair{61, 95.0},
                                {74, 3000.0},
                                {83, 120.0},
                                {3, 10.0},
                                {4, 10.0},
                                {5, 30.0},
                                {390, 1250.0},
                                {418, 6000.0},
                                {425, 2500.0},
                                {303, 30.0},
                                {304, 18.0},
                                {392, 0.7},
                                {393, 1.0}})
        host.set_token(token, value);
}

// Compares the frame with its picture, or writes the picture where
// GAUGE_UPDATE_PICTURES is set; a frame that differs is left in the test's
// work folder with the difference beside it.
void expect_picture(const Frame& frame, const std::string& name) {
    ASSERT_TRUE(frame.ok()) << frame.error;
    const std::string expected = std::string(PANEL_PICTURES) + "/" + name + ".png";
    const char* update = std::getenv("GAUGE_UPDATE_PICTURES");
    if (update != nullptr && std::string(update) == "1") {
        std::filesystem::create_directories(PANEL_PICTURES);
        EXPECT_EQ(write_png(frame.image, expected), "");
        return;
    }
    ImageResult read = read_png(expected);
    ASSERT_TRUE(read.ok()) << expected << ": " << read.error;
    PictureComparison comparison = compare_pictures(frame.image, read.image);
    if (!comparison.matches()) {
        const std::string actual = std::string(GAUGE_TEST_WORK_DIR) + "/" + name;
        write_png(frame.image, actual + ".actual.png");
        write_png(difference_picture(frame.image, read.image), actual + ".diff.png");
    }
    EXPECT_TRUE(comparison.matches()) << name << ": " << comparison.pixels_off << " pixels differ (by up to "
                                      << comparison.largest_difference << "), see " << GAUGE_TEST_WORK_DIR;
}

std::vector<std::string> after_file(const std::vector<std::string>& lines, const std::string& file) {
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(line.rfind(file + ":", 0) == 0 ? line.substr(file.size() + 1) : line);
    return out;
}

void load_and_draw(const CorpusPanel& panel) {
    SCOPED_TRACE(panel.folder);
    const std::string file = panel_file_of(std::string(PANEL_CORPUS) + "/" + panel.folder);
    PanelRead read = read_panel(file);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(after_file(read.layout.notes, file), panel.notes);
    PanelHost host;
    PanelLoad load = load_panel(host, read.layout, panel.module_dir);
    ASSERT_TRUE(load.ok()) << load.error;
    EXPECT_EQ(after_file(load.reported, file), panel.left_out);
    std::vector<std::string> placed;
    for (const auto& p : load.placed) placed.push_back(host.module_name(p.gauge) + "!" + host.gauge_name(p.gauge));
    EXPECT_EQ(placed, panel.placed);
    set_the_scene(host);
    host.start();
    EXPECT_EQ(check_placement(host, read.layout, load.placed), "");
    EXPECT_EQ(after_file(placement_notes(host, read.layout, load.placed), file), panel.clipped);
    host.update(3);
    WindowPainter painter(host);
    for (const Picture& picture : panel.pictures) {
        SCOPED_TRACE(picture.name);
        // At night the panel light is on, and the lit sets show.
        host.set_token(kPanelLightToken, picture.night ? 1.0 : 0.0);
        host.update();
        FrameOptions options;
        int window = picture.window.empty() ? -1 : find_window(read.layout, picture.window);
        Frame frame = picture.screen_width > 0
                          ? draw_panel_screen(painter, host, read.layout, load.placed, picture.screen_width,
                                              picture.screen_height, window, options)
                          : draw_panel_window(painter, host, read.layout, load.placed, window, options);
        expect_picture(frame, picture.name);
        if (picture.screen_width == 0) {
            // A window drawn again from nothing is the same pixels.
            Frame full = draw_panel_window(painter, host, read.layout, load.placed, window, options, true);
            ASSERT_TRUE(full.ok()) << full.error;
            EXPECT_EQ(pixels_differing(frame.image, full.image), 0);
        }
    }
    host.stop();
    EXPECT_TRUE(host.traps().empty());
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

// A main panel on a wooden board with an arched top, and the engine
// instruments in a pop-up; the tachometer on both. On a screen 1024 wide
// the main panel is drawn with its file_1024 picture.
TEST(PanelCorpus, AClassicMainPanelWithItsPictureAndAPopUp) {
    load_and_draw({"classic",
                   {"38: key 'nomenu' in [Window01] is not used here",
                    "45: section [Views] is not used here (view_forward_windows)"},
                   {},
                   {"Kesk_Ravik_spd_100!speed", "Kesk_Ravik_alt_100!altimeter", "Kesk_Ravik_clk_100!clock",
                    "Zo_Compass!Zo_Compass", "Kesk_Ravik_rpm_100!rpm", "Kesk_Ravik_magsw_100!mag",
                    "Kesk_Ravik_thr_100!thr", "Kesk_Ravik_Mix_100!mixture", "Kesk_Ravik_fs_100!switch",
                    "Kesk_Ravik_ts_100!selector", "Kesk_Ravik_rpm_100!rpm", "Kesk_Ravik_oilpress_100!pressure",
                    "Kesk_Ravik_fuelpre_100!pressure", "Kesk_Ravik_cw_100!water"},
                   {{"classic_main", "MAIN_PANEL"},
                    {"classic_engine", "10050"},
                    {"classic_screen", "", 800, 600},
                    {"classic_screen_1024", "", 1024, 768}}});
}

// Our gauges merged into another maker's panel: its gauges, which we do
// not have, are left out; a gauge commented out leaves a gap, and the
// simulator reads no gauge past it; keys in capitals, a misspelt one, tabs,
// trailing comments, CR LF and a byte-order mark; a window with only a
// picture that [Window Titles] does not list, sharing the main panel's
// ident; and a night tint of its own.
TEST(PanelCorpus, OurGaugesMergedIntoAPanelWithGaugesWeDoNotHave) {
    load_and_draw(
        {"merged",
         {"13: key 'windowsize_ratio' in [Window00] is not used here (is it 'window_size_ratio' misspelt? "
          "The simulator passes over it too)",
          "14: key 'sizeable' in [Window00] is not used here",
          "26: [Window00] has no gauge07, and the simulator reads the gauge numbers in sequence up to the "
          "first one missing: gauge08 (line 26), gauge09 (line 27) not read",
          "29: [Window01] has no title in [Window Titles]: it is read and drawn, but the simulator's window "
          "menu does not list it",
          "29: [Window01] has the ident MAIN_PANEL of [Window00] (line 9): the simulator opens only one of "
          "the two by it",
          "36: key 'day' is not used here: the host tints only the night picture",
          "38: key 'luminous' is not used here: the host tints only the night picture",
          "40: section [Default View] is not used here (x, y, size_x, size_y)"},
         {"18: no module Trainer in " + std::string(GAUGE_MODULE_DIR) +
              "; the gauge is left out and the rest of the panel loads",
          "19: no module Trainer in " + std::string(GAUGE_MODULE_DIR) +
              "; the gauge is left out and the rest of the panel loads",
          "21: no module Trainer in " + std::string(GAUGE_MODULE_DIR) +
              "; the gauge is left out and the rest of the panel loads"},
         {"Kesk_Ravik_alt_100!altimeter", "Kesk_Ravik_rpm_100!rpm", "Kesk_Ravik_fuelanl_100!fuel",
          "Kesk_Ravik_fuelanr_100!fuel"},
         {{"merged_main", "0"}, {"merged_screen", "", 640, 480}, {"merged_screen_night", "", 640, 480, true}}});
}

// A virtual cockpit: its sections drawn as their textures, the flight
// instruments on it instances of the 2D panel's.
TEST(PanelCorpus, AVirtualCockpitsTexturesBesideThe2DPanel) {
    load_and_draw(
        {"vcockpit",
         {},
         {},
         {"Kesk_Ravik_spd_100!speed", "Kesk_Ravik_alt_100!altimeter", "Kesk_Ravik_rpm_100!rpm", "Zo_Compass!Zo_Compass",
          "Kesk_Ravik_spd_100!speed", "Kesk_Ravik_alt_100!altimeter", "Kesk_Ravik_rpm_100!rpm",
          "Kesk_Ravik_clk_100!clock", "Kesk_Ravik_fs_100!switch", "Kesk_Ravik_ts_100!selector"},
         {{"vcockpit_main", "main_panel"},
          {"vcockpit_vc01", "$VC01"},
          {"vcockpit_vc02", "VC02"},
          {"vcockpit_screen", "", 640, 480}}});
}

// The gauges folder of a pilot's simulator: the modules it names, and the
// clock's in a folder of its own below, in another letter case than the
// panel file writes it.
std::string pilots_gauges() {
    namespace fs = std::filesystem;
    const std::string dir = std::string(GAUGE_TEST_WORK_DIR) + "/pilots_gauges";
    fs::remove_all(dir);
    auto copy = [&](const std::string& module, const std::string& folder) {
        const std::string from = std::string(GAUGE_MODULE_DIR) + "/" + module;
        fs::create_directories(folder);
        fs::copy_file(from + module_suffix(), folder + "/" + module + module_suffix());
        if (fs::exists(from + ".bitmaps")) fs::copy(from + ".bitmaps", folder + "/" + module + ".bitmaps");
    };
    for (const char* module :
         {"Kesk_Ravik_spd_100", "Kesk_Ravik_rpm_100", "Kesk_Ravik_alt_100", "Kesk_Ravik_cw_100", "Kesk_Ravik_fs_100"})
        copy(module, dir);
    copy("Kesk_Ravik_clk_100", dir + "/radios");
    return dir;
}

// Lines the simulator takes though they look wrong, each of which once
// refused the whole panel: a gauge left of its window, one over its
// corner, a module in a folder below the gauges folder, an empty height
// before a later version's field, a zorder of 9999, a window of nothing but
// its ident, a texture sized by one number and one of size 0 that only
// runs its gauge's logic. Every gauge loads; those over the edge are
// clipped.
TEST(PanelCorpus, LinesTheSimulatorTakesThoughTheyLookWrong) {
    load_and_draw({"pilots",
                   {"22: gauge02: the fields after the height are not used here",
                    "23: Kesk_Ravik_alt_100!altimeter fills 290,110 to 410,205, over the edge of its window (400x200): "
                    "drawn clipped to the window, as the simulator draws it",
                    "25: [Window01] has no size_mm and no picture to take its size from: it is of size 0, its gauges "
                    "run and nothing of it is drawn",
                    "37: [Vcockpit01]: pixel_size gives one number, read as 256x256 (as high as wide)",
                    "43: [Vcockpit02] is of size 0x0: its gauges run and nothing of it is drawn"},
                   {},
                   {"Kesk_Ravik_spd_100!speed", "Kesk_Ravik_clk_100!clock", "Kesk_Ravik_rpm_100!rpm",
                    "Kesk_Ravik_alt_100!altimeter", "Kesk_Ravik_cw_100!water", "Kesk_Ravik_spd_100!speed",
                    "Kesk_Ravik_alt_100!altimeter", "Kesk_Ravik_fs_100!switch"},
                   {{"pilots_main", "0"}, {"pilots_vc01", "$VC01"}, {"pilots_screen", "", 640, 480}},
                   {"20: Kesk_Ravik_spd_100!speed fills -41,0 to 109,150, over the edge of its window (400x200): "
                    "drawn clipped to the window, as the simulator draws it"},
                   pilots_gauges()});
}

}  // namespace
