// gauge-install --main on the panels pilots fly: our gauges on the window
// shown in flight, never one the file hides; only over its plain opaque
// board (the outside seen through a windshield, a row of painted switches,
// the panel's own gauges all left clear), else refused with nothing
// changed; our pop-up never numbered as the main window; and a panel other
// aircraft fly with too named with each of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "cli/install_options.h"
#include "install/module_record.h"
#include "layout/panel_file.h"
#include "test_bitmaps.h"
#include "tool_runs.h"
#include "work_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::contents;
using test_support::install;
using test_support::snapshot;
using test_support::ToolRun;

void put(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    write_file(path, text);
}

void put(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    write_file(path, bytes);
}

// A simulator with one aircraft, "Test Trainer", whose panel folder holds
// `panel` and the pictures given.
struct Aircraft {
    std::string root, panel_dir;

    Aircraft(const std::string& name, const std::string& panel) {
        root = test_support::fresh_folder(name);
        panel_dir = root + "/Aircraft/Test/panel";
        put(root + "/Aircraft/Test/aircraft.cfg", "[fltsim.0]\ntitle=Test Trainer\npanel=\n");
        put(panel_file(), panel);
        fs::create_directories(root + "/Gauges");
    }
    std::string panel_file() const { return panel_dir + "/panel.cfg"; }
    ToolRun install(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--sim", root, "--aircraft", "Test Trainer"});
        return ::install(args);
    }
};

// The board colour of the fixtures, and what is painted on it.
constexpr std::uint32_t kBoard = 0x6E6A64;

// A row of eight painted switches across a board, each a dark plate with a
// white label above a light toggle: x 30 + 95 i to 100 + 95 i, y 250 to 330.
constexpr int kSwitchTop = 250, kSwitchBottom = 330;
bool on_a_switch(int x, int y) {
    return y >= kSwitchTop && y < kSwitchBottom && x >= 30 && (x - 30) % 95 < 70 && (x - 30) / 95 < 8;
}
std::uint32_t switch_row(int x, int y) {
    if (!on_a_switch(x, y)) return kBoard;
    if (y < kSwitchTop + 12) return 0xE6E6DC;  // the label
    int middle = 30 + (x - 30) / 95 * 95 + 35;
    return std::abs(x - middle) < 8 && y > kSwitchTop + 30 ? 0xB4B4B4 : 0x282828;
}

// A canopy's windshield over the top half: the outside seen through it,
// pure black, its lower edge sagging to the middle of the board.
template <int Width, int Height>
std::uint32_t windshield(int x, int y) {
    double dx = (x - Width / 2.0) / (Width / 2.0), dy = y / (Height / 2.0);
    return dx * dx + dy * dy < 1.0 ? 0x000000 : kBoard;
}
std::uint32_t plain(int, int) { return kBoard; }

// Each gauge line `first` onwards of a window: its box, as the host draws
// it (the width the line gives, the height its background gives that
// width).
struct Placed {
    std::string module;
    int x0, y0, x1, y1;
};
std::vector<Placed> boxes_of(const panel_host::PanelWindow& window, const std::string& gauges) {
    std::vector<Placed> boxes;
    for (const auto& gauge : window.gauges) {
        auto record = panel_host::read_module_record(gauges + "/" + gauge.module + ".gau");
        EXPECT_TRUE(record.ok() && record.background) << gauge.module << ": " << record.error;
        if (!record.ok() || !record.background) continue;
        int width = gauge.width > 0 ? gauge.width : record.background->width;
        int height = gauge.height > 0 ? gauge.height : record.background->height * width / record.background->width;
        boxes.push_back({gauge.module, gauge.x, gauge.y, gauge.x + width, gauge.y + height});
    }
    return boxes;
}

