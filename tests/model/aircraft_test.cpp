// The aircraft model behind the whole panel: the gauges' key events act on
// the values they read. The engine starts only through the crank's starting
// phase, with a magneto on; fuel burns from the tank the selector chose,
// through the fuel switch; the levers, the clock and the altimeter's knob
// reach their tokens; and a pilot's procedure, from the fuel cock to the
// climb, reads on the gauges as it should.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "layout/panel_file.h"
#include "layout/panel_loader.h"
#include "model/aircraft_model.h"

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
    void run_seconds(double seconds) { run(static_cast<int>(seconds / model->seconds_per_update() + 0.5)); }
    // Updates until the condition holds, at most so many seconds; whether
    // it came to hold.
    bool run_until(const std::function<bool()>& condition, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / model->seconds_per_update()); ++i) {
            if (condition()) return true;
            run(1);
        }
        return condition();
    }
    int gauge(const char* module) { return host.find_gauge(module); }
    // What an element of a gauge shows.
    double shows(const char* module, int element) { return host.element(gauge(module), element)->value; }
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

TEST(AircraftEngine, StartsOnlyWithAMagnetoOnAndOnlyInTheCranksStartingPhase) {
    for (bool magnetos : {true, false}) {
        SCOPED_TRACE(magnetos ? "magnetos on" : "magnetos off");
        AircraftPanel panel;
        if (magnetos) panel.magnetos_on();
        // 28 crank calls: three and a half turns, before the starting phase:
        // the crank sends nothing and the engine stays still.
        panel.crank(58);
        EXPECT_FALSE(panel.state().running);
        EXPECT_EQ(panel.state().events.count(panel_host::sim_event::CrankTurnsEngine), 0u);
        panel.run(20);  // a pause: the crank keeps its count
        panel.crank(60);
        EXPECT_EQ(panel.state().running, magnetos);
        EXPECT_GT(panel.state().events.at(panel_host::sim_event::CrankTurnsEngine), 0);
        panel.run_seconds(5.0);
        if (magnetos) {
            EXPECT_EQ(panel.state().starter_steps_to_start, 6) << "six steps of the starting phase";
            EXPECT_GT(panel.shows("Kesk_Ravik_rpm_100", 3), 400.0) << "idling";
            EXPECT_GT(panel.shows("Kesk_Ravik_oilpress_100", 1), 1.0) << "kg/cm²";
            EXPECT_GT(panel.shows("Kesk_Ravik_fuelpre_100", 1), 1.0) << "tenths of kg/cm²";
        } else {
            EXPECT_EQ(panel.host.token(token::EngineSpeed), 0.0) << "stopped once the cranking ends";
        }
    }
}

TEST_F(Aircraft, FuelBurnsFromTheTankTheSelectorChoseThroughTheFuelSwitch) {
    magnetos_on();
    crank(90);
    ASSERT_TRUE(state().running);
    EXPECT_EQ(state().supply, FuelSupply::Left) << "a fresh fuel cock stands open on the left";
    click("Kesk_Ravik_thr_100", 50, 10, 10);  // half throttle
    run_seconds(30.0);
    EXPECT_LT(host.token(token::LeftTank), 40.0);
    EXPECT_EQ(host.token(token::RightTank), 40.0);
    // The fuel gauge shows the left tank in litres.
    EXPECT_NEAR(shows("Kesk_Ravik_fuelanl_100", 3), host.token(token::LeftTank) * kGallonsToLitres, 1e-3);

    click("Kesk_Ravik_ts_100", 230, 90);  // the selector's right half: the right tank
    EXPECT_EQ(state().supply, FuelSupply::Right);
    run_seconds(5.0);  // the line refills from the right
    double left = host.token(token::LeftTank);
    run_seconds(30.0);
    EXPECT_EQ(host.token(token::LeftTank), left);
    EXPECT_LT(host.token(token::RightTank), 40.0);
    EXPECT_NEAR(state().left_used_gal + state().right_used_gal,
                80.0 - host.token(token::LeftTank) - host.token(token::RightTank), 1e-9);

    close_fuel();  // the cock shut on the right: closed
    EXPECT_TRUE(run_until([&] { return shows("Kesk_Ravik_fuelpre_100", 1) == 0.0; }, 30.0))
        << "the pump draws the line dry";
    EXPECT_TRUE(state().running) << "on the float chamber's fuel";
    EXPECT_TRUE(run_until([&] { return !state().running; }, 30.0)) << "then it stops";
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
    // The right knob: the setting up two hectopascals, the reading up the
    // standard atmosphere's 8.32 m for each near the ground.
    click("Kesk_Ravik_alt_100", 210, 30, 2);
    EXPECT_NEAR(host.token(token::Altitude), 2 * 8.324 / 0.3048, 0.1);
    EXPECT_NEAR(shows("Kesk_Ravik_alt_100", 4), 2 * 8.324, 0.05) << "the altimeter shows metres";
}

