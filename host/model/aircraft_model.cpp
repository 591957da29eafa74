// The aircraft model: the key events' effects, and each update's engine,
// fuel, clock and flight, written into the tokens the gauges read.
#include "model/aircraft_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace panel_host {

namespace {

using namespace figures;

constexpr double kLeverStep = 0.05;  // of a lever's travel per key event

// The pressure gauges show their token times this factor; the oil face
// reads kg/cm², the fuel face tenths of one.
constexpr double kPressureFactor = 0.0004882428;

// The climb's mean is taken from this height above the field, clear of the
// lift-off, to this far below the cruising height, clear of the levelling.
constexpr double kClimbMeanFromM = 100.0;
constexpr double kClimbMeanShortOfM = 30.0;
// Level and steady, the speed and the engine settled for some seconds:
// the cruise's figures are taken then.
constexpr double kLevelClimbRateMps = 0.25;
constexpr double kSteadyAccelerationMps2 = 0.05;
constexpr double kSteadyRpmPerS = 5.0;
constexpr double kSteadyForS = 10.0;
constexpr double kLevelWithinM = 20.0;

// Values set from outside are held to what the physics can take: far past
// anything the aircraft does, short of overflowing its forces.
constexpr double kMostRpm = 5000.0;
constexpr double kMostKnots = 600.0;
constexpr double kHighestM = 11000.0;  // the top of the standard atmosphere's troposphere

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double wrap_degrees(double d) {
    d = std::fmod(d, 360.0);
    return d < 0.0 ? d + 360.0 : d;
}

// The magneto position from the two magneto tokens, as the switch reads it.
int magnetos_of(double m2, double m1) {
    if (m2 == 0.0 && m1 == 0.0) return 0;
    if (m2 == 0.0 && m1 == 1.0) return 1;
    if (m2 == 1.0 && m1 == 0.0) return 2;
    return 3;
}

// The tank the fuel cock feeds from, if it is open.
double* selected_tank(AircraftState& s) {
    switch (s.supply) {
        case FuelSupply::Left: return &s.left_tank_gal;
        case FuelSupply::Right: return &s.right_tank_gal;
        case FuelSupply::Closed: break;
    }
    return nullptr;
}

double* used_from_selected(AircraftState& s) {
    return s.supply == FuelSupply::Left    ? &s.left_used_gal
           : s.supply == FuelSupply::Right ? &s.right_used_gal
                                           : nullptr;
}

bool tank_feeds(const AircraftState& s) {
    return (s.supply == FuelSupply::Left && s.left_tank_gal > 0.0) ||
           (s.supply == FuelSupply::Right && s.right_tank_gal > 0.0);
}

// The engine-driven pump's pressure: it builds with the speed up to the
// relief valve's; the tanks' head adds to it while the cock is open, and it
// fails as the line runs dry and the pump draws air.
double fuel_pressure(const AircraftState& s) {
    double n = s.engine.rpm / fuel_pump_full_rpm;
    double pump = fuel_pump_pressure_kg_cm2 * std::min(1.0, n * n);
    double head = tank_feeds(s) ? fuel_head_kg_cm2 : 0.0;
    return (pump + head) * std::min(1.0, s.line_l / (0.5 * line_volume_l));
}

const char* magneto_name(int magnetos) {
    return magnetos == 0 ? "off" : magnetos == 1 ? "M1" : magnetos == 2 ? "M2" : "both";
}

}  // namespace

const char* supply_name(FuelSupply supply) {
    switch (supply) {
        case FuelSupply::Closed: return "closed";
        case FuelSupply::Left: return "left tank";
        case FuelSupply::Right: return "right tank";
    }
    return "closed";
}

AircraftModel::AircraftModel(PanelHost& host, AircraftOptions options) : host_(host), options_(options) {
    if (!(options_.updates_per_second > 0.0)) options_.updates_per_second = AircraftOptions{}.updates_per_second;
    // Every token the model owns is taken as it stands, as if set from
    // outside: an altitude above the field puts the aircraft in the air.
    adopt_outside_tokens();
    weigh_fuel();
    write_tokens();
}

