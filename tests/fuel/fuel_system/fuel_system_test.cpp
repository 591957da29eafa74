// The fuel switch and the tank selector together on one panel: the supply
// event on every pre-update, the selector's position reaching it through
// selpos, the click sounds in order with the key events, and the selector
// never writing through a binding whose name the fuel switch has withdrawn
// or that now names someone else's storage.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fssound_control.h"
#include "gauge_panel.h"
#include "panel/panel_host.h"
#include "recording_host.h"
#include "selpos_fixture.h"

namespace {

using Log = std::vector<std::string>;

const std::string kSwitch = "Kesk_Ravik_fs_100";
const std::string kSelector = "Kesk_Ravik_ts_100";
const std::string kWriter = "selpos_writer";
const std::string kPublisher = "selpos_publisher";

constexpr UINT32 kClosed = 65955;
constexpr UINT32 kLeftTank = 65957;
constexpr UINT32 kRightTank = 65958;

constexpr int kFace = 0;
constexpr int kIcon = 1;

// The lever's positions and the handle's, as their icons' pictures show them.
constexpr int kOpenLeft = 0;
constexpr int kClosedLever = 1;
constexpr int kOpenRight = 2;
constexpr int kLeftTankHandle = 0;
constexpr int kRightTankHandle = 1;

// A point in each click box; both gauges have the same two boxes.
constexpr PIXPOINT kUpPoint = {230, 90};
constexpr PIXPOINT kDownPoint = {150, 90};
enum Click { Up, Down };

const std::string kSoundLoad = "FSSound SoundLoad handle=0 path=SOUND\\Kesk_Ravik_sw2.wav -> 1";

std::string key(UINT32 event) { return "key " + std::to_string(event); }

Log keys(int count, UINT32 event) { return Log(static_cast<std::size_t>(count), key(event)); }

class FuelSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::remove(log_file.c_str());
        test_support::set_environment("STAND_IN_SOUND_LOG", log_file);
        StandInSoundReset();
    }
    void TearDown() override {
        if (host.running()) host.stop();
        test_support::set_environment("STAND_IN_SOUND_LOG", "");
        StandInSoundReset();
    }

    // Loads the modules in panel order; a module that does not load is a
    // test failure.
    void load(std::initializer_list<std::string> modules) {
        for (const auto& module : modules) {
            ASSERT_TRUE(panel.load(module));
            gauges[module] = panel.gauge;
            // The sound library numbers its handles from 257 in the order of
            // the loads, which post-install makes in panel order.
            if (module == kSwitch || module == kSelector)
                owner_of_handle[0x100 + owner_of_handle.size() + 1] = module == kSwitch ? "switch" : "selector";
        }
    }
    // Starts the panel with every key event written into the sound log, so
    // that sounds and events read back in the order they happened. Returns
    // what the start itself logged.
    Log start() {
        host.set_key_handler([this](const panel_host::KeyEvent& event) {
            EXPECT_EQ(event.value, 0u) << "event " << event.event;
            std::ofstream(log_file, std::ios::app) << key(event.event) << '\n';
        });
        host.start();
        return raw_log();
    }
    // The log lines since the last look, read and forgotten.
    Log raw_log() {
        Log lines = test_support::read_lines(log_file);
        std::remove(log_file.c_str());
        return lines;
    }
    // The same, with each play and release named by the gauge it came from:
    // "FSSound SoundPlay handle=257 arg=0 -> 1" reads "play switch".
    Log take() {
        Log lines;
        for (const auto& line : raw_log()) lines.push_back(named_by_gauge(line));
        return lines;
    }
    std::string named_by_gauge(const std::string& line) const {
        const std::pair<std::string, std::string> forms[] = {{"FSSound SoundPlay handle=", "play "},
                                                             {"FSSound SoundRelease handle=", "release "}};
        for (const auto& [prefix, word] : forms) {
            if (line.rfind(prefix, 0) != 0) continue;
            auto owner = owner_of_handle.find(std::stoul(line.substr(prefix.size())));
            if (owner != owner_of_handle.end()) return word + owner->second;
        }
        return line;
    }

    int gauge(const std::string& module) { return gauges.at(module); }
    void click(const std::string& module, Click side) {
        PIXPOINT point = side == Up ? kUpPoint : kDownPoint;
        host.click(gauge(module), point.x, point.y);
    }
    // A service for one gauge while the rest of the panel goes on running,
    // such as the fuel switch's pre-kill when it withdraws selpos.
    void service(const std::string& module, SINT32 id) { host.service(gauge(module), id); }
    int picture(const std::string& module) {
        auto view = host.element(gauge(module), kIcon);
        EXPECT_TRUE(view.has_value());
        return view ? view->picture : -1;
    }
    std::optional<double> selpos() { return host.named_variable("selpos"); }

    const std::string log_file = test_support::work_file("sound.log");
    // Every trap and host problem is a test failure as the panel goes.
    test_support::GaugePanel panel;
    panel_host::PanelHost& host = panel.host;
    std::map<std::string, int> gauges;
    std::map<unsigned long, std::string> owner_of_handle;
};

