// gauge-doctor on small simulator folders laid out for each case, and what
// gauge-host --panel and the loader say of the same lines: a module in a
// folder below the gauges folder, gauges of another kind left alone, the
// window pictures cut to their windows and marked by kind, the pictures'
// folder made and checked first, window sizes as drawn, a library a module
// needs named, each note once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/host_options.h"
#include "cli/install_options.h"
#include "panel/panel_host.h"
#include "render/png_file.h"
#include "tool_runs.h"
#include "work_folder.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;
using test_support::contents;
using test_support::doctor;
using test_support::host;
using test_support::slashed;
using test_support::ToolRun;
using test_support::write;

// How many times `part` stands in `text`.
int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// The lines of `text` that begin with `prefix`.
std::vector<std::string> lines_of(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

const std::string kSpeedModule = std::string(GAUGE_DIST) + "/Gauges/Kesk_Ravik_spd_100.gau";

// A simulator's folder with one aircraft, "A plane", whose panel is
// `panel`.
struct Sim {
    std::string root, panel_dir;

    Sim(const std::string& name, const std::string& panel) {
        if (!fs::exists(kSpeedModule)) ADD_FAILURE() << kSpeedModule << " is missing: build the win32 tree too";
        root = test_support::fresh_folder(name);
        panel_dir = root + "/Aircraft/A/panel";
        fs::create_directories(root + "/Gauges");
        write(root + "/Aircraft/A/aircraft.cfg", "[fltsim.0]\ntitle=A plane\npanel=\n");
        write(panel_dir + "/panel.cfg", panel);
    }

    ToolRun check(std::vector<std::string> more = {}) const {
        std::vector<std::string> args = {"--sim", root, "--aircraft", "A plane"};
        args.insert(args.end(), more.begin(), more.end());
        return doctor(args);
    }
};

std::string one_window(const std::string& size, const std::string& gauges) {
    return "[Window Titles]\nWindow00=Main\n\n[Window00]\nsize_mm=" + size + "\nbackground_color=16,32,48\n" + gauges;
}

TEST(DoctorModules, AreFoundBelowTheGaugesFolderNeverAboveIt) {
    struct Case {
        std::string name;
        std::string module_at;  // below the simulator's folder
        std::string line;       // the module as the panel names it
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"in a folder below", "Gauges/Radios/Stack.gau", "Radios\\Stack", 0,
         "  gauge00 Radios\\Stack!speed: Gauges/Radios/Stack.gau\n"},
        {"in another letter case", "Gauges/RADIOS/stack.GAU", "radios/Stack", 0,
         "  gauge00 radios/Stack!speed: Gauges/RADIOS/stack.GAU (found whatever its letter case"},
        {"two folders down", "Gauges/Radios/Kesk/Stack.gau", "Radios\\Kesk\\Stack", 0,
         "Gauges/Radios/Kesk/Stack.gau\n"},
        {"beside the panel, below it", "Aircraft/A/panel/Radios/Stack.gau", "Radios\\Stack", 0,
         "Aircraft/A/panel/Radios/Stack.gau\n"},
        {"beside the gauges folder, not in it", "Radios/Stack.gau", "Radios\\Stack", 1,
         "no module Radios\\Stack.gau in Aircraft/A/panel or Gauges: the simulator leaves the gauge out; fix: copy "
         "Stack.gau into Gauges/Radios\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim("below", one_window("400,300", "gauge00=" + c.line + "!speed, 10, 10, 100\n"));
        fs::create_directories(fs::path(sim.root + "/" + c.module_at).parent_path());
        fs::copy_file(kSpeedModule, sim.root + "/" + c.module_at);
        ToolRun checked = sim.check();
        EXPECT_EQ(checked.status, c.status) << checked.out << checked.err;
        EXPECT_NE(slashed(checked.out).find(slashed(c.says)), std::string::npos) << checked.out;
    }
}

TEST(DoctorModules, GaugesOfAnotherKindAreNamedAndLeftAlone) {
    struct Case {
        std::string name;
        std::vector<std::string> files;  // below the simulator's folder
        std::string line;
        std::string says;  // after "gauge00 LINE!Comm1: "
    };
    const Case cases[] = {
        {"XML gauges in Gauges",
         {"Gauges/Radio/comm.xml", "Gauges/Radio/COMM_2.XML"},
         "Radio",
         "Gauges/Radio is a folder of XML gauges (2 .xml files), not a module this tool runs"},
        {"a cabinet in Gauges",
         {"Gauges/Radio.CAB"},
         "Radio",
         "Gauges/Radio.CAB is a cabinet (.cab) of gauges, not a module this tool runs"},
        {"XML gauges beside the panel",
         {"Aircraft/A/panel/Radio/comm.xml"},
         "radio",
         "Aircraft/A/panel/Radio is a folder of XML gauges (1 .xml file), not a module this tool runs"},
        {"a cabinet beside the panel",
         {"Aircraft/A/panel/radio.cab"},
         "Radio",
         "Aircraft/A/panel/radio.cab is a cabinet (.cab) of gauges, not a module this tool runs"},
        {"XML gauges in a folder below Gauges",
         {"Gauges/Stack/Radio/comm.xml"},
         "Stack\\Radio",
         "Gauges/Stack/Radio is a folder of XML gauges (1 .xml file), not a module this tool runs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim("other_kind", one_window("400,300", "gauge00=" + c.line + "!Comm1, 10, 10, 100\n"));
        for (const auto& file : c.files) write(sim.root + "/" + file, "<Gauge Name=\"Comm1\"/>");
        ToolRun checked = sim.check();
        // Not broken: status 0, no finding, never a fix that copies a .gau.
        EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
        EXPECT_EQ(lines_of(checked.out, "finding").size(), 0u) << checked.out;
        EXPECT_EQ(checked.out.find(".gau into"), std::string::npos) << checked.out;
        const auto others = lines_of(checked.out, "other kind: ");
        ASSERT_EQ(others.size(), 1u) << checked.out;
        EXPECT_NE(slashed(others[0]).find(": gauge00 " + slashed(c.line) + "!Comm1: " + c.says), std::string::npos)
            << others[0];
        EXPECT_NE(checked.out.find("no findings: every gauge would show that this tool runs; 1 gauge of another kind "
                                   "is left alone\n"),
                  std::string::npos)
            << checked.out;
    }

    // A folder of the name that holds no XML is no gauge of any kind; beside
    // a gauge of another kind, a missing module is still a finding.
    Sim sim("other_kind_and_missing",
            one_window("400,300", "gauge00=Radio!Comm1, 10, 10, 100\ngauge01=Empty!x, 150, 10, 100\n"));
    write(sim.root + "/Gauges/Radio/comm.xml", "<Gauge/>");
    write(sim.root + "/Gauges/Empty/readme.txt", "no gauges here");
    ToolRun checked = sim.check();
    EXPECT_EQ(checked.status, 1) << checked.out;
    EXPECT_EQ(lines_of(checked.out, "other kind: ").size(), 1u) << checked.out;
    const auto findings = lines_of(checked.out, "finding: ");
    ASSERT_EQ(findings.size(), 1u) << checked.out;
    EXPECT_NE(findings[0].find("gauge01 Empty!x: no module Empty.gau"), std::string::npos) << findings[0];
    EXPECT_NE(checked.out.find("\n1 finding; 1 gauge of another kind is left alone\n"), std::string::npos)
        << checked.out;
}

// The colour of a picture's pixel, 0xRRGGBB.
std::uint32_t rgb_at(const panel_host::Image& image, int x, int y) {
    std::uint8_t p[4];
    image.straight_rgba(x, y, p);
    return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

// A missing gauge wherever its line puts it: the picture is the window's,
// the marked box is cut to it, its red edge runs along what is left of the
// box, and every pixel outside that keeps the window's colour.
TEST(DoctorPicture, AMissingGaugeIsMarkedWithinItsWindowWhereverItsLineIsPut) {
    struct Case {
        std::string name;
        std::string place;        // the gauge line after the module
        int x, y, width, height;  // the box marked, before it is cut
    };
    const Case cases[] = {
        {"left", "-30, 20, 60, 40", -30, 20, 60, 40},
        {"right", "70, 20, 60, 40", 70, 20, 60, 40},
        {"top", "20, -20, 60, 40", 20, -20, 60, 40},
        {"bottom", "20, 60, 60, 40", 20, 60, 60, 40},
        {"top left", "-30, -20, 60, 40", -30, -20, 60, 40},
        {"top right", "70, -20, 60, 40", 70, -20, 60, 40},
        {"bottom left", "-30, 60, 60, 40", -30, 60, 60, 40},
        {"bottom right", "70, 60, 60, 40", 70, 60, 60, 40},
        {"over every edge", "-10, -10, 120, 100", -10, -10, 120, 100},
        {"wholly outside", "150, 20, 60, 40", 150, 20, 60, 40},
        {"far outside", "-8000, -8000, 60, 40", -8000, -8000, 60, 40},
        // Of size 0 and of no size: marked 12 pixels a side at least, and
        // 64 square where nothing gives its size.
        {"size 0", "95, 75, 0, 0", 95, 75, 12, 12},
        {"no size", "60, 50", 60, 50, 64, 64},
    };
    constexpr int kWidth = 100, kHeight = 80;
    constexpr std::uint32_t kWindow = 0x102030, kRed = 0xFF2020;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim("picture_edges", one_window("100,80", "gauge00=Nope!x, " + c.place + "\n"));
        const std::string pictures = sim.root + "/pictures";
        ToolRun checked = sim.check({"--render", pictures});
        EXPECT_EQ(checked.status, 1) << checked.out << checked.err;
        panel_host::ImageResult picture = panel_host::read_png(pictures + "/Window00.png");
        ASSERT_TRUE(picture.ok()) << picture.error << "\n" << checked.out;
        ASSERT_EQ(picture.image.width(), kWidth);
        ASSERT_EQ(picture.image.height(), kHeight);
        const int x1 = std::max(c.x, 0), y1 = std::max(c.y, 0);
        const int x2 = std::min(c.x + c.width, kWidth), y2 = std::min(c.y + c.height, kHeight);
        int outside_changed = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool in_box = x >= x1 && x < x2 && y >= y1 && y < y2;
                if (!in_box) outside_changed += rgb_at(picture.image, x, y) != kWindow;
            }
        EXPECT_EQ(outside_changed, 0);
        if (x1 < x2 && y1 < y2) {
            EXPECT_EQ(rgb_at(picture.image, x1, y1), kRed);
            EXPECT_EQ(rgb_at(picture.image, x2 - 1, y2 - 1), kRed);
            EXPECT_EQ(rgb_at(picture.image, x1, y2 - 1), kRed);
            EXPECT_EQ(rgb_at(picture.image, x2 - 1, y1), kRed);
        }
    }
}

// Each kind of finding in colours of its own, named once in the text: a
// missing module red over its box, a gauge of another kind blue, a gauge
// over its window's edge drawn with an orange edge along what shows.
TEST(DoctorPicture, MarksEachKindOfFindingInItsOwnColours) {
    Sim sim("picture_kinds", one_window("300,150",
                                        "gauge00=Nope!x, 10, 10, 60, 40\n"
                                        "gauge01=Radio!Comm1, 100, 10, 60, 40\n"
                                        "gauge02=Kesk_Ravik_spd_100!speed, 250, 100, 100\n"));
    fs::copy_file(kSpeedModule, sim.root + "/Gauges/Kesk_Ravik_spd_100.gau");
    write(sim.root + "/Gauges/Radio/comm.xml", "<Gauge/>");
    const std::string pictures = sim.root + "/pictures";
    ToolRun checked = sim.check({"--render", pictures});
    EXPECT_EQ(checked.status, 1) << checked.out << checked.err;
    EXPECT_EQ(count_of(checked.out,
                       "marked in the pictures: red: left out; blue: a gauge of another kind, which "
                       "this tool does not run; orange: reaches past its window's edge, cut off there\n"),
              1)
        << checked.out;
    panel_host::ImageResult picture = panel_host::read_png(pictures + "/Window00.png");
    ASSERT_TRUE(picture.ok()) << picture.error;
    EXPECT_EQ(rgb_at(picture.image, 10, 10), 0xFF2020u);    // missing
    EXPECT_EQ(rgb_at(picture.image, 100, 10), 0x3080FFu);   // another kind
    EXPECT_EQ(rgb_at(picture.image, 250, 100), 0xFFA000u);  // over the edge
    EXPECT_EQ(rgb_at(picture.image, 299, 149), 0xFFA000u);  // its edge where the window cuts it
    // Inside the edge over the edge the face shows, not a wash: the dial's
    // dark face, neither the window's colour nor a red or blue wash.
    EXPECT_NE(rgb_at(picture.image, 280, 130), 0x102030u);
}

TEST(DoctorPicture, TheFolderIsMadeAndCheckedBeforeAnythingElse) {
    Sim sim("render_folder", one_window("100,80", "gauge00=Nope!x, 10, 10\n"));
    write(sim.root + "/a_file", "not a folder");
    struct Case {
        std::string name;
        std::string folder;
        std::string error;  // empty: the pictures are written there
    };
    const Case cases[] = {
        {"a new folder", sim.root + "/new", ""},
        {"a new folder, written with a slash after it", sim.root + "/new2/", ""},
        {"a folder there already", sim.root + "/Gauges", ""},
        {"a missing parent", sim.root + "/no/such",
         "/no/such: cannot be made: its folder " + slashed(sim.root) +
             "/no does not exist; --render names a folder for the pictures"},
        {"a file", sim.root + "/a_file", "/a_file: is not a folder; --render names a folder for the pictures"},
        {"below a file", sim.root + "/a_file/pictures",
         "/a_file/pictures: cannot be made: its folder " + slashed(sim.root) + "/a_file is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolRun checked = sim.check({"--render", c.folder});
        if (c.error.empty()) {
            EXPECT_EQ(checked.status, 1) << checked.out << checked.err;
            EXPECT_TRUE(fs::exists(c.folder + "/Window00.png"));
            // Nothing but the picture is left there.
            int entries = 0;
            for (const auto& entry : fs::directory_iterator(c.folder))
                entries += entry.path().extension() != ".gau" && entry.path().filename() != "Window00.png";
            EXPECT_EQ(entries, 0);
            continue;
        }
        EXPECT_EQ(checked.status, 2) << checked.out << checked.err;
        EXPECT_EQ(checked.out, "") << "nothing is done before the folder is known good";
        EXPECT_EQ(count_of(checked.err, "\n"), 1) << checked.err;
        EXPECT_NE(checked.err.find("gauge-doctor: "), std::string::npos) << checked.err;
        EXPECT_NE(checked.err.find(c.error), std::string::npos) << checked.err;
    }
    EXPECT_FALSE(fs::exists(sim.root + "/no"));
}

// A window whose height its picture gives is judged, named and drawn at
// the size it is drawn at: 100 wide, its 50 x 40 picture makes it 80 high.
TEST(DoctorPicture, AWindowIsNamedAtTheSizeItIsDrawn) {
    Sim sim(
        "drawn_size",
        "[Window Titles]\nWindow00=Main\n\n[Window00]\nfile=board.bmp\nsize_mm=100\ngauge00=Kesk_Ravik_spd_100!speed, "
        "50, 50, 100\n");
    fs::copy_file(kSpeedModule, sim.root + "/Gauges/Kesk_Ravik_spd_100.gau");
    // A 50 x 40 bitmap, 24 bits, bottom up.
    std::string bmp = "BM";
    auto word = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) bmp.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    };
    const int row = 50 * 3 + 2, pixels = row * 40;
    word(14 + 40 + pixels, 4), word(0, 4), word(54, 4);
    word(40, 4), word(50, 4), word(40, 4), word(1, 2), word(24, 2), word(0, 4), word(pixels, 4);
    word(0, 4), word(0, 4), word(0, 4), word(0, 4);
    bmp += std::string(pixels, '\x40');
    write(sim.panel_dir + "/board.bmp", bmp);
    const std::string pictures = sim.root + "/pictures";
    ToolRun checked = sim.check({"--render", pictures});
    EXPECT_NE(checked.out.find("outside its window (100x80)"), std::string::npos) << checked.out;
    EXPECT_EQ(checked.out.find("100x0"), std::string::npos) << checked.out;
    panel_host::ImageResult picture = panel_host::read_png(pictures + "/Window00.png");
    ASSERT_TRUE(picture.ok()) << picture.error;
    EXPECT_EQ(picture.image.width(), 100);
    EXPECT_EQ(picture.image.height(), 80);
}