void AircraftModel::attach() {
    host_.set_key_handler([this](const KeyEvent& event) { key_event(event); });
}

void AircraftModel::key_event(const KeyEvent& event) {
    adopt_outside_tokens();
    ++state_.events[event.event];
    AircraftState& s = state_;
    switch (event.event) {
        case sim_event::ThrottleUp: s.throttle = clamp01(s.throttle + kLeverStep); break;
        case sim_event::ThrottleDown: s.throttle = clamp01(s.throttle - kLeverStep); break;
        case sim_event::MixtureUp: s.mixture = clamp01(s.mixture + kLeverStep); break;
        case sim_event::MixtureDown: s.mixture = clamp01(s.mixture - kLeverStep); break;
        case sim_event::MagnetoUp: s.magnetos = std::min(3, s.magnetos + 1); break;
        case sim_event::MagnetoDown: s.magnetos = std::max(0, s.magnetos - 1); break;
        case sim_event::FuelClosed: s.supply = FuelSupply::Closed; break;
        case sim_event::FuelLeftTank: s.supply = FuelSupply::Left; break;
        case sim_event::FuelRightTank: s.supply = FuelSupply::Right; break;
        case sim_event::CrankTurnsEngine:
            ++s.starter_steps;
            s.cranked_seconds_ago = 0.0;
            break;
        case sim_event::AltimeterDown: s.altimeter_setting_hpa -= 1.0; break;
        case sim_event::AltimeterUp: s.altimeter_setting_hpa += 1.0; break;
        case sim_event::MinuteBack:
        case sim_event::MinuteForward: {
            double day = std::floor(s.time_of_day_s);
            double hour_start = std::floor(day / 3600.0) * 3600.0;
            double minute = std::floor((day - hour_start) / 60.0);
            double second = day - hour_start - minute * 60.0;
            minute = std::fmod(minute + (event.event == sim_event::MinuteForward ? 1.0 : 59.0), 60.0);
            s.time_of_day_s = hour_start + minute * 60.0 + second;
            break;
        }
        case sim_event::HourBack:
        case sim_event::HourForward: {
            double shift = event.event == sim_event::HourForward ? 3600.0 : 23.0 * 3600.0;
            s.time_of_day_s = std::fmod(std::floor(s.time_of_day_s) + shift, 86400.0);
            break;
        }
        default: break;  // the crank's spark and anything else change nothing here
    }
    // A reading set from outside (a value held by hand, a scenario's token
    // line) stands until the next step: an event within the update leaves it.
    write_tokens(true);
}

void AircraftModel::fly() {
    state_.phase = FlightPhase::Waiting;
    if (state_.flight.on_ground) state_.flight.brakes = true;
}

void AircraftModel::fly_level(double altitude_m, double indicated_kmh) {
    adopt_outside_tokens();
    weigh_fuel();
    state_.flight.place_level(altitude_m, indicated_kmh);
    write_tokens();
}

void AircraftModel::set_autopilot(const Autopilot& autopilot) { state_.autopilot = autopilot; }

Air AircraftModel::air() const { return standard_atmosphere(state_.flight.altitude_m); }

double AircraftModel::fuel_on_board_l() const {
    const AircraftState& s = state_;
    return (s.left_tank_gal + s.right_tank_gal) * kLitresPerUsGallon + s.line_l + s.float_chamber_l;
}

// The aircraft weighs what it carries: lighter as the fuel burns, and as it
// is when a tank's contents are set from outside.
void AircraftModel::weigh_fuel() { state_.flight.mass_kg = mass_with_fuel_kg(fuel_on_board_l()); }