TEST_F(FuelSystemTest, StartLoadsBothClicksAndTheFirstPreUpdateSendsTheLeftTank) {
    load({kSwitch, kSelector});
    EXPECT_EQ(start(), (Log{kSoundLoad, "FSSound SoundPrepare handle=257 arg=0", kSoundLoad,
                            "FSSound SoundPrepare handle=258 arg=0"}));
    EXPECT_EQ(selpos(), 0.0) << "published on pre-initialize";
    host.update();
    EXPECT_EQ(take(), Log{key(kLeftTank)});
    EXPECT_EQ(picture(kSwitch), kOpenLeft);
    EXPECT_EQ(picture(kSelector), kLeftTankHandle);
    host.stop();
    EXPECT_EQ(take(), (Log{"release switch", "release selector"}));
    EXPECT_EQ(selpos(), std::nullopt) << "withdrawn on pre-kill";
}

// The selector writes on its own pre-update, after the fuel switch's in this
// panel order: the switch sends the new tank one update after the write.
TEST_F(FuelSystemTest, TheRoadOfOneClick) {
    load({kSwitch, kSelector});
    start();
    host.update();
    take();
    click(kSelector, Up);
    EXPECT_EQ(take(), Log{"play selector"}) << "the click plays at once";
    EXPECT_EQ(selpos(), 0.0) << "and writes nothing";
    host.update();
    EXPECT_EQ(take(), Log{key(kLeftTank)});
    EXPECT_EQ(selpos(), 1.0);
    EXPECT_EQ(picture(kSelector), kRightTankHandle);
    host.update();
    EXPECT_EQ(take(), Log{key(kRightTank)});
}

// Each click, then one update: the lever's position, its sound (only on
// leaving the closed position) and the event of the next pre-update, with
// the selector on each tank.
TEST_F(FuelSystemTest, TheLeverClicksWhenItOpensAndSendsItsStateOnTheNextPreUpdate) {
    load({kSwitch, kSelector});
    start();
    struct Step {
        Click click;
        int position;
        bool sound;
        bool closed;
    };
    const Step steps[] = {
        {Up, kClosedLever, false, true},    // 0 to 1, silent
        {Up, kOpenRight, true, false},      // 1 to 2
        {Up, kOpenRight, false, false},     // against the end
        {Down, kClosedLever, false, true},  // 2 to 1, silent
        {Down, kOpenLeft, true, false},     // 1 to 0
        {Down, kOpenLeft, false, false},    // against the end
    };
    for (UINT32 open_event : {kLeftTank, kRightTank}) {
        if (open_event == kRightTank) {
            click(kSelector, Up);
            host.update();
            take();
        }
        for (const Step& step : steps) {
            SCOPED_TRACE(::testing::Message() << "open event " << open_event << ", to " << step.position);
            click(kSwitch, step.click);
            host.update();
            Log expected;
            if (step.sound) expected.push_back("play switch");
            expected.push_back(key(step.closed ? kClosed : open_event));
            EXPECT_EQ(take(), expected);
            EXPECT_EQ(picture(kSwitch), step.position);
        }
    }
}

