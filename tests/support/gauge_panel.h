// One gauge on a panel of its own, for the gauges' own tests: the module
// loaded from the build's module folder, the panel started, its elements
// read by chain index, scripts of clicks and updates, and a check on the way
// out that the gauge called no trap and the host found no problem. With it,
// the face geometry the needle tests measure against.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "panel/panel_host.h"

namespace test_support {

// Simulation values a panel starts with: token and value.
using Tokens = std::vector<std::pair<SINT32, double>>;
// A script's click ops, each with the background point it clicks.
using ClickOps = std::map<char, PIXPOINT>;

struct GaugePanel {
    // An empty panel; load() brings its gauge.
    GaugePanel() = default;
    // Loads the module, sets the tokens, starts the panel and updates it
    // once. A module that does not load is a test failure.
    explicit GaugePanel(const std::string& module, const Tokens& tokens = {}, ClickOps click_ops = {});
    // Every trap called and every host problem is a test failure; then a
    // running panel is stopped.
    ~GaugePanel();
    GaugePanel(const GaugePanel&) = delete;
    GaugePanel& operator=(const GaugePanel&) = delete;

    // Loads the named module (file name without folder and extension) and
    // makes its gauge this panel's.
    ::testing::AssertionResult load(const std::string& module);

    // The element at a chain index; a missing one is a test failure.
    panel_host::ElementView view(int index) const;

    // Runs a script: each op a click at its point in click_ops, '.' one
    // panel update.
    void run(const std::string& script);

    panel_host::PanelHost host;
    int gauge = -1;
    ClickOps click_ops;
};

// A test fixture around one panel: the panel's element view, its scripts,
// its host and its gauge under short names. The panel is built with the
// fixture; a default GaugePanel is loaded by the test's own SetUp.
template <typename Panel = GaugePanel>
class GaugeTest : public ::testing::Test {
  protected:
    panel_host::ElementView view(int index) const { return panel.view(index); }
    void run(const std::string& script) { panel.run(script); }

    Panel panel;
    panel_host::PanelHost& host = panel.host;
    const int& gauge = panel.gauge;
};

// One element of a gauge's chain as a test states it.
struct ChainElement {
    int index = 0;
    UINT32 kind = 0;    // ELEMENT_TYPE_...
    UINT32 bitmap = 0;  // bitmap id
};

// The gauge's chain is exactly these elements, each at its index with its
// kind and bitmap, and nothing after the last.
void expect_chain(const GaugePanel& panel, std::initializer_list<ChainElement> chain);

// The lit-set switching of a gauge: steps the panel light (token 10)
// through 1, 0.5, 0, 2, -1, 1, 0, one update each, and checks that the face
// always shows, the lit set exactly while the last 0 or 1 was 1, the normal
// set otherwise.
void expect_lit_set_switching(GaugePanel& panel, std::initializer_list<int> lit, std::initializer_list<int> normal);

// A gauge whose panel light is never exactly 0 or 1 shows only its face.
void expect_only_the_face_until_the_light_is_0_or_1(const std::string& module, double light);

// The op repeated, for scripts.
std::string times(int count, char op);

// Difference of two directions in degrees, folded into -180..180.
double turn_between(double a, double b);

// The smaller angle between two directions, 0..180.
double angle_between(double a, double b);

// Direction from the pivot to a face point in degrees, clockwise from +x
// with y down, in -180..180.
double direction_to(PIXPOINT pivot, double x, double y);
double direction_to(PIXPOINT pivot, PIXPOINT point);

}  // namespace test_support
