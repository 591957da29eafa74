// The engine's step (engine.h): the carburettor's mixture, the manifold
// pressure the throttle leaves, the torque of the charge against friction,
// pumping and the propeller, the speed it sets, and the oil's and the
// coolant's heat; from the figures' curves and points.
#include "model/engine.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace panel_host {

namespace {

using namespace figures;

constexpr double kPi = std::numbers::pi;

double radians_per_second(double rpm) { return rpm * 2.0 * kPi / 60.0; }

// Linear between the points, the end values past the ends.
template <typename Point, typename X, typename Y>
double interpolate(const Point* first, const Point* last, double x, X x_of, Y y_of) {
    if (x <= x_of(*first)) return y_of(*first);
    for (const Point* p = first; p + 1 != last; ++p) {
        const Point& a = *p;
        const Point& b = *(p + 1);
        if (x <= x_of(b)) return y_of(a) + (y_of(b) - y_of(a)) * (x - x_of(a)) / (x_of(b) - x_of(a));
    }
    return y_of(*(last - 1));
}

// Torque of a mean effective pressure on this engine's displacement, four
// strokes: T = p V / 4π.
double torque_of_mep(double mep_pa) { return mep_pa * displacement_m3 / (4.0 * kPi); }

// The manifold's pressure over the outside's: the throttle passes air in
// proportion to its open area, the engine draws it in proportion to its
// speed, and the manifold cannot rise above the outside; the smooth
// minimum of the two keeps the torque continuous.
double manifold_ratio_of(double throttle, double rpm) {
    double open = 1.0 - std::cos(0.5 * kPi * std::clamp(throttle, 0.0, 1.0));  // a butterfly's open area
    double area = throttle_idle_area + (1.0 - throttle_idle_area) * open;
    double supply = area * throttle_flow_rpm / std::max(rpm, 1.0);
    return supply / std::sqrt(std::sqrt(1.0 + supply * supply * supply * supply));
}

double friction_torque(double rpm) { return torque_of_mep(friction_mep_pa + friction_mep_pa_per_rpm * rpm); }

// Pumping: the pistons draw the charge against the manifold's vacuum.
double pumping_torque(double manifold, const Air& air) { return torque_of_mep((1.0 - manifold) * air.pressure_pa); }

// The indicated torque of a full charge at sea level: what makes the rated
// brake power at the rated speed, wide open, with best-power mixture.
double rated_indicated_torque() {
    double manifold = manifold_ratio_of(1.0, rated_rpm);
    double brake = rated_power_kw * 1000.0 / radians_per_second(rated_rpm);
    return (brake + friction_torque(rated_rpm) + pumping_torque(manifold, Air{})) / manifold;
}

// One draw of the misfires: the same sequence on every platform.
double next_uniform(std::uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 16777216.0;
}

}  // namespace

double mixture_power(double equivalence_ratio) {
    const auto* first = std::begin(kMixturePower);
    const auto* last = std::end(kMixturePower);
    if (equivalence_ratio <= first->x || equivalence_ratio >= (last - 1)->x) return 0.0;
    return interpolate(
        first, last, equivalence_ratio, [](const CurvePoint& p) { return p.x; },
        [](const CurvePoint& p) { return p.value; });
}

PropellerForces propeller_forces(double true_airspeed_mps, double rpm, double density_kg_m3) {
    double v = std::max(true_airspeed_mps, 0.0);
    double n = std::max(rpm, 0.0) / 60.0;  // revolutions per second
    double d = propeller_diameter_m;
    const double chart_end = std::prev(std::end(kPropellerChart))->advance_ratio;
    PropellerForces forces;
    if (n > 0.0 && v <= chart_end * n * d) {
        double j = v / (n * d);
        auto advance = [](const PropellerPoint& p) { return p.advance_ratio; };
        double ct = interpolate(std::begin(kPropellerChart), std::end(kPropellerChart), j, advance,
                                [](const PropellerPoint& p) { return p.thrust_coefficient; });
        double cp = interpolate(std::begin(kPropellerChart), std::end(kPropellerChart), j, advance,
                                [](const PropellerPoint& p) { return p.power_coefficient; });
        forces.thrust_n = ct * density_kg_m3 * n * n * d * d * d * d;
        forces.torque_nm = cp * density_kg_m3 * n * n * d * d * d * d * d / (2.0 * kPi);
    } else if (v > 0.0) {
        double mu = n * d / v;
        auto inverse = [](const WindmillPoint& p) { return p.inverse_advance_ratio; };
        double ct = interpolate(std::begin(kWindmillChart), std::end(kWindmillChart), mu, inverse,
                                [](const WindmillPoint& p) { return p.thrust_coefficient; });
        double cq = interpolate(std::begin(kWindmillChart), std::end(kWindmillChart), mu, inverse,
                                [](const WindmillPoint& p) { return p.torque_coefficient; });
        forces.thrust_n = ct * density_kg_m3 * d * d * v * v;
        forces.torque_nm = cq * density_kg_m3 * d * d * d * v * v / (2.0 * kPi);
    }
    return forces;
}

double oil_viscosity_cst(double temperature_c) {
    // log log (ν + 0.7) = A - B log T, through the figures' two points.
    auto loglog = [](double cst) { return std::log10(std::log10(cst + 0.7)); };
    double x40 = std::log10(313.15), x100 = std::log10(373.15);
    double slope = (loglog(oil_viscosity_40c_cst) - loglog(oil_viscosity_100c_cst)) / (x100 - x40);
    double y = loglog(oil_viscosity_40c_cst) - slope * (std::log10(temperature_c + 273.15) - x40);
    return std::pow(10.0, std::pow(10.0, y)) - 0.7;
}

