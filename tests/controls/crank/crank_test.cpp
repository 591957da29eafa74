// The two starter cranks through the panel host: an eighth of a turn per
// call, the turn count, the starting phase entered and left only on
// pre-updates with its key events, the arm on its dial of one turn, and the
// two headers, whose routines forward alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gauge_panel.h"
#include "load/module_loader.h"
#include "panel/panel_host.h"
#include "recording_host.h"

namespace {

using Events = std::vector<UINT32>;
using test_support::direction_to;
using test_support::turn_between;

constexpr int Housing = 0;
constexpr int Arm = 1;
constexpr PIXPOINT Pivot{177, 122};
constexpr PIXPOINT InTheCrankArea{200, 200};

// What differs between the two modules.
struct Crank {
    const char* module;
    UINT32 header_version;
    UINT32 module_version;
    Events starting_events;  // of one crank step in the starting phase
};

// The events of `count` starting-phase steps, in order.
Events repeated(const Events& step, int count) {
    Events all;
    for (int i = 0; i < count; ++i) all.insert(all.end(), step.begin(), step.end());
    return all;
}

const Crank Handle = {"Kesk_Ravik_stupmag_100", 700, 0, {65932, 65931}};
const Crank StarterMagneto = {"Kesk_stupmag_velt_100", 800, 0x800, {65931}};

class Cranks : public ::testing::TestWithParam<Crank> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(panel.load(GetParam().module));
        host().start();
        host().update();
    }
    panel_host::PanelHost& host() { return panel.host; }
    const Crank& crank() const { return GetParam(); }
    // One crank call and what it sent.
    Events crank_once() {
        host().clear_key_events();
        host().click(panel.gauge, InTheCrankArea.x, InTheCrankArea.y);
        Events sent;
        for (const auto& key : host().key_events()) {
            EXPECT_EQ(key.value, 0u) << "event " << key.event;
            sent.push_back(key.event);
        }
        return sent;
    }
    // Calls with no pre-update in between; returns everything sent.
    Events crank(int calls) {
        Events sent;
        for (int i = 0; i < calls; ++i) {
            Events one = crank_once();
            sent.insert(sent.end(), one.begin(), one.end());
        }
        return sent;
    }
    // The arm's value as the next update shows it.
    double arm_value() {
        host().update();
        return panel.view(Arm).value;
    }
    void service(SINT32 id) { host().header(panel.gauge)->gauge_callback(host().header(panel.gauge), id, 0); }

    test_support::GaugePanel panel;
};

INSTANTIATE_TEST_SUITE_P(BothCranks, Cranks, ::testing::Values(Handle, StarterMagneto),
                         [](const auto& info) { return std::string(info.param.module); });

TEST_P(Cranks, IsTheGaugeHandleWithHousingAndArm) {
    EXPECT_EQ(host().gauge_name(panel.gauge), "handle");
    EXPECT_EQ(host().header(panel.gauge)->gauge_header_version, crank().header_version);
    EXPECT_EQ(host().tooltip(panel.gauge), 0xAB65u);
    EXPECT_EQ(host().element_count(panel.gauge), 2);
    EXPECT_EQ(panel.view(Housing).bitmap_id, 0x1000u);
    EXPECT_EQ(panel.view(Housing).image_flags, ImageTransparent);
    EXPECT_EQ(panel.view(Arm).kind, UINT32(ELEMENT_TYPE_NEEDLE));
    EXPECT_EQ(panel.view(Arm).bitmap_id, 0x1003u);
    EXPECT_EQ(panel.view(Arm).image_flags, ImageTransparent | ImageErase);
    struct Case {
        int x, y;
        SINT32 cursor;
    };
    const Case cases[] = {
        {51, 50, CursorHand},  {350, 354, CursorHand}, {200, 50, CursorHand},
        {50, 200, CursorNone}, {351, 200, CursorNone}, {200, 49, CursorNone},
    };
    for (const Case& c : cases) EXPECT_EQ(host().cursor_at(panel.gauge, c.x, c.y), c.cursor) << c.x << "," << c.y;
}

// Both headers carry the seven forwarders: each hands the root to its
// entry, with its own argument unchanged; Linkage names the module version.
TEST(CrankModules, HeaderRoutinesForwardTheRoot) {
    for (const Crank& crank : {Handle, StarterMagneto}) {
        SCOPED_TRACE(crank.module);
        test_support::reset_recording_host();
        auto result =
            panel_host::load_module(test_support::module_path(crank.module), &test_support::recording_host().table);
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(result.module.linkage->ModuleID, UINT32(GAUGE_MODULE_ID));
        EXPECT_EQ(result.module.linkage->ModuleVersion, crank.module_version);
        EXPECT_EQ(result.module.linkage->gauge_table[0], result.module.header);
        EXPECT_EQ(result.module.linkage->gauge_table[1], nullptr);
        GAUGE_HEADER* h = result.module.header;
        EXPECT_EQ(h->gauge_header_version, crank.header_version);
        EXPECT_EQ(h->size_x_mm, 38u);
        EXPECT_EQ(h->elements_list[1], nullptr);
        ELEMENT_HEADER* root = h->elements_list[0];
        h->query_routine();
        h->install_routine(reinterpret_cast<void*>(std::uintptr_t(0x5EED)));
        h->initialize_routine();
        h->update_routine();
        h->generate_routine(3);
        h->draw_routine();
        h->kill_routine();
        struct Expected {
            int entry;
            std::uintptr_t argument;
        };
        const Expected expected[] = {{24, 0}, {25, 0x5EED}, {26, 0}, {27, 0}, {28, 3}, {29, 0}, {31, 0}};
        const auto& calls = test_support::recording_host().calls;
        ASSERT_EQ(calls.size(), std::size(expected));
        for (std::size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].entry, expected[i].entry);
            EXPECT_EQ(calls[i].root, root) << "entry " << calls[i].entry;
            EXPECT_EQ(calls[i].argument, expected[i].argument) << "entry " << calls[i].entry;
        }
        EXPECT_TRUE(test_support::recording_host().traps.empty());
        panel_host::unload_module(result.module);
    }
}

