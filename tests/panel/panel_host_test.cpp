// The panel host driving fixture modules as the simulator would: element
// placement, the host's own choices, input, failures, the life cycle, the
// host table's traps and named variables, and malformed modules.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fixture_events.h"
#include "panel/panel_host.h"
#include "probe_events.h"

namespace {

using panel_host::ElementView;
using panel_host::HostOptions;
using panel_host::KeyEvent;
using panel_host::PanelHost;

// The path is also the prefix of a refused load's error line, so the tests of malformed modules
// build their expected text with this same function.
std::string module_path(const std::string& name) {
    return std::string(GAUGE_MODULE_DIR) + "/" + name + GAUGE_MODULE_SUFFIX;
}

// A failed load is recorded but does not stop the test, and the index is returned as it came; a
// caller that cannot go on without the gauge asserts on it. Indexes follow the order of loading:
// the first module of a panel is 0, the second 1, and services run in that order.
int load(PanelHost& host, const std::string& name) {
    auto outcome = host.load(module_path(name));
    EXPECT_TRUE(outcome.ok()) << outcome.error;
    return outcome.gauge;
}

// Keeps the order but drops the values, so whole sequences can be compared with ==. The test that
// also checks the routines' arguments reads key_events itself.
std::vector<UINT32> events_of(const PanelHost& host) {
    std::vector<UINT32> events;
    for (const auto& e : host.key_events()) events.push_back(e.event);
    return events;
}

// Counts from the last clear_key_events, or from the host's creation if there was none; the
// comparison adds 1 for a match and 0 otherwise.
int count_event(const PanelHost& host, UINT32 event) {
    int n = 0;
    for (const auto& e : host.key_events()) n += e.event == event;
    return n;
}

// The dials fixture, started: element i reads token 1000 + i.
class DialsTest : public ::testing::Test {
  protected:
    // TEST_F constructs the fixture without arguments, so these tests run with the default repeat
    // delay of 4 and interval of 2.
    explicit DialsTest(HostOptions options = {}) : host(options) {}
    // Loading is done here and not in the constructor because ASSERT_GE returns from its function,
    // and a fatal failure in SetUp keeps the test body from running. Starting already sends the
    // events of services 3 and 4, so the log is cleared last and a test begins with an empty one.
    void SetUp() override {
        dials = load(host, "host_dials");
        ASSERT_GE(dials, 0);
        host.start();
        host.clear_key_events();
    }
    // One token and exactly one update. To change two tokens in the same update, set the first
    // with host.set_token and the second with show.
    void show(int index, double value) {
        host.set_token(DIALS_TOKEN(index), value);
        host.update();
    }
    // The result is dereferenced unchecked, so the index must be one of the chain's elements. The
    // view is a copy: call it again after an update to see the new state.
    ElementView at(int index) const { return *host.element(dials, index); }

