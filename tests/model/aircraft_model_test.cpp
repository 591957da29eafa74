// The aircraft model on its own: against the physics of light aircraft,
// each test against figures from that physics (the standard atmosphere, the
// drag polar, excess power, the engine's specific consumption, the
// mixture's best-power point), never against a run of the model, so that a
// wrong sign, a swapped unit or a missing effect moves it off them; then
// what each key event does, and the start. The model runs on a host with no
// gauges; its key events come straight in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include "common/text_file.h"
#include "model/aircraft_figures.h"
#include "model/aircraft_model.h"

namespace {

using panel_host::AircraftModel;
using panel_host::AircraftState;
using panel_host::Autopilot;
using panel_host::KeyEvent;
using panel_host::PanelHost;
namespace token = panel_host::sim_token;
namespace event = panel_host::sim_event;
namespace fig = panel_host::figures;

constexpr double kPi = std::numbers::pi;
constexpr double kG = 9.80665;
constexpr double kLitresPerGallon = 3.785411784;

// The standard atmosphere's density ratio, in its usual closed form.
double density_ratio(double altitude_m) { return std::pow(1.0 - altitude_m / 44330.8, 4.2559); }

// The aircraft without fuel: empty 760 kg, two people 170 kg, oil and water
// 55 kg; aviation petrol weighs 0.72 kg a litre.
constexpr double kDryMassKg = 985.0;
constexpr double kPetrolKgPerL = 0.72;

// The model alone, both tanks at 40 US gallons, heading 0, 10:59:30.
class Model {
  public:
    Model() {
        for (auto [t, v] : {std::pair{token::LeftTank, 40.0},
                            {token::RightTank, 40.0},
                            {token::Mixture, 1.0},
                            {token::Hour, 10.0},
                            {token::Minute, 59.0},
                            {token::Second, 30.0}})
            host.set_token(t, v);
        model = std::make_unique<AircraftModel>(host);
    }
    void send(UINT32 e, int times = 1) {
        for (int i = 0; i < times; ++i) model->key_event(KeyEvent{e, 0, -1});
    }
    void run(double seconds) {
        long steps = std::lround(seconds / model->seconds_per_update());
        for (long i = 0; i < steps; ++i) model->step();
    }
    void set(SINT32 t, double value) { host.set_token(t, value); }
    double token(SINT32 t) const { return host.token(t); }
    const AircraftState& s() const { return model->state(); }
    double rpm() const { return s().engine.rpm; }

    // Fuel from the left tank, both magnetos, crank steps until it fires.
    void start_engine() {
        send(event::FuelLeftTank);
        send(event::MagnetoUp, 3);
        for (int i = 0; i < 20 && !s().running; ++i) {
            send(event::CrankTurnsEngine);
            run(2 * model->seconds_per_update());
        }
        ASSERT_TRUE(s().running);
        run(5.0);
    }
    // In the air at this height and speed, the autopilot holding the speed
    // (and no higher than the ceiling), wings level.
    void fly(double altitude_m, double kmh, double ceiling_m = INFINITY) {
        model->fly_level(altitude_m, kmh);
        Autopilot ap;
        ap.mode = Autopilot::Mode::Speed;
        ap.speed_kmh = kmh;
        ap.ceiling_m = ceiling_m;
        ap.heading_deg = 0.0;
        model->set_autopilot(ap);
    }
    // The engine started, the aircraft level at the cruising height of
    // 1000 m, the throttle at the cruise's 0.6, the autopilot holding the
    // height (and the speed when the power will not).
    void cruise() {
        start_engine();
        fly(1000.0, 150.0, 1000.0);
        set(token::Throttle, 0.6);
    }
    // The mixture lever at the engine's best power where it is: the setting
    // of the highest speed, in the lever's steps, running rich to lean.
    void lean_for_best_power() {
        double best_rpm = 0.0, best_lever = 1.0;
        for (double lever = 1.0; lever > 0.3; lever -= 0.05) {
            set(token::Mixture, lever);
            run(3.0);
            if (rpm() > best_rpm) best_rpm = rpm(), best_lever = lever;
        }
        set(token::Mixture, best_lever);
        run(3.0);
    }
    // What the aircraft weighs with the fuel its tanks hold.
    double mass_kg() const {
        return kDryMassKg + (token(token::LeftTank) + token(token::RightTank)) * kLitresPerGallon * kPetrolKgPerL;
    }
    // The mean climb rate over some seconds.
    double climb_rate(double seconds) {
        double from = s().flight.altitude_m;
        run(seconds);
        return (s().flight.altitude_m - from) / seconds;
    }

