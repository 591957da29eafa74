// The throttle and mixture levers through the panel host: one key event per
// click and per repeat while held, the two fixed click areas with their
// overlap and the strips outside both, the knob placed by the host from the
// lever token without limits, and no state or callback work of their own.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "gauge_panel.h"
#include "panel/panel_host.h"

namespace {

using panel_host::KeyEvent;

constexpr int Rod = 0;
constexpr int Knob = 1;

// What differs between the two modules.
struct Lever {
    const char* module;
    const char* gauge;
    UINT32 help_id;
    SINT32 token;
    int rest_y;      // the knob's top row at a token value of 0
    double scale_y;  // rows per unit of the token
    UINT32 up_event;
    UINT32 down_event;
};

const Lever Throttle = {"Kesk_Ravik_thr_100", "thr", 0xA8A7, 392, 70, -60.0, 65598, 65602};
const Lever Mixture = {"Kesk_Ravik_Mix_100", "mixture", 0xA8A8, 393, 35, -35.0, 65775, 65777};

class Levers : public ::testing::TestWithParam<Lever> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(panel.load(GetParam().module));
        panel.host.start();
        panel.host.update();
    }
    panel_host::PanelHost& host() { return panel.host; }
    const Lever& lever() const { return GetParam(); }
    std::vector<UINT32> events_after_click(int x, int y) {
        host().clear_key_events();
        host().click(panel.gauge, x, y);
        return events();
    }
    std::vector<UINT32> events() {
        std::vector<UINT32> sent;
        for (const KeyEvent& key : host().key_events()) {
            EXPECT_EQ(key.value, 0u) << "event " << key.event;
            sent.push_back(key.event);
        }
        return sent;
    }
    ELEMENT_HEADER* knob_record() { return host().header(panel.gauge)->elements_list[0]->next_element[0]; }

    test_support::GaugePanel panel;
};

INSTANTIATE_TEST_SUITE_P(BothLevers, Levers, ::testing::Values(Throttle, Mixture),
                         [](const auto& info) { return std::string(info.param.gauge); });

TEST_P(Levers, IsItsGaugeWithRodAndKnob) {
    EXPECT_EQ(host().gauge_name(panel.gauge), lever().gauge);
    EXPECT_EQ(host().tooltip(panel.gauge), lever().help_id);
    EXPECT_EQ(host().element_count(panel.gauge), 2);
    EXPECT_EQ(panel.view(Rod).kind, UINT32(ELEMENT_TYPE_STATIC_IMAGE));
    EXPECT_EQ(panel.view(Rod).bitmap_id, 0x1000u);
    EXPECT_EQ(panel.view(Rod).image_flags, ImageTransparent);
    EXPECT_EQ(panel.view(Knob).kind, UINT32(ELEMENT_TYPE_SLIDER));
    EXPECT_EQ(panel.view(Knob).bitmap_id, 0x1003u);
    EXPECT_EQ(panel.view(Knob).image_flags, ImageTransparent | ImageErase);
    EXPECT_EQ(host().background_width(panel.gauge), 109);
    EXPECT_EQ(host().background_height(panel.gauge), 105);
    EXPECT_EQ(knob_record()->position.x, 0);
    EXPECT_EQ(knob_record()->position.y, lever().rest_y);
}