// A module of the target's own, copied with what it carries beside it.
void copy_module(const std::string& name, const std::string& folder) {
    const std::string from = std::string(GAUGE_MODULE_DIR) + "/" + name;
    fs::create_directories(folder);
    fs::copy_file(from + GAUGE_MODULE_SUFFIX, folder + "/" + name + GAUGE_MODULE_SUFFIX);
    if (fs::exists(from + ".bitmaps")) fs::copy(from + ".bitmaps", folder + "/" + name + ".bitmaps");
}

// gauge-host --panel: each note of the panel once, with the picture and
// without; a gauge of another kind a note of its own and a blue box, a
// missing module a red one.
TEST(HostPanel, NotesEachOnceAndMarksAGaugeOfAnotherKindApartFromAMissingOne) {
    const std::string folder = test_support::fresh_folder("host_panel");
    copy_module("host_dials", folder);
    write(folder + "/Radio/comm.xml", "<Gauge/>");
    write(folder + "/panel.cfg",
          "[Window Titles]\nWindow00=Main\n\n[Window00]\nsize_mm=300,150\nbackground_color=16,32,48\n"
          "windowsize_ratio=1.0\n"
          "gauge00=host_dials!dials, 10, 10\n"
          "gauge01=Radio!Comm1, 150, 10, 100, 50\n"
          "gauge02=Gone!x, 150, 80, 100, 60\n"
          "gauge03=host_dials!dials, 250, 100\n");
    const std::string picture = folder + "/panel.png";
    for (const bool drawn : {false, true}) {
        SCOPED_TRACE(drawn ? "with --render" : "without --render");
        std::vector<std::string> args = {"--panel", folder};
        if (drawn) args.insert(args.end(), {"--render", picture});
        ToolRun run = host(args);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        const auto notes = lines_of(run.out, "note: ");
        EXPECT_EQ(notes.size(), 3u) << run.out;  // the misspelt key, the XML gauges, the gauge over the edge
        for (const auto& note : notes) EXPECT_EQ(count_of(run.out, note + "\n"), 1) << note;
        EXPECT_EQ(count_of(run.out, "Radio!Comm1: " + slashed(folder) +
                                        "/Radio is a folder of XML gauges (1 .xml file), not a module this tool runs"),
                  1)
            << run.out;
        EXPECT_EQ(count_of(run.out, "not loaded: "), 1) << run.out;
        EXPECT_EQ(count_of(run.out, "no module Gone in"), 1) << run.out;
    }
    panel_host::ImageResult drawn = panel_host::read_png(picture);
    ASSERT_TRUE(drawn.ok()) << drawn.error;
    EXPECT_EQ(rgb_at(drawn.image, 150, 10), 0x3080FFu);
    EXPECT_EQ(rgb_at(drawn.image, 150, 80), 0xFF2020u);
    EXPECT_EQ(rgb_at(drawn.image, 249, 139), 0xFF2020u);
}

