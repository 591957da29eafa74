// The panel file: what a malformed one reports (file and line), and the
// panel's own layout placing every gauge where its line says, scaled to its
// width, in panel order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/panel_file.h"
#include "sim/panel_loader.h"

namespace {

using panel_host::PanelHost;

const std::string kHeader = "[Window Titles]\nWindow00=Main\n[Window00]\nsize_mm=400,300\n";

// Parses each text straight from memory; the name "p.cfg" handed to parse_panel is only the label
// its errors begin with, so no such file has to exist.
TEST(PanelFile, ErrorsNameTheFileTheLineAndWhatIsWrong) {
    struct Case {
        // A std::string so that cases can be joined to kHeader and one of them can carry a zero
        // byte, where a C string would end.
        std::string text;
        const char* error;  // expected start
    };
    // A missing entry is reported at the nearest line there is: a section without size_mm at its
    // header, a panel without titles at its last line. On placement, 350 + 100 = 450 passes the
    // width of 400, and a y of 300 is already outside a height of 300. Window0 and Window00 are
    // the same window because the number counts, not the spelling. Keys are reported in lower
    // case, hence 2j for 2J. The length 19 on the last case keeps the text after its zero byte.
    const Case cases[] = {
        {"[Window00]\nsize_mm=10,10\n", "p.cfg:2: the panel has no [Window Titles] section"},
        {"[Window Titles]\nWindow00=Main\n", "p.cfg:2: Window00 is named here but has no [Window00] section"},
        {"[Window Titles]\nWindow00=Main\n[Window00]\ngauge00=a!b, 0, 0\n", "p.cfg:3: [Window00] has no size_mm"},
        {"size_mm=1,1\n", "p.cfg:1: 'size_mm' stands before any [section]"},
        {kHeader + "gauge00=Kesk_Ravik_spd_100!speed, 10, x, 100\n", "p.cfg:5: bad number 'x' for y"},
        {kHeader + "gauge00=Kesk_Ravik_spd_100!speed, 10, -5\n", "p.cfg:5: bad number '-5' for y"},
        {kHeader + "gauge00=Kesk_Ravik_spd_100, 10, 10\n", "p.cfg:5: 'Kesk_Ravik_spd_100' names no gauge"},
        {kHeader + "gauge00=../evil!speed, 10, 10\n", "p.cfg:5: '../evil' is not a module name"},
        {kHeader + "gauge00=Kesk_Ravik_spd_100!speed, 10\n", "p.cfg:5: expected gauge00=module!gauge, x, y"},
        {kHeader + "gauge00=Kesk_Ravik_spd_100!speed, 350, 10, 100\n",
         "p.cfg:5: Kesk_Ravik_spd_100!speed at 350,10 lies outside its window (400x300)"},
        {kHeader + "gauge00=Kesk_Ravik_spd_100!speed, 10, 300\n",
         "p.cfg:5: Kesk_Ravik_spd_100!speed at 10,300 lies outside"},
        {kHeader + "gauge00=Kesk_Ravik_spd_100!speed, 10, 10, 0\n", "p.cfg:5: a gauge's width is at least 1 pixel"},
        {kHeader + "gauge00=a!b, 1, 1\ngauge00=a!b, 2, 2\n", "p.cfg:6: key 'gauge00' appears twice"},
        {kHeader + "size_mm=1,1\n", "p.cfg:5: key 'size_mm' appears twice"},
        {kHeader + "background_color=1,2\n", "p.cfg:5: expected background_color=red,green,blue"},
        {kHeader + "background_color=1,2,256\n", "p.cfg:5: a colour channel is 0 to 255"},
        {kHeader + "backgroud_color=1,2,3\n", "p.cfg:5: unknown key 'backgroud_color' in [Window00]"},
        {kHeader + "file=../../secret.bmp\n", "p.cfg:5: file= names a bitmap beside the panel file"},
        {"[Window Titles]\nWindow00=Main\n[Window00]\nsize_mm=9000,10\n",
         "p.cfg:4: the window width 9000 is beyond the limit of 8192"},
        {kHeader + "[Window00]\n", "p.cfg:5: section [Window00] appears twice (first on line 3)"},
        {kHeader + "[Window0]\n", "p.cfg:5: section [Window0] names window 0 again (first on line 3)"},
        {kHeader + "[Window00\n", "p.cfg:5: a section header is not closed"},
        {"# a comment\r[Window Titles]\r", "p.cfg:1: a line ends in a carriage return alone"},
        // An empty file has no line to name (it said line 0).
        {"", "p.cfg: the panel has no [Window Titles] section"},
        // Bytes of the file are shown, never sent to the terminal.
        {"\xEF\xBB\xBF[Window Titles]\n", "p.cfg:1: expected key=value or a [section]: \\xEF\\xBB\\xBF[Window Titles]"},
        {kHeader + "\x1B[2Jbogus=1\n", "p.cfg:5: unknown key '\\x1B[2jbogus' in [Window00]"},
        {kHeader + std::string("gauge00=a\0!b, 1, 1\n", 19), "p.cfg:5: 'a\\x00' is not a module name"},
    };
    for (const auto& c : cases) {
        auto read = panel_host::parse_panel(c.text, "p.cfg");
        // rfind with position 0 matches only at the start, so this is a prefix test and the tail
        // of a message may change freely. A text that parsed without error leaves an empty
        // message, which fails here too.
        EXPECT_EQ(read.error.rfind(c.error, 0), 0u) << c.text << "\n -> " << read.error;
        // Each message must stay on one line, although the texts themselves contain line ends.
        EXPECT_EQ(read.error.find('\n'), std::string::npos) << read.error;
    }
}

// The accepting counterpart of the error cases: both comment styles, CR LF line ends, gauges out
// of order, and settings that earn a note instead of an error.
TEST(PanelFile, CommentsCrLfAndKeysOfTheFormatThisHostDoesNotUse) {
    auto read = panel_host::parse_panel(
        "; a comment\r\n[Window Titles]\r\nWindow00=Main Panel  // the only one\r\n[Window00]\r\nvisible=1\r\n"
        "size_mm=400,300\r\nbackground_color=1,2,3\r\ngauge01=b!y, 5, 6, 70, 20\r\ngauge00=a!x, 1, 2\r\n"
        "[Views]\r\nview_forward_windows=0\r\n",
        "p.cfg");
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.layout.windows.size(), 1u);
    const auto& window = read.layout.windows[0];
    // The trailing // comment and the blanks before it are not part of the title.
    EXPECT_EQ(window.title, "Main Panel");
    EXPECT_EQ(window.width, 400);
    EXPECT_EQ(window.height, 300);
    EXPECT_EQ(window.background[2], 3);
    ASSERT_EQ(window.gauges.size(), 2u);
    EXPECT_EQ(window.gauges[0].module, "a") << "in the order of their numbers";
    EXPECT_EQ(window.gauges[0].width, 0) << "no width: the gauge's own";
    EXPECT_EQ(window.gauges[1].gauge, "y");
    EXPECT_EQ(window.gauges[1].height, 20);
    // The whole list is compared, so the key inside [Views] must add no note of its own: an unused
    // section is noted once, at its header. Unlike visible, a key the parser does not know at all
    // is an error.
    EXPECT_EQ(read.layout.notes, (std::vector<std::string>{"p.cfg:5: key 'visible' is not used here",
                                                           "p.cfg:10: section [Views] is not used here"}));
}

