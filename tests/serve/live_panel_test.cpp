// The live panel without its network: what a page may send and how it is
// bounded, the frames of changed rectangles, the sound calls a page plays,
// and the whole panel driven as pages drive it, down to a recorded session
// that replays as a scenario to the same picture.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "render/png_file.h"
#include "scenario/scenario.h"
#include "serve/client_message.h"
#include "serve/frame_stream.h"
#include "serve/live_messages.h"
#include "serve/live_panel.h"
#include "serve/sound_calls.h"

namespace {

using namespace panel_host;

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

TEST(ClientMessage, ReadsEachFormAndRefusesEverythingElse) {
    using Kind = ClientMessage::Kind;
    struct Case {
        const char* text;
        bool ok;
        Kind kind;
    };
    const Case cases[] = {
        {"hello", true, Kind::Hello},
        {"hello gauge Kesk_Ravik_rpm_100", true, Kind::Hello},
        {"hello gauge Kesk_Ravik_rpm_100 300x200", true, Kind::Hello},
        {"down 10 -3", true, Kind::Down},
        {"  down   10 20 ", true, Kind::Down},
        {"up", true, Kind::Up},
        {"touch 10 20 24", true, Kind::Down},
        {"touch 10 20", false, Kind::Down},
        {"touch 10 20 0", false, Kind::Down},
        {"touch 10 20 513", false, Kind::Down},
        {"touch 10 20 2.5", false, Kind::Down},
        {"touch 10 20 24 1", false, Kind::Down},
        {"hover 0 0", true, Kind::Hover},
        {"hold 61 120.5", true, Kind::Hold},
        {"release 61", true, Kind::Release},
        {"night 1", true, Kind::Night},
        {"pause 0", true, Kind::Pause},
        {"step", true, Kind::Step},
        {"rate 60", true, Kind::Rate},
        {"save", true, Kind::Save},
        {"fly", true, Kind::Fly},
        {"fly now", false, Kind::Fly},
        {"window 1 1", true, Kind::Window},
        {"window 63 0", true, Kind::Window},
        {"window 64 1", false, Kind::Window},
        {"window -1 1", false, Kind::Window},
        {"window 1", false, Kind::Window},
        {"window 1 2", false, Kind::Window},
        {"window ENGINE_PANEL 1", false, Kind::Window},
        {"window 1 1 1", false, Kind::Window},
        {"", false, Kind::Hello},
        {"hello panel", false, Kind::Hello},
        {"hello gauge ../etc", false, Kind::Hello},
        {"hello gauge .hidden", false, Kind::Hello},
        {"hello gauge x 0x10", false, Kind::Hello},
        {"hello gauge x 5000x10", false, Kind::Hello},
        {"down 10", false, Kind::Down},
        {"down 10 20 30", false, Kind::Down},
        {"down 1e3 2", false, Kind::Down},
        {"down 65537 0", false, Kind::Down},
        {"down 0x10 0", false, Kind::Down},
        {"up now", false, Kind::Up},
        {"hold 61", false, Kind::Hold},
        {"hold 61 nan", false, Kind::Hold},
        {"hold 61 inf", false, Kind::Hold},
        {"hold 61 0x1p3", false, Kind::Hold},  // a value is decimal
        {"hold 61 -0X10", false, Kind::Hold},
        {"hello gauge x 300X200", false, Kind::Hello},  // one form of a size: a lower-case x
        {"hold 0 1", false, Kind::Hold},
        {"hold -5 1", false, Kind::Hold},
        {"night 2", false, Kind::Night},
        {"rate 0.5", false, Kind::Rate},
        {"rate 61", false, Kind::Rate},
        // A word past a command's last is refused, whatever the command.
        {"hello x", false, Kind::Hello},
        {"hello gauge Kesk_Ravik_rpm_100 300x200 junk", false, Kind::Hello},
        {"hover 1 2 3", false, Kind::Hover},
        {"hold 61 100 junk", false, Kind::Hold},
        {"hold 61 100 200", false, Kind::Hold},
        {"release", false, Kind::Release},
        {"release 61 62", false, Kind::Release},
        {"release 61 junk", false, Kind::Release},
        {"night 1 1", false, Kind::Night},
        {"pause 0 junk", false, Kind::Pause},
        {"step 1", false, Kind::Step},
        {"save now", false, Kind::Save},
        {"rate 10 20", false, Kind::Rate},
        {"launch", false, Kind::Hello},
        {"down\t1 2", false, Kind::Down},
        {"down 1 2\n", false, Kind::Down},
    };
    for (const auto& c : cases) {
        ParsedMessage parsed = parse_client_message(c.text);
        EXPECT_EQ(parsed.ok(), c.ok) << "\"" << c.text << "\": " << parsed.error;
        if (c.ok && parsed.ok()) {
            EXPECT_EQ(static_cast<int>(parsed.message.kind), static_cast<int>(c.kind)) << c.text;
        }
        if (!c.ok) {
            EXPECT_FALSE(parsed.error.empty()) << c.text;
        }
    }
    ParsedMessage sized = parse_client_message("hello gauge Kesk_Ravik_rpm_100 300x200");
    EXPECT_EQ(sized.message.gauge, "Kesk_Ravik_rpm_100");
    EXPECT_EQ(sized.message.width, 300);
    EXPECT_EQ(sized.message.height, 200);
    ParsedMessage opened = parse_client_message("window 1 1");
    EXPECT_EQ(opened.message.window, 1);
    EXPECT_TRUE(opened.message.on);
    ParsedMessage point = parse_client_message("down 10 -3");
    EXPECT_EQ(point.message.x, 10);
    EXPECT_EQ(point.message.y, -3);
    EXPECT_EQ(point.message.reach, 0);
    ParsedMessage touch = parse_client_message("touch 7 -2 24");
    EXPECT_EQ(touch.message.x, 7);
    EXPECT_EQ(touch.message.y, -2);
    EXPECT_EQ(touch.message.reach, 24);
    // One byte over the limit is refused before anything else is read.
    EXPECT_FALSE(parse_client_message(std::string(kMaxClientMessage + 1, ' ')).ok());
    EXPECT_TRUE(parse_client_message("step" + std::string(kMaxClientMessage - 4, ' ')).ok());
}

// ---------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------

void set_pixel(Image& image, int x, int y, std::uint32_t premultiplied) {
    // Writes one 32-bit pixel straight into the pixman buffer, alpha in the top byte and the
    // colours already multiplied by it. Nothing checks x and y, so a caller has to stay inside the
    // picture.
    auto* data = reinterpret_cast<std::uint8_t*>(pixman_image_get_data(image.get()));
    // The stride is counted in bytes and may be larger than four times the width, so the row
    // offset is taken from pixman and not worked out from the width.
    std::memcpy(data + y * pixman_image_get_stride(image.get()) + x * 4, &premultiplied, 4);
}

TEST(FrameStream, SendsTheTilesThatChangedJoinedAlongARow) {
    Image before(100, 70), after(100, 70);
    EXPECT_TRUE(changed_rects(before, after).empty());
    // Tiles (0,0) and (1,0) touch: one rectangle; tile (3,2) is cut at the
    // picture's edge (100 = 3 * 32 + 4, 70 = 2 * 32 + 6).
    set_pixel(after, 5, 5, 0xFF102030);
    set_pixel(after, 40, 31, 0xFF102030);
    set_pixel(after, 99, 69, 0xFF102030);
    std::vector<PixelBox> expected = {{0, 0, 64, 32}, {96, 64, 4, 6}};
    EXPECT_EQ(changed_rects(before, after), expected);
    // No earlier picture, or another size: everything.
    EXPECT_EQ(changed_rects(Image(), after), (std::vector<PixelBox>{{0, 0, 100, 70}}));
    EXPECT_EQ(changed_rects(Image(50, 70), after), (std::vector<PixelBox>{{0, 0, 100, 70}}));
}

TEST(FrameStream, MessageCarriesStraightPixelsOfEachRectangle) {
    Image picture(40, 3);
    set_pixel(picture, 33, 1, 0x80400000);  // half covered, red 0x40 premultiplied: straight 0x80
    set_pixel(picture, 34, 1, 0xFF0A0B0C);
    std::string m = frame_message(picture, {PixelBox{32, 0, 8, 3}}, 0x01020304, false);
    ASSERT_EQ(m.size(), kFrameHeaderBytes + kRectHeaderBytes + 8 * 3 * 4);
    auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(m[i])); };
    EXPECT_EQ(byte(0), unsigned('F'));
    EXPECT_EQ(byte(1), 0u);
    EXPECT_EQ(byte(2) | byte(3) << 8, 40u);
    EXPECT_EQ(byte(4) | byte(5) << 8, 3u);
    EXPECT_EQ(byte(6) | byte(7) << 8, 1u);
    EXPECT_EQ(byte(8) | byte(9) << 8 | byte(10) << 16 | byte(11) << 24, 0x01020304u);
    EXPECT_EQ(byte(12) | byte(13) << 8, 32u);
    EXPECT_EQ(byte(18) | byte(19) << 8, 3u);
    std::size_t pixels = kFrameHeaderBytes + kRectHeaderBytes;
    std::size_t half = pixels + (1 * 8 + 1) * 4, opaque = half + 4;
    EXPECT_EQ(byte(half), 0x80u);  // 0x40 * 255 / 0x80, rounded
    EXPECT_EQ(byte(half + 1), 0u);
    EXPECT_EQ(byte(half + 3), 0x80u);
    EXPECT_EQ(byte(opaque), 0x0Au);
    EXPECT_EQ(byte(opaque + 1), 0x0Bu);
    EXPECT_EQ(byte(opaque + 2), 0x0Cu);
    EXPECT_EQ(byte(opaque + 3), 0xFFu);
    EXPECT_EQ(byte(pixels + 3), 0u);  // transparent stays transparent
}