// The whole cycle from a fresh module, with a pre-update between any two
// calls: turns 1 to 4 silent (calls 1 to 32), the starting phase over turns
// 5 to 7 (calls 33 to 56, the call completing turn 7 included), then the
// same again from turn 1 (calls 57 to 88 silent, 89 on sending).
TEST_P(Cranks, FullCycleOfFiftySixCalls) {
    for (int call = 1; call <= 100; ++call) {
        SCOPED_TRACE(::testing::Message() << "call " << call);
        const int in_cycle = (call - 1) % 56 + 1;
        const bool starting = in_cycle >= 33;
        EXPECT_EQ(crank_once(), starting ? crank().starting_events : Events{});
        EXPECT_EQ(arm_value(), (call % 8) * 1000.0);  // 8000 is never shown
    }
}

// The phase changes only in the gauge callback: without a pre-update the
// step after turn 4 stays silent, however far the crank goes.
TEST_P(Cranks, ThePhaseBeginsAtThePreUpdateAfterTurnFour) {
    EXPECT_EQ(crank(32), Events{});
    EXPECT_EQ(crank_once(), Events{}) << "turn 4 complete, no pre-update yet";
    host().update();
    EXPECT_EQ(crank_once(), crank().starting_events);
    EXPECT_EQ(crank_once(), crank().starting_events) << "on between pre-updates too";
}

// Pre-updates while nobody cranks change nothing: at a count of 4 the phase
// stays on, at 5 or 6 it is left as it is, and the arm stands still.
TEST_P(Cranks, PreUpdatesWithoutCrankingChangeNothing) {
    EXPECT_EQ(crank(3), Events{});
    host().update(10);
    EXPECT_EQ(panel.view(Arm).value, 3000.0);
    EXPECT_EQ(crank(29), Events{});  // turn 4 complete
    host().update(10);
    EXPECT_EQ(crank_once(), crank().starting_events);
    EXPECT_EQ(crank(7), repeated(crank().starting_events, 7));  // turn 5 complete
    host().update(10);
    EXPECT_EQ(panel.view(Arm).value, 0.0);
    EXPECT_EQ(crank_once(), crank().starting_events);
    EXPECT_EQ(crank(15), repeated(crank().starting_events, 15));  // turn 7 complete
    host().update();
    EXPECT_EQ(crank(32), Events{}) << "four silent turns again";
    host().update();
    EXPECT_EQ(crank_once(), crank().starting_events);
}

// Only pre-update acts: every other service leaves count and phase alone.
TEST_P(Cranks, OtherServicesChangeNothing) {
    crank(32);
    for (SINT32 id : {0, ServicePostInstall, ServicePreInitialize, 5, ServicePreDraw, 11, ServicePreKill, 99})
        service(id);
    EXPECT_EQ(crank_once(), Events{}) << "turn 4 seen by no pre-update";
    service(ServicePreUpdate);
    EXPECT_EQ(crank_once(), crank().starting_events);
}

// The state lives as long as the module: a stop and a new start keep it.
TEST_P(Cranks, StopAndStartKeepTheState) {
    crank(33);
    host().stop();
    host().start();
    host().update();
    EXPECT_EQ(panel.view(Arm).value, 1000.0);
    EXPECT_EQ(crank_once(), crank().starting_events);
}

// Holding the button cranks: one call on the press and one per host repeat.
TEST_P(Cranks, HoldingCranks) {
    const panel_host::HostOptions& options = host().options();
    host().press(panel.gauge, InTheCrankArea.x, InTheCrankArea.y);
    host().update(options.repeat_delay_updates + 5 * options.repeat_interval_updates);
    host().release();
    host().update(10);
    EXPECT_EQ(panel.view(Arm).value, 7000.0);  // the press and six repeats
    EXPECT_EQ(crank_once(), Events{});
    EXPECT_EQ(panel.view(Arm).value, 7000.0) << "shown at the next update";
    EXPECT_EQ(arm_value(), 0.0);
}

// The arm turns clockwise through one turn on CrankDial: the 2000 to 4000
// step is about 168 degrees, so 3000 lies half of it on, not the short way.
TEST_P(Cranks, ArmPointsAlongTheDial) {
    const double down = direction_to(Pivot, 205, 489);
    const double lower_left = direction_to(Pivot, 47, 214);
    const double upper_right = direction_to(Pivot, 202, 95);
    const double lower_right = direction_to(Pivot, 358, 214);
    auto half_way = [](double from, double to) {
        double step = turn_between(to, from);
        if (step < 0) step += 360.0;  // always clockwise
        return from + step / 2;
    };
    const double expected[8] = {
        down,        half_way(down, lower_left),         lower_left,  half_way(lower_left, upper_right),
        upper_right, half_way(upper_right, lower_right), lower_right, half_way(lower_right, down),
    };
    for (int eighth = 1; eighth <= 8; ++eighth) {
        crank_once();
        host().update();
        const int shown = eighth % 8;
        EXPECT_NEAR(turn_between(panel.view(Arm).needle_degrees, expected[shown]), 0.0, 0.5)
            << "value " << shown * 1000;
    }
}

// Failure 20 reaches both elements through their shared table.
TEST_P(Cranks, FailureReachesHousingAndArm) {
    host().set_failure(20, true);
    host().update();
    EXPECT_TRUE(panel.view(Housing).failed);
    EXPECT_TRUE(panel.view(Arm).failed);
}

}  // namespace