void AircraftModel::step() {
    adopt_outside_tokens();
    ++state_.updates;  // this step's number, from 1
    double dt = seconds_per_update();
    advance_engine(dt);
    advance_fuel(dt);
    weigh_fuel();
    state_.flight.advance(state_.autopilot, state_.engine.thrust_n, air(), dt);
    advance_phase(dt);
    state_.time_of_day_s = std::fmod(state_.time_of_day_s + dt, 86400.0);
    state_.model_time_s += dt;
    write_tokens();
}

// A token someone else set since the model last wrote it wins.
void AircraftModel::adopt_outside_tokens() {
    auto changed = [&](SINT32 token, double& into) {
        auto last = written_.find(token);
        double now = host_.token(token);
        if (last != written_.end() && last->second == now) return false;
        if (!std::isfinite(now)) return false;
        into = now;
        return true;
    };
    AircraftState& s = state_;
    Flight& f = s.flight;
    double value = 0.0;
    if (changed(sim_token::Throttle, value)) s.throttle = clamp01(value);
    if (changed(sim_token::Mixture, value)) s.mixture = clamp01(value);
    if (changed(sim_token::LeftTank, value)) s.left_tank_gal = std::max(0.0, value);
    if (changed(sim_token::RightTank, value)) s.right_tank_gal = std::max(0.0, value);
    if (changed(sim_token::EngineSpeed, value)) s.engine.rpm = std::clamp(value, 0.0, kMostRpm);
    if (changed(sim_token::Heading, value)) f.heading_deg = wrap_degrees(value);
    if (changed(sim_token::Altitude, value)) {
        double pressure = pressure_at_reading_pa(value * kMetresPerFoot, s.altimeter_setting_hpa * 100.0);
        f.altitude_m = std::clamp(standard_altitude_m(pressure), field_elevation_m, kHighestM);
        if (f.altitude_m > field_elevation_m && f.on_ground) {
            f.on_ground = false;
            f.brakes = false;
        }
    }
    if (changed(sim_token::Airspeed, value))
        f.true_airspeed_mps = true_from_indicated(std::clamp(value, 0.0, kMostKnots) * kMpsPerKnot, air());
    double m2 = host_.token(sim_token::MagnetoM2), m1 = host_.token(sim_token::MagnetoM1);
    if (written_[sim_token::MagnetoM2] != m2 || written_[sim_token::MagnetoM1] != m1) s.magnetos = magnetos_of(m2, m1);
    bool clock_set = false;
    for (SINT32 t : {sim_token::Hour, sim_token::Minute, sim_token::Second})
        clock_set = clock_set || written_[t] != host_.token(t);
    if (clock_set)
        s.time_of_day_s = host_.token(sim_token::Hour) * 3600.0 + host_.token(sim_token::Minute) * 60.0 +
                          host_.token(sim_token::Second);
}

void AircraftModel::advance_engine(double dt) {
    AircraftState& s = state_;
    s.cranked_seconds_ago += dt;
    // A pause in cranking lets the engine lose what the steps gave it.
    if (!s.running && s.cranked_seconds_ago > cranking_pause_s) s.starter_steps = 0;
    EngineInputs in;
    in.throttle = s.throttle;
    in.mixture = s.mixture;
    in.magnetos = s.magnetos;
    in.cranking = s.cranked_seconds_ago < cranking_hold_s;
    in.starting = in.cranking && s.starter_steps >= static_cast<int>(starting_steps);
    in.fuel_head = std::min(1.0, s.float_chamber_l / (float_chamber_lean_fraction * float_chamber_volume_l));
    in.true_airspeed_mps = s.flight.true_airspeed_mps;
    in.air = air();
    bool was_running = s.running;
    s.engine.advance(in, dt);
    s.running = s.engine.firing;
    if (s.running && !was_running) {
        s.started_at_update = s.updates;
        s.starter_steps_to_start = s.starter_steps;
    }
    if (!s.running && was_running) s.starter_steps = 0;
}