    PanelHost host;
    int dials = -1;
};

TEST_F(DialsTest, NeedlesTurnClockwiseBetweenRowsRisingFallingAndPastHalfATurn) {
    struct Case {
        int element;
        double value;
        double degrees;
    };
    // Between two rows the needle turns clockwise in proportion to the value. Element 3 turns
    // 357.1375948 degrees over 0 to 360, so at 90 it has made a quarter of that, 89.2843987, and
    // stands at 270 + 89.2843987 = 359.2843987; at 180 it is at 270 + 178.5687974 - 360 =
    // 88.5687974.
    const Case cases[] = {
        // Rising table 0 / 10 / 20 at 0, 90, 180 degrees.
        {1, 0.0, 0.0},
        {1, 5.0, 45.0},
        {1, 10.0, 90.0},
        {1, 15.0, 135.0},
        {1, 20.0, 180.0},
        {1, -5.0, 0.0},    // before the first row: at the first row
        {1, 25.0, 180.0},  // past the last row: at the last row
        // Falling table 300 / 200 / 100 at the same directions.
        {2, 300.0, 0.0},
        {2, 250.0, 45.0},
        {2, 200.0, 90.0},
        {2, 150.0, 135.0},
        {2, 100.0, 180.0},
        {2, 400.0, 0.0},
        {2, 50.0, 180.0},
        // One step of about 357 degrees clockwise from 270: half the values
        // lie about half a turn on, not a degree or so anticlockwise.
        {3, 0.0, 270.0},
        {3, 90.0, 359.2843987},
        {3, 180.0, 88.5687974},
        {3, 270.0, 177.8531961},
        {3, 360.0, 267.1375948},
        // The routine's result is shown: twice the refreshed variable.
        {4, 25.0, 45.0},
    };
    for (const auto& c : cases) {
        show(c.element, c.value);
        EXPECT_NEAR(at(c.element).needle_degrees, c.degrees, 1e-6) << "element " << c.element << " value " << c.value;
    }
    // The view holds what the element's routine returned, not the token: 25 goes in and 50 comes
    // out, and the needle is placed from the 50.
    show(4, 25.0);
    EXPECT_EQ(at(4).value, 50.0);
}

// Finite values first give each element a placement that differs from its zero state; otherwise a
// placement that was reset could not be told from one that was kept. The slider's two axes come
// from tokens 8 and 9: 3 x 2 = 6 across and 0.5 x -60 = -30 down the y axis.
TEST_F(DialsTest, ANonFiniteValueKeepsTheLastPlacement) {
    show(1, 5.0);
    show(6, 1.0);
    host.set_token(DIALS_TOKEN(8), 3.0);
    show(9, 0.5);
    // The three values follow one another without a finite one between, so the placement has to
    // outlast several bad updates in a row, not just the first.
    for (double odd : {NAN, INFINITY, -INFINITY}) {
        show(1, odd);
        show(6, odd);
        show(8, odd);
        show(9, odd);
        EXPECT_DOUBLE_EQ(at(1).needle_degrees, 45.0) << odd;
        EXPECT_EQ(at(6).picture, 1) << odd;
        EXPECT_EQ(at(8).offset_x, 6.0) << odd;
        EXPECT_EQ(at(8).offset_y, -30.0) << odd;
    }
    // The loop ends on -INFINITY, which is the value element 1 still reports here while its needle
    // stays at 45 degrees. The order of the list matters: with NAN last, isinf would be false.
    EXPECT_TRUE(std::isinf(at(1).value)) << "the value itself is reported as the gauge gave it";
}

TEST_F(DialsTest, IconPictureIsTheTruncatedValueHeldToItsPictures) {
    struct Case {
        double value;
        int picture;
    };
    // Truncation is toward zero, so 2.999 gives picture 2 and -0.5 gives 0. The value 1e300 fits
    // no integer type, and converting it directly is undefined in C++, so it has to be held to the
    // range before the cast.
    const Case cases[] = {{0.0, 0}, {1.0, 1}, {2.0, 2},  {1.9, 1},  {2.999, 2},
                          {3.0, 2}, {4.0, 2}, {-0.5, 0}, {-3.0, 0}, {1e300, 2}};
    for (const auto& c : cases) {
        show(6, c.value);
        EXPECT_EQ(at(6).picture, c.picture) << c.value;
        // The pictures' bitmaps have consecutive ids from 0x2000, so picture 2 is bitmap 0x2002.
        EXPECT_EQ(at(6).bitmap_id, 0x2000u + UINT32(c.picture)) << c.value;
    }
}

// The scales are 2 for x and -60 for y: x 3 gives 6, y 0.5 gives -30. At x 100 the offset is 200,
// twice the width of the 100 pixel face, which shows that nothing holds it to the gauge. These
// products are exact in binary, so EXPECT_EQ is enough.
TEST_F(DialsTest, SliderMovesByValueTimesScaleWithoutClamp) {
    struct Case {
        double x, y, offset_x, offset_y;
    };
    const Case cases[] = {{0, 0, 0, 0}, {3, 0.5, 6, -30}, {-1, 1, -2, -60}, {100, 2, 200, -120}};
    for (const auto& c : cases) {
        // Set without an update, so that the update in show places both axes together. Token 9
        // belongs to no element of its own: it is the y value of slider 8.
        host.set_token(DIALS_TOKEN(8), c.x);
        show(9, c.y);
        EXPECT_EQ(at(8).offset_x, c.offset_x);
        EXPECT_EQ(at(8).offset_y, c.offset_y);
        EXPECT_EQ(at(8).value, c.x);
        EXPECT_EQ(at(8).value_y, c.y);
    }
}

TEST_F(DialsTest, HiddenElementsAreUpdatedAndVisibilityFollowsTheirFlags) {
    // Element 7 starts hidden; its routine looks its token up through a
    // record on its stack that was never initialised.
    show(7, 1.0);
    // Token 10 has not been set by this test yet, so the element still has the hidden flag it
    // started with.
    EXPECT_FALSE(at(7).visible);
    EXPECT_EQ(at(7).picture, 1) << "a hidden element is still updated";
    struct Case {
        double light;
        bool visible;
    };
    // The order of these cases is part of the test, since the light switches the flag only at
    // exactly 1 and exactly 0 and other values leave it alone. So 0.5 after 1 is still visible,
    // and 2 after 0 is still hidden.
    const Case cases[] = {{1.0, true}, {0.5, true}, {0.0, false}, {2.0, false}, {1.0, true}};
    for (const auto& c : cases) {
        host.set_token(10, c.light);  // the panel-light token
        host.update();
        EXPECT_EQ(at(7).visible, c.visible) << "light " << c.light;
        // Visibility is the ImageHidden bit of the element's flags seen the other way round, so
        // the two must agree after each update.
        EXPECT_EQ((at(7).image_flags & ImageHidden) == 0, c.visible);
    }
    EXPECT_TRUE(at(0).visible);
}

TEST_F(DialsTest, AnActiveFailureFreezesOnlyElementsWhoseTableNamesIt) {
    // These updates give the elements known values before a failure is set, so that a frozen value
    // can be told from one never shown.
    show(1, 5.0);
    show(4, 10.0);
    show(5, 10.0);
    host.set_failure(21, true);  // named by no table
    show(1, 10.0);
    EXPECT_FALSE(at(1).failed);
    EXPECT_EQ(at(1).value, 10.0);

    // Set before the token moves to 15, so element 1 must keep the 10 of the last update without
    // the failure.
    host.set_failure(20, true);
    show(1, 15.0);
    show(4, 20.0);
    show(5, 30.0);
    EXPECT_TRUE(at(1).failed);
    EXPECT_EQ(at(1).value, 10.0) << "action 2 keeps what the element showed when the failure began";
    EXPECT_DOUBLE_EQ(at(1).needle_degrees, 90.0);
    EXPECT_TRUE(at(0).failed) << "the face names the failure too";
    // Failure table 0, and a table with only the end entry: never affected.
    EXPECT_FALSE(at(4).failed);
    // Element 4 goes on through its routine, which doubles the token: 20 becomes 40.
    EXPECT_EQ(at(4).value, 40.0);
    EXPECT_FALSE(at(5).failed);
    EXPECT_EQ(at(5).value, 30.0);
    // The frozen element's variable is still refreshed.
    auto* rising = reinterpret_cast<ELEMENT_NEEDLE*>(host.header(dials)->elements_list[0]->next_element[0]);
    // The record is reached through the chain: elements_list[0] is the face and its
    // next_element[0] is element 1. The cast relies on a needle's record beginning with its
    // element header. The variable reads 15 while the view shows 10, so the freeze acts on what is
    // shown and not on the lookup.
    EXPECT_EQ(rising->source_var.var_value, 15.0);

    // No token is set again here: one update after the failure ends, the needle catches up with
    // the 15 that was there all along, half way from 90 to 180 degrees.
    host.set_failure(20, false);
    host.update();
    EXPECT_FALSE(at(1).failed);
    EXPECT_EQ(at(1).value, 15.0);
    EXPECT_DOUBLE_EQ(at(1).needle_degrees, 135.0);
}

TEST_F(DialsTest, AClickReachesExactlyOneRoutineTheFirstInTableOrder) {
    struct Case {
        int x, y;
        int row;  // 0: no routine
        int cursor;
    };
    // A box includes its left and top edge and excludes its right and bottom one: x 59 still
    // belongs to A, x 60 is B's alone, and x 100 is off a gauge 100 wide.
    const Case cases[] = {
        {10, 10, 1, CursorHand},
        {55, 10, 1, CursorHand},  // A and B overlap at x 50 .. 59: A is first
        {59, 39, 1, CursorHand},
        {60, 10, 2, CursorUpArrow},
        {99, 39, 2, CursorUpArrow},
        // C takes no left click: D, in the same box, answers, and the cursor is
        // the one of the row a click reaches.
        {60, 40, 4, CursorHand},
        {10, 79, 4, CursorHand},
        {100, 10, 0, CursorNone},  // the zero parent box is the whole gauge: 100 x 80
        {10, 80, 0, CursorNone},
        {-1, 10, 0, CursorNone},
    };
    for (const auto& c : cases) {
        // Cleared for each click, so that the comparison of the whole list shows both that the
        // right row answered and that no second one did.
        host.clear_key_events();
        host.click(dials, c.x, c.y);
        std::vector<UINT32> expected;
        if (c.row != 0) expected.push_back(DIALS_ROW_EVENT + UINT32(c.row));
        EXPECT_EQ(events_of(host), expected) << c.x << "," << c.y;
        // The cursor is asked for by position alone and must match the row that answered, or
        // CursorNone where no routine did.
        EXPECT_EQ(host.cursor_at(dials, c.x, c.y), c.cursor) << c.x << "," << c.y;
    }
    EXPECT_EQ(host.tooltip(dials), 0x77u);
    EXPECT_EQ(host.background_width(dials), 100);
    EXPECT_EQ(host.background_height(dials), 80);
}

TEST(PanelHost, RepeatWhileHeldCallsAtTheConfiguredRateAndStopsOnRelease) {
    struct Case {
        int delay, interval;
        int x;  // row A repeats, row B does not
        int held_updates;
        int calls;  // the press's call and the repeats
    };
    // The press calls once, then the repeats come at update delay, delay + interval, and so on
    // while held. With 4 and 2 over 9 updates they fall on 4, 6 and 8, which makes 4 calls; with 3
    // and 5 over 12 they fall on 3 and 8, which makes 3. With 0 and -3 counted as 1 and 1, three
    // updates give 4 calls.
    const Case cases[] = {
        {4, 2, 10, 3, 1},  {4, 2, 10, 4, 2},  {4, 2, 10, 5, 2},  {4, 2, 10, 9, 4}, {1, 1, 10, 5, 6},
        {3, 5, 10, 12, 3}, {4, 2, 70, 10, 1}, {0, -3, 10, 3, 4},  // a delay or interval below 1 counts as 1
    };
    for (const auto& c : cases) {
        // A new host for each case, since the options are given at construction. The previous one
        // is gone by then, which matters because a module can be loaded by one panel at a time.
        PanelHost host(HostOptions{c.delay, c.interval});
        int dials = load(host, "host_dials");
        host.start();
        // The cases press at x 10, in row A, or at x 70, beyond A's right edge at 60 and so in row
        // B.
        UINT32 event = DIALS_ROW_EVENT + (c.x < 60 ? 1 : 2);
        host.press(dials, c.x, 10);
        host.update(c.held_updates);
        EXPECT_EQ(count_event(host, event), c.calls)
            << "delay " << c.delay << " interval " << c.interval << " after " << c.held_updates << " updates";
        host.release();
        // Twenty updates are more than any delay plus interval in the table, so a repeat that
        // outlived the release would show up.
        host.update(20);
        EXPECT_EQ(count_event(host, event), c.calls) << "no call after the release";
    }
    EXPECT_EQ(HostOptions{}.repeat_delay_updates, 4);
    EXPECT_EQ(HostOptions{}.repeat_interval_updates, 2);
}

// The same life cycle through the header's routines (700) and by the host
// directly (an 800-version header without routines): the probe modules
// differ only in their header.
TEST(PanelHost, BothHeaderKindsRunTheSameLifeCycle) {
    // The views outlive the hosts they came from, so that the two modules can be compared after
    // the loop. Just their numbers are used there.
    std::vector<ElementView> shown;
    for (const char* name : {"probe_a", "probe_800"}) {
        SCOPED_TRACE(name);
        PanelHost host;
        int probe = load(host, name);
        host.start();
        auto p = host.passes(probe);
        EXPECT_EQ(p.install, 1);
        EXPECT_EQ(p.initialize, 1);
        EXPECT_EQ(host.background_width(probe), 40) << "bitmaps installed";
        host.set_token(61, 10.0);
        host.update(2);
        // The passes are fetched again because p holds the counts as they were after the start.
        p = host.passes(probe);
        EXPECT_EQ(p.update, 2);
        EXPECT_EQ(p.plot, 2) << "drawn on every update";
        shown.push_back(*host.element(probe, 1));
        EXPECT_NE(shown.back().value, 0.0) << "the needle's routine ran on the refreshed variable";
        host.stop();
        EXPECT_EQ(host.passes(probe).kill, 1);
        const UINT32 s = PROBE_SERVICE_EVENT;
        // Services 3 and 4 come from the start, 6 and 10 from each of the two updates, and 12 from
        // the stop. The list is the same for both headers.
        EXPECT_EQ(events_of(host), (std::vector<UINT32>{s + 3, s + 4, s + 6, s + 10, s + 6, s + 10, s + 12}));
        EXPECT_TRUE(host.traps().empty());
        EXPECT_TRUE(host.problems().empty()) << host.problems().front();
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].value, shown[1].value);
    EXPECT_EQ(shown[0].needle_degrees, shown[1].needle_degrees);
}