// Our gauges on boards as pilots' panels have them: each added box inside
// the window, over none of the panel's gauges nor of ours, and every
// window pixel under it, in each of the window's pictures, opaque and not
// painted with anything.
TEST(MainWindow, GoesOnlyOverPlainOpaqueBoard) {
    struct Board {
        std::string name;
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> pictures;  // file name, bytes
        std::string keys;                                                         // the window's picture keys
        bool (*painted)(int, int);  // window pixels a gauge must leave clear, beside see-through ones
    };
    const std::vector<Board> boards = {
        {"a windshield over the top half",
         {{"canopy.bmp", bitmap_file(800, 400, 24, windshield<800, 400>)}},
         "file=canopy.bmp\n",
         nullptr},
        // The simulator shows the 1024 picture on a screen 1024 wide.
        {"a windshield in the 1024 picture alone",
         {{"board.bmp", bitmap_file(800, 400, 24, plain)},
          {"board_1024.bmp", bitmap_file(1024, 512, 24, windshield<1024, 512>)}},
         "file=board.bmp\nfile_1024=board_1024.bmp\n",
         nullptr},
        {"a painted switch row",
         {{"switches.bmp", bitmap_file(800, 400, 24, switch_row)}},
         "file=switches.bmp\n",
         on_a_switch},
        {"an 8-bit board of one grey level, the switch row on it",
         {{"grey.bmp", bitmap_file(800, 400, 8, [](int x, int y) { return on_a_switch(x, y) ? 0x30u : 0x70u; })}},
         "file=grey.bmp\n",
         on_a_switch},
    };
    for (const auto& board : boards) {
        const std::string panel = "[Window Titles]\nWindow00=Main Panel\n\n[Window00]\n" + board.keys +
                                  "size_mm=800,400\nvisible=1\nident=MAIN_PANEL\n"
                                  "gauge00=Kesk_Ravik_spd_100!speed, 600, 10, 150\n";
        Aircraft aircraft("board", panel);
        for (const auto& [name, bytes] : board.pictures) put(aircraft.panel_dir + "/" + name, bytes);
        ToolRun installed = aircraft.install({"--main"});
        ASSERT_EQ(installed.status, 0) << board.name << ": " << installed.err;
        EXPECT_NE(installed.out.find("our gauges go on [Window00] \"Main Panel\", the main window"), std::string::npos)
            << board.name << "\n"
            << installed.out;
        const std::string merged = contents(aircraft.panel_file());
        ASSERT_EQ(merged.substr(0, panel.size()), panel) << board.name << ": an existing line was changed";
        EXPECT_EQ(merged.find("// Kesk Ravik, added by gauge-install\n"), panel.size()) << board.name;

        panel_host::PanelRead read = panel_host::read_panel(aircraft.panel_file());
        ASSERT_TRUE(read.ok()) << read.error;
        const auto& window = read.layout.windows.at(0);
        ASSERT_EQ(window.gauges.size(), 17u) << board.name;
        std::vector<Placed> boxes = boxes_of(window, aircraft.root + "/Gauges");
        ASSERT_EQ(boxes.size(), 17u);
        for (std::size_t a = 1; a < boxes.size(); ++a) {
            const Placed& box = boxes[a];
            const std::string what = board.name + ": " + box.module;
            ASSERT_TRUE(box.x0 >= 0 && box.y0 >= 0 && box.x1 <= 800 && box.y1 <= 400) << what;
            for (std::size_t b = 0; b < boxes.size(); ++b)
                EXPECT_TRUE(a == b || box.x1 <= boxes[b].x0 || boxes[b].x1 <= box.x0 || box.y1 <= boxes[b].y0 ||
                            boxes[b].y1 <= box.y0)
                    << what << " over " << boxes[b].module;
            int see_through = 0, painted = 0;
            for (const auto* picture : {&window.picture, &window.picture_1024}) {
                if (!picture->bitmap) continue;
                const panel_host::Bitmap& b = *picture->bitmap;
                for (int y = box.y0; y < box.y1; ++y)
                    for (int x = box.x0; x < box.x1; ++x) {
                        see_through += panel_host::is_transparent(b, x * b.width / 800, y * b.height / 400) ? 1 : 0;
                        painted += board.painted != nullptr && board.painted(x, y) ? 1 : 0;
                    }
            }
            EXPECT_EQ(see_through, 0) << what << ": pixels over the outside view";
            EXPECT_EQ(painted, 0) << what << ": pixels over a painted switch";
        }
    }
}

