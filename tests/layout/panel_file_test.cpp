// The panel file: what a malformed one reports (file and line), the forms
// the files people keep take, what the reader passes over with a note, the
// background pictures beside it, and the panel's own layout placing every
// gauge where its line says, scaled to its width, in panel order.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "layout/panel_file.h"
#include "layout/panel_loader.h"
#include "layout/panel_screen.h"
#include "test_bitmaps.h"

namespace {

using panel_host::PanelHost;

const std::string kHeader = "[Window Titles]\nWindow00=Main\n[Window00]\nsize_mm=400,300\n";

// Each row is parsed from memory under the name p.cfg, so no file is needed on disk. The rows pin
// both the wording and the line number, which is the line of the offending key and not of its
// section.
TEST(PanelFile, ErrorsNameTheFileTheLineAndWhatIsWrong) {
    struct Case {
        std::string text;
        // Only the start of the message is compared, so a reader may add detail after it without
        // changing the row.
        const char* error;  // expected start
    };
    // Two rows need care. With size_mm=100,200 and pixel_size=8192 the height follows the
    // proportions, 8192 * 200 / 100 = 16384, which is past the limit of 8192 although the number
    // written is not. The row with a NUL in the module name gives its length, 19, to the string
    // constructor; without it the text would end at the NUL and the row would test a cut-off line.
    const Case cases[] = {
        {"[Window Titles]\nWindow00=Main\n", "p.cfg:2: the panel has no [WindowNN] or [VcockpitNN] section"},
        {kHeader + "gauge00=Kesk_Ravik_spd_100!speed, 10, x, 100\n", "p.cfg:5: bad number 'x' for y"},
        {kHeader + "gauge00=Kesk_Ravik_spd_100!speed, 10, -9000\n", "p.cfg:5: y is -8192 to 8192, not -9000"},
        {kHeader + "gauge00=Radios\\..\\..\\evil!speed, 10, 10\n",
         "p.cfg:5: 'Radios\\..\\..\\evil' is not a module name"},
        {kHeader + "gauge00=\\evil!speed, 10, 10\n", "p.cfg:5: '\\evil' is not a module name"},
        {kHeader + "gauge00=C:\\evil!speed, 10, 10\n", "p.cfg:5: 'C:\\evil' is not a module name"},
        {"[Vcockpit01]\npixel_size=8192\nsize_mm=100,200\n", "p.cfg:2: [Vcockpit01]: pixel_size makes it 16384"},
        {kHeader + "gauge00=Kesk_Ravik_spd_100!speed, 10, 10.5\n", "p.cfg:5: bad number '10.5' for y"},
        {kHeader + "gauge00=Kesk_Ravik_spd_100, 10, 10\n", "p.cfg:5: 'Kesk_Ravik_spd_100' names no gauge"},
        {kHeader + "gauge00=../evil!speed, 10, 10\n", "p.cfg:5: '../evil' is not a module name"},
        {kHeader + "gauge00=..!speed, 10, 10\n", "p.cfg:5: '..' is not a module name"},
        {kHeader + "gauge00=a!, 10, 10\n", "p.cfg:5: '' is not a gauge name"},
        {kHeader + "gauge00=Kesk_Ravik_spd_100!speed, 10\n", "p.cfg:5: expected gauge00=module!gauge, x, y"},
        {kHeader + "gauge00=Kesk_Ravik_spd_100!speed, 10, , 20\n", "p.cfg:5: bad number '' for y"},
        {kHeader + "background_color=1,2\n", "p.cfg:5: expected background_color=red,green,blue"},
        {kHeader + "background_color=1,2,256\n", "p.cfg:5: a colour channel is 0 to 255"},
        {kHeader + "file=../../secret.bmp\n", "p.cfg:5: file= names a bitmap beside the panel file"},
        {kHeader + "file_1024=C:\\panel.bmp\n", "p.cfg:5: file_1024= names a bitmap beside the panel file"},
        {"[Window00]\nsize_mm=9000,10\n", "p.cfg:2: the window width 9000 is beyond the limit of 8192"},
        {"[Window00]\nsize_mm=1,2,3\n", "p.cfg:2: expected size_mm=width[,height]"},
        {"[Vcockpit01]\npixel_size=1,2,3\n", "p.cfg:2: expected pixel_size=width[,height]"},
        // Found by the fuzzer: an empty value was read as no field at all.
        {"[Window00]\nsize_mm=//,10\n", "p.cfg:2: bad number '' for the window width"},
        {kHeader + "window_size= ; later\n", "p.cfg:5: bad number '' for window_size"},
        {kHeader + "visible=yes\n", "p.cfg:5: bad number 'yes' for visible"},
        {kHeader + "visible=2\n", "p.cfg:5: visible is 0 to 1, not 2"},
        {kHeader + "position=9\n", "p.cfg:5: position is 0 to 8, not 9"},
        {kHeader + "zorder=top\n", "p.cfg:5: bad number 'top' for zorder"},
        {kHeader + "window_size_ratio=0\n", "p.cfg:5: window_size_ratio is above 0 to 10, not 0"},
        {kHeader + "window_size_ratio=1,0\n", "p.cfg:5: bad number '1,0' for window_size_ratio"},
        {kHeader + "window_pos=0.5\n", "p.cfg:5: expected window_pos=x,y as fractions of the screen"},
        {kHeader + "window_pos=0.5,1.5\n", "p.cfg:5: window_pos is 0 to 1, not 1.5"},
        {kHeader + "window_pos=nan,0\n", "p.cfg:5: bad number 'nan' for window_pos"},
        {kHeader + "window_size=0.5,0\n", "p.cfg:5: window_size is above 0 to 4, not 0"},
        {kHeader + "[Color]\nNight=1,2\n", "p.cfg:6: expected night=red,green,blue"},
        {kHeader + "[Window00\n", "p.cfg:5: a section header is not closed"},
        {"# a comment\r[Window Titles]\r", "p.cfg:1: a line ends in a carriage return alone"},
        {"\xFF\xFE[\0W\0", "p.cfg:1: the file is UTF-16 text"},
        // An empty file has no line to name (it said line 0).
        {"", "p.cfg: the panel has no [WindowNN] or [VcockpitNN] section"},
        // Bytes of the file are shown, never sent to the terminal.
        {kHeader + std::string("gauge00=a\0!b, 1, 1\n", 19), "p.cfg:5: 'a\\x00' is not a module name"},
    };
    // The rows are checked with EXPECT, so one wrong message does not hide the rows after it.
    for (const auto& c : cases) {
        auto read = panel_host::parse_panel(c.text, "p.cfg");
        // rfind with position 0 looks for the expected text at the very start only, which makes it
        // a prefix test. A text that parses without an error fails here too, since an empty error
        // cannot begin with a non-empty expectation.
        EXPECT_EQ(read.error.rfind(c.error, 0), 0u) << c.text << "\n -> " << read.error;
        // The message quotes text from the file, and it has to remain a single line whatever that
        // text holds.
        EXPECT_EQ(read.error.find('\n'), std::string::npos) << read.error;
    }
}

// A panel file as a user's editor leaves it: a byte-order mark, CR LF,
// keys in any case, tabs and blanks around every '=' and ',', comments of
// both kinds after values, gauge names with blanks, gauge lines with only
// x and y, every window key, a virtual cockpit, [Views] and [Color].
TEST(PanelFile, ReadsEveryFormOfTheFilesPeopleKeep) {
    auto read = panel_host::parse_panel(
        "\xEF\xBB\xBF// Trainer panel\r\n"
        "[WINDOW TITLES]\r\n"
        "Window00 = Main Panel  // the only one\r\n"
        "window01=Engine ; the pop-up\r\n"
        "\r\n"
        "   \t\r\n"
        "[Window00]\r\n"
        "FILE = Panel Board.bmp \r\n"
        "SIZE_MM = 640,400\r\n"
        "Position=7\r\n"
        "window_size_ratio=1.000\r\n"
        "visible=1\r\n"
        "ident=MAIN_PANEL\r\n"
        "Background_Color = 1 , 2 , 3\r\n"
        "gauge00=Trainer!Heading Indicator,  10,\t20 ; its own size\r\n"
        "Gauge01 = b!y , 5 , 6 , 70 , 20\r\n"
        "[Window01]\r\n"
        "size_mm=300\r\n"
        "file_1024=engine.bmp\r\n"
        "window_pos=0.60,0.05\r\n"
        "window_size=0.35\r\n"
        "zorder=3\r\n"
        "ident=10050\r\n"
        "visible=0\r\n"
        "gauge00=a!x, 1, 2, 100\r\n"
        "[Vcockpit01]\r\n"
        "Background_color=0,0,0\r\n"
        "size_mm=512,512\r\n"
        "pixel_size=256,256\r\n"
        "texture=$VC01\r\n"
        "gauge00=a!x, 0, 0, 256, 256\r\n"
        "[Views]\r\n"
        "VIEW_FORWARD_WINDOWS=MAIN_PANEL\r\n"
        "[Default View]\r\n"
        "X=0\r\n"
        "[Color]\r\n"
        "Night=200,120,80\r\n",
        "p.cfg");
    ASSERT_TRUE(read.ok()) << read.error;
    const auto& layout = read.layout;
    // The two windows and the virtual cockpit share one list in file order, and the indexes 0, 1
    // and 2 used below and returned by find_window are places in it. The assertion stops the test
    // before a shorter list is indexed.
    ASSERT_EQ(layout.windows.size(), 3u);
    const auto& main = layout.windows[0];
    EXPECT_EQ(main.title, "Main Panel");
    EXPECT_EQ(main.section, "Window00");
    EXPECT_EQ(main.background_file, "Panel Board.bmp") << "a blank inside the name, none after it";
    EXPECT_EQ(main.width, 640);
    EXPECT_EQ(main.height, 400);
    EXPECT_EQ(main.position, 7);
    EXPECT_EQ(main.size_ratio, 1.0);
    EXPECT_TRUE(main.visible);
    EXPECT_EQ(main.ident, "MAIN_PANEL");
    EXPECT_EQ((std::vector<int>{main.background[0], main.background[1], main.background[2]}),
              (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(main.gauges.size(), 2u);
    EXPECT_EQ(main.gauges[0].module, "Trainer");
    EXPECT_EQ(main.gauges[0].gauge, "Heading Indicator");
    EXPECT_EQ(main.gauges[0].x, 10);
    EXPECT_EQ(main.gauges[0].y, 20);
    // A width of 0 stands for a field the line leaves out. The second gauge of this window gives
    // both sizes and keeps them as written.
    EXPECT_EQ(main.gauges[0].width, 0) << "no width: the gauge's own";
    EXPECT_EQ(main.gauges[1].gauge, "y");
    EXPECT_EQ(main.gauges[1].height, 20);

    const auto& engine = layout.windows[1];
    EXPECT_EQ(engine.title, "Engine");
    EXPECT_EQ(engine.width, 300);
    EXPECT_EQ(engine.height, 0) << "the picture gives it (read_panel)";
    EXPECT_EQ(engine.background_file_1024, "engine.bmp");
    EXPECT_EQ(engine.pos_x, 0.60);
    EXPECT_EQ(engine.pos_y, 0.05);
    EXPECT_EQ(engine.size_x, 0.35);
    // The missing second fraction stays unset rather than becoming 0, so that the height can later
    // be taken from the window's proportions.
    EXPECT_FALSE(engine.size_y);
    EXPECT_EQ(engine.zorder, 3);
    EXPECT_EQ(engine.ident, "10050");
    EXPECT_FALSE(engine.visible);

    const auto& cockpit = layout.windows[2];
    EXPECT_TRUE(cockpit.virtual_cockpit);
    EXPECT_EQ(cockpit.section, "Vcockpit01");
    EXPECT_EQ(cockpit.texture, "$VC01");
    EXPECT_EQ(cockpit.width, 256) << "the texture's own size, whatever size_mm says";
    EXPECT_EQ(cockpit.height, 256);
    // The three channels are packed with red highest: 200 is C8, 120 is 78 and 80 is 50 in
    // hexadecimal.
    EXPECT_EQ(layout.night, 0xC87850u);

    EXPECT_EQ(layout.notes,
              (std::vector<std::string>{"p.cfg:32: section [Views] is not used here (view_forward_windows)",
                                        "p.cfg:34: section [Default View] is not used here (x)"}));
    // A window is found by its number, its ident, its section name or its texture, in any letter
    // case, and a texture also without its leading $. The ident 10050 is all digits and still
    // finds its window, so a number that fits no section must be tried as an ident too. The answer
    // is an index into the windows, or -1 when nothing matches.
    EXPECT_EQ(panel_host::find_window(layout, "1"), 1);
    EXPECT_EQ(panel_host::find_window(layout, "10050"), 1);
    EXPECT_EQ(panel_host::find_window(layout, "main_panel"), 0);
    EXPECT_EQ(panel_host::find_window(layout, "WINDOW01"), 1);
    EXPECT_EQ(panel_host::find_window(layout, "vc01"), 2);
    EXPECT_EQ(panel_host::find_window(layout, "vcockpit01"), 2);
    EXPECT_EQ(panel_host::find_window(layout, "7"), -1);
    EXPECT_EQ(main.gauges[0].name, "Trainer");
    EXPECT_EQ(engine.gauges[0].name, "a");
    EXPECT_EQ(cockpit.gauges[0].name, "a@Vcockpit01") << "a listing after the first goes by its section";
}

TEST(PanelFile, EachListingHasANameOfItsOwn) {
    auto read = panel_host::parse_panel(
        "[Window00]\nsize_mm=100,100\ngauge00=a!x, 0, 0\ngauge01=b!y, 0, 0\ngauge02=A!x, 0, 0\ngauge03=a!x, 0, 0\n"
        "[Window01]\nsize_mm=100,100\ngauge00=a!x, 0, 0\ngauge01=b!y, 0, 0\n",
        "p.cfg");
    ASSERT_TRUE(read.ok()) << read.error;
    std::vector<std::string> names;
    for (const auto& window : read.layout.windows)
        for (const auto& gauge : window.gauges) names.push_back(gauge.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "A@Window00", "a@Window00.2", "a@Window01", "b@Window01"}));
}

// Where the simulator passes over what it cannot use, so does the reader,
// and a note says what happens there; the panel then reads as the
// simulator would read it.
TEST(PanelFile, PassesOverWhatTheSimulatorPassesOverWithANote) {
    struct Case {
        std::string text;
        std::vector<std::string> notes;
        // Gauge numbers, not indexes, so a row can tell which lines were kept when a gap or a
        // repeat drops others. A row with gauge00, gauge01, gauge03 and gauge04 keeps 0 and 1,
        // because reading ends at the missing 02.
        std::vector<int> gauges;  // the numbers read, window by window
    };
    const Case cases[] = {
        {kHeader + "gauge00=a!b, 1, 1\ngauge01=a!b, 1, 1\ngauge03=a!b, 1, 1\ngauge04=a!b, 1, 1\n",
         {"p.cfg:7: [Window00] has no gauge02, and the simulator reads the gauge numbers in sequence up to the first "
          "one "
          "missing: gauge03 (line 7), gauge04 (line 8) not read"},
         {0, 1}},
        {kHeader + "gauge01=a!b, 1, 1\n",
         {"p.cfg:5: [Window00] has no gauge00, and the simulator reads the gauge numbers in sequence up to the first "
          "one "
          "missing: gauge01 (line 5) not read"},
         {}},
        {kHeader + "gauge00=a!b, 1, 1\ngauge00=c!d, 2, 2\n",
         {"p.cfg:6: key 'gauge00' appears again in [Window00] (first on line 5); only the first is read, as the "
          "simulator reads it"},
         {0}},
        {kHeader + "gauge00=a!b, 1, 1\ngauge1=c!d, 2, 2\n",
         {"p.cfg:6: key 'gauge1' is not read: the simulator reads gauge numbers in two digits, such as gauge05"},
         {0}},
        {kHeader + "gauge00=a!b, 1, 1, 10, 10, extra\n",
         {"p.cfg:5: gauge00: the fields after the height are not used here"},
         {0}},
        {kHeader + "gauge00=a!b, 1, 1, 10,\n", {}, {0}},
        {kHeader + "size_mm=10,10\n",
         {"p.cfg:5: key 'size_mm' appears again in [Window00] (first on line 4); only the first is read, as the "
          "simulator reads it"},
         {}},
        {kHeader + "alpha_blend=0.5\nnomenu=1\nSIZEABLE=0\nchild_3d=1\nrender_3d_window=1\ntype=SPECIAL\n"
                   "pixel_size=512,512\ntexture=$VC01\nsome_later_key=1\n",
         {"p.cfg:5: key 'alpha_blend' in [Window00] is not used here",
          "p.cfg:6: key 'nomenu' in [Window00] is not used here",
          "p.cfg:7: key 'sizeable' in [Window00] is not used here",
          "p.cfg:8: key 'child_3d' in [Window00] is not used here",
          "p.cfg:9: key 'render_3d_window' in [Window00] is not used here",
          "p.cfg:10: key 'type' in [Window00] is not used here",
          "p.cfg:11: key 'pixel_size' in [Window00] is not used here",
          "p.cfg:12: key 'texture' in [Window00] is not used here",
          "p.cfg:13: key 'some_later_key' in [Window00] is not used here"},
         {}},
        {kHeader + "windowsize_ratio=1.0\nbackgroud_color=1,2,3\n",
         {"p.cfg:5: key 'windowsize_ratio' in [Window00] is not used here (is it 'window_size_ratio' misspelt? The "
          "simulator passes over it too)",
          "p.cfg:6: key 'backgroud_color' in [Window00] is not used here (is it 'background_color' misspelt? The "
          "simulator passes over it too)"},
         {}},
        {"size_mm=1,1\n" + kHeader + "just some words\n",
         {"p.cfg:1: 'size_mm' stands before any [section]; passed over",
          "p.cfg:6: 'just some words' is neither key=value nor a [section]; passed over"},
         {}},
        {"[Window00]\nsize_mm=10,10\n",
         {"p.cfg:1: the panel has no [Window Titles] section: its windows have no titles"},
         {}},
        {
            kHeader + "[Window01]\nsize_mm=10,10\n",
            {"p.cfg:5: [Window01] has no title in [Window Titles]: it is read and drawn, but the simulator's window "
             "menu "
             "does not list it"},
            {},
        },
        {"[Window Titles]\nWindow00=Main\nWindow03=Gone\nWindow=?\n[Window00]\nsize_mm=10,10\n",
         {"p.cfg:3: Window03 is named here but there is no [Window03] section; passed over",
          "p.cfg:4: 'window' in [Window Titles] names no window (WindowNN=title); passed over"},
         {}},
        {kHeader + "[Window0]\nsize_mm=10,10\n[Vcockpit1]\n",
         {"p.cfg:5: section [Window0] is not read: the simulator reads sections numbered in two digits, such as "
          "[Window01]",
          "p.cfg:7: section [Vcockpit1] is not read: the simulator reads sections numbered in two digits, such as "
          "[Vcockpit01]"},
         {}},
        {kHeader + "[Window00]\nsize_mm=1,1\n",
         {"p.cfg:5: section [Window00] appears again (first on line 3); only the first is read, as the simulator "
          "reads it"},
         {}},
        {kHeader + "ident=MAIN\n[Window01]\nsize_mm=1,1\nident=main\n",
         {"p.cfg:6: [Window01] has no title in [Window Titles]: it is read and drawn, but the simulator's window menu "
          "does not list it",
          "p.cfg:6: [Window01] has the ident main of [Window00] (line 3): the simulator opens only one of the two by "
          "it"},
         {}},
        {kHeader + "[Color]\nDay=255,255,255\nLuminous=1,2,3\nDusk=1,1,1\n",
         {"p.cfg:6: key 'day' is not used here: the host tints only the night picture",
          "p.cfg:7: key 'luminous' is not used here: the host tints only the night picture",
          "p.cfg:8: key 'dusk' in [Color] is not used here"},
         {}},
        {kHeader + "[Fancy Gauges]\nfoo=1\n", {"p.cfg:5: section [Fancy Gauges] is not used here (foo)"}, {}},
    };
    for (const auto& c : cases) {
        auto read = panel_host::parse_panel(c.text, "p.cfg");
        // None of these oddities may become an error. An assertion is used because the layout
        // compared next means nothing if the parse failed, so the first such row ends the test.
        ASSERT_TRUE(read.ok()) << c.text << "\n -> " << read.error;
        EXPECT_EQ(read.layout.notes, c.notes) << c.text;
        // The windows' gauge numbers are joined into one list, which makes an empty expectation
        // mean that no window read a gauge.
        std::vector<int> numbers;
        for (const auto& window : read.layout.windows)
            for (const auto& gauge : window.gauges) numbers.push_back(gauge.number);
        EXPECT_EQ(numbers, c.gauges) << c.text;
    }
}

// Background pictures beside the panel file: found whatever their letter
// case, 8- and 24-bit, giving the window's size where size_mm does not; a
// picture that cannot be used is a note, and the window keeps its colour.
// Lines real aircraft carry which the simulator takes, each of which alone
// once refused the whole panel: each loads as the simulator loads it, with
// a note where the line is odd. Each row is a second window after a main
// one of 400 x 300.
TEST(PanelFile, LinesTheSimulatorTakesLoadWithTheRestOfThePanel) {
    // What the reader should store for the gauge line, before a module is loaded. Sizes the line
    // leaves out are therefore still 0 here.
    struct Gauge {
        std::string module;
        int x, y, width, height;
        // Tells a size written as 0,0 from one left out, both of which are stored as width 0 and
        // height 0. The line 'a!b, 0, 0, 0, 0' sets it, while 'a!b, 0, 0' does not, since that
        // gauge takes its own size.
        bool unseen;
    };
    struct Form {
        const char* name;
        std::string section;  // from line 3
        int width, height;    // the second window's
        // False for a window of size 0: its gauges are still loaded and run, but it has no place
        // among the screen's windows.
        bool drawn;
        std::optional<Gauge> gauge;  // its first
        // Indexes into the layout's windows. A virtual cockpit is absent even when it is drawn,
        // because it is a texture and not a window on the screen.
        std::vector<int> screen;     // the windows on the screen, lowest first
        std::string note;            // besides the one for the missing [Window Titles]; empty: none
    };
    const std::string clipped = ": drawn clipped to the window, as the simulator draws it";
    // The edge is judged from the line's own numbers: 390 + 20 = 410 is past 400, and -41 + 100
    // leaves 59 inside. A width alone with no picture named sets both sizes to 0, so the 300
    // written is not kept. A note about size points to the line of the size key, or to the section
    // header where there is no such key.
    const std::vector<Form> forms = {
        {"a gauge over the edge by a few pixels",
         "[Window01]\nsize_mm=400,300\ngauge00=a!b, 390, 10, 20, 20\n",
         400,
         300,
         true,
         Gauge{"a", 390, 10, 20, 20, false},
         {0, 1},
         "p.cfg:5: a!b fills 390,10 to 410,30, over the edge of its window (400x300)" + clipped},
        {"a negative position",
         "[Window01]\nsize_mm=400,300\ngauge00=a!b, -41, 0, 100, 50\n",
         400,
         300,
         true,
         Gauge{"a", -41, 0, 100, 50, false},
         {0, 1},
         "p.cfg:5: a!b fills -41,0 to 59,50, over the edge of its window (400x300)" + clipped},
        {"a module in a folder below the gauges folder",
         "[Window01]\nsize_mm=400,300\ngauge00=Radios\\Stack!Comm1, 10, 20\n",
         400,
         300,
         true,
         Gauge{"Radios\\Stack", 10, 20, 0, 0, false},
         {0, 1},
         ""},
        {"an empty field before a parameter",
         "[Window01]\nsize_mm=400,300\ngauge00=a!b, 0, 0, 20,,PARAM\n",
         400,
         300,
         true,
         Gauge{"a", 0, 0, 20, 0, false},
         {0, 1},
         "p.cfg:5: gauge00: the fields after the height are not used here"},
        {"pixel_size with one number",
         "[Vcockpit01]\npixel_size=1024\ntexture=$VC01\ngauge00=a!b, 0, 0\n",
         1024,
         1024,
         true,
         Gauge{"a", 0, 0, 0, 0, false},
         {0},
         "p.cfg:4: [Vcockpit01]: pixel_size gives one number, read as 1024x1024 (as high as wide)"},
        {"a texture of size 0 running logic",
         "[Vcockpit01]\nsize_mm=0,0\ntexture=$VC02\ngauge00=a!b, 0, 0, 0, 0\n",
         0,
         0,
         false,
         Gauge{"a", 0, 0, 0, 0, true},
         {0},
         "p.cfg:4: [Vcockpit01] is of size 0x0: its gauges run and nothing of it is drawn"},
        {"a window of size 0",
         "[Window01]\nsize_mm=0,0\ngauge00=a!b, 0, 0\n",
         0,
         0,
         false,
         Gauge{"a", 0, 0, 0, 0, false},
         {0},
         "p.cfg:4: [Window01] is of size 0x0: its gauges run and nothing of it is drawn"},
        {"zorder=9999",
         "[Window01]\nsize_mm=400,300\nzorder=9999\n[Window02]\nsize_mm=10,10\nzorder=5\n",
         400,
         300,
         true,
         std::nullopt,
         {0, 2, 1},
         ""},
        {"size_mm of one number and no picture to give the height",
         "[Window01]\nsize_mm=300\ngauge00=a!b, 10, 10, 80\n",
         0,
         0,
         false,
         Gauge{"a", 10, 10, 80, 0, false},
         {0},
         "p.cfg:4: [Window01]: size_mm gives the width alone, and without a picture (file=) nothing gives the "
         "height: it is of size 0, its gauges run and nothing of it is drawn"},
        {"a window holding only visible and an ident",
         "[Window01]\nvisible=1\nident=RADIO\n",
         0,
         0,
         false,
         std::nullopt,
         {0},
         "p.cfg:3: [Window01] has no size_mm and no picture to take its size from: it is of size 0, its gauges run "
         "and nothing of it is drawn"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        // The main window is put first so that each form is tried beside a sound window, and the
        // form's own window is always at index 1.
        auto read = panel_host::parse_panel("[Window00]\nsize_mm=400,300\n" + form.section, "p.cfg");
        ASSERT_TRUE(read.ok()) << read.error;
        ASSERT_GE(read.layout.windows.size(), 2u);
        const auto& window = read.layout.windows[1];
        // The flag is compared together with the two sizes so that a failure prints all three at
        // once.
        EXPECT_EQ((std::vector<int>{window.width, window.height, window.drawn}),
                  (std::vector<int>{form.width, form.height, form.drawn}));
        if (form.gauge) {
            ASSERT_EQ(window.gauges.size(), 1u);
            const auto& g = window.gauges[0];
            EXPECT_EQ(g.module, form.gauge->module);
            EXPECT_EQ((std::vector<int>{g.x, g.y, g.width, g.height, g.unseen}),
                      (std::vector<int>{form.gauge->x, form.gauge->y, form.gauge->width, form.gauge->height,
                                        form.gauge->unseen}));
        }
        EXPECT_EQ(panel_host::screen_windows(read.layout), form.screen);
        // The forms have no title list, which gives this one note for the whole panel in place of
        // a note for each untitled window.
        std::vector<std::string> notes = {
            "p.cfg:1: the panel has no [Window Titles] section: its windows have no titles"};
        if (!form.note.empty()) notes.push_back(form.note);
        EXPECT_EQ(read.layout.notes, notes);
    }
}

// Uses real files, since only read_panel looks for pictures; parse_panel sees the text alone. The
// pictures have different sizes so that a width or height in the result shows which file it came
// from.
TEST(PanelFile, BackgroundPicturesBesideThePanelFile) {
    const std::string folder = std::string(GAUGE_TEST_WORK_DIR) + "/pictures";
    std::filesystem::create_directories(folder);
    // Stored as Board.BMP and named board.bmp in the panel file, which on a file system that minds
    // letter case is found only by comparing names without it.
    write_file(folder + "/Board.BMP", bitmap_file(200, 50, 24, [](int x, int) { return x < 100 ? 0x102030u : 0u; }));
    write_file(folder + "/engine_1024.bmp", bitmap_file(120, 90, 8, [](int, int) { return 0x80u; }));
    write_file(folder + "/small.bmp", bitmap_file(60, 45, 8, [](int, int) { return 0x40u; }));
    write_file(folder + "/not_a_picture.bmp", std::string("GIF89a"));
    // Starts as a sound 24-bit bitmap, and only its depth is changed. Byte 28 is the low byte of
    // the bits-per-pixel field: the file header takes 14 bytes, and the field stands 14 bytes into
    // the header after it. The file is thus refused for its depth and not as something other than
    // a bitmap.
    std::vector<std::uint8_t> four_bit = bitmap_file(8, 8, 24, [](int, int) { return 0u; });
    four_bit[28] = 4;
    write_file(folder + "/four_bit.bmp", four_bit);
    write_file(folder + "/Panel.CFG",
               "[Window Titles]\nWindow00=Main\nWindow01=Engine\nWindow02=A\nWindow03=B\nWindow04=C\n"
               "[Window00]\nfile=board.bmp\nsize_mm=400\n"                // 7: the height in the picture's proportions
               "[Window01]\nfile_1024=engine_1024.bmp\nfile=small.bmp\n"  // 10: no size_mm: the picture's size
               "[Window02]\nsize_mm=50,50\nfile=missing.bmp\n"            // 13
               "[Window03]\nsize_mm=50,50\nfile=not_a_picture.bmp\n"      // 16
               "[Window04]\nsize_mm=50,50\nfile=four_bit.bmp\n");         // 19
    ASSERT_EQ(panel_host::panel_file_of(folder), folder + "/Panel.CFG") << "a folder names its panel.cfg";
    const std::string file = panel_host::panel_file_of(folder);
    auto read = panel_host::read_panel(file);
    ASSERT_TRUE(read.ok()) << read.error;
    const auto& w = read.layout.windows;
    ASSERT_EQ(w.size(), 5u);
    // The width comes from size_mm and the height from the 200x50 picture: 400 * 50 / 200 = 100.
    EXPECT_EQ(w[0].width, 400);
    EXPECT_EQ(w[0].height, 100);
    ASSERT_TRUE(w[0].picture.bitmap);
    EXPECT_EQ(w[0].picture.bitmap->depth, 24);
    EXPECT_EQ(w[1].width, 60) << "file= gives the size before file_1024=";
    EXPECT_EQ(w[1].height, 45);
    ASSERT_TRUE(w[1].picture_1024.bitmap);
    EXPECT_EQ(w[1].picture_1024.bitmap->depth, 8);
    // The picture is chosen by the width to be drawn. At 100 the wide one is 20 away and the small
    // one 40, so the wide one is taken. With a single picture that one serves any width, and with
    // none the answer is null, which a caller must expect.
    EXPECT_EQ(panel_host::picture_for(w[1], 60), w[1].picture.bitmap.get());
    EXPECT_EQ(panel_host::picture_for(w[1], 100), w[1].picture_1024.bitmap.get()) << "nearer 120 than 60";
    EXPECT_EQ(panel_host::picture_for(w[0], 1000), w[0].picture.bitmap.get());
    EXPECT_EQ(panel_host::picture_for(w[2], 50), nullptr);
    const std::string drawn = "; the window is drawn on its background colour";
    EXPECT_EQ(read.layout.notes,
              (std::vector<std::string>{
                  file + ":13: [Window02]: its picture missing.bmp is not in " + folder + drawn,
                  file + ":16: [Window03]: " + folder + "/not_a_picture.bmp is not a bitmap file" + drawn,
                  file + ":19: [Window04]: " + folder +
                      "/four_bit.bmp is a 4-bit bitmap; pictures are read uncompressed in 8, 24 or 32 bits" + drawn,
              }));
    // A window whose size only the picture could give has none.
    write_file(folder + "/Panel.CFG", "[Window00]\nsize_mm=100\nfile=missing.bmp\n");
    // This is an error where missing.bmp above was only a note: the panel names a picture to give
    // the height and the picture is not there. A width alone with no picture named at all is
    // accepted as a window of size 0.
    EXPECT_EQ(panel_host::read_panel(file).error,
              file + ":1: [Window00] takes its height from its picture missing.bmp, which cannot be read");
    // A gauge over the edge of a window whose picture gives its size.
    write_file(folder + "/Panel.CFG", "[Window00]\nfile=board.bmp\ngauge00=a!b, 0, 40, 20, 20\n");
    auto over = panel_host::read_panel(file);
    ASSERT_TRUE(over.ok()) << over.error;
    EXPECT_EQ(over.layout.notes.back(), file +
                                            ":3: a!b fills 0,40 to 20,60, over the edge of its window (200x50): "
                                            "drawn clipped to the window, as the simulator draws it");
}

// Loads the panel that comes with the gauges and holds it to a stricter standard than the other
// panels here: no notes, nothing left out, and no problems while it runs.
TEST(PanelFile, ThePanelsLayoutPlacesEveryGaugeWhereItsLineSaysScaledToItsWidth) {
    auto read = panel_host::read_panel(PANEL_FILE);
    ASSERT_TRUE(read.ok()) << read.error;
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list. The same form is used below with the host's problems.
    EXPECT_TRUE(read.layout.notes.empty()) << read.layout.notes.front();
    PanelHost host;
    auto load = panel_host::load_panel(host, read.layout, GAUGE_MODULE_DIR);
    ASSERT_TRUE(load.ok()) << load.error;
    EXPECT_TRUE(load.reported.empty());
    ASSERT_EQ(load.placed.size(), 20u) << "seventeen on the main panel, three again in the pop-up";
    // Gauges are placed in panel order, so index 17 is the first one after the seventeen of the
    // main panel. It must be an instance of the tachometer already loaded there, not a second load
    // of the module.
    EXPECT_EQ(host.instance_of(load.placed[17].gauge), host.find_gauge("Kesk_Ravik_rpm_100"));
    // Gauge numbers follow the order of loading, so the lower number shows which of the two was
    // loaded first. Swapping their lines in the panel file would break this.
    EXPECT_LT(host.find_gauge("Kesk_Ravik_fs_100"), host.find_gauge("Kesk_Ravik_ts_100"))
        << "the fuel switch publishes selpos before the selector binds it";
    // Must come before the boxes are asked for: a line without a height takes it from the gauge's
    // background, which is known once the gauges have started.
    host.start();
    for (const auto& placed : load.placed) {
        SCOPED_TRACE(placed.line.module);
        EXPECT_EQ(host.module_name(placed.gauge), placed.line.module);
        EXPECT_EQ(host.gauge_name(placed.gauge), placed.line.gauge);
        auto box = panel_host::gauge_box(host, placed);
        EXPECT_EQ(box.x, placed.line.x);
        EXPECT_EQ(box.y, placed.line.y);
        EXPECT_EQ(box.width, placed.line.width);
        // The height keeps the background's proportions at the width the line gives. A background
        // of 300x300 placed 100 wide, for example, is 100 high.
        EXPECT_EQ(box.height,
                  host.background_height(placed.gauge) * placed.line.width / host.background_width(placed.gauge));
    }
    // An empty string means that no gauge is misplaced.
    EXPECT_EQ(panel_host::check_placement(host, read.layout, load.placed), "");
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
    host.stop();
}

// A module or a gauge that is not there leaves its gauge out, and the rest
// of the panel loads, as in the simulator; names match whatever their
// letter case.
TEST(PanelFile, AMissingModuleOrGaugeIsLeftOutAndTheRestLoads) {
    struct Case {
        std::string gauges;
        std::vector<std::string> loaded;    // the gauges' module names, in panel order
        // Starts only, since the reason a module fails to load can differ between platforms; the
        // row with probe_no_linkage asks for no more than the file and line.
        std::vector<std::string> reported;  // expected starts
    };
    const std::string dir = GAUGE_MODULE_DIR;
    const Case cases[] = {
        {"gauge00=Kesk_Ravik_spd_100!speed, 0, 0, 100\ngauge01=no_such_module!x, 0, 0, 10\n"
         "gauge02=Kesk_Ravik_alt_100!altimeter, 0, 0, 100\n",
         {"Kesk_Ravik_spd_100", "Kesk_Ravik_alt_100"},
         {"p.cfg:6: no module no_such_module in " + dir + "; the gauge is left out and the rest of the panel loads"}},
        {"gauge00=Kesk_Ravik_spd_100!spd, 0, 0, 100\ngauge01=Kesk_Ravik_alt_100!altimeter, 0, 0, 100\n",
         {"Kesk_Ravik_alt_100"},
         {"p.cfg:5: module Kesk_Ravik_spd_100 holds gauge 'speed', not 'spd'; the gauge is left out"}},
        {"gauge00=probe_no_linkage!probe, 0, 0, 10\ngauge01=Kesk_Ravik_spd_100!speed, 0, 0, 100\n",
         {"Kesk_Ravik_spd_100"},
         {"p.cfg:5: "}},
        {"gauge00=KESK_RAVIK_SPD_100!Speed, 0, 0, 100\ngauge01=kesk_ravik_alt_100!ALTIMETER, 0, 0, 100\n",
         {"Kesk_Ravik_spd_100", "Kesk_Ravik_alt_100"},
         {}},
    };
    for (const auto& c : cases) {
        auto read = panel_host::parse_panel(kHeader + c.gauges, "p.cfg");
        ASSERT_TRUE(read.ok()) << read.error;
        PanelHost host;
        auto load = panel_host::load_panel(host, read.layout, dir);
        // A gauge left out is reported but is no failure of the load, so ok() must hold in each
        // row.
        EXPECT_TRUE(load.ok()) << load.error;
        std::vector<std::string> loaded;
        for (const auto& placed : load.placed) loaded.push_back(host.module_name(placed.gauge));
        EXPECT_EQ(loaded, c.loaded) << c.gauges;
        // The counts are asserted first because the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(load.reported.size(), c.reported.size()) << c.gauges;
        for (std::size_t i = 0; i < c.reported.size(); ++i)
            EXPECT_EQ(load.reported[i].rfind(c.reported[i], 0), 0u) << load.reported[i];
    }
}

// A copy of a built module (and, natively, its bitmaps beside it) as
// `folder`/`name`.
void copy_module(const std::string& module, const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    const std::string from = std::string(GAUGE_MODULE_DIR) + "/" + module;
    fs::create_directories(folder);
    // Overwrites, so that a copy left by an earlier run does not make this one throw.
    fs::copy_file(from + panel_host::module_suffix(), folder + "/" + name + panel_host::module_suffix(),
                  fs::copy_options::overwrite_existing);
    // The bitmap folder takes the new name along with the module, because it is found by the
    // module's name beside it.
    if (fs::exists(from + ".bitmaps"))
        fs::copy(from + ".bitmaps", folder + "/" + name + ".bitmaps",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// A module in a folder below the gauges folder is looked for there, each
// part of the path in any letter case, written with either separator; a
// module of the same name in another folder is another module, and the
// same one listed again another instance.
TEST(PanelFile, AModuleInAFolderBelowTheGaugesFolderIsFoundThere) {
    // The folder is emptied before the copies are made, so that nothing from an earlier run can be
    // found where the test expects no module.
    const std::string dir = std::string(GAUGE_TEST_WORK_DIR) + "/below";
    std::filesystem::remove_all(dir);
    // Two different gauges are given the one name Stack, one in Radios and one directly in the
    // gauges folder. The gauge name found, speed or altimeter, then shows which file a line led
    // to.
    copy_module("Kesk_Ravik_spd_100", dir + "/Radios", "Stack");
    copy_module("Kesk_Ravik_alt_100", dir, "Stack");
    auto read = panel_host::parse_panel(kHeader +
                                            "gauge00=radios\\STACK!speed, 0, 0, 100\n"
                                            "gauge01=Stack!altimeter, 100, 0, 100\n"
                                            "gauge02=RADIOS/stack!speed, 200, 0, 100\n"
                                            "gauge03=Radios\\Nothing!speed, 300, 0, 100\n"
                                            "gauge04=Stack\\Radios!speed, 300, 0, 100\n",
                                        "p.cfg");
    ASSERT_TRUE(read.ok()) << read.error;
    PanelHost host;
    auto load = panel_host::load_panel(host, read.layout, dir);
    ASSERT_TRUE(load.ok()) << load.error;
    ASSERT_EQ(load.placed.size(), 3u);
    EXPECT_EQ(host.gauge_name(load.placed[0].gauge), "speed");
    EXPECT_EQ(host.gauge_name(load.placed[1].gauge), "altimeter");
    // The first and third lines differ in letter case and separator but lead to the same file, so
    // the third is an instance of the first. Comparing the names as written would load the module
    // twice.
    EXPECT_EQ(host.instance_of(load.placed[2].gauge), load.placed[0].gauge);
    // Stack\Radios fails although both names exist, since Stack is a module here and not a folder.
    // The reports keep the path as the panel line writes it.
    EXPECT_EQ(
        load.reported,
        (std::vector<std::string>{
            "p.cfg:8: no module Radios\\Nothing in " + dir + "; the gauge is left out and the rest of the panel loads",
            "p.cfg:9: no module Stack\\Radios in " + dir + "; the gauge is left out and the rest of the panel loads"}));
    // The path would lead back to the copy made above, so the empty answer comes from refusing the
    // .. part and not from a missing file. The next check does the same for a path that begins
    // with a separator: Radios does exist in the folder.
    EXPECT_EQ(panel_host::find_below(dir, "radios/../Radios/Stack" + std::string(panel_host::module_suffix())), "");
    EXPECT_EQ(panel_host::find_below(dir, "/Radios"), "");
}

// A gauge listed in two windows (a main-panel gauge and its enlarged
// pop-up copy) runs as two instances, as in the simulator: each has its own
// life cycle, size, clicks and element values, and they share the module's
// own data. So a needle that creeps in module data, the coolant's, creeps
// once per instance, twice per update; marks set on one airspeed
// indicator show on both.
TEST(PanelFile, AGaugeListedInTwoWindowsRunsAsTwoInstancesSharingTheModulesData) {
    // Each module is listed once in each window, with different sizes and places, and the coolant
    // gauge in other letter cases the second time. A second listing must be matched to the first
    // without regard to case, or the module would be loaded twice and its data not shared.
    const std::string windows =
        "[Window Titles]\nWindow00=Main\nWindow01=Engine\n"
        "[Window00]\nsize_mm=400,300\n"
        "gauge00=Kesk_Ravik_cw_100!water, 0, 0, 100\ngauge01=Kesk_Ravik_spd_100!speed, 100, 0, 100\n"
        "gauge02=Kesk_Ravik_thr_100!thr, 200, 0\n"
        "[Window01]\nsize_mm=400,300\n"
        "gauge00=kesk_ravik_cw_100!Water, 0, 0, 200\ngauge01=Kesk_Ravik_spd_100!speed, 200, 0, 200\n"
        "gauge02=Kesk_Ravik_thr_100!thr, 0, 200\n";
    const std::string once = "[Window00]\nsize_mm=400,300\ngauge00=Kesk_Ravik_cw_100!water, 0, 0, 100\n";
    // The coolant needle after the engine speed falls from 1200 to 600 rpm.
    auto creep = [](PanelHost& host, int gauge, int updates) {
        // The update at 1200 lets the gauge take in the higher speed before the fall. Without it
        // there would be nothing to creep down from.
        host.set_token(390, 1200);
        host.update();
        host.set_token(390, 600);
        host.update(updates);
        return host.element(gauge, 1)->value;
    };
    // Six updates of one instance make six calls of the needle's routine, the same number as three
    // updates of two instances. This value is the measure for the shared case below.
    double listed_once_after_six = 0;
    {
        // This host has a scope of its own and is gone before the second one loads the same
        // module, so the two runs do not mix.
        PanelHost host;
        auto load = panel_host::load_panel(host, panel_host::parse_panel(once, "p.cfg").layout, GAUGE_MODULE_DIR);
        ASSERT_EQ(load.placed.size(), 1u);
        host.start();
        listed_once_after_six = creep(host, load.placed[0].gauge, 6);
    }
    PanelHost host;
    auto read = panel_host::parse_panel(windows, "p.cfg");
    ASSERT_TRUE(read.ok()) << read.error;
    auto load = panel_host::load_panel(host, read.layout, GAUGE_MODULE_DIR);
    ASSERT_TRUE(load.ok()) << load.error;
    EXPECT_TRUE(load.reported.empty()) << load.reported.front();
    ASSERT_EQ(load.placed.size(), 6u);
    const int water = load.placed[0].gauge, speed = load.placed[1].gauge, thr = load.placed[2].gauge;
    const int water2 = load.placed[3].gauge, speed2 = load.placed[4].gauge, thr2 = load.placed[5].gauge;
    // Instances are counted as gauges with numbers of their own, so three modules listed twice
    // give six.
    EXPECT_EQ(host.gauge_count(), 6) << "three modules loaded once each, three instances";
    // -1 marks a gauge that is not an instance of another, which is how the first listing is told
    // from the later ones.
    EXPECT_EQ(host.instance_of(water), -1);
    EXPECT_EQ(host.instance_of(water2), water);
    EXPECT_EQ(host.module_name(water2), "Kesk_Ravik_cw_100");
    EXPECT_EQ(host.routines(water2).init, 0) << "the module's init ran once, for the first";
    EXPECT_EQ(host.passes(water2).query, 1) << "each instance is queried";
    host.start();
    EXPECT_EQ(panel_host::gauge_box(host, load.placed[0]).width, 100);
    EXPECT_EQ(panel_host::gauge_box(host, load.placed[3]).width, 200);
    EXPECT_EQ(host.passes(water2).install, 1);

    // Equal to the last digit because both runs take the same six steps. The second instance runs
    // last in each update and shows the sixth step; the first shows the fifth, so the two values
    // differ although the data behind them is shared.
    EXPECT_EQ(creep(host, water2, 3), listed_once_after_six) << "two instances creep twice per update";
    EXPECT_NE(host.element(water, 1)->value, host.element(water2, 1)->value)
        << "each instance shows what its own call of the routine gave";

    host.click(speed2, 300, 100);  // the upper right quarter: LowMark up
    host.update();
    // Only speed2 was clicked. The other indicator follows because the mark is kept in the
    // module's data, which both instances read on the update after the click.
    EXPECT_EQ(host.element(speed, 6)->value, host.element(speed2, 6)->value) << "one LowMark, the module's";
    EXPECT_EQ(host.routines(speed2).mouse, 1);
    EXPECT_EQ(host.routines(speed).mouse, 0) << "the click reached the instance clicked";
    // Drops events from the earlier clicks, so that the single event expected next can only come
    // from the throttle.
    host.clear_key_events();
    host.click(thr2, 30, 10);
    ASSERT_EQ(host.key_events().size(), 1u);
    EXPECT_EQ(host.key_events()[0].gauge, thr2) << "an event names the instance that sent it";

    // An instance goes out alone; its module stays with the first. The
    // first takes its instances with it.
    EXPECT_TRUE(host.unload(water2));
    EXPECT_FALSE(host.loaded(water2));
    EXPECT_TRUE(host.loaded(water));
    host.update();
    // One update at 1200, three at 600, one after the click and one after the unload make six. The
    // first instance missed none of them when the second was taken out.
    EXPECT_EQ(host.passes(water).update, 6);
    EXPECT_TRUE(host.unload(speed));
    EXPECT_FALSE(host.loaded(speed2));
    EXPECT_TRUE(host.loaded(thr) && host.loaded(thr2));
    // Deinit has run as often as init, so taking the module down with its instances neither
    // skipped its shutdown nor repeated it.
    EXPECT_EQ(host.routines(speed).deinit, host.routines(speed).init);
    EXPECT_FALSE(host.add_instance(speed).ok()) << "no instance of a gauge not loaded";
    host.stop();
    // The one problem comes from the attempt just above to add an instance of an unloaded gauge.
    // Unloading the gauges and stopping the host must add none.
    EXPECT_TRUE(host.problems().size() == 1u && host.problems()[0].find("is not loaded") != std::string::npos);
}

// A gauge whose line gives no height is found over its window's edge once
// its background is known: a note, and it is drawn clipped.
TEST(PanelFile, AGaugeTallerThanItsWindowIsFoundOnceItsBackgroundIsKnown) {
    // The line gives a width and no height, so the reader cannot yet tell that the gauge leaves
    // the window and writes no note.
    auto read = panel_host::parse_panel(kHeader + "gauge00=Kesk_Ravik_spd_100!speed, 0, 200, 150\n", "p.cfg");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_TRUE(read.layout.notes.empty()) << read.layout.notes.front();
    PanelHost host;
    auto load = panel_host::load_panel(host, read.layout, GAUGE_MODULE_DIR);
    ASSERT_TRUE(load.ok()) << load.error;
    host.start();
    // Reaching over the edge is not an error of placement. It is reported by the notes below, so a
    // caller must ask for both.
    EXPECT_EQ(panel_host::check_placement(host, read.layout, load.placed), "");
    // At 150 wide the gauge is also 150 high, so it ends at 200 + 150 = 350, past the window's
    // height of 300.
    EXPECT_EQ(panel_host::placement_notes(host, read.layout, load.placed),
              (std::vector<std::string>{"p.cfg:5: Kesk_Ravik_spd_100!speed fills 0,200 to 150,350, over the edge of "
                                        "its window (400x300): drawn clipped to the window, as the simulator draws "
                                        "it"}));
    host.stop();
}

// Where each window stands on the screen: window_size and window_pos as
// fractions of it, window_size_ratio, position, and the window's own size.
TEST(PanelFile, WindowsStandOnTheScreenWhereTheirKeysPutThem) {
    struct Case {
        std::string keys;
        panel_host::PixelBox box;  // on a screen of 1000 x 800, the window 400 x 200
    };
    // Positions 0 to 8 go row by row from the top left, so 7 is the bottom middle. With a ratio of
    // 1.0 the window is 1000 wide and 1000 * 200 / 400 = 500 high, which puts its top at 800 - 500
    // = 300. window_pos takes precedence over position, and window_size over window_size_ratio; a
    // window_size of one number keeps the proportions, 300 wide giving 150 high.
    const Case cases[] = {
        {"", {0, 0, 400, 200}},
        {"window_size_ratio=1.0\nposition=7\n", {0, 300, 1000, 500}},
        {"window_size_ratio=0.5\nposition=8\n", {500, 550, 500, 250}},
        {"position=4\n", {300, 300, 400, 200}},
        {"position=2\n", {600, 0, 400, 200}},
        {"window_pos=0.25,0.5\nwindow_size=0.5,0.25\n", {250, 400, 500, 200}},
        {"window_pos=0.1,0.1\nwindow_size=0.3\n", {100, 80, 300, 150}},
        {"window_pos=0.1,0.1\nposition=8\n", {100, 80, 400, 200}},
        {"window_size=0.3\nwindow_size_ratio=0.9\n", {0, 0, 300, 150}},
    };
    for (const auto& c : cases) {
        auto read = panel_host::parse_panel("[Window00]\nsize_mm=400,200\n" + c.keys, "p.cfg");
        ASSERT_TRUE(read.ok()) << read.error;
        auto box = panel_host::window_on_screen(read.layout.windows[0], 1000, 800);
        EXPECT_EQ((std::vector<int>{box.x, box.y, box.width, box.height}),
                  (std::vector<int>{c.box.x, c.box.y, c.box.width, c.box.height}))
            << c.keys;
    }
    // A window without a zorder counts as 0 and so falls between -1 and 5. Window02 is hidden and
    // the virtual cockpit is no screen window, so neither is in the plain list.
    auto read = panel_host::parse_panel(
        "[Window00]\nsize_mm=10,10\n[Window01]\nsize_mm=10,10\nzorder=5\n[Window02]\nsize_mm=10,10\nvisible=0\n"
        "[Window03]\nsize_mm=10,10\nzorder=-1\n[Vcockpit01]\npixel_size=10,10\n",
        "p.cfg");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(panel_host::screen_windows(read.layout), (std::vector<int>{3, 0, 1})) << "visible ones, by zorder";
    EXPECT_EQ(panel_host::screen_windows(read.layout, 2), (std::vector<int>{3, 0, 1, 2})) << "the opened one on top";
    // Opening a window that is already on the screen must not list it twice, or it would be drawn
    // twice.
    EXPECT_EQ(panel_host::screen_windows(read.layout, 1), (std::vector<int>{3, 0, 1}));
}

}  // namespace