// The engine draws from the float chamber, the float valve refills it from
// the line, and the line fills from the tank through the open cock; with
// the cock closed or the tank empty the engine runs on what is left.
void AircraftModel::advance_fuel(double dt) {
    AircraftState& s = state_;
    double burnt_l = s.engine.fuel_flow_kg_s * dt / fuel_density_kg_per_l;
    s.float_chamber_l -= std::min(s.float_chamber_l, burnt_l);
    double refill = std::min(s.line_l, float_chamber_volume_l - s.float_chamber_l);
    s.float_chamber_l += refill;
    s.line_l -= refill;
    double* tank = selected_tank(s);
    if (tank != nullptr && *tank > 0.0) {
        double drawn_l = std::min({line_volume_l - s.line_l, line_fill_l_per_s * dt, *tank * kLitresPerUsGallon});
        s.line_l += drawn_l;
        double drawn_gal = std::min(*tank, drawn_l / kLitresPerUsGallon);
        *tank -= drawn_gal;
        *used_from_selected(s) += drawn_gal;
    }
    s.fuel_pressure_kg_cm2 = fuel_pressure(s);
}

void AircraftModel::advance_phase(double dt) {
    AircraftState& s = state_;
    Flight& f = s.flight;
    FlightRecord& r = s.record;
    double height = f.altitude_m - field_elevation_m;
    switch (s.phase) {
        case FlightPhase::None: break;
        case FlightPhase::Waiting:
            if (!(s.running && s.throttle >= 0.75)) break;
            f.brakes = false;
            s.runway_heading_deg = f.heading_deg;
            s.autopilot = Autopilot{};
            s.autopilot.mode = Autopilot::Mode::Speed;
            s.autopilot.speed_kmh = climb_kmh;
            s.autopilot.ceiling_m = cruise_altitude_m;
            s.autopilot.heading_deg = s.runway_heading_deg;
            s.autopilot.rotate_kmh = rotate_kmh;
            s.phase = FlightPhase::Roll;
            break;
        case FlightPhase::Roll:
            r.roll_m += f.true_airspeed_mps * dt;
            r.roll_s += dt;
            if (f.on_ground) break;
            r.takeoff_update = s.updates;
            r.takeoff_kmh = f.indicated_kmh(air());
            s.phase = FlightPhase::Climb;
            break;
        case FlightPhase::Climb:
            if (height >= course_turn_height_m)
                s.autopilot.heading_deg = wrap_degrees(s.runway_heading_deg + course_turn_deg);
            if (r.climb_from_s < 0.0 && height >= kClimbMeanFromM) {
                r.climb_from_s = s.model_time_s;
                r.climb_from_m = f.altitude_m;
            }
            if (f.altitude_m < cruise_altitude_m - kClimbMeanShortOfM) break;
            r.climb_to_s = s.model_time_s;
            r.climb_to_m = f.altitude_m;
            // Level at the ceiling; the speed it keeps when the power will
            // not hold the height is the descent's.
            s.autopilot.speed_kmh = descent_kmh;
            s.phase = FlightPhase::Cruise;
            break;
        case FlightPhase::Cruise: {
            bool steady = s.running && std::abs(f.climb_rate_mps) < kLevelClimbRateMps &&
                          std::abs(f.acceleration_mps2) < kSteadyAccelerationMps2 &&
                          std::abs(s.engine.rpm - r.last_rpm) < kSteadyRpmPerS * dt &&
                          std::abs(f.altitude_m - cruise_altitude_m) < kLevelWithinM;
            r.steady_s = steady ? r.steady_s + dt : 0.0;
            if (r.steady_s >= kSteadyForS) {
                r.cruise.cruised = true;
                r.cruise.indicated_kmh = f.indicated_kmh(air());
                r.cruise.true_kmh = f.true_airspeed_mps / kMpsPerKmh;
                r.cruise.altitude_m = f.altitude_m;
                r.cruise.rpm = s.engine.rpm;
                r.cruise.fuel_l_per_h = s.engine.fuel_flow_kg_s * 3600.0 / fuel_density_kg_per_l;
            }
            break;
        }
    }
    r.last_rpm = s.engine.rpm;
}