// A panel that keeps [Window00] hidden and shows another in flight: our
// gauges go on the largest window shown, after its own gauge, and the
// hidden window and the small pop-up shown beside it are left alone.
TEST(MainWindow, GoesOnTheWindowShownInFlight) {
    const std::string panel =
        "[Window Titles]\nWindow00=Panel Off\nWindow01=Main Panel\nWindow02=Compass\n\n"
        "[Window00]\nsize_mm=800,400\nvisible=0\nident=PANEL_OFF\n\n"
        "[Window01]\nsize_mm=800,400\nvisible=1\nident=MAIN_PANEL\n"
        "gauge00=Kesk_Ravik_spd_100!speed, 20, 20, 150\n\n"
        "[Window02]\nsize_mm=200,200\nvisible=1\nident=COMPASS\n";
    Aircraft aircraft("shown", panel);
    ToolRun installed = aircraft.install({"--main"});
    ASSERT_EQ(installed.status, 0) << installed.err;
    EXPECT_NE(installed.out.find("our gauges go on [Window01] \"Main Panel\", the largest window shown in flight "
                                 "([Window00] is hidden (visible=0))"),
              std::string::npos)
        << installed.out;
    const std::string merged = contents(aircraft.panel_file());
    EXPECT_NE(merged.find("gauge00=Kesk_Ravik_spd_100!speed, 20, 20, 150\n// Kesk Ravik, added by gauge-install\n"
                          "gauge01=Kesk_Ravik_"),
              std::string::npos)
        << merged;
    panel_host::PanelRead read = panel_host::read_panel(aircraft.panel_file());
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.layout.windows.size(), 3u);
    EXPECT_EQ(read.layout.windows[0].gauges.size(), 0u);
    EXPECT_EQ(read.layout.windows[1].gauges.size(), 17u);
    EXPECT_EQ(read.layout.windows[2].gauges.size(), 0u);
}

// A panel of the virtual cockpit alone, or with a window that only runs
// gauges: our pop-up is Window01, for a Window00 would be the main window
// shown in flight.
TEST(MainWindow, APanelWithoutA2DWindowGetsThePopUpAsWindow01) {
    const std::vector<std::pair<std::string, std::string>> panels = {
        {"the virtual cockpit alone",
         "[Vcockpit01]\npixel_size=256,256\ntexture=$VC01\ngauge00=Kesk_Ravik_spd_100!speed, 0, 0, 128\n"},
        {"the virtual cockpit and a window of size 0",
         "[Window Titles]\nWindow00=Sounds\n\n[Window00]\nsize_mm=0,0\nvisible=0\n"
         "gauge00=Kesk_Ravik_clk_100!clock, 0, 0\n\n"
         "[Vcockpit01]\npixel_size=256,256\ntexture=$VC01\ngauge00=Kesk_Ravik_spd_100!speed, 0, 0, 128\n"},
    };
    for (const auto& [name, panel] : panels) {
        Aircraft aircraft("cockpit", panel);
        ToolRun installed = aircraft.install({});
        ASSERT_EQ(installed.status, 0) << name << ": " << installed.err;
        const std::string merged = contents(aircraft.panel_file());
        EXPECT_NE(merged.find("\nWindow01=Kesk Ravik\n"), std::string::npos) << name << "\n" << merged;
        EXPECT_NE(merged.find("\n[Window01]\n"), std::string::npos) << name << "\n" << merged;
        panel_host::PanelRead read = panel_host::read_panel(aircraft.panel_file());
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read.layout.windows.size(), panel_host::parse_panel(panel, "before").layout.windows.size() + 1)
            << name << "\n"
            << merged;
        auto ours = std::find_if(read.layout.windows.begin(), read.layout.windows.end(),
                                 [](const panel_host::PanelWindow& w) { return w.title == "Kesk Ravik"; });
        ASSERT_NE(ours, read.layout.windows.end()) << name;
        EXPECT_EQ(ours->number, 1) << name;
        EXPECT_FALSE(ours->visible) << name;
    }
}