// A page's side of the frames, as the format reads: the straight RGBA it
// shows, a full or plain frame's rectangles copied in, a difference's XORed
// in. False for a message that is not one whole, or a difference at a size
// the page does not show.
struct PageCopy {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    bool take(const std::string& m) {
        auto at = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(m[i])); };
        auto u16 = [&](std::size_t i) { return static_cast<int>(at(i) | at(i + 1) << 8); };
        if (m.size() < kFrameHeaderBytes || at(0) != 'F') return false;
        const bool difference = (at(1) & kFrameDifference) != 0;
        const int w = u16(2), h = u16(4);
        if (w != width || h != height) {
            if (difference) return false;
            width = w;
            height = h;
            rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
        }
        std::size_t i = kFrameHeaderBytes;
        for (int r = 0; r < u16(6); ++r) {
            if (i + kRectHeaderBytes > m.size()) return false;
            const int x = u16(i), y = u16(i + 2), rw = u16(i + 4), rh = u16(i + 6);
            i += kRectHeaderBytes;
            if (x + rw > width || y + rh > height || i + static_cast<std::size_t>(rw) * rh * 4 > m.size()) return false;
            for (int row = y; row < y + rh; ++row)
                for (int b = 0; b < rw * 4; ++b, ++i) {
                    std::uint8_t& shown = rgba[(static_cast<std::size_t>(row) * width + x) * 4 + b];
                    shown = difference ? shown ^ static_cast<std::uint8_t>(m[i]) : static_cast<std::uint8_t>(m[i]);
                }
        }
        return i == m.size();
    }
};

// The straight RGBA of a picture, from the plain frame of it whole.
std::vector<std::uint8_t> straight_pixels(const Image& picture) {
    PageCopy page;
    EXPECT_TRUE(page.take(frame_message(picture, {PixelBox{0, 0, picture.width(), picture.height()}}, 0, true)));
    return page.rgba;
}