TEST_F(FuelSystemTest, TwentyPreUpdatesSendTheSameEventTwentyTimes) {
    load({kSwitch, kSelector});
    start();
    host.update(20);
    EXPECT_EQ(take(), keys(20, kLeftTank));
    click(kSwitch, Up);
    host.update(20);
    EXPECT_EQ(take(), keys(20, kClosed));
}

TEST_F(FuelSystemTest, TheSelectorClicksOnEveryRealMoveAndWritesOnEveryPreUpdate) {
    load({kSwitch, kSelector});
    start();
    struct Step {
        Click click;
        int position;
        bool sound;
    };
    const Step steps[] = {
        {Down, kLeftTankHandle, false},  // against the end
        {Up, kRightTankHandle, true},
        {Up, kRightTankHandle, false},  // against the end
        {Down, kLeftTankHandle, true},
    };
    int previous = kLeftTankHandle;
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "to " << step.position);
        click(kSelector, step.click);
        EXPECT_EQ(take(), step.sound ? Log{"play selector"} : Log{});
        EXPECT_EQ(picture(kSelector), previous) << "the picture follows at the next update";
        host.update(2);
        EXPECT_EQ(selpos(), static_cast<double>(step.position));
        EXPECT_EQ(picture(kSelector), step.position);
        // The first pre-update of the switch still reads the old tank.
        EXPECT_EQ(take(), (Log{key(previous == kLeftTankHandle ? kLeftTank : kRightTank),
                               key(step.position == kLeftTankHandle ? kLeftTank : kRightTank)}));
        previous = step.position;
    }
}

// A stand-in writer puts values into selpos that the selector never writes.
TEST_F(FuelSystemTest, ClosedSendsOneEventWhateverSelposHoldsAndOpenNamesOnlyTanks) {
    load({kSwitch, kWriter});
    start();
    struct Case {
        int selpos;
        std::optional<UINT32> open_event;
    };
    const Case cases[] = {
        {0, kLeftTank}, {1, kRightTank}, {2, std::nullopt}, {-1, std::nullopt}, {7, std::nullopt},
    };
    // Positions 0, 1, 2 in turn: one click up between them.
    for (int position = kOpenLeft; position <= kOpenRight; ++position) {
        if (position != kOpenLeft) click(kSwitch, Up);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "position " << position << ", selpos " << c.selpos);
            host.set_token(SELPOS_WRITE_TOKEN, c.selpos);
            host.update();  // the writer writes after the switch's pre-update
            EXPECT_EQ(selpos(), static_cast<double>(c.selpos));
            take();
            host.update();
            Log expected;
            if (position == kClosedLever)
                expected.push_back(key(kClosed));
            else if (c.open_event)
                expected.push_back(key(*c.open_event));
            EXPECT_EQ(take(), expected);
        }
    }
}

// The selector first in panel order: its pre-initialize runs before the
// switch publishes selpos, so it starts unbound and writes nothing; once a
// later pre-initialize binds it, its pre-update comes first and the switch
// sends the new tank within the same update.
TEST_F(FuelSystemTest, TheOrderOfThePreUpdatesDecidesWhenAChangeReachesTheSimulator) {
    load({kSelector, kSwitch});
    start();
    click(kSelector, Up);
    host.update(2);
    EXPECT_EQ(take(), (Log{"play selector", key(kLeftTank), key(kLeftTank)}));
    EXPECT_EQ(selpos(), 0.0) << "an unbound selector writes nothing";
    EXPECT_EQ(picture(kSelector), kRightTankHandle) << "but moves";

    service(kSelector, ServicePreInitialize);
    host.update();
    EXPECT_EQ(take(), Log{key(kRightTank)});
    EXPECT_EQ(selpos(), 1.0);
}