// Takes the real panel file through reading, loading and starting, then compares each gauge's box
// in the host with the line that placed it.
TEST(PanelFile, ThePanelsLayoutPlacesEveryGaugeWhereItsLineSaysScaledToItsWidth) {
    auto read = panel_host::read_panel(PANEL_FILE);
    ASSERT_TRUE(read.ok()) << read.error;
    PanelHost host;
    auto load = panel_host::load_panel(host, read.layout, GAUGE_MODULE_DIR);
    ASSERT_TRUE(load.ok()) << load.error;
    EXPECT_TRUE(load.reported.empty());
    ASSERT_EQ(load.placed.size(), 17u);
    // Compares the gauges' indices in the host, so moving either line in the panel file can break
    // this.
    EXPECT_LT(host.find_gauge("Kesk_Ravik_fs_100"), host.find_gauge("Kesk_Ravik_ts_100"))
        << "the fuel switch publishes selpos before the selector binds it";
    // Has to come before the boxes are measured, since their heights are worked out from the
    // gauges' backgrounds.
    host.start();
    for (const auto& placed : load.placed) {
        SCOPED_TRACE(placed.line.module);
        EXPECT_EQ(host.module_name(placed.gauge), placed.line.module);
        EXPECT_EQ(host.gauge_name(placed.gauge), placed.line.gauge);
        auto box = panel_host::gauge_box(host, placed);
        EXPECT_EQ(box.x, placed.line.x);
        EXPECT_EQ(box.y, placed.line.y);
        // Holds as long as each line of the panel file gives a width; one left out is parsed as 0,
        // meaning the gauge's own.
        EXPECT_EQ(box.width, placed.line.width);
        // The height follows from the width by the background's proportions: a square background
        // placed 150 wide is 150 tall.
        EXPECT_EQ(box.height,
                  host.background_height(placed.gauge) * placed.line.width / host.background_width(placed.gauge));
    }
    // An empty string is check_placement's answer when each gauge fits its window.
    EXPECT_EQ(panel_host::check_placement(host, read.layout, load.placed), "");
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
    host.stop();
}

