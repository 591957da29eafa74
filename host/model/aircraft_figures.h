// The aircraft model's figures: every number the physics is built from, in
// one table, each with its unit and where it comes from. The aircraft is a
// two-seat trainer with a 100 kW water-cooled inline engine driving a
// fixed-pitch wooden propeller directly: a light aircraft of the kind the
// panel belongs to, sized by the textbook relations of light-aircraft
// performance. Every figure is named with its unit; the curves follow.
#pragma once

namespace panel_host::figures {

// FIGURE(name, value, unit, source)
#define AIRCRAFT_FIGURES(FIGURE)                                                                                       \
    /* The air: the ICAO standard atmosphere up to 11 km. */                                                           \
    FIGURE(sea_level_pressure_pa, 101325.0, "Pa", "standard atmosphere")                                               \
    FIGURE(sea_level_temperature_k, 288.15, "K", "standard atmosphere (15 °C)")                                        \
    FIGURE(lapse_rate_k_per_m, 0.0065, "K/m", "standard atmosphere, troposphere")                                      \
    FIGURE(air_gas_constant_j_per_kg_k, 287.053, "J/(kg K)", "dry air")                                                \
    FIGURE(gravity_m_per_s2, 9.80665, "m/s²", "standard gravity")                                                      \
    /* Airframe: a point mass with a parabolic drag polar. */                                                          \
    FIGURE(empty_mass_kg, 760.0, "kg", "the airframe and the engine, dry; the fuel on board adds its own mass")        \
    FIGURE(crew_mass_kg, 170.0, "kg", "two people of 85 kg")                                                           \
    FIGURE(oil_and_water_mass_kg, 55.0, "kg",                                                                          \
           "12 l of oil and 16 l of water, with the radiator, the oil cooler and pipes")                               \
    FIGURE(wing_area_m2, 25.0, "m²",                                                                                   \
           "wing loading 39 to 50 kg/m² from dry tanks to full, within the 35 to 55 of trainers")                      \
    FIGURE(aspect_ratio, 7.0, "-", "13.2 m span on a 1.9 m chord, a rectangular braced wing")                          \
    FIGURE(span_efficiency, 0.75, "-", "Oswald factor of a rectangular braced wing, 0.7 to 0.8")                       \
    FIGURE(zero_lift_drag_coefficient, 0.036, "-", "fixed undercarriage, struts, a nose radiator: 0.03 to 0.045")      \
    FIGURE(lift_slope_per_rad, 4.89, "1/rad", "finite-wing lift slope 2πA/(A+2) at aspect ratio 7")                    \
    FIGURE(zero_lift_angle_deg, -2.5, "°", "a cambered section of 12 % thickness")                                     \
    FIGURE(max_lift_coefficient, 1.4, "-", "a plain wing without flaps, 1.3 to 1.5; stall at 76 to 86 km/h")           \
    FIGURE(post_stall_lift_fraction, 0.75, "-", "lift left 6° past the stall angle, flat-plate flow")                  \
    FIGURE(rolling_friction, 0.04, "-", "tyres on a hard field, 0.02 (concrete) to 0.05 (short grass)")                \
    FIGURE(ground_angle_deg, 2.0, "°", "the wing's angle of attack in the take-off roll, tail up")                     \
    FIGURE(field_elevation_m, 0.0, "m", "the field of the flight, at sea level")                                       \
    /* Engine: an unsupercharged 8.2 l water-cooled inline engine. */                                                  \
    FIGURE(rated_power_kw, 100.0, "kW", "brake power at 1500 rpm, wide open, best-power mixture, sea level")           \
    FIGURE(rated_rpm, 1500.0, "rpm", "brake mean effective pressure 9.8 bar, typical of the period's engines")         \
    FIGURE(displacement_m3, 0.0082, "m³", "8.2 l: 100 kW at 9.8 bar bmep and 1500 rpm, four-stroke")                   \
    FIGURE(volumetric_efficiency, 0.85, "-", "a naturally aspirated engine at full throttle, 0.8 to 0.9")              \
    FIGURE(friction_mep_pa, 38000.0, "Pa", "friction mean effective pressure at rest (breakaway torque 25 N m)")       \
    FIGURE(friction_mep_pa_per_rpm, 72.0, "Pa/rpm", "friction mep rising with speed: 1.46 bar at 1500 rpm")            \
    FIGURE(throttle_idle_area, 0.03, "-", "the throttle's closed leak and idle passage, of the open throttle's area")  \
    FIGURE(throttle_flow_rpm, 4000.0, "rpm", "the speed up to which the open throttle passes the engine's air")        \
    FIGURE(firing_min_rpm, 150.0, "rpm", "below this the magnetos give no spark: the engine dies or must be cranked")  \
    FIGURE(single_magneto_power, 0.90, "-",                                                                            \
           "one plug per cylinder burns slower: the run-up drop of 3 to 7 % of the speed")                             \
    FIGURE(rotating_inertia_kg_m2, 5.0, "kg m²", "a 2.5 m wooden propeller (3.8) and the crankshaft (1.2)")            \
    FIGURE(cranking_rpm, 80.0, "rpm", "the hand crank through its reduction gear, 1.3 turns a second")                 \
    FIGURE(cranking_hold_s, 0.5, "s", "a crank step keeps the engine turning this long")                               \
    FIGURE(cranking_pause_s, 2.0, "s", "a longer pause lets the engine stop: the count of steps starts again")         \
    FIGURE(starting_steps, 6.0, "-", "steps of the starting phase before the engine catches")                          \
    /* Mixture: a float carburettor, its mixture control a needle in the main jet. */                                  \
    FIGURE(full_rich_fuel_air_ratio, 0.095, "-", "full rich at sea level, for cooling at take-off: 0.09 to 0.10")      \
    FIGURE(stoichiometric_fuel_air_ratio, 0.0667, "-", "aviation petrol, 1 kg of fuel to 15 kg of air")                \
    FIGURE(fuel_density_kg_per_l, 0.72, "kg/l", "aviation petrol at 15 °C")                                            \
    /* Propeller. */                                                                                                   \
    FIGURE(propeller_diameter_m, 2.5, "m", "a two-blade wooden propeller, pitch about its diameter")                   \
    /* Fuel system: two wing tanks, a cock, an engine-driven pump, the carburettor's float chamber. */                 \
    FIGURE(tank_capacity_l, 175.0, "l", "each wing tank, the fuel gauges' full scale")                                 \
    FIGURE(line_volume_l, 0.12, "l", "2.4 m of 8 mm bore pipe from the cock through the pump")                         \
    FIGURE(float_chamber_volume_l, 0.12, "l", "the carburettor's float chamber")                                       \
    FIGURE(line_fill_l_per_s, 0.03, "l/s", "gravity flow through the open cock, 1.8 l a minute")                       \
    FIGURE(float_chamber_lean_fraction, 0.25, "-", "below this part full the jet's head falls and the mixture leans")  \
    FIGURE(fuel_pump_pressure_kg_cm2, 0.30, "kg/cm²", "the pump's relief valve")                                       \
    FIGURE(fuel_pump_full_rpm, 600.0, "rpm", "the pump reaches its relief pressure from this speed")                   \
    FIGURE(fuel_head_kg_cm2, 0.03, "kg/cm²", "the wing tanks 0.4 m above the carburettor: ρgh")                        \
    /* Oil: a gear pump, its pressure set by the bearings' flow and the oil's viscosity. */                            \
    FIGURE(oil_pressure_warm_kg_cm2, 4.0, "kg/cm²", "at 1500 rpm with the oil at 80 °C")                               \
    FIGURE(oil_relief_kg_cm2, 5.2, "kg/cm²", "the relief valve, reached with cold oil")                                \
    FIGURE(oil_warm_c, 80.0, "°C", "the oil's working temperature")                                                    \
    FIGURE(oil_viscosity_40c_cst, 220.0, "mm²/s", "grade 100 (SAE 50) aviation oil at 40 °C")                          \
    FIGURE(oil_viscosity_100c_cst, 20.0, "mm²/s", "the same oil at 100 °C")                                            \
    FIGURE(oil_pressure_viscosity_exponent, 0.5, "-", "the bearings' flow half laminar, half through the relief leak") \
    FIGURE(oil_pressure_lag_s, 0.5, "s", "the pump filling the galleries")                                             \
    /* Heat: the engine's heat to the coolant and the oil, the radiator and the oil cooler. */                         \
    FIGURE(ambient_c, 15.0, "°C", "the day's temperature at the field, standard atmosphere")                           \
    FIGURE(coolant_heat_fraction, 0.8, "-",                                                                            \
           "of the indicated power: a water-cooled engine rejects about its brake power")                              \
    FIGURE(oil_heat_fraction, 0.03, "-", "of the indicated power, with all of the friction's heat")                    \
    FIGURE(coolant_heat_capacity_j_per_k, 130000.0, "J/K", "16 l of water (67 kJ/K) and the block's share")            \
    FIGURE(oil_heat_capacity_j_per_k, 30000.0, "J/K", "12 l of oil (21 kJ/K) and the sump")                            \
    FIGURE(radiator_conductance_w_per_k, 1300.0, "W/K", "at 40 m/s through it, shutters open")                         \
    FIGURE(oil_cooler_conductance_w_per_k, 220.0, "W/K", "at 40 m/s through it")                                       \
    FIGURE(block_conductance_w_per_k, 200.0, "W/K", "between the coolant and the oil, through the block")              \
    FIGURE(convection_exponent, 0.8, "-", "turbulent convection: conductance grows as the air speed to 0.8")           \
    FIGURE(shutter_closed_fraction, 0.1, "-", "the radiator's shutters closed, below 70 °C")                           \
    FIGURE(shutter_open_c, 70.0, "°C", "the shutters begin to open")                                                   \
    FIGURE(shutter_full_c, 80.0, "°C", "the shutters stand fully open")                                                \
    /* The flight the autopilot flies after `fly`, and the pilot's speeds. */                                          \
    FIGURE(rotate_kmh, 100.0, "km/h", "1.15 to 1.3 times the stall speed, from full tanks to dry")                     \
    FIGURE(climb_kmh, 115.0, "km/h", "best rate of climb at full throttle, where excess power peaks")                  \
    FIGURE(descent_kmh, 130.0, "km/h", "the speed the autopilot keeps when the power will not hold the height")        \
    FIGURE(cruise_altitude_m, 1000.0, "m", "the flight's cruising height above sea level")                             \
    FIGURE(course_turn_deg, 30.0, "°", "the turn onto the course, right, after the climb-out")                         \
    FIGURE(course_turn_height_m, 150.0, "m", "the height above the field where the turn begins")

#define PANEL_HOST_FIGURE_CONSTANT(name, value, unit, source) inline constexpr double name = value;
AIRCRAFT_FIGURES(PANEL_HOST_FIGURE_CONSTANT)
#undef PANEL_HOST_FIGURE_CONSTANT

struct Figure {
    const char* name;
    double value;
    const char* unit;
    const char* source;
};

#define PANEL_HOST_FIGURE_ROW(name, value, unit, source) {#name, value, unit, source},
inline constexpr Figure kFigureTable[] = {AIRCRAFT_FIGURES(PANEL_HOST_FIGURE_ROW)};
#undef PANEL_HOST_FIGURE_ROW

// A curve's point: x and the value there; between points the value is
// interpolated linearly, past the ends it holds the end's value.
struct CurvePoint {
    double x;
    double value;
};

// Indicated power against the equivalence ratio (fuel-air ratio over the
// stoichiometric), relative to best power, at constant air flow: the
// textbook curve of a petrol engine. Best power a little rich of
// stoichiometric (1.15); the lean misfire limit near 0.55 and the rich one
// near 2.3, where the engine stops; rough running lean of 0.8 and rich of
// 1.6.
inline constexpr CurvePoint kMixturePower[] = {
    {0.55, 0.0},  {0.60, 0.55}, {0.70, 0.78}, {0.80, 0.89}, {1.00, 0.965}, {1.15, 1.0},
    {1.30, 0.99}, {1.50, 0.95}, {1.70, 0.87}, {1.90, 0.74}, {2.10, 0.50},  {2.30, 0.0},
};
inline constexpr double kLeanRoughFrom = 0.8;
inline constexpr double kRichRoughFrom = 1.6;

// The propeller's chart: thrust and power coefficients against the advance
// ratio J = V / (n D), T = Ct ρ n² D⁴ and P = Cp ρ n³ D⁵, of a two-blade
// fixed-pitch propeller with a pitch about its diameter, from the shape of
// the published wind-tunnel charts: the efficiency J Ct / Cp peaks at 0.83
// near J = 0.75; the thrust vanishes at J = 1.13 and the power at 1.25,
// past which the airstream drives the propeller (windmilling).
struct PropellerPoint {
    double advance_ratio;
    double thrust_coefficient;
    double power_coefficient;
};
inline constexpr PropellerPoint kPropellerChart[] = {
    {0.0, 0.105, 0.060}, {0.2, 0.100, 0.061}, {0.4, 0.090, 0.060},  {0.5, 0.083, 0.059},
    {0.6, 0.074, 0.057}, {0.7, 0.063, 0.053}, {0.8, 0.050, 0.048},  {0.9, 0.036, 0.041},
    {1.0, 0.021, 0.031}, {1.1, 0.005, 0.019}, {1.2, -0.012, 0.006}, {1.4, -0.045, -0.020},
};
// Past the chart, down to a propeller at rest, the forces go as the
// airspeed squared: T = cT ρ D² V², Q = cQ ρ D³ V² / 2π against
// μ = 1/J = n D / V. At rest (μ = 0) the blades, 67° to the airstream,
// drag as flat plates of their 0.35 m² and turn the engine forward.
struct WindmillPoint {
    double inverse_advance_ratio;
    double thrust_coefficient;
    double torque_coefficient;
};
inline constexpr WindmillPoint kWindmillChart[] = {
    {0.0, -0.028, -0.0234},
    {0.262, -0.0288, -0.0247},
    {0.455, -0.0275, -0.0247},
    // The chart's last point, J = 1.4, in these terms: Ct / J² and Cp / J².
    {1.0 / 1.4, -0.045 / (1.4 * 1.4), -0.020 / (1.4 * 1.4)},
};

}  // namespace panel_host::figures