TEST_F(FuelSystemTest, TheSelectorWithoutAFuelSwitchStillMovesAndClicks) {
    load({kSelector});
    start();
    click(kSelector, Up);
    host.update(3);
    click(kSelector, Down);
    host.update();
    click(kSelector, Up);
    host.update();
    EXPECT_EQ(take(), (Log{"play selector", "play selector", "play selector"}));
    EXPECT_EQ(picture(kSelector), kRightTankHandle);
    EXPECT_EQ(selpos(), std::nullopt);
}

// The fuel switch withdraws selpos while the selector goes on running: the
// selector keeps moving and clicking but writes nothing, so the switch's
// storage keeps the last tank; a republished name does not revive the old
// binding, only the selector's next pre-initialize binds again.
TEST_F(FuelSystemTest, AWithdrawnSelposIsNeverWrittenThroughTheOldBinding) {
    load({kSwitch, kSelector});
    start();
    click(kSelector, Up);
    host.update(2);
    EXPECT_EQ(take(), (Log{"play selector", key(kLeftTank), key(kRightTank)}));

    service(kSwitch, ServicePreKill);
    EXPECT_EQ(take(), Log{"release switch"});
    EXPECT_EQ(selpos(), std::nullopt);
    click(kSelector, Down);
    host.update(3);
    EXPECT_EQ(take(), (Log{"play selector", key(kRightTank), key(kRightTank), key(kRightTank)}))
        << "the switch's storage still holds 1: nothing wrote 0 into it";
    EXPECT_EQ(picture(kSelector), kLeftTankHandle);

    service(kSwitch, ServicePreInitialize);
    host.update(2);
    EXPECT_EQ(selpos(), 1.0) << "published again, and the dropped binding stays dropped";
    EXPECT_EQ(take(), keys(2, kRightTank));

    service(kSelector, ServicePreInitialize);
    host.update(2);
    EXPECT_EQ(take(), (Log{key(kRightTank), key(kLeftTank)}));
    EXPECT_EQ(selpos(), 0.0);
}

// The fuel switch's module taken off a running panel: its pre-kill withdraws
// selpos, then its image is gone. The selector, bound to an address inside
// that image, goes on moving and clicking and never writes through it.
TEST_F(FuelSystemTest, AnUnloadedFuelSwitchLeavesTheSelectorRunningAndWritingNothing) {
    load({kSwitch, kSelector});
    start();
    click(kSelector, Up);
    host.update(2);
    EXPECT_EQ(take(), (Log{"play selector", key(kLeftTank), key(kRightTank)}));
    ASSERT_TRUE(host.unload(gauge(kSwitch)));
    EXPECT_EQ(take(), Log{"release switch"});
    EXPECT_EQ(selpos(), std::nullopt);
    click(kSelector, Down);
    host.update(3);
    click(kSelector, Up);
    host.update();
    EXPECT_EQ(take(), (Log{"play selector", "play selector"}));
    EXPECT_EQ(picture(kSelector), kRightTankHandle);
}

// What the selector finds once the fuel switch that published selpos is
// gone and another module holds the name: the bound address is no longer
// the one published, and the selector writes into neither.
TEST_F(FuelSystemTest, SelposPublishedElsewhereIsNotWrittenThroughTheOldBinding) {
    load({kSwitch, kSelector, kPublisher});
    start();
    click(kSelector, Up);
    host.update(2);
    EXPECT_EQ(take(), (Log{"play selector", key(kLeftTank), key(kRightTank)}));

    host.set_token(SELPOS_PUBLISH_TOKEN, 1);
    host.update();  // published after the selector's pre-update
    EXPECT_EQ(selpos(), static_cast<double>(SELPOS_PUBLISHER_START));
    click(kSelector, Down);
    host.update(3);
    EXPECT_EQ(take(), (Log{key(kRightTank), "play selector", key(kRightTank), key(kRightTank), key(kRightTank)}))
        << "the switch's storage still holds 1";
    EXPECT_EQ(selpos(), static_cast<double>(SELPOS_PUBLISHER_START)) << "the new owner's storage untouched";
    EXPECT_EQ(picture(kSelector), kLeftTankHandle);
}