TEST_F(Aircraft, APilotsProcedureFromTheFuelCockToTheClimbReadsOnTheGauges) {
    double run_up_rpm = 0.0;
    double cranked_at_s = 0.0;
    auto rpm = [&] { return shows("Kesk_Ravik_rpm_100", 3); };
    auto drop_on_one_magneto = [&] {
        run_seconds(5.0);
        double drop = (run_up_rpm - rpm()) / run_up_rpm;
        // The run-up's check: a few per cent on one magneto, no more.
        EXPECT_GT(drop, 0.03);
        EXPECT_LT(drop, 0.08);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<void()> check;
    };
    const Step procedure[] = {
        {"the fuel cock shut, then open to the left tank", [&] { close_fuel(); },
         [&] {
             EXPECT_EQ(state().supply, FuelSupply::Closed);
             EXPECT_EQ(shows("Kesk_Ravik_fuelpre_100", 1), 0.0);
             click("Kesk_Ravik_fs_100", 150, 90);
             EXPECT_EQ(state().supply, FuelSupply::Left);
             EXPECT_GT(shows("Kesk_Ravik_fuelpre_100", 1), 0.0) << "the tanks' head";
         }},
        {"both magnetos on", [&] { magnetos_on(); },
         [&] {
             EXPECT_EQ(host.token(token::MagnetoM2), 1.0);
             EXPECT_EQ(host.token(token::MagnetoM1), 1.0);
         }},
        {"the crank held until the engine fires",
         [&] {
             cranked_at_s = state().model_time_s;
             host.press(gauge("Kesk_Ravik_stupmag_100"), 200, 200);
             run_until([&] { return state().running; }, 10.0);
             host.release();
         },
         [&] {
             EXPECT_TRUE(state().running);
             EXPECT_LT(state().model_time_s - cranked_at_s, 8.0) << "seven turns of the crank at most";
         }},
        {"fast idle, the throttle a quarter open",
         [&] {
             click("Kesk_Ravik_thr_100", 50, 10, 5);
             run_seconds(10.0);
         },
         [&] {
             EXPECT_GT(rpm(), 750.0);
             EXPECT_LT(rpm(), 950.0);
             EXPECT_GT(shows("Kesk_Ravik_oilpress_100", 1), 4.9) << "cold oil: the pressure high";
         }},
        {"warm-up until the coolant needle leaves the cold end",
         [&] { run_until([&] { return shows("Kesk_Ravik_cw_100", 1) >= 400.0; }, 120.0); },
         [&] {
             EXPECT_GE(shows("Kesk_Ravik_cw_100", 1), 400.0) << "the 40 °C mark";
             EXPECT_GT(state().engine.coolant_temperature_c, 25.0);
         }},
        {"run-up to 1200 rpm",
         [&] {
             click("Kesk_Ravik_thr_100", 50, 10, 4);
             run_seconds(10.0);
             run_up_rpm = rpm();
         },
         [&] {
             EXPECT_GT(run_up_rpm, 1100.0);
             EXPECT_LT(run_up_rpm, 1300.0);
         }},
        {"magneto M2 alone", [&] { click("Kesk_Ravik_magsw_100", 50, 150); }, drop_on_one_magneto},
        {"magneto M1 alone", [&] { click("Kesk_Ravik_magsw_100", 50, 150); }, drop_on_one_magneto},
        {"both again",
         [&] {
             click("Kesk_Ravik_magsw_100", 250, 150, 2);
             run_seconds(5.0);
         },
         [&] { EXPECT_NEAR(rpm(), run_up_rpm, 5.0); }},
        {"take-off at full throttle",
         [&] {
             model->fly();
             click("Kesk_Ravik_thr_100", 50, 10, 11);
             run_until([&] { return !state().flight.on_ground; }, 60.0);
         },
         [&] {
             EXPECT_FALSE(state().flight.on_ground);
             EXPECT_GT(shows("Kesk_Ravik_spd_100", 4), 95.0) << "km/h: the rotation speed";
             EXPECT_LT(rpm(), 1600.0) << "below the red line";
         }},
        {"the climb at the best-rate speed", [&] { run_seconds(30.0); },
         [&] {
             double from = host.token(token::Altitude);
             run_seconds(20.0);
             double rate_m_s = (host.token(token::Altitude) - from) * 0.3048 / 20.0;
             EXPECT_GT(rate_m_s, 2.5);
             EXPECT_LT(rate_m_s, 4.5);
             EXPECT_NEAR(shows("Kesk_Ravik_spd_100", 4), panel_host::figures::climb_kmh, 3.0);
             EXPECT_GT(rpm(), 1300.0);
             EXPECT_LT(rpm(), 1600.0);
         }},
        {"the mixture leaned four steps",
         [&] {
             run_up_rpm = rpm();
             click("Kesk_Ravik_Mix_100", 50, 80, 4);
             run_seconds(5.0);
         },
         [&] {
             EXPECT_DOUBLE_EQ(host.token(token::Mixture), 0.8);
             EXPECT_GT(rpm(), run_up_rpm) << "nearer best power";
         }},
    };
    for (const Step& step : procedure) {
        SCOPED_TRACE(step.what);
        step.act();
        step.check();
    }
}

}  // namespace