// Where no window is shown with a board, or its board leaves no room, or
// its picture cannot be read: one line why, the pop-up offered, status 2,
// no byte of the simulator's folder changed.
TEST(MainWindow, RefusesWhereItCannotGoOnTheBoardAndChangesNothing) {
    struct Refusal {
        std::string name;
        std::string panel;
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> pictures;
        std::string message;
    };
    // A 16-bit picture: the reader takes 8, 24 and 32 bits.
    std::vector<std::uint8_t> sixteen = bitmap_file(40, 20, 24, plain);
    sixteen[28] = 16;
    const std::vector<Refusal> refusals = {
        {"every window hidden",
         "[Window Titles]\nWindow00=Main Panel\n\n[Window00]\nsize_mm=800,400\nvisible=0\n",
         {},
         "panel.cfg: no 2D window of this panel is shown in flight for --main to put our gauges on \\(hidden "
         "\\(visible=0\\): Window00\\); use the pop-up \\(omit --main\\)"},
        {"the virtual cockpit alone",
         "[Vcockpit01]\npixel_size=256,256\ntexture=$VC01\ngauge00=Kesk_Ravik_spd_100!speed, 0, 0, 128\n",
         {},
         "no 2D window of this panel is shown in flight .*\\(the virtual cockpit's: Vcockpit01\\); use the pop-up"},
        {"a window of size 0 and the virtual cockpit",
         "[Window00]\nsize_mm=0,0\n\n[Vcockpit01]\npixel_size=256,256\ntexture=$VC01\n",
         {},
         "\\(of size 0: Window00; the virtual cockpit's: Vcockpit01\\)"},
        // Squares of 6 pixels in two colours far apart: no gauge fits on one.
        {"a board painted all over",
         "[Window00]\nfile=busy.bmp\nsize_mm=800,400\n",
         {{"busy.bmp",
           bitmap_file(800, 400, 24, [](int x, int y) { return (x / 6 + y / 6) % 2 != 0 ? 0xC8C8C8u : 0x404040u; })}},
         "panel.cfg: no free board big enough for 17 gauges on Window00 \\(800x400: .*\\); use the pop-up \\(omit "
         "--main\\)"},
        {"a windshield over the whole board but a strip",
         "[Window00]\nfile=glass.bmp\nsize_mm=800,400\n",
         {{"glass.bmp", bitmap_file(800, 400, 24, [](int, int y) { return y < 390 ? 0x000000u : kBoard; })}},
         "no free board big enough for 17 gauges on Window00"},
        {"a picture the host cannot read",
         "[Window00]\nfile=deep.bmp\nsize_mm=800,400\n",
         {{"deep.bmp", sixteen}},
         "panel.cfg: the picture of \\[Window00\\], deep.bmp, cannot be read here, so where it is see-through is not "
         "known; use the pop-up \\(omit --main\\)"},
    };
    for (const auto& refusal : refusals) {
        Aircraft aircraft("refused", refusal.panel);
        for (const auto& [name, bytes] : refusal.pictures) put(aircraft.panel_dir + "/" + name, bytes);
        const auto before = snapshot(aircraft.root);
        ToolRun refused = aircraft.install({"--main"});
        EXPECT_EQ(refused.status, 2) << refusal.name << "\n" << refused.out;
        EXPECT_TRUE(std::regex_search(refused.err, std::regex(refusal.message))) << refusal.name << ": " << refused.err;
        EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
        EXPECT_TRUE(before == snapshot(aircraft.root)) << refusal.name << ": the folder was changed";
    }
}