    PanelHost host;
    std::unique_ptr<AircraftModel> model;
};

// The drag polar: D = q S (CD0 + CL² / π A e) with CL = W / q S.
double polar_drag_n(double true_mps, double altitude_m, double mass_kg) {
    double rho = 1.225 * density_ratio(altitude_m);
    double q = 0.5 * rho * true_mps * true_mps;
    double cl = mass_kg * kG / (q * fig::wing_area_m2);
    return q * fig::wing_area_m2 *
           (fig::zero_lift_drag_coefficient + cl * cl / (kPi * fig::aspect_ratio * fig::span_efficiency));
}

TEST(AircraftPhysics, LevelFlightAtCruisePowerHoldsItsHeightWithThrustEqualToThePolarsDrag) {
    Model m;
    m.cruise();
    m.lean_for_best_power();
    m.run(120.0);
    double height = m.s().flight.altitude_m, speed = m.s().flight.true_airspeed_mps;
    m.run(60.0);
    EXPECT_NEAR(m.s().flight.altitude_m, height, 3.0) << "the height holds";
    EXPECT_NEAR(m.s().flight.true_airspeed_mps, speed, 0.3) << "and the speed with it";
    // Unaccelerated level flight: thrust equals the polar's drag.
    double drag = polar_drag_n(speed, height, m.mass_kg());
    EXPECT_NEAR(m.s().engine.thrust_n, drag, 0.02 * drag);
    // A light trainer cruises at 140 to 190 km/h on some 70 % of its power.
    double indicated_kmh = m.s().flight.indicated_kmh(m.model->air());
    EXPECT_GT(indicated_kmh, 140.0);
    EXPECT_LT(indicated_kmh, 190.0);
    double power_share = m.s().engine.brake_power_w / (fig::rated_power_kw * 1000.0);
    EXPECT_GT(power_share, 0.6);
    EXPECT_LT(power_share, 0.8);
}

TEST(AircraftPhysics, ClimbRateAtFullPowerIsAFewMetresASecondFallingWithHeight) {
    // Excess power: the climb rate is (T - D) V / W at the climb speed. An
    // unsupercharged light aircraft climbs 2.5 to 4.5 m/s at sea level, and
    // less in proportion to the height, to an absolute ceiling of 4000 to
    // 6500 m.
    std::vector<double> rates;
    for (double altitude : {100.0, 1100.0, 2100.0}) {
        SCOPED_TRACE(altitude);
        Model m;
        m.start_engine();
        m.fly(altitude, fig::climb_kmh);
        m.set(token::Throttle, 1.0);
        m.lean_for_best_power();
        m.run(20.0);
        double v = m.s().flight.true_airspeed_mps, h = m.s().flight.altitude_m;
        double excess = (m.s().engine.thrust_n - polar_drag_n(v, h, m.mass_kg())) * v / (m.mass_kg() * kG);
        double rate = m.climb_rate(20.0);
        EXPECT_NEAR(rate, excess, 0.05 * excess) << "the climb rate is the excess power over the weight";
        rates.push_back(rate);
    }
    EXPECT_GT(rates[0], 2.5);
    EXPECT_LT(rates[0], 4.5);
    for (std::size_t i = 1; i < rates.size(); ++i) {
        double above = 1000.0 * static_cast<double>(i);
        EXPECT_GT(rates[i] / rates[0], 1.0 - above / 4000.0);
        EXPECT_LT(rates[i] / rates[0], 1.0 - above / 6500.0);
    }
}

TEST(AircraftPhysics, WithTheEngineStoppedItGlidesWithThePropellerWindmilling) {
    Model m;
    m.start_engine();
    m.fly(1500.0, 150.0);
    m.set(token::Throttle, 0.6);
    m.run(10.0);
    m.send(event::FuelClosed);
    m.run(90.0);
    ASSERT_FALSE(m.s().running) << "the lines have run dry";
    // Best glide: the speed of the polar's least drag, V = √(2W/ρS) (k/CD0)^¼.
    double k = 1.0 / (kPi * fig::aspect_ratio * fig::span_efficiency);
    double least_drag_mps = std::sqrt(2.0 * m.mass_kg() * kG / (1.225 * fig::wing_area_m2)) *
                            std::pow(k / fig::zero_lift_drag_coefficient, 0.25);
    m.fly(1500.0, least_drag_mps * 3.6);
    m.run(20.0);
    double sink = -m.climb_rate(60.0);
    double glide = m.s().flight.true_airspeed_mps / sink;
    // The clean polar's best, ½ √(π A e / CD0), less the windmilling
    // propeller's drag, which costs a fixed-pitch propeller up to a quarter.
    double clean = 0.5 * std::sqrt(kPi * fig::aspect_ratio * fig::span_efficiency / fig::zero_lift_drag_coefficient);
    EXPECT_LT(glide, clean);
    EXPECT_GT(glide, 0.75 * clean);
    EXPECT_GT(m.rpm(), 200.0) << "the airstream turns the engine";
    EXPECT_LT(m.s().engine.thrust_n, 0.0) << "and the windmilling propeller drags";
    // A fixed-pitch propeller windmills past its chart's zero-power advance
    // ratio of 1.25, where the airstream's torque meets the engine's
    // friction: at the glide's speed near V / nD = 1.65, some 460 to 500 rpm.
    double windmill_rpm = 60.0 * m.s().flight.true_airspeed_mps / (1.65 * fig::propeller_diameter_m);
    EXPECT_NEAR(m.rpm(), windmill_rpm, 0.1 * windmill_rpm);
}

TEST(AircraftPhysics, PastItsChartThePropellerIsDrivenByTheAirstreamDownToBladesAtRest) {
    using panel_host::propeller_forces;
    const double rho = 1.225, d = fig::propeller_diameter_m;
    // The chart's last point, J = 1.4, where the airstream already drives
    // the propeller: Cp = -0.020, and the torque is the power over the
    // turning rate, Q = Cp rho n^3 D^5 / (2 pi n). On either side of the
    // point the forces are the same.
    const double n = 5.0;  // 300 rpm
    const double q_at_chart_end = -0.020 * rho * n * n * n * std::pow(d, 5) / (2.0 * kPi * n);
    for (double j : {1.399, 1.401}) {
        SCOPED_TRACE(j);
        auto forces = propeller_forces(j * n * d, 60.0 * n, rho);
        EXPECT_NEAR(forces.torque_nm, q_at_chart_end, 0.01 * std::abs(q_at_chart_end));
        EXPECT_NEAR(forces.thrust_n, -0.045 * rho * n * n * std::pow(d, 4),
                    0.01 * 0.045 * rho * n * n * std::pow(d, 4));
    }
    // At rest its blades, 0.35 m² of flat plate 67° to the airstream (normal
    // force coefficient about 1.1), drag along the airstream and turn the
    // engine forward with the force's share across it, at about 0.6 of the
    // tip's radius.
    const double v = 30.0, q = 0.5 * rho * v * v;
    const double normal_n = 1.1 * q * 0.35;
    const double blade_angle = 67.0 * kPi / 180.0;
    auto at_rest = propeller_forces(v, 0.0, rho);
    EXPECT_NEAR(at_rest.thrust_n, -normal_n * std::sin(blade_angle), 0.05 * normal_n);
    double turning_nm = normal_n * std::cos(blade_angle) * 0.6 * d / 2.0;
    EXPECT_NEAR(at_rest.torque_nm, -turning_nm, 0.15 * turning_nm);
    // Between the two the airstream drives it all the way, its torque never
    // far past the one at rest.
    for (double mu : {0.2, 0.4, 0.6}) {
        SCOPED_TRACE(mu);
        auto forces = propeller_forces(v, 60.0 * mu * v / d, rho);
        EXPECT_LT(forces.torque_nm, 0.0);
        EXPECT_LT(forces.thrust_n, 0.0);
        EXPECT_GT(forces.torque_nm, 1.2 * at_rest.torque_nm);
    }
}

TEST(AircraftPhysics, FullThrottleSitsBelowTheRedLineAtClimbSpeedAndPassesItInADive) {
    // A fixed-pitch propeller unloads as the airspeed grows: the engine's
    // speed at full throttle rises from the ground run through the climb to
    // a dive. The tachometer's red line is its dial's end, 1600 rpm.
    Model m;
    m.start_engine();
    m.set(token::Throttle, 1.0);
    m.run(10.0);
    double ground = m.rpm();
    m.fly(300.0, fig::climb_kmh);
    m.lean_for_best_power();
    m.run(10.0);
    double climb = m.rpm();
    m.fly(1500.0, 230.0);  // the autopilot noses down to hold 230 km/h
    m.run(20.0);
    double dive = m.rpm();
    EXPECT_LT(ground, climb);
    EXPECT_GT(climb, 1300.0);
    EXPECT_LT(climb, 1600.0);
    EXPECT_GT(dive, 1600.0);
    EXPECT_LT(m.s().flight.climb_rate_mps, -3.0) << "a dive";
}

TEST(AircraftPhysics, FuelFlowAtCruiseIsTheEnginesSpecificConsumptionOfItsPower) {
    // A carburetted aero engine at best-power mixture burns 0.26 to 0.34 kg
    // per kWh; the tank it feeds from empties at that rate.
    Model m;
    m.cruise();
    m.lean_for_best_power();
    m.run(60.0);
    double flow_l_per_h = m.s().engine.fuel_flow_kg_s * 3600.0 / fig::fuel_density_kg_per_l;
    double specific = m.s().engine.fuel_flow_kg_s * 3600.0 / (m.s().engine.brake_power_w / 1000.0);
    EXPECT_GT(specific, 0.26);
    EXPECT_LT(specific, 0.34);
    EXPECT_GT(flow_l_per_h, 20.0);
    EXPECT_LT(flow_l_per_h, 40.0);
    double left = m.token(token::LeftTank);
    m.run(120.0);
    double drawn_l = (left - m.token(token::LeftTank)) * kLitresPerGallon;
    EXPECT_NEAR(drawn_l, flow_l_per_h * 120.0 / 3600.0, 0.03 * drawn_l);
    EXPECT_EQ(m.token(token::RightTank), 40.0);
}

TEST(AircraftPhysics, TheEngineRunsOnTheFuelInItsLineAndCarburettorThenStops) {
    // Once the cock is shut the engine burns what lies between the cock and
    // the jet, and stops when it is gone: the fuel pressure fails first, as
    // the pump draws air.
    Model m;
    m.cruise();
    m.run(30.0);
    double flow_l_per_s = m.s().engine.fuel_flow_kg_s / fig::fuel_density_kg_per_l;
    double expected_s = (fig::line_volume_l + fig::float_chamber_volume_l) / flow_l_per_s;
    m.send(event::FuelClosed);
    double ran_s = 0.0;
    bool pressure_failed_first = false;
    while (m.s().running && ran_s < 600.0) {
        m.run(0.5);
        ran_s += 0.5;
        if (m.s().running && m.s().fuel_pressure_kg_cm2 == 0.0) pressure_failed_first = true;
    }
    EXPECT_FALSE(m.s().running);
    EXPECT_GT(ran_s, 10.0) << "some seconds, not at once";
    EXPECT_NEAR(ran_s, expected_s, 0.2 * expected_s);
    EXPECT_TRUE(pressure_failed_first);
    m.run(5.0);
    EXPECT_GT(m.rpm(), 200.0) << "the propeller windmills on";
    EXPECT_LT(m.s().flight.climb_rate_mps, 0.0) << "the aircraft goes down at its speed";
    // An empty tank feeds nothing either.
    Model empty;
    empty.set(token::LeftTank, 0.0);
    empty.start_engine();
    empty.run(300.0);
    EXPECT_FALSE(empty.s().running) << "an empty tank still fed the engine";
    EXPECT_EQ(empty.token(token::LeftTank), 0.0);
}

TEST(AircraftPhysics, TheAircraftWeighsItsDryMassAndTheFuelOnBoardAndLightensAsItBurns) {
    // Dry, 985 kg; every litre of petrol on board 0.72 kg more. The wing
    // carries the weight in level flight: L = q S CL, the thrust's share
    // across the path aside.
    struct Row {
        const char* what;
        double left_l, right_l;
    };
    const Row rows[] = {
        {"ten litres a side", 10.0, 10.0},
        {"the demo's 40 US gallons a side", 151.4, 151.4},
        {"one tank full", 175.0, 0.0},
        {"both full", 175.0, 175.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Model m;
        m.set(token::LeftTank, row.left_l / kLitresPerGallon);
        m.set(token::RightTank, row.right_l / kLitresPerGallon);
        m.start_engine();
        m.fly(1000.0, 150.0, 1000.0);
        m.set(token::Throttle, 0.6);
        m.run(60.0);
        // The line and the float chamber hold another 0.24 l.
        double on_board_l = (m.token(token::LeftTank) + m.token(token::RightTank)) * kLitresPerGallon + 0.24;
        double mass = kDryMassKg + kPetrolKgPerL * on_board_l;
        EXPECT_NEAR(m.s().flight.mass_kg, mass, 0.01);
        double v = m.s().flight.true_airspeed_mps;
        double lift = 0.5 * 1.225 * density_ratio(m.s().flight.altitude_m) * v * v * fig::wing_area_m2 *
                      m.s().flight.lift_coefficient;
        EXPECT_NEAR(lift, mass * kG, 0.02 * mass * kG) << "level flight";
    }
    // A cruise's fuel burnt is its mass gone.
    Model m;
    m.cruise();
    m.run(10.0);
    double mass = m.s().flight.mass_kg, left = m.token(token::LeftTank);
    m.run(600.0);
    double burnt_kg = (left - m.token(token::LeftTank)) * kLitresPerGallon * kPetrolKgPerL;
    EXPECT_GT(burnt_kg, 3.0) << "ten minutes of a cruise's 20 to 40 l/h";
    EXPECT_NEAR(m.s().flight.mass_kg, mass - burnt_kg, 0.01);
}

struct MixtureSample {
    double lever, rpm, ratio, spread;  // spread: the engine speed's swing over a second, rpm
};

// From full rich to cut-off in the lever's steps, where `place` puts the
// aircraft before each: the engine's speed, mixture and roughness at each
// step at which it still runs.
template <typename Place>
std::vector<MixtureSample> mixture_sweep(Model& m, Place place) {
    std::vector<MixtureSample> samples;
    for (double lever = 1.0; lever > 0.0 && m.s().running; lever -= 0.05) {
        place();
        m.set(token::Mixture, lever);
        m.run(4.0);
        double low = m.rpm(), high = m.rpm();
        for (int i = 0; i < 18; ++i) {
            m.run(m.model->seconds_per_update());
            low = std::min(low, m.rpm());
            high = std::max(high, m.rpm());
        }
        if (m.s().running) samples.push_back({lever, m.rpm(), m.s().engine.equivalence_ratio, high - low});
    }
    return samples;
}

MixtureSample best_power(const std::vector<MixtureSample>& samples) {
    MixtureSample top = samples.front();
    for (const MixtureSample& s : samples)
        if (s.rpm > top.rpm) top = s;
    return top;
}

TEST(AircraftPhysics, BestPowerMixtureIsALittleRichOfStoichiometricAndLeanerWithHeight) {
    // Petrol gives its best power some 5 to 25 % rich of the chemically
    // correct mixture. Leaned past 0.8 of it the engine runs rough, and it
    // stops at the lean limit of petrol in air, 0.5 to 0.6 of it.
    Model ground;
    ground.start_engine();
    ground.set(token::Throttle, 1.0);
    ground.run(10.0);
    auto on_ground = mixture_sweep(ground, [] {});
    MixtureSample sea_level = best_power(on_ground);
    EXPECT_GT(sea_level.ratio, 1.05);
    EXPECT_LT(sea_level.ratio, 1.25);
    EXPECT_FALSE(ground.s().running) << "leaned to cut-off it stops";
    EXPECT_GT(on_ground.back().ratio, 0.5);
    EXPECT_LT(on_ground.back().ratio, 0.7) << "it ran to the lean limit, not short of it";
    for (const MixtureSample& s : on_ground) {
        if (s.ratio > 0.9 && s.ratio < 1.5) {
            EXPECT_LT(s.spread, 2.0) << "smooth at " << s.ratio;
        }
        if (s.ratio < 0.75) {
            EXPECT_GT(s.spread, 10.0) << "rough at " << s.ratio;
        }
    }
    // A carburettor meters fuel by the air's dynamic pressure, so its
    // mixture grows richer with height as 1/√σ, and the lever's best-power
    // setting moves leaner by √σ. At a fixed airspeed the propeller's speed
    // follows the engine's power.
    Model high;
    high.start_engine();
    high.set(token::Throttle, 1.0);
    auto at_height = mixture_sweep(high, [&] { high.fly(2000.0, 150.0, 2000.0); });
    MixtureSample aloft = best_power(at_height);
    EXPECT_NEAR(aloft.lever, sea_level.lever * std::sqrt(density_ratio(2000.0)), 0.05 + 1e-9);
    EXPECT_GT(aloft.ratio, 1.05);
    EXPECT_LT(aloft.ratio, 1.25);
    EXPECT_GT(at_height.front().ratio, sea_level.ratio * 1.2) << "full rich is too rich up here";
}

TEST(AircraftPhysics, WarmOilPressureIsLowerThanColdAndGoesAsTheEnginesSpeed) {
    // A gear pump's flow goes as the engine's speed; through the bearings
    // it makes a pressure that grows with the oil's viscosity, which falls
    // tenfold and more from a cold start to the working temperature; the
    // relief valve caps it.
    Model m;
    m.cruise();
    m.run(10.0);
    double cold_rpm = m.rpm(), cold = m.s().engine.oil_pressure_kg_cm2;
    EXPECT_LT(m.s().engine.oil_temperature_c, 30.0);
    EXPECT_NEAR(cold, fig::oil_relief_kg_cm2, 1e-6) << "cold oil holds the relief valve open";
    m.run(900.0);
    EXPECT_GT(m.s().engine.oil_temperature_c, 60.0);
    double warm_rpm = m.rpm(), warm = m.s().engine.oil_pressure_kg_cm2;
    EXPECT_NEAR(warm_rpm, cold_rpm, 0.02 * cold_rpm) << "the same speed";
    EXPECT_LT(warm, cold - 0.5);
    EXPECT_GT(warm, 2.0) << "but a working pressure";
    // Within seconds the oil's temperature holds: the pressure follows the
    // speed.
    m.set(token::Throttle, 0.4);
    m.run(15.0);
    EXPECT_LT(m.rpm(), 0.9 * warm_rpm);
    EXPECT_NEAR(m.s().engine.oil_pressure_kg_cm2 / warm, m.rpm() / warm_rpm, 0.03);
}

TEST(AircraftPhysics, StandingOnTheGroundTheSlipstreamCoolsItAndTheShuttersHoldTheCoolantAt70To80) {
    // Standing, the radiator has only the propeller's slipstream, the
    // actuator disc's far wake of V² + 2T / ρA: at fast idle and at the
    // run-up's speed it carries the heat away, and the shutters, opening
    // from 70 to 80 °C, hold the coolant between the two.
    for (double throttle : {0.25, 0.45}) {
        SCOPED_TRACE(throttle);
        Model m;
        m.start_engine();
        m.set(token::Throttle, throttle);
        m.run(1200.0);
        double settled = m.s().engine.coolant_temperature_c;
        EXPECT_GT(settled, 70.0);
        EXPECT_LT(settled, 80.0);
        m.run(120.0);
        EXPECT_NEAR(m.s().engine.coolant_temperature_c, settled, 0.5) << "settled";
    }
}

TEST(AircraftPhysics, TheWingStallsBelowItsStallSpeedAndTheAircraftSinks) {
    // The 1 g stall speed: the weight carried at the greatest lift
    // coefficient, V = √(2W / ρ0 S CLmax), indicated.
    Model m;
    double stall_kmh =
        std::sqrt(2.0 * m.mass_kg() * kG / (1.225 * fig::wing_area_m2 * fig::max_lift_coefficient)) * 3.6;
    m.start_engine();
    m.model->fly_level(1000.0, 150.0);
    Autopilot ap;
    ap.mode = Autopilot::Mode::Pitch;  // the nose held high at idle: the speed bleeds away
    ap.pitch_deg = 15.0;
    m.model->set_autopilot(ap);
    double stalled_at_kmh = 0.0;
    for (int i = 0; i < 60 * 18 && stalled_at_kmh == 0.0; ++i) {
        m.run(m.model->seconds_per_update());
        if (m.s().flight.stalled) stalled_at_kmh = m.s().flight.indicated_kmh(m.model->air());
    }
    ASSERT_GT(stalled_at_kmh, 0.0) << "it stalled";
    EXPECT_NEAR(stalled_at_kmh, stall_kmh, 0.1 * stall_kmh);
    EXPECT_NEAR(panel_host::stall_speed_kmh(m.s().flight.mass_kg), stall_kmh, 0.005 * stall_kmh)
        << "the stall speed the flight reports";
    m.run(10.0);
    EXPECT_LT(m.s().flight.climb_rate_mps, -3.0) << "stalled, it sinks";
    EXPECT_LT(m.s().flight.lift_coefficient, 0.95 * fig::max_lift_coefficient) << "the lift falls past the stall";
}

TEST(AircraftPhysics, TheLiftRisesWithTheLiftSlopeToTheStallAndLosesAQuarterPastIt) {
    // Below the stall the finite wing's lift slope from the zero-lift angle;
    // past it the flow separates and the lift falls over 6° to the three
    // quarters of its greatest that flat-plate flow keeps, and stays there.
    const double deg = kPi / 180.0;
    const double stall_deg = fig::zero_lift_angle_deg + fig::max_lift_coefficient / fig::lift_slope_per_rad / deg;
    struct Row {
        const char* what;
        double angle_deg, lift_coefficient;
    };
    const Row rows[] = {
        {"at the zero-lift angle", fig::zero_lift_angle_deg, 0.0},
        {"at 5°: the slope 2πA/(A+2) of aspect ratio 7", 5.0, 2.0 * kPi * 7.0 / 9.0 * 7.5 * deg},
        {"at the stall", stall_deg, 1.4},
        {"3° past the stall", stall_deg + 3.0, 1.225},
        {"6° past the stall", stall_deg + 6.0, 1.05},
        {"12° past the stall", stall_deg + 12.0, 1.05},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_NEAR(panel_host::lift_coefficient_at(row.angle_deg * deg), row.lift_coefficient, 1e-3);
    }
}

TEST(AircraftPhysics, ALevelTurnLoadsTheWingByOneOverTheBanksCosineAndTurnsAtGTanBankOverV) {
    // Banked at φ and holding its height, the wing's lift carries the weight
    // with its vertical share: L = W / cos φ; its horizontal share turns the
    // path at ψ' = g tan φ / V.
    Model m;
    m.start_engine();
    m.fly(1000.0, 150.0, 1000.0);
    m.set(token::Throttle, 0.8);
    m.run(20.0);
    Autopilot ap = m.s().autopilot;
    ap.heading_deg = 180.0;  // half a turn: the bank held at its limit
    m.model->set_autopilot(ap);
    m.run(12.0);
    double heading = m.token(token::Heading);
    m.run(1.0);
    const auto& f = m.s().flight;
    EXPECT_NEAR(std::abs(f.bank_rad), 20.0 * kPi / 180.0, 1e-6) << "banked at the autopilot's limit";
    EXPECT_NEAR(f.climb_rate_mps, 0.0, 0.3) << "holding its height";
    double q = 0.5 * 1.225 * density_ratio(f.altitude_m) * f.true_airspeed_mps * f.true_airspeed_mps;
    double lift = q * fig::wing_area_m2 * f.lift_coefficient;
    EXPECT_NEAR(lift, m.mass_kg() * kG / std::cos(f.bank_rad), 0.015 * m.mass_kg() * kG);
    double turn_deg_per_s = kG * std::tan(std::abs(f.bank_rad)) / f.true_airspeed_mps * 180.0 / kPi;
    EXPECT_NEAR(std::abs(m.token(token::Heading) - heading), turn_deg_per_s, 0.02 * turn_deg_per_s);
}

TEST(AircraftAutopilot, HoldsAPitchAttitudeOrASpeedAndTurnsToAHeading) {
    Model m;
    m.start_engine();
    m.set(token::Throttle, 0.6);
    m.model->fly_level(1000.0, 150.0);
    Autopilot ap;
    ap.mode = Autopilot::Mode::Pitch;
    ap.pitch_deg = 3.0;
    m.model->set_autopilot(ap);
    m.run(20.0);
    EXPECT_NEAR(m.s().flight.pitch_deg(), 3.0, 0.1);
    ap.mode = Autopilot::Mode::Speed;
    ap.speed_kmh = 125.0;
    ap.heading_deg = 90.0;
    m.model->set_autopilot(ap);
    m.run(90.0);
    EXPECT_NEAR(m.s().flight.indicated_kmh(m.model->air()), 125.0, 1.0);
    EXPECT_NEAR(m.token(token::Heading), 90.0, 1.0);
    EXPECT_NEAR(m.token(token::Airspeed), 125.0 / 1.852, 0.6) << "the airspeed token is indicated, in knots";
}

TEST(AircraftFlight, FlyTakesOffClimbsToTheCruiseAndReportsTheFlightsFigures) {
    Model m;
    m.set(token::Heading, 270.0);
    m.start_engine();
    m.model->fly();
    m.set(token::Throttle, 0.7);
    m.run(10.0);
    EXPECT_EQ(m.s().flight.true_airspeed_mps, 0.0) << "the brakes hold it short of three quarters throttle";
    m.set(token::Throttle, 1.0);
    double climb_from_s = -1.0, climb_to_s = -1.0, heading_below_turn = -1.0;
    int lift_off_update = -1;
    double lift_off_kmh = 0.0;
    // The take-off roll as the textbook integrates it, s = ∫ V dV / a, up to
    // the lift-off speed: each step's gain of speed at the acceleration of
    // the engine's thrust less the drag polar's drag and the wheels'
    // friction, the wheels carrying what the wing does not, at the wing's
    // angle of attack (tail up, then rotating): m a = T - D - mu (W - L).
    const double dt = m.model->seconds_per_update(), mass = m.mass_kg(), weight = mass * kG;
    double integral_roll_m = 0.0;
    while (m.s().phase != panel_host::FlightPhase::Cruise && m.s().model_time_s < 900.0) {
        bool rolling = m.s().phase == panel_host::FlightPhase::Roll ||
                       (m.s().phase == panel_host::FlightPhase::Waiting && m.s().throttle >= 0.75);
        double v = m.s().flight.true_airspeed_mps;
        m.run(dt);
        double gained = m.s().flight.true_airspeed_mps - v;
        if (rolling && gained > 0.0) {
            double q = 0.5 * 1.225 * v * v;
            double cl =
                2.0 * kPi * 7.0 / 9.0 * (m.s().flight.angle_of_attack_rad - fig::zero_lift_angle_deg * kPi / 180.0);
            double lift = q * fig::wing_area_m2 * cl;
            double drag =
                q * fig::wing_area_m2 *
                (fig::zero_lift_drag_coefficient + cl * cl / (kPi * fig::aspect_ratio * fig::span_efficiency));
            double a = (m.s().engine.thrust_n - drag - fig::rolling_friction * std::max(0.0, weight - lift)) / mass;
            integral_roll_m += (v + 0.5 * gained) * gained / a;
        }
        if (lift_off_update < 0 && !m.s().flight.on_ground) {
            lift_off_update = m.s().updates;
            lift_off_kmh = m.s().flight.indicated_kmh(m.model->air());
        }
        if (climb_from_s < 0.0 && m.s().flight.altitude_m >= 100.0) climb_from_s = m.s().model_time_s;
        if (m.s().flight.altitude_m < 140.0) heading_below_turn = m.token(token::Heading);
        if (m.s().flight.altitude_m >= fig::cruise_altitude_m - 30.0) climb_to_s = m.s().model_time_s;
    }
    ASSERT_EQ(m.s().phase, panel_host::FlightPhase::Cruise);
    m.set(token::Throttle, 0.6);
    m.run(90.0);
    // The cruise's fuel flow is what leaves the tank, in litres an hour.
    double left_gal = m.token(token::LeftTank);
    m.run(30.0);
    double drawn_l_per_h = (left_gal - m.token(token::LeftTank)) * kLitresPerGallon * 3600.0 / 30.0;
    auto figures = m.model->flight_figures();
    ASSERT_TRUE(figures.took_off);
    EXPECT_EQ(figures.takeoff_update, lift_off_update);
    EXPECT_EQ(figures.takeoff_kmh, lift_off_kmh);
    EXPECT_GE(figures.takeoff_kmh, fig::rotate_kmh);
    EXPECT_LT(figures.takeoff_kmh, 1.15 * fig::rotate_kmh);
    // A light trainer's take-off roll at sea level: 200 to 400 m, and the
    // textbook's integral within 3 % (wheels that carried the whole weight
    // to the lift-off would make it 10 % longer).
    EXPECT_GT(figures.takeoff_roll_m, 200.0);
    EXPECT_LT(figures.takeoff_roll_m, 400.0);
    EXPECT_NEAR(figures.takeoff_roll_m, integral_roll_m, 0.03 * integral_roll_m);
    ASSERT_TRUE(figures.climbed);
    EXPECT_NEAR(figures.climb_rate_m_per_s, (figures.climb_to_m - figures.climb_from_m) / (climb_to_s - climb_from_s),
                0.02);
    // Climbing full rich from 100 m to the cruise: the sea-level band of 2.5
    // to 4.5 m/s, less its fall with height to a ceiling of 4000 to 6500 m
    // at the climb's mean height, and at the low end less the 4 % of power
    // a mixture 1.45 of stoichiometric gives away.
    double mean_height_m = 0.5 * (figures.climb_from_m + figures.climb_to_m);
    EXPECT_GT(figures.climb_rate_m_per_s, 2.5 * (1.0 - mean_height_m / 4000.0) * 0.96);
    EXPECT_LT(figures.climb_rate_m_per_s, 4.5 * (1.0 - mean_height_m / 6500.0));
    ASSERT_TRUE(figures.cruise.cruised);
    EXPECT_NEAR(figures.cruise.indicated_kmh, m.token(token::Airspeed) * 1.852, 1.0);
    EXPECT_NEAR(figures.cruise.true_kmh,
                figures.cruise.indicated_kmh / std::sqrt(density_ratio(figures.cruise.altitude_m)), 0.1)
        << "true airspeed: the indicated over √σ";
    EXPECT_NEAR(figures.cruise.altitude_m, fig::cruise_altitude_m, 5.0);
    EXPECT_NEAR(figures.cruise.fuel_l_per_h, drawn_l_per_h, 0.02 * drawn_l_per_h);
    EXPECT_NEAR(heading_below_turn, 270.0, 0.1) << "on the runway's heading up to 150 m";
    EXPECT_NEAR(m.token(token::Heading), 300.0, 1.0) << "turned 30 degrees right onto the course";
    EXPECT_NEAR(figures.left_used_l, (40.0 - m.token(token::LeftTank)) * kLitresPerGallon, 1e-9);
    EXPECT_EQ(figures.right_used_l, 0.0);
    auto lines = panel_host::flight_figure_lines(figures);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("km/h"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("m/s"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("l/h"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("US gal"), std::string::npos) << lines[3];
}

// The watched tokens of the key events' table, with the values each row
// starts from: levers at half, magnetos as the row says, 10:59:30.
const SINT32 kWatched[] = {token::Throttle, token::Mixture, token::MagnetoM2, token::MagnetoM1,
                           token::Hour,     token::Minute,  token::Second,    token::Altitude};

TEST(AircraftKeyEvents, EachEventMovesItsOwnControlByItsOwnStep) {
    // One hectopascal of the altimeter's setting near sea level: the
    // standard atmosphere's R T0 / g p0 = 8.32 m, 27.31 ft.
    const double hpa_ft = 287.053 * 288.15 / (kG * 101325.0) * 100.0 / 0.3048;
    struct Change {
        SINT32 token;
        double value;
    };
    struct Row {
        const char* what;
        UINT32 event;
        double m2, m1;                // the magnetos before
        std::vector<Change> changes;  // every other watched token stays
    };
    const Row rows[] = {
        {"throttle a twentieth up", event::ThrottleUp, 0, 0, {{token::Throttle, 0.55}}},
        {"throttle a twentieth down", event::ThrottleDown, 0, 0, {{token::Throttle, 0.45}}},
        {"mixture a twentieth richer", event::MixtureUp, 0, 0, {{token::Mixture, 0.55}}},
        {"mixture a twentieth leaner", event::MixtureDown, 0, 0, {{token::Mixture, 0.45}}},
        {"magnetos off to M1", event::MagnetoUp, 0, 0, {{token::MagnetoM1, 1}}},
        {"magnetos M1 to M2", event::MagnetoUp, 0, 1, {{token::MagnetoM2, 1}, {token::MagnetoM1, 0}}},
        {"magnetos M2 to both", event::MagnetoUp, 1, 0, {{token::MagnetoM1, 1}}},
        {"magnetos both stay both", event::MagnetoUp, 1, 1, {}},
        {"magnetos both to M2", event::MagnetoDown, 1, 1, {{token::MagnetoM1, 0}}},
        {"magnetos M2 to M1", event::MagnetoDown, 1, 0, {{token::MagnetoM2, 0}, {token::MagnetoM1, 1}}},
        {"magnetos M1 to off", event::MagnetoDown, 0, 1, {{token::MagnetoM1, 0}}},
        {"magnetos off stay off", event::MagnetoDown, 0, 0, {}},
        {"a minute back", event::MinuteBack, 0, 0, {{token::Minute, 58}}},
        {"a minute forward, within the hour", event::MinuteForward, 0, 0, {{token::Minute, 0}}},
        {"an hour back", event::HourBack, 0, 0, {{token::Hour, 9}}},
        {"an hour forward", event::HourForward, 0, 0, {{token::Hour, 11}}},
        {"the altimeter's setting up", event::AltimeterUp, 0, 0, {{token::Altitude, hpa_ft}}},
        {"the altimeter's setting down", event::AltimeterDown, 0, 0, {{token::Altitude, -hpa_ft}}},
        {"the crank's spark alone", event::CrankSpark, 0, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Model m;
        m.set(token::Throttle, 0.5);
        m.set(token::Mixture, 0.5);
        m.set(token::MagnetoM2, row.m2);
        m.set(token::MagnetoM1, row.m1);
        std::map<SINT32, double> before;
        for (SINT32 t : kWatched) before[t] = m.token(t);
        m.send(row.event);
        for (SINT32 t : kWatched) {
            double expected = before[t];
            for (const Change& c : row.changes)
                if (c.token == t) expected = t == token::Altitude ? before[t] + c.value : c.value;
            EXPECT_NEAR(m.token(t), expected, 0.02) << "token " << t;
        }
    }
}

TEST(AircraftKeyEvents, AnEventLeavesAPressureSetFromOutsideUntilTheNextStep) {
    // A value held by hand is set before the update; the fuel cock's event
    // within it must not put the model's reading back over it.
    Model m;
    m.set(token::OilPressure, 6144.0);
    m.set(token::FuelPressure, 5120.0);
    m.send(event::FuelLeftTank);
    m.send(event::ThrottleUp);
    EXPECT_EQ(m.token(token::OilPressure), 6144.0);
    EXPECT_EQ(m.token(token::FuelPressure), 5120.0);
    EXPECT_NEAR(m.token(token::Throttle), 0.05, 1e-12) << "the event's own control still moves";
    // The step works the readings out again: the engine stands, no oil pressure.
    m.run(m.model->seconds_per_update());
    EXPECT_EQ(m.token(token::OilPressure), 0.0);
}

TEST(AircraftKeyEvents, TheClockKeysWrapTheMinuteWithinTheHourAndTheHourWithinTheDay) {
    struct Time {
        double hour, minute, second;
    };
    struct Row {
        const char* what;
        Time from;
        UINT32 event;
        Time to;
    };
    const Row rows[] = {
        {"an hour back past midnight", {0, 30, 15}, event::HourBack, {23, 30, 15}},
        {"an hour forward past midnight", {23, 30, 15}, event::HourForward, {0, 30, 15}},
        {"an hour forward from midnight's hour", {0, 30, 15}, event::HourForward, {1, 30, 15}},
        {"an hour back from the day's last hour", {23, 30, 15}, event::HourBack, {22, 30, 15}},
        {"an hour back on the hour", {0, 0, 15}, event::HourBack, {23, 0, 15}},
        {"a minute back on the hour, within it", {0, 0, 15}, event::MinuteBack, {0, 59, 15}},
        {"a minute back on the hour at noon", {12, 0, 15}, event::MinuteBack, {12, 59, 15}},
        {"a minute forward at the hour's end, within it", {23, 59, 15}, event::MinuteForward, {23, 0, 15}},
        {"a minute forward at midnight's hour's end", {0, 59, 15}, event::MinuteForward, {0, 0, 15}},
        {"a minute forward at half past midnight", {0, 30, 15}, event::MinuteForward, {0, 31, 15}},
        {"a minute back at half past eleven at night", {23, 30, 15}, event::MinuteBack, {23, 29, 15}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Model m;
        m.set(token::Hour, row.from.hour);
        m.set(token::Minute, row.from.minute);
        m.set(token::Second, row.from.second);
        m.send(row.event);
        EXPECT_EQ(m.token(token::Hour), row.to.hour);
        EXPECT_EQ(m.token(token::Minute), row.to.minute);
        EXPECT_EQ(m.token(token::Second), row.to.second);
        // And the clock runs on from there.
        m.run(1.5);
        EXPECT_EQ(m.token(token::Hour), row.to.hour);
        EXPECT_EQ(m.token(token::Minute), row.to.minute);
        EXPECT_EQ(m.token(token::Second), row.to.second + 1.0);
    }
}

TEST(AircraftKeyEvents, TheFuelCockFeedsTheEngineFromTheTankItNames) {
    struct Row {
        const char* what;
        UINT32 event;
        bool left_falls, right_falls;
    };
    const Row rows[] = {
        {"open from the left tank", event::FuelLeftTank, true, false},
        {"open from the right tank", event::FuelRightTank, false, true},
        {"closed: the engine runs on its line", event::FuelClosed, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Model m;
        m.start_engine();
        m.set(token::Throttle, 0.5);
        m.send(row.event);
        m.run(2.0);  // the line refilled from the old tank
        double left = m.token(token::LeftTank), right = m.token(token::RightTank);
        double left_used = m.s().left_used_gal, right_used = m.s().right_used_gal;
        m.run(20.0);
        ASSERT_TRUE(m.s().running);
        EXPECT_EQ(m.token(token::LeftTank) < left, row.left_falls);
        EXPECT_EQ(m.token(token::RightTank) < right, row.right_falls);
        EXPECT_NEAR(m.s().left_used_gal - left_used, left - m.token(token::LeftTank), 1e-12);
        EXPECT_NEAR(m.s().right_used_gal - right_used, right - m.token(token::RightTank), 1e-12);
    }
}

TEST(AircraftEngine, CatchesOnTheSixthStartingStepWithoutAPauseWithFuelASparkAndAMixtureThatBurns) {
    // The crank's starting phase sends a step every two updates while held;
    // the engine turns over with each and catches on the sixth, unless a
    // pause of two seconds let it stop between them.
    struct Row {
        const char* what;
        int magneto_steps;  // up from off: 3 is both
        double mixture;
        std::vector<int> steps;  // runs of steps, a pause after each but the last
        double pause_s;
        bool runs;
    };
    const Row rows[] = {
        {"six steps", 3, 1.0, {6}, 0.0, true},
        {"five steps", 3, 1.0, {5}, 0.0, false},
        {"one magneto is enough", 1, 1.0, {6}, 0.0, true},
        {"magnetos off", 0, 1.0, {12}, 0.0, false},
        {"the mixture at cut-off", 3, 0.0, {12}, 0.0, false},
        {"five, a long pause, five", 3, 1.0, {5, 5}, 3.0, false},
        {"five, a short pause, one", 3, 1.0, {5, 1}, 1.0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Model m;
        m.set(token::Mixture, row.mixture);
        m.send(event::FuelLeftTank);
        m.send(event::MagnetoUp, row.magneto_steps);
        for (std::size_t run = 0; run < row.steps.size(); ++run) {
            if (run > 0) m.run(row.pause_s);
            for (int i = 0; i < row.steps[run]; ++i) {
                m.send(event::CrankTurnsEngine);
                m.run(2 * m.model->seconds_per_update());
            }
        }
        EXPECT_EQ(m.s().running, row.runs);
        m.run(10.0);
        if (row.runs) {
            EXPECT_GT(m.rpm(), 400.0) << "idling";
            EXPECT_LT(m.rpm(), 600.0);
            EXPECT_GT(m.token(token::OilPressure), 0.0);
            EXPECT_GT(m.token(token::FuelPressure), 0.0);
        } else {
            EXPECT_EQ(m.rpm(), 0.0) << "stopped once the cranking ends";
        }
    }
}

TEST(AircraftEngine, WithTheMagnetosOffItSlowsAtItsTorquesOverItsInertia) {
    // Newton's law of rotation, I dω/dt = -Q: with the spark gone the
    // propeller (its chart's static power coefficient), the friction (its
    // mean effective pressure on the displacement, T = p V / 4π) and the
    // pumping against the manifold's vacuum slow the engine, the propeller
    // (3.8 kg m²) and the crankshaft (1.2 kg m²).
    Model m;
    m.start_engine();
    m.set(token::Throttle, 0.45);
    m.run(10.0);
    double rpm = m.rpm();
    ASSERT_GT(rpm, 1000.0) << "the run-up's speed";
    m.send(event::MagnetoDown, 3);
    m.run(m.model->seconds_per_update());
    ASSERT_FALSE(m.s().running);
    auto mep_torque = [](double pa) { return pa * 0.0082 / (4.0 * kPi); };
    double propeller = panel_host::propeller_forces(0.0, rpm, 1.225).torque_nm;
    double friction = mep_torque(38000.0 + 72.0 * rpm);
    double pumping = mep_torque((1.0 - m.s().engine.manifold_ratio) * 101325.0);
    double slowed_rpm =
        (propeller + friction + pumping) / (3.8 + 1.2) * m.model->seconds_per_update() * 60.0 / (2.0 * kPi);
    EXPECT_NEAR(rpm - m.rpm(), slowed_rpm, 0.01 * slowed_rpm);
}

TEST(AircraftFigures, TheHostReadmeListsEveryFigureWithItsValueUnitAndSource) {
    auto lines = panel_host::read_lines(HOST_README);
    ASSERT_FALSE(lines.empty()) << HOST_README;
    for (const fig::Figure& f : fig::kFigureTable) {
        SCOPED_TRACE(f.name);
        std::string row;
        for (const auto& line : lines)
            if (line.rfind(std::string("| `") + f.name + "` |", 0) == 0) row = line;
        ASSERT_FALSE(row.empty()) << "no row for the figure";
        char value[32];
        std::snprintf(value, sizeof value, "| %g |", f.value);
        EXPECT_NE(row.find(value), std::string::npos) << row;
        EXPECT_NE(row.find(std::string("| ") + f.unit + " |"), std::string::npos) << row;
        EXPECT_NE(row.find(f.source), std::string::npos) << row;
    }
}

}  // namespace