// Separates two kinds of failure: a wrong name in the panel file ends the load with an error,
// while a module that is found but fails to load goes into reported and the load carries on.
TEST(PanelFile, UnknownModulesAndGaugesStopTheLoadAModuleThatFailsIsReported) {
    struct Case {
        std::string gauges;
        const char* error;  // start of the error, or "" for none
        size_t placed;
        size_t reported;
    };
    const Case cases[] = {
        {"gauge00=Kesk_Ravik_spd_100!speed, 0, 0, 100\ngauge01=no_such_module!x, 0, 0, 10\n",
         "p.cfg:6: no module no_such_module in ", 1, 0},
        {"gauge00=Kesk_Ravik_spd_100!spd, 0, 0, 100\n",
         "p.cfg:5: module Kesk_Ravik_spd_100 holds gauge 'speed', not 'spd'", 0, 0},
        {"gauge00=probe_no_linkage!probe, 0, 0, 10\ngauge01=Kesk_Ravik_spd_100!speed, 0, 0, 100\n", "", 1, 1},
    };
    for (const auto& c : cases) {
        auto read = panel_host::parse_panel(kHeader + c.gauges, "p.cfg");
        ASSERT_TRUE(read.ok()) << read.error;
        // Built inside the loop, so one case's host is gone before the next case loads the same
        // module again.
        PanelHost host;
        auto load = panel_host::load_panel(host, read.layout, GAUGE_MODULE_DIR);
        // With an empty expected error this matches any text, so the next check is the one that
        // demands a load without error.
        EXPECT_EQ(load.error.rfind(c.error, 0), 0u) << load.error;
        EXPECT_EQ(std::string(c.error).empty(), load.ok()) << load.error;
        EXPECT_EQ(load.placed.size(), c.placed) << c.gauges;
        // Stops the test on a wrong count, which keeps the index into reported below within range.
        ASSERT_EQ(load.reported.size(), c.reported) << c.gauges;
        if (c.reported != 0) {
            EXPECT_EQ(load.reported[0].rfind("p.cfg:5: ", 0), 0u) << load.reported[0];
        }
    }
}

// The line passes the parser because 200 is less than 300 and 150 fits in 400; the gauge's height
// is not on the line. Only after start does the background give 150, and 200 + 150 = 350 passes
// the window's bottom edge.
TEST(PanelFile, AGaugeTallerThanItsWindowIsFoundOnceItsBackgroundIsKnown) {
    auto read = panel_host::parse_panel(kHeader + "gauge00=Kesk_Ravik_spd_100!speed, 0, 200, 150\n", "p.cfg");
    ASSERT_TRUE(read.ok()) << read.error;
    PanelHost host;
    auto load = panel_host::load_panel(host, read.layout, GAUGE_MODULE_DIR);
    ASSERT_TRUE(load.ok()) << load.error;
    host.start();
    EXPECT_EQ(panel_host::check_placement(host, read.layout, load.placed),
              "p.cfg:5: Kesk_Ravik_spd_100!speed fills 0,200 to 150,350, outside its window (400x300)");
}

}  // namespace
