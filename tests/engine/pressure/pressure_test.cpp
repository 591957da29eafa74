// The oil and fuel pressure gauges through the panel host: the one factor
// in double arithmetic without limits, the needle on the short scale arc,
// the two modules side by side differing only in the token they read, and
// the failure table.
#include <gtest/gtest.h>

#include <string>

#include "gauge_panel.h"
#include "panel/panel_host.h"
#include "recording_host.h"

namespace {

using test_support::direction_to;
using test_support::turn_between;

constexpr SINT32 LightToken = 10;
constexpr SINT32 OilToken = 418;
constexpr SINT32 FuelToken = 425;
constexpr double PressureFactor = 0.0004882428;

// Chain indexes.
constexpr int Face = 0;
constexpr int Needle = 1;
constexpr int ChainLength = 2;

// The needle's pivot on the face and the dial's end rows.
constexpr PIXPOINT Pivot{130, 180};
constexpr PIXPOINT Row0{79, 94};
constexpr PIXPOINT Row1{99, 83};
constexpr PIXPOINT Row5{181, 95};

struct Module {
    const char* file;
    SINT32 token;  // the token it reads
    SINT32 other;  // the other module's token, which it ignores
};
const Module Modules[] = {{"Kesk_Ravik_oilpress_100", OilToken, FuelToken},
                          {"Kesk_Ravik_fuelpre_100", FuelToken, OilToken}};

std::string module_label(const testing::TestParamInfo<Module>& info) {
    return info.param.token == OilToken ? "oil" : "fuel";
}

// Each case runs once per module, on a panel of its own started and updated
// once.
class PressureGauge : public testing::TestWithParam<Module> {
  protected:
    test_support::GaugePanel panel{GetParam().file};
    panel_host::PanelHost& host = panel.host;
    const int& gauge = panel.gauge;
    panel_host::ElementView view(int index) const { return panel.view(index); }
    void show(double source) {
        host.set_token(GetParam().token, source);
        host.update();
    }
};

TEST_P(PressureGauge, IsTheGaugePressureWithItsChain) {
    EXPECT_EQ(host.gauge_name(gauge), "pressure");
    EXPECT_EQ(host.element_count(gauge), ChainLength);
    EXPECT_EQ(host.tooltip(gauge), 0xAB2Cu);
    EXPECT_EQ(host.cursor_at(gauge, 130, 130), CursorNone) << "no click areas";
    EXPECT_EQ(view(Face).kind, UINT32(ELEMENT_TYPE_STATIC_IMAGE));
    EXPECT_EQ(view(Face).bitmap_id, 0x1000u);
    EXPECT_EQ(view(Face).image_flags, 0x1u);
    EXPECT_EQ(view(Needle).kind, UINT32(ELEMENT_TYPE_NEEDLE));
    EXPECT_EQ(view(Needle).bitmap_id, 0x1003u);
    EXPECT_EQ(view(Needle).image_flags, 0x3u);
    EXPECT_FALSE(host.element(gauge, ChainLength).has_value());
}

TEST_P(PressureGauge, ScalesTheSourceByTheFactorWithoutLimits) {
    struct Case {
        double source;
        double shown;  // in decimal, to the last digit
    };
    const Case cases[] = {
        {0.0, 0.0},
        {2048.0, 0.9999212544},   // a hair short of the 1 mark
        {10240.0, 4.999606272},   // a hair short of the 5 mark
        {10241.0, 5.0000945148},  // just past it, not held at 5
        {20480.0, 9.999212544},
        {-1024.0, -0.4999606272},  // below the scale, returned unchanged
    };
    for (const Case& c : cases) {
        show(c.source);
        // In double arithmetic, with this factor and no other.
        EXPECT_EQ(view(Needle).value, c.source * PressureFactor) << c.source;
        EXPECT_DOUBLE_EQ(view(Needle).value, c.shown) << c.source;
    }
    EXPECT_LT(2048.0 * PressureFactor, 1.0);
    EXPECT_GT(10241.0 * PressureFactor, 5.0);
}

TEST_P(PressureGauge, NeedlePointsAlongTheArc) {
    struct Case {
        double source;
        double degrees;
    };
    const Case cases[] = {
        {0.0, direction_to(Pivot, Row0)},
        {1024.0, direction_to(Pivot, Row0) +
                     turn_between(direction_to(Pivot, Row1), direction_to(Pivot, Row0)) * (1024.0 * PressureFactor)},
        {10240.0, direction_to(Pivot, Row5)},
        {10241.0, direction_to(Pivot, Row5)},  // past the last row: placed on it
        {-1024.0, direction_to(Pivot, Row0)},  // before the first row: placed on it
    };
    for (const Case& c : cases) {
        show(c.source);
        EXPECT_NEAR(turn_between(view(Needle).needle_degrees, c.degrees), 0.0, 0.01) << c.source;
    }
    // 2048 stands a hair short of the 1 mark, anticlockwise of it.
    show(2048.0);
    const double short_of_row1 = turn_between(direction_to(Pivot, Row1), view(Needle).needle_degrees);
    EXPECT_GT(short_of_row1, 0.0);
    EXPECT_LT(short_of_row1, 0.01);
}

// No lit set and nothing else read: the panel light and the other module's
// token change nothing.
TEST_P(PressureGauge, ReadsOnlyItsOwnToken) {
    show(4096.0);
    const double shown = view(Needle).value;
    for (double light : {1.0, 0.0, 1.0}) {
        host.set_token(LightToken, light);
        host.set_token(GetParam().other, 8192.0 + light);
        host.update();
        EXPECT_TRUE(view(Face).visible);
        EXPECT_TRUE(view(Needle).visible);
        EXPECT_EQ(view(Needle).value, shown);
    }
}

TEST_P(PressureGauge, FailureTwentyReachesBothElements) {
    host.set_failure(20, true);
    host.update();
    EXPECT_TRUE(view(Face).failed);
    EXPECT_TRUE(view(Needle).failed);
    host.set_failure(20, false);
    host.update();
    EXPECT_FALSE(view(Face).failed);
    EXPECT_FALSE(view(Needle).failed);
}

INSTANTIATE_TEST_SUITE_P(BothModules, PressureGauge, testing::ValuesIn(Modules), module_label);

// Two gauges named "pressure" on one panel: each follows its own token, and
// one source value gives one needle angle on either face.
TEST(PressureGauges, SideBySideTheSameValueGivesTheSameAngle) {
    panel_host::PanelHost host;
    const auto oil = host.load(test_support::module_path("Kesk_Ravik_oilpress_100"));
    const auto fuel = host.load(test_support::module_path("Kesk_Ravik_fuelpre_100"));
    ASSERT_TRUE(oil.ok()) << oil.error;
    ASSERT_TRUE(fuel.ok()) << fuel.error;
    EXPECT_EQ(host.gauge_name(oil.gauge), "pressure");
    EXPECT_EQ(host.gauge_name(fuel.gauge), "pressure");
    host.start();
    for (double source : {0.0, 2048.0, 5000.0, 10240.0, 10241.0, -300.0}) {
        host.set_token(OilToken, source);
        host.set_token(FuelToken, source);
        host.update();
        const auto oil_needle = host.element(oil.gauge, Needle);
        const auto fuel_needle = host.element(fuel.gauge, Needle);
        ASSERT_TRUE(oil_needle && fuel_needle);
        EXPECT_EQ(oil_needle->value, fuel_needle->value) << source;
        EXPECT_EQ(oil_needle->needle_degrees, fuel_needle->needle_degrees) << source;
    }
    host.set_token(OilToken, 6144.0);
    host.set_token(FuelToken, 1024.0);
    host.update();
    EXPECT_EQ(host.element(oil.gauge, Needle)->value, 6144.0 * PressureFactor);
    EXPECT_EQ(host.element(fuel.gauge, Needle)->value, 1024.0 * PressureFactor);
    host.stop();
    EXPECT_TRUE(host.traps().empty());
    EXPECT_TRUE(host.problems().empty());
}

}  // namespace
