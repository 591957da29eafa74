// The flight's step (flight.h): the autopilot's loops, then lift, drag,
// thrust and weight along and across the path, the ground roll and the
// stall, moving the point mass for one step of model time.
#include "model/flight.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace panel_host {

namespace {

using namespace figures;

constexpr double kPi = std::numbers::pi;
constexpr double kRadPerDeg = kPi / 180.0;

// The autopilot's loops. It closes a speed error in about 12 s, a height
// error in about 20 s and a path-angle error in about a second; it pitches
// at up to 4° a second, banks up to 20° (1.5° of bank per degree off the
// heading) at 10° a second, and flies the wing at no more than 92 % of its
// greatest lift, so that it never stalls the aircraft itself.
constexpr double kSpeedResponsePerS = 0.08;
constexpr double kHeightResponsePerS = 0.05;
constexpr double kPathResponsePerS = 0.8;
constexpr double kMaxPathRad = 20.0 * kRadPerDeg;
constexpr double kPitchRateRadPerS = 4.0 * kRadPerDeg;
constexpr double kBankLimitRad = 20.0 * kRadPerDeg;
constexpr double kBankRateRadPerS = 10.0 * kRadPerDeg;
constexpr double kBankPerHeadingError = 1.5;
constexpr double kLiftMargin = 0.92;
constexpr double kLiftOffLiftCoefficient = 1.15;  // the attitude the pilot rotates to

// Past the stall the lift falls over this much more angle of attack.
constexpr double kStallFalloffRad = 6.0 * kRadPerDeg;
// The separated flow's drag past the stall, per radian of it.
constexpr double kStallDragPerRad = 1.5;

double stall_angle_rad() { return zero_lift_angle_deg * kRadPerDeg + max_lift_coefficient / lift_slope_per_rad; }

double wrap_degrees(double d) {
    d = std::fmod(d, 360.0);
    return d < 0.0 ? d + 360.0 : d;
}
// The turn from one heading to another the short way, -180 to 180.
double turn_degrees(double from, double to) {
    double d = wrap_degrees(to - from);
    return d > 180.0 ? d - 360.0 : d;
}

double step_towards(double value, double target, double most) {
    return value + std::clamp(target - value, -most, most);
}

}  // namespace

double lift_coefficient_at(double angle_of_attack_rad) {
    double stall = stall_angle_rad();
    if (angle_of_attack_rad <= stall)
        return lift_slope_per_rad * (angle_of_attack_rad - zero_lift_angle_deg * kRadPerDeg);
    double past = std::min(1.0, (angle_of_attack_rad - stall) / kStallFalloffRad);
    return max_lift_coefficient * (1.0 - (1.0 - post_stall_lift_fraction) * past);
}

double angle_for_lift(double lift_coefficient) {
    return zero_lift_angle_deg * kRadPerDeg + std::min(lift_coefficient, max_lift_coefficient) / lift_slope_per_rad;
}

double drag_coefficient(double lift_coefficient, double angle_of_attack_rad) {
    double induced = lift_coefficient * lift_coefficient / (kPi * aspect_ratio * span_efficiency);
    double separated = kStallDragPerRad * std::clamp(angle_of_attack_rad - stall_angle_rad(), 0.0, 0.3);
    return zero_lift_drag_coefficient + induced + separated;
}

double stall_speed_kmh(double mass_kg) {
    double weight = mass_kg * gravity_m_per_s2;
    return std::sqrt(2.0 * weight / (kSeaLevelDensityKgM3 * wing_area_m2 * max_lift_coefficient)) / kMpsPerKmh;
}

double Flight::pitch_deg() const { return (path_angle_rad + angle_of_attack_rad) / kRadPerDeg; }

double Flight::indicated_kmh(const Air& air) const { return indicated_from_true(true_airspeed_mps, air) / kMpsPerKmh; }

void Flight::place_level(double altitude, double indicated) {
    Air air = standard_atmosphere(altitude);
    on_ground = false;
    brakes = false;
    altitude_m = altitude;
    true_airspeed_mps = true_from_indicated(indicated * kMpsPerKmh, air);
    path_angle_rad = 0.0;
    bank_rad = 0.0;
    double q = 0.5 * air.density_kg_m3 * true_airspeed_mps * true_airspeed_mps;
    angle_of_attack_rad = angle_for_lift(mass_kg * gravity_m_per_s2 / (q * wing_area_m2));
}

