// The aircraft model behind the whole panel: the gauges' key events act on
// the values they read. The engine starts only with fuel supplied and a
// magneto on, and only through the crank's starting phase; fuel burns from
// the tank the selector chose, through the fuel switch; the levers, the
// clock and the altimeter's knob reach their tokens.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sim/aircraft_model.h"
#include "sim/panel_file.h"
#include "sim/panel_loader.h"

namespace {

using panel_host::AircraftModel;
using panel_host::FuelSupply;
using panel_host::PanelHost;
namespace token = panel_host::sim_token;

constexpr double kGallonsToLitres = 3.785411784;

// The whole panel from its panel file, with the aircraft model attached:
// 40 US gallons in each tank, 10:59:30, heading 270, daylight. A module
// loads once in a process, so one panel lives at a time.
struct AircraftPanel {
    AircraftPanel() {
        auto read = panel_host::read_panel(PANEL_FILE);
        EXPECT_TRUE(read.ok()) << read.error;
        auto load = panel_host::load_panel(host, read.layout, GAUGE_MODULE_DIR);
        EXPECT_TRUE(load.ok()) << load.error;
        for (auto [t, v] : {std::pair{token::LeftTank, 40.0},
                            {token::RightTank, 40.0},
                            {token::Hour, 10.0},
                            {token::Minute, 59.0},
                            {token::Second, 30.0},
                            {token::Heading, 270.0},
                            {token::Mixture, 1.0},
                            {SINT32(10), 0.0}})
            host.set_token(t, v);
        model = std::make_unique<AircraftModel>(host);
        model->attach();
        host.start();
        run(1);
    }
    ~AircraftPanel() {
        EXPECT_TRUE(host.traps().empty());
        EXPECT_TRUE(host.problems().empty()) << host.problems().front();
    }
    void run(int updates) {
        for (int i = 0; i < updates; ++i) {
            model->step();
            host.update();
        }
    }
    int gauge(const char* module) { return host.find_gauge(module); }
    void click(const char* module, int x, int y, int times = 1) {
        for (int i = 0; i < times; ++i) host.click(gauge(module), x, y);
        run(2);  // a pre-update carries the fuel switch's state; the next one reads back
    }
    // The right half of the magneto switch, three times: both magnetos on.
    void magnetos_on() { click("Kesk_Ravik_magsw_100", 250, 150, 3); }
    // The fuel cock's right half from open-left: closed.
    void close_fuel() { click("Kesk_Ravik_fs_100", 230, 90); }
    // Holding the crank for this many updates; the host repeats a held
    // button 4 updates after the press, then every 2.
    void crank(int updates) {
        host.press(gauge("Kesk_Ravik_stupmag_100"), 200, 200);
        run(updates);
        host.release();
    }
    const panel_host::AircraftState& state() const { return model->state(); }