TEST(FrameStream, ADifferenceBringsThePageFromThePictureItShowsToTheNewOneExactly) {
    // 100 x 70: tiles of 32 and the cut ones at the right and bottom edges.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> pixels;  // changed to `colour`
        std::uint32_t colour;
        bool all;             // every pixel changed
        std::size_t nonzero;  // bytes of the difference that are not zero: R, G, B and A of each pixel that differ
    };
    const Case cases[] = {
        {"unchanged", {}, 0, false, 0},
        {"one pixel, opaque", {{5, 5}}, 0xFF102030, false, 3},
        {"one pixel, half covered", {{40, 31}}, 0x80400000, false, 3},
        {"the edge tiles' last pixels", {{99, 0}, {0, 69}, {99, 69}}, 0xFF0A0B0C, false, 9},
        {"every pixel", {}, 0xFF204060, true, 0},
    };
    Image before(100, 70);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 100; ++x) set_pixel(before, x, y, 0xFF000000u | static_cast<std::uint32_t>(x * 2 + y));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image after = before.copy();
        for (auto [x, y] : c.pixels) set_pixel(after, x, y, c.colour);
        if (c.all)
            for (int y = 0; y < 70; ++y)
                for (int x = 0; x < 100; ++x) set_pixel(after, x, y, c.colour);
        PageCopy page;
        ASSERT_TRUE(page.take(frame_message(before, {PixelBox{0, 0, 100, 70}}, 1, true)));
        std::vector<PixelBox> rects = changed_rects(before, after);
        std::string m = difference_message(before, after, rects, 2);
        EXPECT_EQ(static_cast<unsigned char>(m[1]), kFrameDifference);
        ASSERT_TRUE(page.take(m));
        EXPECT_EQ(page.rgba, straight_pixels(after));
        std::size_t nonzero = 0, at = kFrameHeaderBytes;
        for (const PixelBox& r : rects) {
            at += kRectHeaderBytes;
            for (std::size_t end = at + static_cast<std::size_t>(r.width) * r.height * 4; at < end; ++at)
                nonzero += m[at] != 0;
        }
        // Headers aside, a difference is zero wherever a pixel stayed.
        if (!c.all) {
            EXPECT_EQ(nonzero, c.nonzero);
        }
    }
}

TEST(FrameStream, ADifferenceHoldsOnlyAtTheSizeThePageShows) {
    Image small(40, 30), large(50, 30);
    set_pixel(large, 45, 3, 0xFF112233);
    PageCopy page;
    ASSERT_TRUE(page.take(frame_message(small, {PixelBox{0, 0, 40, 30}}, 1, true)));
    EXPECT_FALSE(page.take(difference_message(large, large, {PixelBox{32, 0, 18, 30}}, 2)));
    // The full frame of the new size is taken whatever the page showed.
    ASSERT_TRUE(page.take(frame_message(large, {PixelBox{0, 0, 50, 30}}, 3, true)));
    EXPECT_EQ(page.rgba, straight_pixels(large));
}

// ---------------------------------------------------------------------------
// Sound calls
// ---------------------------------------------------------------------------

TEST(SoundCalls, APlayedHandleNamesTheWavItsLoadGave) {
    // Both variables are carried from row to row, as wav_of learns handles from the load lines and
    // looks them up for later plays. The rows therefore depend on their order.
    std::map<unsigned, std::string> handles;
    unsigned loads = 0;
    struct Case {
        const char* line;
        const char* wav;
    };
    // Handles are worked out by counting the loads that succeeded, from 257 (0x101) up. The failed
    // load takes no number, so the next good one gets 258. The very long handle begins with the
    // digits 258 but doesn't fit 32 bits, and it must not be taken for that handle. GaugePlaySound
    // names its file directly, without a handle.
    const Case cases[] = {
        {"FSSound SoundLoad handle=0 path=SOUND\\Kesk_Ravik_sw2.wav -> 1", ""},  // 0x101
        {"FSSound SoundLoad handle=0 path=SOUND\\missing.wav -> 0", ""},         // failed: no handle
        {"FSSound SoundLoad handle=0 path=SOUND\\Kesk_Ravik_sw1.wav -> 1", ""},  // 0x102
        {"FSSound SoundPrepare handle=257 arg=0", ""},
        {"FSSound SoundPlay handle=258 arg=0 -> 1", "Kesk_Ravik_sw1.wav"},
        {"FSSound SoundPlay handle=257 arg=0 -> 1", "Kesk_Ravik_sw2.wav"},
        {"FSSound SoundPlay handle=999 arg=0 -> 1", ""},
        {"FSSound SoundPlay handle=2589999999999 arg=0 -> 1", ""},
        {"GaugeSound GaugePlaySound SOUND/bell.wav 0", "bell.wav"},
        {"GaugeSound GaugeStopSound SOUND/bell.wav", ""},
    };
    // An empty result means that the line plays nothing, which is right for loads, prepares, stops
    // and unknown handles.
    for (const auto& c : cases) EXPECT_EQ(SoundCalls::wav_of(c.line, handles, loads), c.wav) << c.line;
}

// ---------------------------------------------------------------------------
// The whole panel
// ---------------------------------------------------------------------------

LiveSetup panel_setup() {
    // The clock starts at a fixed ten hours, given in seconds, so that what the gauges show
    // doesn't depend on when the tests are run.
    LiveSetup setup;
    setup.panel_file = PANEL_FILE;
    setup.module_dir = GAUGE_MODULE_DIR;
    setup.sound_dir = SOUND_DIR;
    setup.clock_start_s = 10 * 3600;
    return setup;
}

// A point of a gauge's background as a point of the whole panel's picture.
std::pair<int, int> panel_point(const LivePanel& live, const std::string& module, int x, int y) {
    // The first listing of the module is used. A module listed twice on the panel therefore yields
    // a point on its first instance only.
    for (std::size_t i = 0; i < live.placed().size(); ++i) {
        if (live.placed()[i].line.module != module) continue;
        // placed() and placements() run in step: the same index means the same gauge in both.
        const Placement& p = live.placements()[i];
        // Doubling both sides of the fraction keeps the half pixel in whole numbers. On a
        // background 200 wide drawn 100 wide, point 50 gives (2 * 50 + 1) * 100 / 400 = 25 pixels
        // from the gauge's left edge.
        int bw = live.host().background_width(p.gauge), bh = live.host().background_height(p.gauge);
        // The middle of the panel pixel that maps onto the background point.
        return {p.x + (2 * x + 1) * p.width / (2 * bw), p.y + (2 * y + 1) * p.height / (2 * bh)};
    }
    // ADD_FAILURE records the failure but doesn't leave the function, so a point still has to be
    // returned and the test runs on with it.
    ADD_FAILURE() << "no gauge " << module;
    return {0, 0};
}