TEST(PanelHost, ServicesRunStepByStepInPanelOrder) {
    PanelHost host;
    int dials = load(host, "host_dials");
    int probe = load(host, "probe_a");
    ASSERT_EQ(dials, 0);
    ASSERT_EQ(probe, 1);
    host.start();
    host.update();
    host.stop();
    const UINT32 d = DIALS_SERVICE_EVENT, p = PROBE_SERVICE_EVENT;
    // A service goes to the whole panel before the next one begins: both gauges get 3 before
    // either gets 4. A gauge can therefore use in service 4 what a later gauge set up in service
    // 3.
    EXPECT_EQ(events_of(host),
              (std::vector<UINT32>{d + 3, p + 3, d + 4, p + 4, d + 6, p + 6, d + 10, p + 10, d + 12, p + 12}));
}

// Every routine at its time, as one sequence: the logging probe reports each
// of its routines with its argument, and its callback each service.
TEST(PanelHost, TheLifeCycleCallsEveryRoutineAtItsTimeInOrder) {
    PanelHost host;
    int probe = load(host, "probe_log");
    host.start();
    host.update();
    // Stopping first makes the kill part of the stop, so unload adds nothing but deinit. Unloading
    // a gauge that still runs sends pre-kill, kill and deinit together.
    host.stop();
    ASSERT_TRUE(host.unload(probe));
    const UINT32 r = PROBE_ROUTINE_EVENT, s = PROBE_SERVICE_EVENT;
    const std::vector<std::pair<UINT32, UINT32>> expected = {
        {r + 2, 0},
        {r + 4, 0},  // load: init, query
        {r + 5, 1},
        {s + 3, 0},
        {s + 4, 0},
        {r + 6, 0},                                // start: install (a handle), post-install,
        {r + 8, panel_host::kGeneratePhaseStart},  //   pre-initialize, initialize, generate
        {s + 6, 0},
        {r + 7, 0},
        {s + 10, 0},
        {r + 9, 0},  // update: pre-update, update, pre-draw, draw
        {s + 12, 0},
        {r + 10, 0},  // stop: pre-kill, kill
        {r + 3, 0},   // unload: deinit
    };
    std::vector<std::pair<UINT32, UINT32>> actual;
    // Events and values are compared as pairs, because the install handle and the generate phase
    // appear in the values alone.
    for (const auto& e : host.key_events()) actual.emplace_back(e.event, e.value);
    EXPECT_EQ(actual, expected);
    auto passes = host.passes(probe);
    EXPECT_EQ(std::vector<int>({passes.query, passes.install, passes.initialize, passes.update, passes.generate,
                                passes.plot, passes.kill}),
              std::vector<int>({1, 1, 1, 1, 1, 1, 1}))
        << "each routine's call reached its pass";
    // Passes count the host's work on the gauge and routines count the calls into the module. The
    // two can differ: a gauge without an update routine has an update pass but no routine call.
    auto routines = host.routines(probe);
    EXPECT_EQ(std::vector<int>({routines.init, routines.deinit, routines.query, routines.install, routines.initialize,
                                routines.update, routines.generate, routines.draw, routines.kill}),
              std::vector<int>({1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(routines.services, (std::map<SINT32, int>{{3, 1}, {4, 1}, {6, 1}, {10, 1}, {12, 1}}));
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

TEST(PanelHost, AForwarderThatForwardsWronglyIsAProblemAndThePassStillRuns) {
    PanelHost host;
    int probe = load(host, "probe_bad_forward");
    host.start();
    host.update();
    host.stop();
    const std::vector<std::string> expected = {
        "probe_bad_forward: its initialize routine returned without calling ElementListInitialize (entry 26); "
        "the host ran the pass itself",
        "probe_bad_forward: its generate routine passed phase 2 to ElementListGenerate (entry 28); the host gave "
        "it phase 1",
        "probe_bad_forward: its kill routine called ElementListUpdate (entry 27) instead of ElementListKill "
        "(entry 31)",
        "probe_bad_forward: its kill routine returned without calling ElementListKill (entry 31); the host ran "
        "the pass itself",
    };
    // Comparing the whole list also shows that the routines not named in it raised nothing. The
    // kill routine gives two lines for one call: one for the wrong entry, one for the pass it left
    // undone.
    EXPECT_EQ(host.problems(), expected);
    auto passes = host.passes(probe);
    EXPECT_EQ(passes.initialize, 1);
    EXPECT_EQ(passes.kill, 1);
    EXPECT_EQ(passes.update, 2) << "the update and the kill routine's call";
}

TEST(PanelHost, A700HeaderWithARoutine0IsAProblemAndThePanelGoesOn) {
    PanelHost host;
    int probe = load(host, "probe_700_zero");
    // The problem is there straight after loading, before the start, and the assertion keeps the
    // index below from reading an empty list.
    ASSERT_EQ(host.problems().size(), 1u);
    EXPECT_EQ(host.problems()[0],
              "probe_700_zero: gauge \"probe\": its 700-version header leaves the update routine 0 (only an "
              "800-version header may); the host runs the pass itself");
    host.start();
    host.set_token(61, 10.0);
    host.update();
    EXPECT_EQ(host.passes(probe).update, 1);
    EXPECT_EQ(host.routines(probe).update, 0);
    // The needle's routine scales the variable: 10 in token 61 becomes 18.52. It ran although the
    // header's update routine is 0, since the host's own pass calls the elements' routines.
    EXPECT_EQ(host.element(probe, 1)->value, 10.0 * 1.852);
    EXPECT_TRUE(host.element(probe, 1)->needle_degrees > 0.0);
    // The 800-version header leaves all seven 0 without a word.
    PanelHost other;
    load(other, "probe_800");
    EXPECT_TRUE(other.problems().empty()) << other.problems().front();
}

TEST(PanelHost, CursorIsThatOfTheRowAClickReachesAndTheRoutinesResultIsKept) {
    PanelHost host;
    int probe = load(host, "probe_log");
    host.start();
    // No routine has answered yet, so there is no result to report.
    EXPECT_FALSE(host.mouse_result(probe));
    struct Case {
        int x, y;
        bool clicks;
        int cursor;
    };
    // The cursor-only row (0,0 30x30) comes first; the click row (0,0 20x20)
    // answers inside its box.
    const Case cases[] = {{5, 5, true, CursorHand},
                          {19, 19, true, CursorHand},
                          {25, 25, false, CursorUpArrow},
                          {20, 5, false, CursorUpArrow},
                          {35, 35, false, CursorNone}};
    for (const auto& c : cases) {
        host.clear_key_events();
        host.click(probe, c.x, c.y);
        EXPECT_EQ(count_event(host, PROBE_CLICK_EVENT), c.clicks ? 1 : 0) << c.x << "," << c.y;
        EXPECT_EQ(host.cursor_at(probe, c.x, c.y), c.cursor) << c.x << "," << c.y;
    }
    // The last three clicks reached no routine, yet the result of the earlier ones is still
    // reported: a click that goes nowhere does not clear it.
    EXPECT_EQ(host.mouse_result(probe), PROBE_CLICK_RESULT);
}

TEST(PanelHost, OneModuleUnloadsWhileTheOthersRunOn) {
    PanelHost host;
    int owner = load(host, "host_owner");
    int dials = load(host, "host_dials");
    int probe = load(host, "probe_log");
    host.start();
    host.update();
    ASSERT_TRUE(host.named_variable("shared"));
    host.clear_key_events();
    ASSERT_TRUE(host.unload(probe));
    EXPECT_EQ(events_of(host),
              (std::vector<UINT32>{PROBE_SERVICE_EVENT + 12, PROBE_ROUTINE_EVENT + 10, PROBE_ROUTINE_EVENT + 3}))
        << "pre-kill, kill, deinit";
    // The owner's variable must go with its module, because the name stands for an address inside
    // that module.
    ASSERT_TRUE(host.unload(owner));
    EXPECT_FALSE(host.named_variable("shared")) << "nothing points into an unloaded module";
    // An index whose gauge is gone may still be asked about: a second unload returns false, the
    // gauge counts as not loaded and its chain is empty.
    EXPECT_FALSE(host.unload(owner));
    EXPECT_FALSE(host.loaded(owner));
    EXPECT_EQ(host.element_count(owner), 0);
    EXPECT_EQ(host.find_gauge("host_owner"), -1);
    host.clear_key_events();
    host.update(2);
    // One update before the unloading and two after it make 3, while the event log was cleared in
    // between and so shows 2.
    EXPECT_EQ(host.passes(dials).update, 3);
    EXPECT_EQ(count_event(host, DIALS_SERVICE_EVENT + 6), 2);
    EXPECT_EQ(count_event(host, PROBE_ROUTINE_EVENT + 7), 0) << "the unloaded probe is not updated";
    host.click(probe, 5, 5);
    EXPECT_EQ(count_event(host, PROBE_CLICK_EVENT), 0);
    // Once the panel is stopped the file can be loaded again, as a new gauge.
    host.stop();
    int again = load(host, "probe_log");
    // The module gets a new index, so an old index kept by a caller does not start to mean the
    // newly loaded gauge.
    EXPECT_NE(again, probe);
    EXPECT_EQ(host.find_gauge("probe_log"), again);
}

TEST(PanelHost, ModulesWhoseGaugesShareANameRunSideBySide) {
    PanelHost host;
    int a = load(host, "probe_a");
    int b = load(host, "probe_b");
    EXPECT_EQ(host.gauge_name(a), host.gauge_name(b));
    // The search goes by module name, as the name inside the gauge is the same for both and could
    // not tell them apart.
    EXPECT_EQ(host.find_gauge("probe_b"), b);
    host.start();
    host.set_token(61, 10.0);
    host.update();
    // Written straight into the record of module a and seen without another update, so the view
    // reads the flags as they are now. Module b has records of its own and stays visible.
    host.header(a)->elements_list[0]->next_element[0]->image_flags |= ImageHidden;
    EXPECT_FALSE(host.element(a, 1)->visible);
    EXPECT_TRUE(host.element(b, 1)->visible);
    EXPECT_EQ(host.element(a, 1)->value, host.element(b, 1)->value);
    EXPECT_EQ(host.passes(a).update, 1);
    EXPECT_EQ(host.passes(b).update, 1);
}

TEST(PanelHost, KeyEventsAreLoggedInOrderAndHandedToTheHandler) {
    PanelHost host;
    int dials = load(host, "host_dials");
    std::vector<KeyEvent> handled;
    // Set before the start, so the handler also receives the events of services 3 and 4; set
    // afterwards, it would have seen fewer than the log holds.
    host.set_key_handler([&](const KeyEvent& e) { handled.push_back(e); });
    host.start();
    host.click(dials, 10, 10);
    ASSERT_EQ(handled.size(), host.key_events().size());
    EXPECT_EQ(handled.back().event, UINT32(DIALS_ROW_EVENT + 1));
    EXPECT_EQ(handled.back().value, 0u);
}

TEST(PanelHost, AnEntryNoGaugeMayCallIsRecordedAndTheModuleCarriesOn) {
    for (int entry : {0, 5, 23, 30, 32, 35, 38, 42, 47}) {
        SCOPED_TRACE(entry);
        PanelHost host;
        int binder = load(host, "host_binder");
        int dials = load(host, "host_dials");
        host.start();
        // The base keeps entry 0 apart from a token of 0, which asks for no call: entry 0 is sent
        // as 100 and entry 23 as 123.
        host.set_token(BINDER_TRAP_TOKEN, BINDER_TRAP_BASE + entry);
        host.update();
        ASSERT_EQ(host.traps().size(), 1u);
        EXPECT_EQ(host.traps()[0].module, "host_binder");
        EXPECT_EQ(host.traps()[0].entry, entry);
        EXPECT_EQ(count_event(host, BINDER_CARRIED_ON_EVENT), 1);
        // Both gauges go on running.
        host.set_token(BINDER_TRAP_TOKEN, 0);
        host.set_token(DIALS_TOKEN(1), 10.0);
        host.update();
        EXPECT_EQ(host.traps().size(), 1u);
        EXPECT_EQ(host.element(dials, 1)->value, 10.0);
        EXPECT_EQ(host.passes(binder).update, 2);
    }
}

TEST(PanelHost, NamedVariablesArePublishedBoundAndWithdrawn) {
    PanelHost host;
    // The owner must be loaded first: both gauges act on pre-initialize, in panel order, so the
    // name is published before the binder looks for it.
    load(host, "host_owner");
    load(host, "host_binder");
    EXPECT_FALSE(host.named_variable("shared"));
    host.start();
    EXPECT_EQ(host.named_variable("shared"), 0.0);
    host.set_token(BINDER_WRITE_TOKEN, 7.0);
    host.set_token(OWNER_LEVEL_TOKEN, 2.5);
    host.update();
    EXPECT_EQ(count_event(host, BINDER_BOUND_EVENT + 1), 1) << "bound by name on pre-initialize";
    EXPECT_EQ(host.named_variable("shared"), 7.0) << "written through the bound address";
    EXPECT_EQ(host.named_variable("level"), 2.5);
    // Set from outside, converted to the variable's type.
    struct Case {
        const char* name;
        double value;
        bool stored;
        double reads;
    };
    // "shared" is a signed 32-bit integer: 2.9 is stored as 2, while NAN and 3e9, above the
    // largest value 2147483647, are refused. No update may run between these cases, since the
    // binder would write its 7 again and the owner its 2.5.
    const Case cases[] = {{"shared", -3.0, true, -3.0}, {"shared", 2.9, true, 2.0}, {"shared", NAN, false, 2.0},
                          {"shared", 3e9, false, 2.0},  {"level", 0.1, true, 0.1},  {"nothing", 1.0, false, 0.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(host.set_named_variable(c.name, c.value), c.stored) << c.name << " " << c.value;
        if (c.stored) {
            EXPECT_EQ(host.named_variable(c.name), c.reads) << c.name;
        }
    }
    // The loop skips the reading after a refusal, so this is the check that the refused NAN and
    // 3e9 left the earlier 2 in place.
    EXPECT_EQ(host.named_variable("shared"), 2.0);
    EXPECT_TRUE(host.notes().empty()) << host.notes().front();
    host.stop();
    EXPECT_FALSE(host.named_variable("shared"));
    EXPECT_FALSE(host.named_variable("level"));
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

TEST(PanelHost, ABindingBeforeThePublisherFindsNothing) {
    PanelHost host;
    load(host, "host_binder");
    load(host, "host_owner");
    host.start();
    host.set_token(BINDER_WRITE_TOKEN, 7.0);
    host.update();
    // By this time the name is published, but the binding was tried once, on pre-initialize, and
    // is not made later. The 7 therefore never reaches "shared", which stays 0.
    EXPECT_EQ(count_event(host, BINDER_BOUND_EVENT + 0), 1);
    EXPECT_EQ(host.named_variable("shared"), 0.0);
    // Not a problem (the gauges fail silently by design), but a note that
    // shows the panel order is wrong.
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
    EXPECT_EQ(host.notes(), std::vector<std::string>{
                                "host_binder: InitializeVarByName(\"shared\") found no gauge publishing that name"});
}

TEST(PanelHost, MalformedModulesAreRefusedWithOneLineAndTheOthersRunOn) {
    struct Case {
        const char* module;
        const char* message;
    };
    const Case cases[] = {
        {"host_loop", "the element chain loops: element 9 is element 2 again"},
        {"host_no_rows", "element 3 (needle): its table has 0 rows"},
        {"probe_no_linkage", "exports no Linkage"},
        {"no_such_module", "does not exist"},
    };
    PanelHost host;
    int dials = load(host, "host_dials");
    for (const auto& c : cases) {
        auto outcome = host.load(module_path(c.module));
        EXPECT_FALSE(outcome.ok()) << c.module;
        // A search from the end that may start no later than position 0 succeeds just when the
        // line begins with the path.
        EXPECT_EQ(outcome.error.rfind(module_path(c.module) + ": ", 0), 0u) << outcome.error;
        EXPECT_NE(outcome.error.find(c.message), std::string::npos) << outcome.error;
        EXPECT_EQ(outcome.error.find('\n'), std::string::npos) << outcome.error;
        EXPECT_EQ(host.problems().back(), outcome.error);
    }
    // Refused modules take no place in the panel, so the dials remain its one gauge.
    EXPECT_EQ(host.gauge_count(), 1);
    host.start();
    host.set_token(DIALS_TOKEN(1), 10.0);
    host.update();
    EXPECT_EQ(host.element(dials, 1)->value, 10.0);
}

TEST(PanelHost, AModuleLoadsOnceInAProcess) {
    PanelHost host;
    load(host, "host_dials");
    auto again = host.load(module_path("host_dials"));
    EXPECT_NE(again.error.find("loaded already in this panel"), std::string::npos) << again.error;
    // The first host must still be alive here: it holds the module, and that is what the second
    // panel's different message reports.
    PanelHost other;
    auto elsewhere = other.load(module_path("host_dials"));
    EXPECT_NE(elsewhere.error.find("loaded already by another panel"), std::string::npos) << elsewhere.error;
    EXPECT_EQ(host.gauge_count(), 1);
}

TEST(PanelHost, AMissingBitmapIsAProblemNamingModuleAndIdAndTheGaugeRuns) {
    PanelHost host;
    int gauge = load(host, "host_missing_bitmap");
    host.start();
    // Loading succeeds and the problem appears by the end of the start, where the install pass
    // loads the bitmaps.
    ASSERT_EQ(host.problems().size(), 1u);
    const std::string& line = host.problems()[0];
    EXPECT_EQ(line.rfind("host_missing_bitmap: element 6: bitmap 0x2001 is missing", 0), 0u) << line;
    // Value 1 picks the very picture whose bitmap could not be loaded, 0x2000 + 1, and the element
    // still reports picture 1.
    host.set_token(DIALS_TOKEN(6), 1.0);
    host.update();
    EXPECT_EQ(host.element(gauge, 6)->picture, 1);
}

}  // namespace