void Flight::advance(const Autopilot& autopilot, double thrust_n, const Air& air, double dt_s) {
    const double weight = mass_kg * gravity_m_per_s2;
    if (on_ground && brakes) {
        true_airspeed_mps = 0.0;
        path_angle_rad = 0.0;
        climb_rate_mps = 0.0;
        acceleration_mps2 = 0.0;
        angle_of_attack_rad = ground_angle_deg * kRadPerDeg;
        return;
    }
    double v = std::max(true_airspeed_mps, 0.0);
    double q = 0.5 * air.density_kg_m3 * v * v;
    double indicated = indicated_from_true(v, air);

    // Where the autopilot, or the trimmed wing, puts the angle of attack.
    double alpha_target = angle_of_attack_rad;
    if (on_ground) {
        alpha_target = ground_angle_deg * kRadPerDeg;
        if (autopilot.mode != Autopilot::Mode::Off && autopilot.rotate_kmh > 0.0 &&
            indicated >= autopilot.rotate_kmh * kMpsPerKmh)
            alpha_target = angle_for_lift(kLiftOffLiftCoefficient);
    } else if (autopilot.mode == Autopilot::Mode::Pitch) {
        alpha_target = autopilot.pitch_deg * kRadPerDeg - path_angle_rad;
    } else if (autopilot.mode == Autopilot::Mode::Speed && q > 0.0) {
        // The path angle at which the speed closes on its target, but no
        // climb past the ceiling: of the two, the lower.
        double lift_now = lift_coefficient_at(angle_of_attack_rad);
        double along = thrust_n * std::cos(angle_of_attack_rad) -
                       q * wing_area_m2 * drag_coefficient(lift_now, angle_of_attack_rad);
        double target_mps = true_from_indicated(autopilot.speed_kmh * kMpsPerKmh, air);
        double max_sin = std::sin(kMaxPathRad);
        double for_speed = std::asin(std::clamp(
            (along / mass_kg - kSpeedResponsePerS * (target_mps - v)) / gravity_m_per_s2, -max_sin, max_sin));
        double for_height = std::asin(
            std::clamp(kHeightResponsePerS * (autopilot.ceiling_m - altitude_m) / std::max(v, 1.0), -max_sin, max_sin));
        double path_target = std::min(for_speed, for_height);
        double load =
            (std::cos(path_angle_rad) + v / gravity_m_per_s2 * kPathResponsePerS * (path_target - path_angle_rad)) /
            std::cos(bank_rad);
        double lift_target = (load * weight - thrust_n * std::sin(angle_of_attack_rad)) / (q * wing_area_m2);
        alpha_target = angle_for_lift(std::clamp(lift_target, -0.3, kLiftMargin * max_lift_coefficient));
    }
    angle_of_attack_rad = step_towards(angle_of_attack_rad, alpha_target, kPitchRateRadPerS * dt_s);

    double bank_target = 0.0;
    if (!on_ground && !std::isnan(autopilot.heading_deg))
        bank_target = std::clamp(kBankPerHeadingError * turn_degrees(heading_deg, autopilot.heading_deg) * kRadPerDeg,
                                 -kBankLimitRad, kBankLimitRad);
    bank_rad = step_towards(bank_rad, on_ground ? 0.0 : bank_target, kBankRateRadPerS * dt_s);

    lift_coefficient = lift_coefficient_at(angle_of_attack_rad);
    stalled = angle_of_attack_rad > stall_angle_rad();
    double lift = q * wing_area_m2 * lift_coefficient + thrust_n * std::sin(angle_of_attack_rad);
    double drag = q * wing_area_m2 * drag_coefficient(lift_coefficient, angle_of_attack_rad);
    double along = thrust_n * std::cos(angle_of_attack_rad) - drag;

    if (on_ground) {
        double on_wheels = std::max(0.0, weight - lift);
        acceleration_mps2 = (along - rolling_friction * on_wheels) / mass_kg;
        true_airspeed_mps = std::max(0.0, v + acceleration_mps2 * dt_s);
        climb_rate_mps = 0.0;
        path_angle_rad = 0.0;
        if (lift > weight) on_ground = false;
        return;
    }
    double speed = std::max(v, 1.0);
    acceleration_mps2 = along / mass_kg - gravity_m_per_s2 * std::sin(path_angle_rad);
    double path_rate = (lift * std::cos(bank_rad) - weight * std::cos(path_angle_rad)) / (mass_kg * speed);
    double turn_rate = lift * std::sin(bank_rad) / (mass_kg * speed * std::cos(path_angle_rad));
    true_airspeed_mps = std::max(1.0, v + acceleration_mps2 * dt_s);
    path_angle_rad = std::clamp(path_angle_rad + path_rate * dt_s, -0.45 * kPi, 0.45 * kPi);
    heading_deg = wrap_degrees(heading_deg + turn_rate / kRadPerDeg * dt_s);
    climb_rate_mps = true_airspeed_mps * std::sin(path_angle_rad);
    altitude_m += climb_rate_mps * dt_s;
    if (altitude_m <= field_elevation_m && path_angle_rad < 0.0) {
        // On the wheels again: the roll goes on, wings level.
        on_ground = true;
        altitude_m = field_elevation_m;
        path_angle_rad = 0.0;
        climb_rate_mps = 0.0;
        bank_rad = 0.0;
    }
}

}  // namespace panel_host