// Stop and start again: nothing resets the positions or the switch's
// storage, the name is published and bound afresh, and the sounds are
// released and loaded again.
TEST_F(FuelSystemTest, ASecondPanelLifeKeepsThePositionsAndBindsAgain) {
    load({kSwitch, kSelector});
    start();
    click(kSelector, Up);
    click(kSwitch, Up);
    click(kSwitch, Up);
    host.update(2);
    EXPECT_EQ(take(), (Log{"play selector", "play switch", key(kLeftTank), key(kRightTank)}));
    host.stop();
    EXPECT_EQ(take(), (Log{"release switch", "release selector"}));

    host.start();
    EXPECT_EQ(selpos(), 1.0);
    owner_of_handle = {{0x103, "switch"}, {0x104, "selector"}};
    host.update();
    click(kSelector, Down);
    host.update(2);
    EXPECT_EQ(take(), (Log{kSoundLoad, "FSSound SoundPrepare handle=259 arg=0", kSoundLoad,
                           "FSSound SoundPrepare handle=260 arg=0", key(kRightTank), "play selector", key(kRightTank),
                           key(kLeftTank)}));
    EXPECT_EQ(picture(kSwitch), kOpenRight);
}

TEST_F(FuelSystemTest, RecordsAsThePanelSeesThem) {
    load({kSwitch, kSelector});
    start();
    host.set_failure(20, true);
    host.update();
    take();
    struct Case {
        std::string module;
        std::string name;
        UINT32 tooltip;
        UINT32 pictures;
    };
    const Case cases[] = {{kSwitch, "switch", 0, 3}, {kSelector, "selector", 0xAB2D, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        int g = gauge(c.module);
        EXPECT_EQ(host.gauge_name(g), c.name);
        EXPECT_EQ(host.tooltip(g), c.tooltip);
        EXPECT_EQ(host.element_count(g), 2);
        EXPECT_EQ(host.background_width(g), 385);
        EXPECT_EQ(host.background_height(g), 285);
        // The boxes meet at column 191: 106 .. 190 down, 191 .. 275 up, rows 5 .. 174.
        EXPECT_EQ(host.cursor_at(g, 190, 5), CursorDownArrow);
        EXPECT_EQ(host.cursor_at(g, 106, 174), CursorDownArrow);
        EXPECT_EQ(host.cursor_at(g, 191, 5), CursorUpArrow);
        EXPECT_EQ(host.cursor_at(g, 275, 174), CursorUpArrow);
        for (auto point : {PIXPOINT{105, 90}, PIXPOINT{276, 90}, PIXPOINT{200, 4}, PIXPOINT{200, 175}})
            EXPECT_EQ(host.cursor_at(g, point.x, point.y), CursorNone) << point.x << "," << point.y;
        auto face = host.element(g, kFace);
        auto icon = host.element(g, kIcon);
        ASSERT_TRUE(face && icon);
        EXPECT_TRUE(face->visible && icon->visible);
        EXPECT_EQ(icon->image_flags, ImageTransparent | ImageErase);
        EXPECT_TRUE(face->failed) << "failure 20 reaches the face";
        EXPECT_FALSE(icon->failed) << "and not the moving part";
        EXPECT_EQ(icon->bitmap_id, 0x2000u);
    }
    // A click outside both boxes does nothing.
    host.click(gauge(kSwitch), 300, 200);
    host.update();
    EXPECT_EQ(take(), Log{key(kLeftTank)});
    EXPECT_EQ(picture(kSwitch), kOpenLeft);
}

}  // namespace
