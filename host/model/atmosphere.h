// The air around the aircraft: the standard atmosphere's pressure,
// temperature and density at a height, and the speeds the pilot reads
// (indicated) against the speeds the aircraft flies (true).
#pragma once

#include <cmath>

#include "model/aircraft_figures.h"

namespace panel_host {

struct Air {
    double pressure_pa = figures::sea_level_pressure_pa;
    double temperature_k = figures::sea_level_temperature_k;
    double density_kg_m3 =
        figures::sea_level_pressure_pa / (figures::air_gas_constant_j_per_kg_k * figures::sea_level_temperature_k);

    // Density over the sea-level standard's.
    double density_ratio() const {
        return density_kg_m3 * figures::air_gas_constant_j_per_kg_k * figures::sea_level_temperature_k /
               figures::sea_level_pressure_pa;
    }
};

inline constexpr double kSeaLevelDensityKgM3 =
    figures::sea_level_pressure_pa / (figures::air_gas_constant_j_per_kg_k * figures::sea_level_temperature_k);

// The troposphere's law: the temperature falls linearly, the pressure with
// it to the power g / (L R).
inline Air standard_atmosphere(double altitude_m) {
    using namespace figures;
    Air air;
    double h = std::fmin(altitude_m, 11000.0);
    air.temperature_k = sea_level_temperature_k - lapse_rate_k_per_m * h;
    air.pressure_pa =
        sea_level_pressure_pa * std::pow(air.temperature_k / sea_level_temperature_k,
                                         gravity_m_per_s2 / (lapse_rate_k_per_m * air_gas_constant_j_per_kg_k));
    air.density_kg_m3 = air.pressure_pa / (air_gas_constant_j_per_kg_k * air.temperature_k);
    return air;
}

// The airspeed indicator reads the dynamic pressure as if at sea-level
// density (at these speeds the air's compressibility is negligible).
inline double indicated_from_true(double true_mps, const Air& air) { return true_mps * std::sqrt(air.density_ratio()); }
inline double true_from_indicated(double indicated_mps, const Air& air) {
    return indicated_mps / std::sqrt(air.density_ratio());
}

inline constexpr double kMetresPerFoot = 0.3048;
inline constexpr double kMpsPerKnot = 1852.0 / 3600.0;
inline constexpr double kMpsPerKmh = 1.0 / 3.6;
inline constexpr double kLitresPerUsGallon = 3.785411784;

// The altimeter: the height of the standard atmosphere at which the
// pressure outside is the one it measures, counted from the level where the
// pressure is its setting. Set to the sea-level standard it reads the
// height in the standard atmosphere.
inline double altimeter_reading_m(double pressure_pa, double setting_pa) {
    using namespace figures;
    double exponent = lapse_rate_k_per_m * air_gas_constant_j_per_kg_k / gravity_m_per_s2;
    double t0 = sea_level_temperature_k / lapse_rate_k_per_m;
    return t0 * (std::pow(setting_pa / sea_level_pressure_pa, exponent) -
                 std::pow(pressure_pa / sea_level_pressure_pa, exponent));
}
// The pressure outside at which the altimeter reads this height.
inline double pressure_at_reading_pa(double reading_m, double setting_pa) {
    using namespace figures;
    double exponent = lapse_rate_k_per_m * air_gas_constant_j_per_kg_k / gravity_m_per_s2;
    double t0 = sea_level_temperature_k / lapse_rate_k_per_m;
    double scaled = std::pow(setting_pa / sea_level_pressure_pa, exponent) - reading_m / t0;
    return sea_level_pressure_pa * std::pow(std::fmax(scaled, 1e-6), 1.0 / exponent);
}
// The standard atmosphere's height of a pressure.
inline double standard_altitude_m(double pressure_pa) {
    return altimeter_reading_m(pressure_pa, figures::sea_level_pressure_pa);
}

}  // namespace panel_host