void Engine::advance(const EngineInputs& in, double dt_s) {
    const Air& air = in.air;
    double sigma = air.density_ratio();

    // The carburettor: the mixture needle sets the jet's opening; the
    // venturi meters fuel by the air's dynamic pressure, so the mixture
    // grows richer as the square root of the falling density.
    fuel_air_ratio = full_rich_fuel_air_ratio * std::clamp(in.mixture, 0.0, 1.0) * std::clamp(in.fuel_head, 0.0, 1.0) /
                     std::sqrt(sigma);
    equivalence_ratio = fuel_air_ratio / stoichiometric_fuel_air_ratio;
    double burning = mixture_power(equivalence_ratio);
    bool ignition = in.magnetos != 0;
    bool can_fire = ignition && burning > 0.0;
    if (firing && !(can_fire && rpm >= firing_min_rpm)) firing = false;
    // A stopped engine catches through the crank's starting steps; one the
    // airstream still turns fast enough catches again by itself.
    if (!firing && can_fire && (in.starting || rpm >= firing_min_rpm)) firing = true;

    manifold_ratio = manifold_ratio_of(in.throttle, rpm);
    double charge = manifold_ratio * sigma;  // the charge's density over sea level's
    roughness = 0.0;
    if (equivalence_ratio < kLeanRoughFrom)
        roughness = std::clamp((kLeanRoughFrom - equivalence_ratio) / (kLeanRoughFrom - kMixturePower[0].x), 0.0, 1.0);
    if (equivalence_ratio > kRichRoughFrom)
        roughness = std::clamp(
            (equivalence_ratio - kRichRoughFrom) / (std::prev(std::end(kMixturePower))->x - kRichRoughFrom), 0.0, 1.0);
    double misfire = 1.0 + roughness * (next_uniform(misfire_seed) - 0.5);
    double one_magneto = in.magnetos == 3 ? 1.0 : single_magneto_power;
    double indicated = firing ? rated_indicated_torque() * charge * burning * one_magneto * misfire : 0.0;
    double friction = friction_torque(rpm);
    double pumping = pumping_torque(manifold_ratio, air);
    PropellerForces prop = propeller_forces(in.true_airspeed_mps, rpm, air.density_kg_m3);

    // The torques turn the engine and propeller; at rest the friction holds
    // them until the driving torque overcomes it.
    double driving = indicated - prop.torque_nm;
    double resisting = friction + pumping;
    if (rpm <= 0.0 && driving <= resisting) {
        rpm = 0.0;
    } else {
        double accel = (driving - resisting) / rotating_inertia_kg_m2;  // rad/s²
        rpm = std::max(0.0, rpm + accel * dt_s * 60.0 / (2.0 * kPi));
    }
    if (in.cranking && !firing && rpm < cranking_rpm) rpm += (cranking_rpm - rpm) * std::min(1.0, dt_s / 0.3);

    double omega = radians_per_second(rpm);
    thrust_n = prop.thrust_n;
    brake_power_w = (indicated - friction - pumping) * omega;
    double air_flow = volumetric_efficiency * kSeaLevelDensityKgM3 * charge * displacement_m3 * rpm / 120.0;
    fuel_flow_kg_s = firing ? air_flow * fuel_air_ratio : 0.0;

    // Heat: the charge's heat to the water jackets, the friction's to the
    // oil; the radiator and the oil cooler in the propeller's slipstream
    // (the actuator disc's far wake), their conductance rising with its
    // speed; the block between them.
    double indicated_power = indicated * omega;
    double disc = kPi * propeller_diameter_m * propeller_diameter_m / 4.0;
    double v = in.true_airspeed_mps;
    double slipstream_mps = std::sqrt(v * v + std::max(0.0, 2.0 * thrust_n / (air.density_kg_m3 * disc)));
    double airflow = std::pow(std::max(slipstream_mps, 3.0) / 40.0, convection_exponent);
    double shutters = std::clamp((coolant_temperature_c - shutter_open_c) / (shutter_full_c - shutter_open_c),
                                 shutter_closed_fraction, 1.0);
    double outside_c = air.temperature_k - 273.15;
    double to_oil = block_conductance_w_per_k * (coolant_temperature_c - oil_temperature_c);
    double coolant_gain = coolant_heat_fraction * indicated_power -
                          radiator_conductance_w_per_k * airflow * shutters * (coolant_temperature_c - outside_c) -
                          to_oil;
    double oil_gain = oil_heat_fraction * indicated_power + friction * omega -
                      oil_cooler_conductance_w_per_k * airflow * (oil_temperature_c - outside_c) + to_oil;
    coolant_temperature_c += coolant_gain / coolant_heat_capacity_j_per_k * dt_s;
    oil_temperature_c += oil_gain / oil_heat_capacity_j_per_k * dt_s;

    // The gear pump's flow goes as the speed; the pressure it makes through
    // the bearings rises with the oil's viscosity, up to the relief valve.
    double thick =
        std::pow(oil_viscosity_cst(oil_temperature_c) / oil_viscosity_cst(oil_warm_c), oil_pressure_viscosity_exponent);
    double target = std::min(oil_relief_kg_cm2, oil_pressure_warm_kg_cm2 * rpm / rated_rpm * thick);
    oil_pressure_kg_cm2 += (target - oil_pressure_kg_cm2) * std::min(1.0, dt_s / oil_pressure_lag_s);
}

}  // namespace panel_host