struct LiveFixture : ::testing::Test {
    void SetUp() override {
        LivePanelOpen opened = LivePanel::open(panel_setup());
        ASSERT_TRUE(opened.ok()) << opened.error;
        live = std::move(opened.panel);
    }
    void press(const std::string& module, int x, int y, int client = 1) {
        auto [px, py] = panel_point(*live, module, x, y);
        ASSERT_TRUE(live->queue(PointerInput{PointerInput::Kind::Down, live->panel_view(), px, py, client}));
    }
    void release(int client = 1) {
        ASSERT_TRUE(live->queue(PointerInput{PointerInput::Kind::Up, live->panel_view(), 0, 0, client}));
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) live->tick();
    }
    std::string log() {
        std::string text;
        for (const auto& line : live->take_log()) text += line + "\n";
        return text;
    }
    std::unique_ptr<LivePanel> live;
};

TEST_F(LiveFixture, APressReachesTheGaugeOnceLoggedWithItsSound) {
    log();
    live->take_sounds();
    // The magneto's right half: one position up, M1 on.
    press("Kesk_Ravik_magsw_100", 250, 150);
    release();
    ticks(2);
    std::string lines = log();
    EXPECT_NE(lines.find("Kesk_Ravik_magsw_100 key 65635:"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("key 65635", lines.find("key 65635") + 1), std::string::npos) << "one press, one event";
    EXPECT_NE(lines.find("sound FSSound SoundPlay"), std::string::npos) << lines;
    EXPECT_NE(lines.find("-> 1 (Kesk_Ravik_sw1.wav)\n"), std::string::npos) << "the play names its file: " << lines;
    EXPECT_EQ(live->take_sounds(), std::vector<std::string>{"Kesk_Ravik_sw1.wav"});
    EXPECT_EQ(live->host().token(sim_token::MagnetoM1), 1.0);
    EXPECT_EQ(live->host().token(sim_token::MagnetoM2), 0.0);
    HoverAnswer over = [&] {
        auto [px, py] = panel_point(*live, "Kesk_Ravik_magsw_100", 250, 150);
        return live->hover(live->panel_view(), px, py);
    }();
    EXPECT_EQ(over.cursor, CursorUpArrow);
    EXPECT_EQ(over.tooltip, "Magneto switch");
    // The right half is the table's first child row, the left half its second.
    EXPECT_EQ(over.module, "Kesk_Ravik_magsw_100");
    EXPECT_EQ(over.row, 0);
    auto [lx, ly] = panel_point(*live, "Kesk_Ravik_magsw_100", 70, 150);
    EXPECT_EQ(live->hover(live->panel_view(), lx, ly).row, 1);
    // The magneto's face outside both halves: the gauge, but no row.
    auto [ex, ey] = panel_point(*live, "Kesk_Ravik_magsw_100", 2, 2);
    HoverAnswer edge = live->hover(live->panel_view(), ex, ey);
    EXPECT_EQ(edge.module, "Kesk_Ravik_magsw_100");
    EXPECT_EQ(edge.row, -1);
    HoverAnswer outside = live->hover(live->panel_view(), 1, 1);
    EXPECT_EQ(outside.cursor, CursorNone);  // the window's own background
    EXPECT_EQ(outside.module, "");
    EXPECT_EQ(outside.row, -1);
    EXPECT_EQ(
        hover_message(over),
        "{\"t\":\"hover\",\"cursor\":1,\"tooltip\":\"Magneto switch\",\"module\":\"Kesk_Ravik_magsw_100\",\"row\":0}");
}

TEST_F(LiveFixture, TheHelloNamesEveryKeyEventTheGaugesSend) {
    // The page's event log names each event by the hello's table.
    const std::string hello = hello_message(*live, 1, live->panel_view(), false);
    for (const auto& [number, name] : std::vector<std::pair<int, std::string>>{
             {65598, "throttle up"}, {65634, "magneto down"}, {65931, "crank turns engine"}, {65957, "fuel left tank"}})
        EXPECT_NE(hello.find("{\"number\":" + std::to_string(number) + ",\"name\":\"" + name + "\""), std::string::npos)
            << number << " in " << hello.substr(0, 400);
}

TEST_F(LiveFixture, EveryCursorTheControlsShowIsNamedInTheHello) {
    // The page has no cursor ids of its own: it shows the names the hello
    // gives, and its default for any id they leave out.
    std::set<int> shown;
    const ViewKey view = live->panel_view();
    for (int y = 0; y < view.height; y += 2)
        for (int x = 0; x < view.width; x += 2) shown.insert(live->hover(view, x, y).cursor);
    shown.erase(CursorNone);
    EXPECT_EQ(shown, (std::set<int>{CursorUpArrow, CursorDownArrow, CursorHand})) << "the controls' cursors";
    const std::string hello = hello_message(*live, 1, view, false);
    const auto from = hello.find("\"cursors\":{");
    ASSERT_NE(from, std::string::npos) << hello;
    const std::string table = hello.substr(from, hello.find('}', from) - from + 1);
    // The entry of a cursor id in the table: its key and, given, its name.
    auto entry = [](int cursor, const std::string& name) {
        std::string text = "\"";
        text.append(std::to_string(cursor)).append("\":\"").append(name);
        return name.empty() ? text : text.append("\"");
    };
    for (int cursor : shown) EXPECT_NE(table.find(entry(cursor, "")), std::string::npos) << table;
    EXPECT_NE(table.find(entry(CursorUpArrow, "n-resize")), std::string::npos) << table;
    EXPECT_NE(table.find(entry(CursorHand, "pointer")), std::string::npos) << table;
}

// A finger is wider than the small areas of the levers on a phone: its
// press reaches the nearest clickable area within its reach when it lands
// in none, and a point within an area stays that area's.
TEST_F(LiveFixture, AFingerReachesTheNearestClickableAreaWithinItsReach) {
    const ViewKey view = live->panel_view();
    // The levers' key events one press and release gave, without their
    // update numbers (the other gauges send theirs as they run).
    auto events_of = [&](int x, int y, int reach) {
        log();
        EXPECT_TRUE(live->queue(PointerInput{PointerInput::Kind::Down, view, x, y, 1, reach}));
        live->tick();
        release();
        live->tick();
        std::string keys;
        for (const auto& line : live->take_log())
            if (line.find("_thr_100 key ") != std::string::npos || line.find("_Mix_100 key ") != std::string::npos)
                keys += line.substr(line.find(": ") + 2) + "\n";
        return keys;
    };
    auto clicked = [&](const std::string& module, int x, int y) {
        auto [px, py] = panel_point(*live, module, x, y);
        return events_of(px, py, 0);
    };
    const std::string throttle_up = clicked("Kesk_Ravik_thr_100", 50, 10);
    const std::string throttle_down = clicked("Kesk_Ravik_thr_100", 50, 80);
    const std::string mixture_up = clicked("Kesk_Ravik_Mix_100", 50, 10);
    ASSERT_FALSE(throttle_up.empty());
    ASSERT_NE(throttle_up, throttle_down);
    ASSERT_NE(throttle_up, mixture_up);

    // The throttle's box in the view, and the mixture's to its right.
    auto box_of = [&](const std::string& module) {
        for (std::size_t i = 0; i < live->placed().size(); ++i)
            if (live->placed()[i].line.module == module) return live->placements()[i];
        ADD_FAILURE() << "no gauge " << module;
        return Placement{};
    };
    const Placement thr = box_of("Kesk_Ravik_thr_100"), mix = box_of("Kesk_Ravik_Mix_100");
    const int gap = mix.x - (thr.x + thr.width);
    ASSERT_GE(gap, 4) << "the levers stand apart";
    const int upper = thr.y + thr.height / 6;
    const int lower_row = panel_point(*live, "Kesk_Ravik_thr_100", 50, 60).second;
    // The rows below both areas, still in the throttle's box.
    const int below = panel_point(*live, "Kesk_Ravik_thr_100", 50, 102).second;
    struct Case {
        const char* what;
        int x, y, reach;
        std::string expected;
    };
    const Case cases[] = {
        {"left of the throttle, within reach", thr.x - 15, upper, 20, throttle_up},
        {"left of the throttle, beyond reach", thr.x - 15, upper, 10, ""},
        {"left of the throttle, a pointer", thr.x - 15, upper, 0, ""},
        {"just right of the throttle: it is nearer", thr.x + thr.width, upper, 20, throttle_up},
        {"just left of the mixture: it is nearer", mix.x - 1, upper, 20, mixture_up},
        {"in the throttle's lower area near the upper", thr.x + thr.width / 2, lower_row, 20, throttle_down},
        {"below both areas, the lower nearer", thr.x + thr.width / 2, below, 20, throttle_down},
    };
    for (const Case& c : cases) EXPECT_EQ(events_of(c.x, c.y, c.reach), c.expected) << c.what;
}

TEST_F(LiveFixture, AHeldPressRepeatsUntilItsOwnClientLetsGo) {
    // The throttle's upper box, held by client 1.
    press("Kesk_Ravik_thr_100", 50, 10, 1);
    // A single press is queued; any opening beyond its first step comes from the repeats that run
    // while the ticks pass.
    ticks(12);
    double opened = live->host().token(sim_token::Throttle);
    EXPECT_GT(opened, 0.05) << "the host repeats a held press";
    // Another client's letting go, or vanishing, leaves the button held.
    release(2);
    // Client 3 never pressed anything. The throttle must go on opening through both calls, since
    // the button belongs to client 1.
    live->client_gone(3);
    ticks(8);
    double later = live->host().token(sim_token::Throttle);
    EXPECT_GT(later, opened);
    // The holder vanishing lets go.
    live->client_gone(1);
    // The release may still have to pass through an update, so two ticks go by before the throttle
    // is read. From then on twelve more ticks, as many as opened it before, must leave it exactly
    // where it was.
    ticks(2);
    double released = live->host().token(sim_token::Throttle);
    ticks(12);
    EXPECT_EQ(live->host().token(sim_token::Throttle), released);
}

TEST_F(LiveFixture, AFloodIsBoundedAndCountedAndThePanelRunsOn) {
    int before = live->update_number();
    auto [px, py] = panel_point(*live, "Kesk_Ravik_thr_100", 50, 80);
    // No tick runs inside the loop below, so nothing drains: the queue fills to its limit and the
    // last 40 inputs are turned away and counted.
    std::size_t accepted = 0;
    for (std::size_t i = 0; i < kMaxQueuedInputs + 40; ++i)
        accepted += live->queue(PointerInput{PointerInput::Kind::Down, live->panel_view(), px, py, 1}) ? 1 : 0;
    EXPECT_EQ(accepted, kMaxQueuedInputs);
    EXPECT_EQ(live->dropped_inputs(), 40);
    live->tick();
    EXPECT_EQ(live->update_number(), before + 1) << "an update per tick, however much waits";
    // One tick has already run. With the quotient's ticks on top the queue is emptied even if the
    // division leaves a remainder: 10 inputs at 3 an update would need 4 updates, and 1 + 10 / 3 =
    // 4.
    ticks(static_cast<int>(kMaxQueuedInputs / kInputsPerUpdate));
    EXPECT_EQ(live->update_number(), before + 1 + static_cast<int>(kMaxQueuedInputs / kInputsPerUpdate));
    EXPECT_TRUE(live->queue(PointerInput{PointerInput::Kind::Up, live->panel_view(), 0, 0, 1})) << "drained";
}

TEST_F(LiveFixture, AHandSetValueWinsUntilReleased) {
    // A refusal is reported by the return value, both for a number outside the slider's range and
    // for a token that has no slider.
    EXPECT_FALSE(live->hold_value(sim_token::Airspeed, 5000.0)) << "beyond the slider";
    EXPECT_FALSE(live->hold_value(12345, 1.0)) << "no slider";
    ASSERT_TRUE(live->hold_value(sim_token::Airspeed, 120.0));
    ticks(3);
    EXPECT_EQ(live->host().token(sim_token::Airspeed), 120.0);
    // The token is set behind the panel's back between ticks. The held value is written again
    // during the next tick, so the change doesn't last beyond it.
    live->host().set_token(sim_token::Airspeed, 10.0);  // anything else setting it is overruled
    ticks(1);
    EXPECT_EQ(live->host().token(sim_token::Airspeed), 120.0);
    live->release_value(sim_token::Airspeed);
    // Only the list of holds is checked here; what the token shows afterwards is up to the model.
    EXPECT_TRUE(live->held_values().empty());
}

TEST_F(LiveFixture, ViewsAreTheRenderersPicturesWithinBounds) {
    press("Kesk_Ravik_magsw_100", 250, 150);
    release();
    ticks(3);
    LivePicture shown = live->picture(live->panel_view());
    const Image& drawn = shown.image;
    ASSERT_FALSE(drawn.empty()) << shown.error;
    // The pilot's screen, 1024 x 768 unless told otherwise: the main
    // window (1024 x 640) at the bottom under the sky (the engine
    // instruments' pop-up starts closed).
    EXPECT_EQ(drawn.width(), 1024);
    EXPECT_EQ(drawn.height(), 768);
    EXPECT_EQ(pixels_differing(drawn, live->full_picture(live->panel_view()).image), 0);
    auto rpm = live->gauge_view("Kesk_Ravik_rpm_100", 300, 300);
    ASSERT_TRUE(rpm);
    const Image& gauge = live->picture(*rpm).image;
    EXPECT_EQ(gauge.width(), 300);
    EXPECT_EQ(pixels_differing(gauge, live->full_picture(*rpm).image), 0);
    EXPECT_FALSE(live->gauge_view("Kesk_Ravik_rpm_100", 0, 10));
    EXPECT_FALSE(live->gauge_view("Kesk_Ravik_rpm_100", 5000, 5000));
    EXPECT_FALSE(live->gauge_view("no_such_module", 0, 0));
    // Gauge views are bounded: the rpm gauge at 300 is one. The whole
    // panel's view is not one of them: it is drawn whatever they hold.
    std::vector<ViewKey> gauges = {*rpm};
    for (std::size_t n = 1; n < kMaxViews; ++n) {
        gauges.push_back(*live->gauge_view("Kesk_Ravik_rpm_100", 100 + int(n), 100));
        EXPECT_FALSE(live->picture(gauges.back()).image.empty()) << n;
    }
    LivePicture one_too_many = live->picture(*live->gauge_view("Kesk_Ravik_rpm_100", 99, 99));
    EXPECT_TRUE(one_too_many.image.empty());
    EXPECT_NE(one_too_many.error.find("too many gauge views"), std::string::npos) << one_too_many.error;
    live->forget_views(gauges);
    EXPECT_FALSE(live->picture(live->panel_view()).image.empty()) << "the panel beside the gauge views";
    live->forget_views({live->panel_view()});
    EXPECT_FALSE(live->picture(*live->gauge_view("Kesk_Ravik_rpm_100", 99, 99)).image.empty()) << "room again";
    auto own = live->gauge_view("Kesk_Ravik_rpm_100", 0, 0);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->width, 200) << "its width on the panel";
    // Night darkens the window's colour with the gauges: a point of the
    // main window (its top edge at 768 - 640) where no gauge lies.
    std::uint32_t day = live->picture(live->panel_view()).image.pixel(1, 768 - 640 + 2);
    live->set_night(true);
    std::uint32_t night = live->picture(live->panel_view()).image.pixel(1, 768 - 640 + 2);
    EXPECT_EQ(day & 0xFFFFFF, 0x2E2822u);  // background_color=46,40,34
    EXPECT_EQ(night & 0xFFFFFF, (46u * 96 / 255) << 16 | (40u * 96 / 255) << 8 | (34u * 96 / 255));
}