void AircraftModel::write_tokens(bool keep_outside_readings) {
    const AircraftState& s = state_;
    Air outside = air();
    double day = std::floor(s.time_of_day_s);
    double reading_ft = altimeter_reading_m(outside.pressure_pa, s.altimeter_setting_hpa * 100.0) / kMetresPerFoot;
    const std::pair<SINT32, double> values[] = {
        {sim_token::Hour, std::floor(day / 3600.0)},
        {sim_token::Minute, std::floor(std::fmod(day, 3600.0) / 60.0)},
        {sim_token::Second, std::fmod(day, 60.0)},
        {sim_token::Airspeed, indicated_from_true(s.flight.true_airspeed_mps, outside) / kMpsPerKnot},
        {sim_token::Altitude, reading_ft},
        {sim_token::Heading, s.flight.heading_deg},
        {sim_token::RightTank, s.right_tank_gal},
        {sim_token::LeftTank, s.left_tank_gal},
        {sim_token::EngineSpeed, s.engine.rpm},
        {sim_token::Throttle, s.throttle},
        {sim_token::Mixture, s.mixture},
        {sim_token::MagnetoM2, (s.magnetos == 2 || s.magnetos == 3) ? 1.0 : 0.0},
        {sim_token::MagnetoM1, (s.magnetos == 1 || s.magnetos == 3) ? 1.0 : 0.0},
        {sim_token::StartPosition, 0.0},
        {sim_token::OilPressure, s.engine.oil_pressure_kg_cm2 / kPressureFactor},
        {sim_token::FuelPressure, s.fuel_pressure_kg_cm2 * 10.0 / kPressureFactor},
    };
    for (const auto& [token, value] : values) {
        if (keep_outside_readings && set_from_outside(token) && !takes_from_outside(token)) continue;
        host_.set_token(token, value);
        written_[token] = value;
    }
}

bool AircraftModel::set_from_outside(SINT32 token) const {
    auto last = written_.find(token);
    return last != written_.end() && host_.token(token) != last->second;
}

bool AircraftModel::takes_from_outside(SINT32 token) {
    // The pressures are the model's readings alone: it works them out on
    // each step and never carries on from a value set from outside.
    return token != sim_token::OilPressure && token != sim_token::FuelPressure;
}

std::map<SINT32, double> AircraftModel::tokens() const { return written_; }

std::vector<std::string> AircraftModel::describe() const {
    const AircraftState& s = state_;
    const Engine& e = s.engine;
    const Flight& f = s.flight;
    Air outside = air();
    char line[256];
    std::vector<std::string> lines;
    std::snprintf(line, sizeof line,
                  "engine %s at %.0f rpm, %.1f kW; throttle %.2f, mixture %.2f (fuel-air %.3f, %.2f of "
                  "stoichiometric), magnetos %s",
                  s.running ? "running" : "stopped", e.rpm, e.brake_power_w / 1000.0, s.throttle, s.mixture,
                  e.fuel_air_ratio, e.equivalence_ratio, magneto_name(s.magnetos));
    lines.push_back(line);
    std::snprintf(line, sizeof line, "oil %.2f kg/cm² at %.0f °C, coolant %.0f °C, fuel %.3f kg/cm², burning %.1f l/h",
                  e.oil_pressure_kg_cm2, e.oil_temperature_c, e.coolant_temperature_c, s.fuel_pressure_kg_cm2,
                  e.fuel_flow_kg_s * 3600.0 / fuel_density_kg_per_l);
    lines.push_back(line);
    std::snprintf(line, sizeof line,
                  "fuel %s; left tank %.2f US gal (%.2f used), right tank %.2f US gal (%.2f used); line and float "
                  "chamber %.2f l",
                  supply_name(s.supply), s.left_tank_gal, s.left_used_gal, s.right_tank_gal, s.right_used_gal,
                  s.line_l + s.float_chamber_l);
    lines.push_back(line);
    int day = static_cast<int>(s.time_of_day_s);
    const char* where = f.on_ground ? (f.true_airspeed_mps > 0.0 ? "rolling" : "on the ground") : "flying";
    std::snprintf(line, sizeof line,
                  "clock %02d:%02d:%02d; %s: %.0f km/h (%.0f kt) indicated, %.0f m (%.0f ft), climbing %.1f m/s "
                  "(%.0f ft/min), heading %.0f",
                  day / 3600, day / 60 % 60, day % 60, where, f.indicated_kmh(outside),
                  indicated_from_true(f.true_airspeed_mps, outside) / kMpsPerKnot, f.altitude_m,
                  f.altitude_m / kMetresPerFoot, f.climb_rate_mps, f.climb_rate_mps / kMetresPerFoot * 60.0,
                  f.heading_deg);
    lines.push_back(line);
    if (s.record.takeoff_update >= 0)
        for (const auto& figure : flight_figure_lines(flight_figures())) lines.push_back("flight: " + figure);
    return lines;
}