// A panel that other aircraft fly with too, through an alias= of theirs
// (below Aircraft or SimObjects/Airplanes) or from the same folder under
// another title: the dry run and the install name each, with its title and
// folder; those with a panel of their own are not named, nor the aircraft
// installed.
TEST(MainWindow, NamesEveryAircraftThatFliesWithThePanel) {
    const std::string root = test_support::fresh_folder("shared");
    fs::create_directories(root + "/Gauges");
    put(root + "/Aircraft/Kesk/aircraft.cfg",
        "[fltsim.0]\ntitle=Kesk Ravik Trainer\npanel=\n\n[fltsim.1]\ntitle=Kesk Ravik Trainer (blue)\npanel=\n\n"
        "[fltsim.2]\ntitle=Kesk Ravik Trainer (club)\npanel=club\n");
    put(root + "/Aircraft/Kesk/panel/panel.cfg", "[Window00]\nsize_mm=800,400\n");
    put(root + "/Aircraft/Kesk/panel.club/panel.cfg", "[Window00]\nsize_mm=800,400\n");
    put(root + "/Aircraft/Other/aircraft.cfg", "[fltsim.0]\ntitle=Other Trainer\npanel=\n");
    put(root + "/Aircraft/Other/panel/panel.cfg", "[fltsim]\nalias=Kesk\\panel\n");
    put(root + "/SimObjects/Airplanes/Far/aircraft.cfg", "[fltsim.4]\ntitle=Far Trainer\npanel=\n");
    put(root + "/SimObjects/Airplanes/Far/panel/panel.cfg", "[fltsim]\nalias=Other/panel\n");
    put(root + "/Aircraft/Loner/aircraft.cfg", "[fltsim.0]\ntitle=Loner\npanel=\n");
    put(root + "/Aircraft/Loner/panel/panel.cfg", "[Window00]\nsize_mm=800,400\n");

    const std::string heading =
        "shared: Aircraft/Kesk/panel/panel.cfg is the panel of 3 other aircraft too; the change shows in each:\n";
    const std::string kesk =
        "shared:   \"Kesk Ravik Trainer\" (Aircraft/Kesk, Aircraft/Kesk/aircraft.cfg [fltsim.0])\n";
    const std::string blue =
        "shared:   \"Kesk Ravik Trainer (blue)\" (Aircraft/Kesk, Aircraft/Kesk/aircraft.cfg [fltsim.1])\n";
    const std::string other = "shared:   \"Other Trainer\" (Aircraft/Other, Aircraft/Other/aircraft.cfg [fltsim.0])\n";
    const std::string far =
        "shared:   \"Far Trainer\" (SimObjects/Airplanes/Far, SimObjects/Airplanes/Far/aircraft.cfg [fltsim.4])\n";
    struct Run {
        std::string aircraft;
        std::vector<std::string> args;
        std::string said;  // every shared: line, in order
    };
    const std::vector<Run> runs = {
        {"Other Trainer", {"--dry-run"}, heading + kesk + blue + far},
        {"Far Trainer", {"--dry-run"}, heading + kesk + blue + other},
        {"Kesk Ravik Trainer", {"--dry-run"}, heading + blue + other + far},
        {"Kesk Ravik Trainer (club)", {"--dry-run"}, ""},
        {"Loner", {"--dry-run"}, ""},
        {"Other Trainer", {}, heading + kesk + blue + far},
    };
    for (const auto& run : runs) {
        std::vector<std::string> args = {"--sim", root, "--aircraft", run.aircraft};
        args.insert(args.end(), run.args.begin(), run.args.end());
        ToolRun done = install(args);
        ASSERT_EQ(done.status, 0) << run.aircraft << ": " << done.err;
        std::string said;
        std::istringstream lines(done.out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("shared:", 0) == 0) said += line + "\n";
        EXPECT_EQ(said, run.said) << run.aircraft << "\n" << done.out;
    }
}

}  // namespace