// The engine instruments' pop-up starts closed, as the panel file says
// (visible=0), and opens and closes from the page: its picture over the
// screen and its gauges under the pointer while open, the screen as it was
// once closed again.
TEST_F(LiveFixture, APopUpThePanelFileHidesOpensAndClosesFromThePage) {
    const int engine = find_window(live->layout(), "ENGINE_PANEL");
    ASSERT_EQ(engine, 1);
    EXPECT_TRUE(live->window_open(0));
    EXPECT_FALSE(live->window_open(engine));
    ticks(2);
    std::string hello = hello_message(*live, 1, live->panel_view(), false);
    EXPECT_NE(hello.find(R"({"index":1,"section":"Window01","title":"Engine Instruments","ident":"ENGINE_PANEL",)"
                         R"("key":2,"x":614,"y":0,"width":410,"height":178,"panel_width":600,"panel_height":260})"),
              std::string::npos)
        << hello;
    auto windows_of = [&] {
        std::string state = state_message(*live, ServerCounts{});
        auto at = state.find("\"windows\":");
        return at == std::string::npos ? state : state.substr(at, state.find(']', at) - at + 1);
    };
    EXPECT_EQ(windows_of(), R"("windows":[0])");
    // A point of the pop-up's tachometer (its top-left corner at 0.60 of
    // the screen's width, 0.40 of it wide): the sky while it is closed.
    const int px = 1024 * 60 / 100 + 60, py = 60;
    EXPECT_EQ(live->hover(live->panel_view(), px, py).cursor, -1);
    Image closed = live->picture(live->panel_view()).image.copy();
    ASSERT_TRUE(live->set_window(engine, true));
    EXPECT_EQ(windows_of(), R"("windows":[0,1])");
    const Image& open = live->picture(live->panel_view()).image;
    EXPECT_GT(pixels_differing(closed, open), 1000);
    EXPECT_EQ(pixels_differing(open, live->full_picture(live->panel_view()).image), 0);
    EXPECT_NE(closed.pixel(px, py), open.pixel(px, py));
    ASSERT_TRUE(live->set_window(engine, false));
    EXPECT_EQ(pixels_differing(closed, live->picture(live->panel_view()).image), 0) << "the screen as it was";
    EXPECT_FALSE(live->set_window(7, true)) << "no such window";
    EXPECT_FALSE(live->set_window(-1, true));
}

