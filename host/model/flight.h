// The aircraft in flight as a point mass: lift, drag, thrust and weight
// along and across its path, the take-off roll on the ground, the stall;
// and the simple autopilot that flies it without a stick, holding a pitch
// attitude or an airspeed (never above a set height) and a heading. The
// numbers are in model/aircraft_figures.h.
#pragma once

#include <limits>

#include "model/atmosphere.h"

namespace panel_host {

struct Autopilot {
    enum class Mode {
        Off,    // stick fixed: the wing keeps its angle of attack, as a trimmed aircraft does
        Pitch,  // holds the pitch attitude pitch_deg
        Speed,  // holds the indicated airspeed speed_kmh by pitch, never climbing above ceiling_m
    };
    Mode mode = Mode::Off;
    double pitch_deg = 0.0;
    double speed_kmh = 0.0;
    double ceiling_m = std::numeric_limits<double>::infinity();
    double heading_deg = std::numeric_limits<double>::quiet_NaN();  // turned to and held; NaN: wings level
    double rotate_kmh = 0.0;  // on the ground: the nose comes up at this indicated speed (0: never)
};

// The aircraft's mass with this much fuel on board, litres: the empty
// aircraft, the two people and the oil and water, and the fuel.
inline double mass_with_fuel_kg(double fuel_l) {
    using namespace figures;
    return empty_mass_kg + crew_mass_kg + oil_and_water_mass_kg + fuel_l * fuel_density_kg_per_l;
}

struct Flight {
    double mass_kg = mass_with_fuel_kg(0.0);  // with the fuel on board: the aircraft model sets it each step
    bool on_ground = true;
    bool brakes = true;  // on the ground, held where it stands
    double true_airspeed_mps = 0.0;
    double path_angle_rad = 0.0;  // climb positive
    double altitude_m = 0.0;      // above sea level
    double heading_deg = 0.0;
    double angle_of_attack_rad = 0.0;
    double bank_rad = 0.0;

    // The last step's figures.
    double climb_rate_mps = 0.0;
    double acceleration_mps2 = 0.0;
    double lift_coefficient = 0.0;
    bool stalled = false;

    double pitch_deg() const;
    double indicated_kmh(const Air& air) const;
    // Level, unbanked flight at this height and indicated speed, the wing at
    // the angle that carries the weight there.
    void place_level(double altitude_m, double indicated_kmh);
    void advance(const Autopilot& autopilot, double thrust_n, const Air& air, double dt_s);
};

// The wing's lift coefficient at an angle of attack: the lift slope up to
// the stall, falling past it.
double lift_coefficient_at(double angle_of_attack_rad);
// The angle of attack that gives a lift coefficient below the stall.
double angle_for_lift(double lift_coefficient);
// Drag coefficient of the whole aircraft for a lift coefficient: the
// parabolic polar, and the separated flow's drag past the stall.
double drag_coefficient(double lift_coefficient, double angle_of_attack_rad);
// The stall speed in level flight, indicated, km/h: the weight of this
// mass carried at the greatest lift coefficient.
double stall_speed_kmh(double mass_kg);

}  // namespace panel_host