FlightFigures AircraftModel::flight_figures() const {
    const AircraftState& s = state_;
    const FlightRecord& r = s.record;
    FlightFigures figures;
    figures.took_off = r.takeoff_update >= 0;
    figures.takeoff_update = r.takeoff_update;
    figures.takeoff_kmh = r.takeoff_kmh;
    figures.takeoff_roll_m = r.roll_m;
    figures.climbed = r.climb_from_s >= 0.0 && r.climb_to_s > r.climb_from_s;
    if (figures.climbed) {
        figures.climb_rate_m_per_s = (r.climb_to_m - r.climb_from_m) / (r.climb_to_s - r.climb_from_s);
        figures.climb_from_m = r.climb_from_m;
        figures.climb_to_m = r.climb_to_m;
    }
    figures.cruise = r.cruise;
    figures.left_used_l = s.left_used_gal * kLitresPerUsGallon;
    figures.right_used_l = s.right_used_gal * kLitresPerUsGallon;
    return figures;
}

std::vector<std::string> flight_figure_lines(const FlightFigures& f) {
    char line[256];
    std::vector<std::string> lines;
    if (f.took_off)
        std::snprintf(line, sizeof line, "take-off at update %d, %.0f km/h (%.0f kt) indicated, after a %.0f m roll",
                      f.takeoff_update, f.takeoff_kmh, f.takeoff_kmh * kMpsPerKmh / kMpsPerKnot, f.takeoff_roll_m);
    else
        std::snprintf(line, sizeof line, "no take-off");
    lines.push_back(line);
    if (f.climbed) {
        std::snprintf(line, sizeof line, "climb %.2f m/s (%.0f ft/min) from %.0f to %.0f m", f.climb_rate_m_per_s,
                      f.climb_rate_m_per_s / kMetresPerFoot * 60.0, f.climb_from_m, f.climb_to_m);
        lines.push_back(line);
    }
    if (f.cruise.cruised) {
        std::snprintf(line, sizeof line,
                      "cruise %.0f km/h (%.0f kt) indicated, %.0f km/h true, at %.0f m, %.0f rpm, %.1f l/h",
                      f.cruise.indicated_kmh, f.cruise.indicated_kmh * kMpsPerKmh / kMpsPerKnot, f.cruise.true_kmh,
                      f.cruise.altitude_m, f.cruise.rpm, f.cruise.fuel_l_per_h);
        lines.push_back(line);
    }
    std::snprintf(line, sizeof line, "fuel used: left tank %.2f l (%.3f US gal), right tank %.2f l (%.3f US gal)",
                  f.left_used_l, f.left_used_l / kLitresPerUsGallon, f.right_used_l,
                  f.right_used_l / kLitresPerUsGallon);
    lines.push_back(line);
    return lines;
}

}  // namespace panel_host