// The model's phase as the page shows it, and the session's word, which
// another start of the server does not give.
TEST_F(LiveFixture, ThePhaseAndTheSessionAreInTheState) {
    EXPECT_EQ(live->phase(), "on the ground");
    live->fly();
    ticks(1);
    EXPECT_EQ(live->phase(), "take-off armed") << "the engine stands: the take-off waits for it";
    std::string state = state_message(*live, ServerCounts{});
    EXPECT_NE(state.find(R"("phase":"take-off armed")"), std::string::npos) << state;
    EXPECT_EQ(live->session().size(), 16u);
    EXPECT_NE(state.find("\"session\":\"" + live->session() + "\""), std::string::npos) << state;
    // Another start, once this one has stopped: one process runs one panel
    // of a module at a time, as the simulator does.
    const std::string first = live->session();
    live.reset();
    LivePanelOpen again = LivePanel::open(panel_setup());
    ASSERT_TRUE(again.ok()) << again.error;
    EXPECT_NE(again.panel->session(), first);
}

TEST(LiveWatch, ARebuiltModuleIsLoadedAgainAndTheModelCarriesOn) {
    namespace fs = std::filesystem;
    const fs::path work = fs::path(GAUGE_TEST_WORK_DIR) / "watched_modules";
    fs::remove_all(work);
    fs::create_directories(work);
    for (const auto& entry : fs::directory_iterator(GAUGE_MODULE_DIR))
        fs::copy(entry.path(), work / entry.path().filename(), fs::copy_options::recursive);
    LiveSetup setup = panel_setup();
    setup.module_dir = work.string();
    setup.watch = true;
    LivePanelOpen opened = LivePanel::open(setup);
    ASSERT_TRUE(opened.ok()) << opened.error;
    auto live = std::move(opened.panel);
    auto [mx, my] = panel_point(*live, "Kesk_Ravik_magsw_100", 250, 150);
    live->queue(PointerInput{PointerInput::Kind::Down, live->panel_view(), mx, my, 1});
    live->queue(PointerInput{PointerInput::Kind::Up, live->panel_view(), 0, 0, 1});
    for (int i = 0; i < 3; ++i) live->tick();
    ASSERT_EQ(live->host().token(sim_token::MagnetoM1), 1.0);
    ViewKey fuel = *live->gauge_view("Kesk_Ravik_fuelpre_100", 0, 0);
    Image before = live->full_picture(fuel).image;
    EXPECT_EQ(live->check_modules(), 0) << "nothing changed";

    // A rebuild writes a new file in the old one's place: here the oil
    // pressure gauge's module (the same design, the other face) under the
    // fuel pressure gauge's name, with its bitmap files natively.
    const std::string suffix = module_suffix();
    fs::copy_file(work / ("Kesk_Ravik_oilpress_100" + suffix), work / "rebuilt.tmp");
    // Written later than the first build, as a rebuild is (file times may
    // count whole seconds, and the two modules are of one size).
    fs::last_write_time(work / "rebuilt.tmp", fs::file_time_type::clock::now() + std::chrono::seconds(2));
    fs::rename(work / "rebuilt.tmp", work / ("Kesk_Ravik_fuelpre_100" + suffix));
    if (fs::exists(work / "Kesk_Ravik_oilpress_100.bitmaps")) {
        fs::remove_all(work / "Kesk_Ravik_fuelpre_100.bitmaps");
        fs::copy(work / "Kesk_Ravik_oilpress_100.bitmaps", work / "Kesk_Ravik_fuelpre_100.bitmaps");
    }
    live->take_log();
    EXPECT_EQ(live->check_modules(), 0) << "seen changing: loaded once it stays so";
    EXPECT_EQ(live->check_modules(), 1);
    std::string lines;
    for (const auto& line : live->take_log()) lines += line + "\n";
    EXPECT_NE(lines.find("loaded Kesk_Ravik_fuelpre_100 again"), std::string::npos) << lines;
    auto moved = live->moved(fuel);
    ASSERT_TRUE(moved);
    // Its second listing, in the engine instruments' pop-up, came back as
    // another instance of the new module; every listing runs.
    int instances = 0;
    for (const auto& placed : live->placed()) {
        EXPECT_TRUE(live->host().loaded(placed.gauge)) << placed.line.module << " " << placed.line.line;
        if (placed.line.module == "Kesk_Ravik_fuelpre_100" && live->host().instance_of(placed.gauge) == moved->gauge)
            ++instances;
    }
    EXPECT_EQ(instances, 1);
    int updates = live->update_number();
    for (int i = 0; i < 3; ++i) live->tick();
    EXPECT_EQ(live->update_number(), updates + 3);
    ImageResult after = live->full_picture(*moved);
    ASSERT_FALSE(after.image.empty()) << after.error;
    EXPECT_GT(pixels_differing(before, after.image), 500) << "the other face shows";
    // The tokens and the model are as they were: the magneto still on M1,
    // the panel still operated.
    EXPECT_EQ(live->host().token(sim_token::MagnetoM1), 1.0);
    EXPECT_EQ(live->aircraft().state().magnetos, 1);
    live->queue(PointerInput{PointerInput::Kind::Down, live->panel_view(), mx, my, 1});
    live->queue(PointerInput{PointerInput::Kind::Up, live->panel_view(), 0, 0, 1});
    for (int i = 0; i < 2; ++i) live->tick();
    EXPECT_EQ(live->host().token(sim_token::MagnetoM2), 1.0);
    const Image& whole = live->picture(live->panel_view()).image;
    EXPECT_EQ(pixels_differing(whole, live->full_picture(live->panel_view()).image), 0);
}

