// The engine and its propeller: the torque of the burning charge against
// friction, pumping and the propeller, which sets the engine's speed; the
// mixture the carburettor makes of the air; the oil's and the coolant's
// heat and the oil's pressure. The numbers are in model/aircraft_figures.h.
#pragma once

#include <cstdint>

#include "model/atmosphere.h"

namespace panel_host {

// What the pilot and the rest of the aircraft give the engine for a step.
struct EngineInputs {
    double throttle = 0.0;   // lever, 0 closed to 1 open
    double mixture = 1.0;    // lever, 0 cut-off to 1 full rich
    int magnetos = 0;        // 0 off, 1 M1, 2 M2, 3 both
    bool cranking = false;   // the hand crank turns the engine over
    bool starting = false;   // ... and has done so long enough for it to catch
    double fuel_head = 1.0;  // the float chamber's fuel at the jet, 1 full to 0 dry
    double true_airspeed_mps = 0.0;
    Air air;
};

struct PropellerForces {
    double thrust_n = 0.0;
    double torque_nm = 0.0;  // absorbed; negative when the airstream drives it
};

// The propeller's thrust and torque at a true airspeed and engine speed.
PropellerForces propeller_forces(double true_airspeed_mps, double rpm, double density_kg_m3);

// The indicated power of a charge against its equivalence ratio, relative
// to best power; 0 where it does not burn.
double mixture_power(double equivalence_ratio);

// Oil's kinematic viscosity at a temperature, mm²/s, from the two figures
// through Walther's relation.
double oil_viscosity_cst(double temperature_c);

struct Engine {
    double rpm = 0.0;
    bool firing = false;
    double oil_temperature_c = figures::ambient_c;
    double coolant_temperature_c = figures::ambient_c;
    double oil_pressure_kg_cm2 = 0.0;

    // The last step's figures.
    double manifold_ratio = 1.0;     // manifold over outside pressure
    double fuel_air_ratio = 0.0;     // the carburettor's mixture, by mass
    double equivalence_ratio = 0.0;  // over the stoichiometric
    double brake_power_w = 0.0;
    double fuel_flow_kg_s = 0.0;  // burnt, while firing
    double thrust_n = 0.0;
    double roughness = 0.0;              // 0 smooth to 1 misfiring badly
    std::uint32_t misfire_seed = 12345;  // the misfires' own sequence, the same on every target

    void advance(const EngineInputs& in, double dt_s);
};

}  // namespace panel_host