// Each click sends exactly one event; where the areas overlap the host's
// rule (the first row in table order) picks the upper one.
TEST_P(Levers, EachClickSendsOneEventOfItsArea) {
    const std::vector<UINT32> up = {lever().up_event};
    const std::vector<UINT32> down = {lever().down_event};
    const std::vector<UINT32> nothing;
    struct Case {
        int x, y;
        const std::vector<UINT32>& sent;
        SINT32 cursor;
    };
    const Case cases[] = {
        {50, 10, up, CursorUpArrow},      {0, 0, up, CursorUpArrow},
        {107, 45, up, CursorUpArrow},     {50, 46, up, CursorUpArrow},  // overlap, rows 46 to 49
        {107, 49, up, CursorUpArrow},     {50, 50, down, CursorDownArrow},
        {50, 80, down, CursorDownArrow},  {0, 98, down, CursorDownArrow},
        {107, 98, down, CursorDownArrow}, {50, 99, nothing, CursorNone},   // rows 99 to 104
        {0, 104, nothing, CursorNone},    {108, 10, nothing, CursorNone},  // column 108
        {108, 80, nothing, CursorNone},   {108, 104, nothing, CursorNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "click at " << c.x << "," << c.y);
        EXPECT_EQ(events_after_click(c.x, c.y), c.sent);
        EXPECT_EQ(host().cursor_at(panel.gauge, c.x, c.y), c.cursor);
    }
}

// Holding sends the event on the press and on every repeat of the host, and
// nothing once released.
TEST_P(Levers, HoldingSendsTheEventOncePerRepeat) {
    const panel_host::HostOptions& options = host().options();
    const int held_updates = options.repeat_delay_updates + 3 * options.repeat_interval_updates;
    const std::size_t calls = 1 + 1 + 3;  // the press, the first repeat, three more
    for (const auto& [x, y, event] : {std::tuple{60, 20, lever().up_event}, std::tuple{60, 90, lever().down_event}}) {
        host().clear_key_events();
        host().press(panel.gauge, x, y);
        host().update(held_updates);
        host().release();
        host().update(10);
        EXPECT_EQ(events(), std::vector<UINT32>(calls, event)) << "held at " << x << "," << y;
    }
}

// The host places the knob: top row = rest row + scale x value, column 0,
// without limits either way.
TEST_P(Levers, KnobFollowsTheTokenUnclamped) {
    struct Case {
        double value;
        double throttle_row;
        double mixture_row;
    };
    const Case cases[] = {
        {0.0, 70, 35},     {1.0, 10, 0},    {0.5, 40, 17.5},   {0.25, 55, 26.25},
        {-0.5, 100, 52.5}, {2.0, -50, -35}, {1.5, -20, -17.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "value " << c.value);
        host().set_token(lever().token, c.value);
        host().set_token(lever().token == 392 ? 393 : 392, 0.75);  // the other lever's token is not read
        host().update();
        const panel_host::ElementView knob = panel.view(Knob);
        EXPECT_EQ(knob.value_y, c.value);
        EXPECT_EQ(knob.offset_x, 0.0);
        EXPECT_EQ(knob_record()->position.y + knob.offset_y, lever().token == 392 ? c.throttle_row : c.mixture_row);
    }
    EXPECT_TRUE(host().key_events().empty()) << "the knob moves without events";
}

// The modules keep no state and the callback does nothing: the life cycle
// sends nothing, and clicks send the same event however the knob stands.
TEST_P(Levers, NoStateAndNoCallbackWork) {
    host().update(5);
    host().stop();
    host().start();
    host().update();
    EXPECT_TRUE(host().key_events().empty());
    for (double value : {0.0, 1.0, -3.0}) {
        host().set_token(lever().token, value);
        host().update();
        EXPECT_EQ(events_after_click(50, 20), std::vector<UINT32>{lever().up_event}) << value;
        EXPECT_EQ(events_after_click(50, 90), std::vector<UINT32>{lever().down_event}) << value;
    }
}

// Failure 20 freezes the rod through its table; the knob has none.
TEST_P(Levers, FailureReachesTheRodOnly) {
    host().set_failure(20, true);
    host().set_token(lever().token, 1.0);
    host().update();
    EXPECT_TRUE(panel.view(Rod).failed);
    EXPECT_FALSE(panel.view(Knob).failed);
    EXPECT_EQ(panel.view(Knob).value_y, 1.0);
    host().set_failure(20, false);
    host().update();
    EXPECT_FALSE(panel.view(Rod).failed);
}

}  // namespace