TEST(LiveRecord, ASessionReplaysAsAScenarioToTheSamePicture) {
    std::string work = GAUGE_TEST_WORK_DIR;
    std::string scenario_path = work + "/session.scn";
    {
        LivePanelOpen opened = LivePanel::open(panel_setup());
        ASSERT_TRUE(opened.ok()) << opened.error;
        auto live = std::move(opened.panel);
        auto click = [&](const std::string& module, int x, int y) {
            auto [px, py] = panel_point(*live, module, x, y);
            live->queue(PointerInput{PointerInput::Kind::Down, live->panel_view(), px, py, 1});
            live->queue(PointerInput{PointerInput::Kind::Up, live->panel_view(), 0, 0, 1});
        };
        click("Kesk_Ravik_magsw_100", 250, 150);
        for (int i = 0; i < 5; ++i) live->tick();
        click("Kesk_Ravik_ts_100", 230, 90);
        live->tick();
        // A held press across updates, a hand-set value, night, a pause.
        auto [tx, ty] = panel_point(*live, "Kesk_Ravik_thr_100", 50, 10);
        live->queue(PointerInput{PointerInput::Kind::Down, live->panel_view(), tx, ty, 1});
        for (int i = 0; i < 10; ++i) live->tick();
        live->queue(PointerInput{PointerInput::Kind::Up, live->panel_view(), 0, 0, 1});
        live->hold_value(sim_token::Heading, 45.0);
        for (int i = 0; i < 4; ++i) live->tick();
        live->release_value(sim_token::Heading);
        // The engine instruments' pop-up opened from the page, and left open.
        ASSERT_TRUE(live->set_window(1, true));
        live->tick();
        live->set_night(true);
        live->set_paused(true);
        live->tick();
        live->step();
        live->set_paused(false);
        for (int i = 0; i < 3; ++i) live->tick();
        ImageResult picture = live->full_picture(live->panel_view());
        ASSERT_TRUE(picture.ok()) << picture.error;
        ASSERT_EQ(write_png(picture.image, work + "/session.png"), "");
        std::ofstream(scenario_path) << live->scenario("session.png");
        EXPECT_NE(live->scenario("session.png").find("\nwindow open Window01\n"), std::string::npos);
    }
    std::ostringstream out;
    ScenarioOptions options;
    ScenarioResult result = run_scenario_file(scenario_path, options, out);
    EXPECT_EQ(result.exit_code(), 0) << out.str() << result.error;
    EXPECT_GE(result.assertions, 1);
}

}  // namespace