// The copy of a module whose import `from` is renamed `to` (of the same
// length), so that the library it needs is one that is not there.
std::string with_import(const std::string& name, const std::string& from, const std::string& to,
                        const std::string& folder) {
    copy_module(name, folder);
    const std::string path = folder + "/" + name + GAUGE_MODULE_SUFFIX;
    std::string bytes = contents(path);
    const std::size_t at = bytes.find(from + '\0');
    EXPECT_NE(at, std::string::npos) << name << " imports no " << from;
    if (at != std::string::npos) bytes.replace(at, to.size(), to);
    write(path, bytes);
    return path;
}

// A module whose library is missing, or found and no library, is not
// called unloadable: the library is named, and why.
TEST(LoadModule, ALibraryTheModuleNeedsIsNamed) {
    const std::string folder = test_support::fresh_folder("dependency");
#if defined(_WIN32)
    const std::string library = "FSSound.dll", missing = "FSSounx.dll";
#else
    const std::string library = "FSSound.so", missing = "FSSounx.so";
#endif
    const std::string module = with_import("Kesk_Ravik_magsw_100", library, missing, folder + "/not_found");
    {
        panel_host::PanelHost panel;
        panel_host::LoadOutcome outcome = panel.load(module);
        ASSERT_FALSE(outcome.ok());
        EXPECT_NE(outcome.error.find(module + ": needs " + missing + ", which was not found "), std::string::npos)
            << outcome.error;
        EXPECT_EQ(outcome.error.find("not a loadable module"), std::string::npos) << outcome.error;
    }
    // Found where the loader looks, and no library at all.
#if defined(_WIN32)
    const std::string broken = with_import("Kesk_Ravik_magsw_100", library, missing, folder + "/broken");
    write(folder + "/broken/libs/" + missing, "not a library");
    SetDllDirectoryA((folder + "/broken/libs").c_str());
#else
    // A library named with a folder is opened where it is named: here, the
    // test's own folder.
    const std::string nearby = "./FSSnd.so";
    const std::string broken = with_import("Kesk_Ravik_magsw_100", library, nearby, folder + "/broken");
    write(fs::current_path().string() + "/FSSnd.so", "not a library");
#endif
    panel_host::PanelHost panel;
    panel_host::LoadOutcome outcome = panel.load(broken);
#if defined(_WIN32)
    SetDllDirectoryA(nullptr);
    const std::string named = missing;
#else
    const std::string named = "FSSnd.so";
#endif
    EXPECT_NE(outcome.error.find(broken + ": needs " + named + ", which was found ("), std::string::npos)
        << outcome.error;
    EXPECT_NE(outcome.error.find(") and cannot be loaded ("), std::string::npos) << outcome.error;
}

}  // namespace