    PanelHost host;
    std::unique_ptr<AircraftModel> model;
};

class Aircraft : public ::testing::Test, public AircraftPanel {};

TEST(AircraftEngine, StartsOnlyWithFuelAndAMagnetoAndOnlyInTheCranksStartingPhase) {
    struct Case {
        const char* what;
        bool magnetos;
        bool fuel;
        bool runs;
    };
    const Case cases[] = {
        {"fuel open on the left, magnetos on", true, true, true},
        {"magnetos off", false, true, false},
        {"fuel cock closed", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AircraftPanel panel;
        auto& host = panel.host;
        auto run = [&](int updates) { panel.run(updates); };
        auto crank = [&](int updates) { panel.crank(updates); };
        auto state = [&]() -> const panel_host::AircraftState& { return panel.state(); };
        if (c.magnetos) panel.magnetos_on();
        if (!c.fuel) panel.close_fuel();
        // 28 crank calls: three and a half turns, before the starting phase:
        // the crank sends nothing and the engine stays still.
        crank(58);
        EXPECT_FALSE(state().running);
        EXPECT_EQ(state().events.count(panel_host::sim_event::CrankTurnsEngine), 0u);
        run(20);  // a pause: the crank keeps its count
        crank(60);
        EXPECT_EQ(state().running, c.runs);
        EXPECT_GT(state().events.at(panel_host::sim_event::CrankTurnsEngine), 0);
        if (c.runs) {
            EXPECT_EQ(state().starter_steps_to_start, 6) << "six steps of the starting phase";
            run(30);
            EXPECT_GT(host.token(token::EngineSpeed), 500.0) << "idling";
            EXPECT_GT(host.token(token::OilPressure), 0.0);
            EXPECT_GT(host.token(token::FuelPressure), 0.0);
        } else {
            run(30);
            EXPECT_EQ(host.token(token::EngineSpeed), 0.0) << "stopped once the cranking ends";
        }
    }
}

TEST_F(Aircraft, FuelBurnsFromTheTankTheSelectorChoseThroughTheFuelSwitch) {
    magnetos_on();
    crank(90);
    ASSERT_TRUE(state().running);
    EXPECT_EQ(state().supply, FuelSupply::Left) << "a fresh fuel cock stands open on the left";
    run(600);
    EXPECT_LT(host.token(token::LeftTank), 40.0);
    EXPECT_EQ(host.token(token::RightTank), 40.0);
    // The fuel gauge shows the left tank in litres.
    auto left_gauge = host.element(gauge("Kesk_Ravik_fuelanl_100"), 3);
    EXPECT_NEAR(left_gauge->value, host.token(token::LeftTank) * kGallonsToLitres, 1e-3);

    click("Kesk_Ravik_ts_100", 230, 90);  // the selector's right half: the right tank
    EXPECT_EQ(state().supply, FuelSupply::Right);
    double left = host.token(token::LeftTank);
    run(600);
    EXPECT_EQ(host.token(token::LeftTank), left);
    EXPECT_LT(host.token(token::RightTank), 40.0);
    EXPECT_NEAR(state().left_used_gal + state().right_used_gal,
                80.0 - host.token(token::LeftTank) - host.token(token::RightTank), 1e-9);

    close_fuel();  // the cock shut on the right: closed
    run(10);
    EXPECT_FALSE(state().running) << "without fuel the engine stops";
}

TEST_F(Aircraft, LeverEventsMoveTheKnobsThroughTheirTokens) {
    click("Kesk_Ravik_thr_100", 50, 10, 4);  // the throttle's upper area
    EXPECT_DOUBLE_EQ(host.token(token::Throttle), 0.2);
    auto knob = host.element(gauge("Kesk_Ravik_thr_100"), 1);
    EXPECT_NEAR(knob->offset_y, 0.2 * -60.0, 1e-9) << "the knob rises with the lever";
    click("Kesk_Ravik_Mix_100", 50, 80, 2);  // the mixture's lower area: leaner
    EXPECT_DOUBLE_EQ(host.token(token::Mixture), 0.9);
    click("Kesk_Ravik_thr_100", 50, 80, 10);
    EXPECT_EQ(host.token(token::Throttle), 0.0) << "held at closed";
}

TEST_F(Aircraft, TheClockAndTheAltimeterKnobSetTheirValues) {
    // The clock's right area at minute 59: a minute forward and the carry
    // into the hour, so 10:59:30 becomes 11:00:30.
    click("Kesk_Ravik_clk_100", 190, 10);
    EXPECT_EQ(host.token(token::Hour), 11.0);
    EXPECT_EQ(host.token(token::Minute), 0.0);
    click("Kesk_Ravik_alt_100", 210, 30, 2);  // the right knob: the setting up
    EXPECT_NEAR(host.token(token::Altitude), 2 * 27.6, 1e-9);
}

TEST_F(Aircraft, TheFlightProfileBeginsOnceTheEngineRunsAtFullThrottle) {
    model->fly();
    run(60);
    EXPECT_EQ(host.token(token::Airspeed), 0.0) << "no roll without power";
    magnetos_on();
    crank(90);
    click("Kesk_Ravik_thr_100", 50, 10, 20);
    run(6 * 60);
    EXPECT_GT(host.token(token::Airspeed), 60.0);
    EXPECT_GT(host.token(token::Altitude), 300.0);
    EXPECT_EQ(host.element(gauge("Kesk_Ravik_rpm_100"), 3)->value, 1600.0) << "the tachometer's limit";
}

}  // namespace