namespace {

// A feed over the model: its values win, a refused line changes nothing,
// and the session with it replays to the same picture from the feed it
// recorded.
TEST(LiveFeed, TheFeedsValuesWinAndTheSessionReplaysWithThem) {
    namespace fs = std::filesystem;
    const fs::path work = fs::path(GAUGE_TEST_WORK_DIR) / "live_feed";
    fs::create_directories(work);
    const std::string map = (work / "map.cfg").string(), lines = (work / "source.feed").string();
    std::ofstream(map) << "stale 1\nin airspeed-kt 61 kt\nin rpm 390 rpm\nin heading-deg 83 deg\n";
    // One line an update: the first two bring values, the third nothing,
    // the fourth does not parse (none of it is applied), the fifth a field.
    std::ofstream(lines) << "airspeed-kt=100 rpm=1200\nheading-deg=90\n\nairspeed-kt=300 rpm=x\nrpm=900\n";
    LiveSetup setup = panel_setup();
    FeedSetupRead feed = read_feed_setup("replay:" + lines, map, "");
    ASSERT_TRUE(feed.ok()) << feed.error;
    setup.feed = std::move(feed.setup);
    const std::string scenario_path = (work / "session.scn").string();
    {
        LivePanelOpen opened = LivePanel::open(setup);
        ASSERT_TRUE(opened.ok()) << opened.error;
        auto live = std::move(opened.panel);
        live->tick();
        EXPECT_EQ(live->host().token(sim_token::Airspeed), 100.0);
        EXPECT_EQ(live->host().token(sim_token::EngineSpeed), 1200.0);
        for (int i = 0; i < 3; ++i) live->tick();
        EXPECT_EQ(live->host().token(sim_token::Airspeed), 100.0) << "the refused line applied nothing";
        EXPECT_EQ(live->host().token(sim_token::EngineSpeed), 1200.0);
        EXPECT_EQ(live->host().token(sim_token::Heading), 90.0);
        FeedStatus status = live->feed()->status(live->feed_seconds());
        EXPECT_EQ(status.bad_lines, 1);
        EXPECT_NE(status.last_bad.find("rpm=x"), std::string::npos) << status.last_bad;
        // A value set by hand wins over the feed too.
        live->hold_value(sim_token::EngineSpeed, 500.0);
        live->tick();
        EXPECT_EQ(live->host().token(sim_token::EngineSpeed), 500.0);
        live->release_value(sim_token::EngineSpeed);
        // The recorded feed ran out: the panel keeps its last values, and
        // after the stale time says so.
        for (int i = 0; i < 30; ++i) live->tick();
        EXPECT_EQ(live->host().token(sim_token::EngineSpeed), 900.0);
        EXPECT_EQ(live->feed()->status(live->feed_seconds()).state, FeedState::Stale);
        std::string recorded = live->feed_record();
        EXPECT_NE(recorded.find("\nairspeed-kt=100 rpm=1200\n"), std::string::npos) << recorded;
        ImageResult picture = live->full_picture(live->panel_view());
        ASSERT_TRUE(picture.ok()) << picture.error;
        ASSERT_EQ(write_png(picture.image, (work / "session.png").string()), "");
        std::ofstream((work / "session.feed").string()) << recorded;
        std::ofstream(scenario_path) << live->scenario("session.png", "session.feed");
    }
    std::ostringstream out;
    ScenarioResult result = run_scenario_file(scenario_path, ScenarioOptions{}, out);
    EXPECT_EQ(result.exit_code(), 0) << out.str() << result.error;
}

}  // namespace
