// One gauge on a panel of its own (gauge_panel.h): loading and starting
// it, its elements by chain index, click and update scripts, and the
// checks the gauges' tests share.
#include "gauge_panel.h"

#include <cmath>
#include <numbers>

#include "element_chain.h"
#include "recording_host.h"

namespace test_support {

GaugePanel::GaugePanel(const std::string& module, const Tokens& tokens, ClickOps click_ops)
    : click_ops(std::move(click_ops)) {
    // EXPECT and not ASSERT, whose return statement a constructor cannot hold; after a failed load
    // the lines below still run.
    EXPECT_TRUE(load(module));
    // Set before start, so that the gauge's first reads already find these values.
    for (const auto& [token, value] : tokens) host.set_token(token, value);
    host.start();
    host.update();
}

GaugePanel::~GaugePanel() {
    for (const auto& trap : host.traps()) ADD_FAILURE() << "trap: " << trap.module << " called entry " << trap.entry;
    for (const auto& problem : host.problems()) ADD_FAILURE() << "host problem: " << problem;
    // A default-built panel may never have been started, so stop is called only on a running one.
    if (host.running()) host.stop();
}

::testing::AssertionResult GaugePanel::load(const std::string& module) {
    auto outcome = host.load(module_path(module));
    // Taken over before the outcome is checked, so a failed load also replaces the previous gauge
    // number.
    gauge = outcome.gauge;
    if (!outcome.ok()) return ::testing::AssertionFailure() << outcome.error;
    return ::testing::AssertionSuccess();
}

panel_host::ElementView GaugePanel::view(int index) const {
    auto found = host.element(gauge, index);
    EXPECT_TRUE(found.has_value()) << "no element " << index;
    // A default view stands in for the missing element, so the test can go on after the failure
    // instead of reading an empty optional.
    return found.value_or(panel_host::ElementView{});
}

// A click brings no update with it: "a.." clicks once at a's point and then updates twice. An op
// missing from click_ops is a failure, but the rest of the script still runs.
void GaugePanel::run(const std::string& script) {
    for (char op : script) {
        if (op == '.') {
            host.update();
            continue;
        }
        auto found = click_ops.find(op);
        if (found == click_ops.end()) {
            ADD_FAILURE() << "bad script op " << op;
            continue;
        }
        host.click(gauge, found->second.x, found->second.y);
    }
}

// The count must not be negative, as the cast would turn it into a huge length.
std::string times(int count, char op) { return std::string(static_cast<std::size_t>(count), op); }

// remainder takes off the nearest whole number of turns, so 350 against 10 gives -20 and not 340.
double turn_between(double a, double b) { return std::remainder(a - b, 360.0); }

double angle_between(double a, double b) { return std::fabs(turn_between(a, b)); }

// Since y grows downward, a point straight below the pivot is at 90 and one straight above at -90.
double direction_to(PIXPOINT pivot, double x, double y) {
    return std::atan2(y - pivot.y, x - pivot.x) * 180.0 / std::numbers::pi;
}

double direction_to(PIXPOINT pivot, PIXPOINT point) { return direction_to(pivot, point.x, point.y); }

void expect_chain(const GaugePanel& panel, std::initializer_list<ChainElement> chain) {
    for (const ChainElement& element : chain) {
        EXPECT_EQ(panel.view(element.index).kind, element.kind) << "index " << element.index;
        EXPECT_EQ(panel.view(element.index).bitmap_id, element.bitmap) << "index " << element.index;
    }
    // The loop finds missing or wrong elements; this count finds extra ones.
    EXPECT_EQ(panel.host.element_count(panel.gauge), static_cast<int>(chain.size()));
}

void expect_lit_set_switching(GaugePanel& panel, std::initializer_list<int> lit, std::initializer_list<int> normal) {
    struct Step {
        double light;
        bool lit_visible;
    };
    // 0.5 follows a 1 and must keep the lit set, while 2 and -1 follow a 0 and must keep the
    // normal one, so both remembered states are tested.
    const Step steps[] = {
        {1.0, true}, {0.5, true}, {0.0, false}, {2.0, false}, {-1.0, false}, {1.0, true}, {0.0, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "light " << step.light);
        panel.host.set_token(LIGHT_TOKEN, step.light);
        panel.host.update();
        EXPECT_TRUE(panel.view(0).visible) << "the face";
        for (int index : lit) EXPECT_EQ(panel.view(index).visible, step.lit_visible) << "index " << index;
        for (int index : normal) EXPECT_EQ(panel.view(index).visible, !step.lit_visible) << "index " << index;
    }
}

// Pass a light other than 0 and 1. The token is set before start, so the gauge never sees a
// default light that might choose a set.
void expect_only_the_face_until_the_light_is_0_or_1(const std::string& module, double light) {
    GaugePanel panel;
    ASSERT_TRUE(panel.load(module));
    panel.host.set_token(LIGHT_TOKEN, light);
    panel.host.start();
    panel.host.update(3);
    for (int index = 0; index < panel.host.element_count(panel.gauge); ++index)
        EXPECT_EQ(panel.view(index).visible, index == 0) << "index " << index;
}

}  // namespace test_support
