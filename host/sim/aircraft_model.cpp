// The aircraft model: the key events' effects, and each update's engine,
// fuel, clock and flight, written into the tokens the gauges read.
#include "sim/aircraft_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace panel_host {

namespace {

// Engine.
constexpr double kIdleRpm = 550.0;
// With full mixture and both magnetos the engine settles at 1600 rpm at 0.84 throttle: 550 + 1250
// * 0.84.
constexpr double kFullThrottleRpm = 1800.0;  // past the tachometer's 1600 limit
constexpr double kCrankingRpm = 80.0;
constexpr double kCrankingHoldS = 0.5;   // a crank step keeps the engine turning this long
constexpr double kCrankingPauseS = 2.0;  // a longer pause starts the count of steps again
constexpr int kStarterStepsToStart = 6;  // steps of the starting phase before the engine catches
constexpr double kSpinUpS = 1.5;         // time constant of the engine speed
constexpr double kSpinDownS = 1.0;
// Twenty events take a lever from one end to the other.
constexpr double kLeverStep = 0.05;  // of a lever's travel per key event

// Fuel burn in US gallons per hour: idle to full throttle, leaner less.
constexpr double kIdleBurnGph = 2.0;
constexpr double kFullBurnGph = 12.0;

// The pressure gauges show their token times this factor; the oil face
// reads kg/cm², the fuel face tenths of one.
constexpr double kPressureFactor = 0.0004882428;
constexpr double kOilFullKg = 4.5;   // at full engine speed
constexpr double kFuelPumpKg = 0.3;  // the engine-driven pump's pressure
constexpr double kFuelPumpFullRpm = 500.0;

// One hectopascal of the altimeter's setting is about 27.6 ft near the ground.
constexpr double kFeetPerHectopascal = 27.6;

// The flight profile: seconds into the take-off roll, airspeed, altitude
// and the turn from the heading at the start of the roll.
struct ProfilePoint {
    // Rows must stay in rising order of at_s: advance_flight takes the first row not yet passed
    // and the one before it as its neighbours.
    double at_s;
    double airspeed_kt;
    double altitude_ft;
    double turn_deg;
};
constexpr ProfilePoint kProfile[] = {
    {0.0, 0.0, 0.0, 0.0},                                        // brakes off
    {20.0, 60.0, 0.0, 0.0},                                      // rotate
    {40.0, 80.0, 300.0, 0.0},                                    // climb out
    {120.0, 95.0, 2500.0, 30.0},                                 // climbing turn
    {240.0, 100.0, 5000.0, 60.0}, {360.0, 105.0, 6000.0, 90.0},  // level, cruise
};

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// fmod keeps the sign of its argument, so a negative remainder is lifted by a full turn: -30
// becomes 330, and 390 becomes 30.
double wrap_degrees(double d) {
    d = std::fmod(d, 360.0);
    return d < 0.0 ? d + 360.0 : d;
}

// The magneto position from the two magneto tokens, as the switch reads it.
int magnetos_of(double m2, double m1) {
    // The comparisons are exact: any pair other than these three, a token that is neither 0 nor 1
    // included, reads as position 3, both magnetos.
    if (m2 == 0.0 && m1 == 0.0) return 0;
    if (m2 == 0.0 && m1 == 1.0) return 1;
    if (m2 == 1.0 && m1 == 0.0) return 2;
    return 3;
}

// The tank the fuel cock feeds from, if it is open.
double* selected_tank(AircraftState& s) {
    // The pointer leads into the state itself, so what advance_fuel subtracts through it comes
    // straight off the tank. Null means the cock is closed.
    switch (s.supply) {
        case FuelSupply::Left: return &s.left_tank_gal;
        case FuelSupply::Right: return &s.right_tank_gal;
        case FuelSupply::Closed: break;
    }
    return nullptr;
}

// Only the selected tank counts: once it is empty the engine gets no fuel, even with the other
// tank full.
bool fuel_reaches_engine(const AircraftState& s) {
    return (s.supply == FuelSupply::Left && s.left_tank_gal > 0.0) ||
           (s.supply == FuelSupply::Right && s.right_tank_gal > 0.0);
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

// Starts from what the host's tokens already hold. Engine speed and fuel supply are not read from
// it but keep the state's own defaults. The closing write_tokens also fills written_, which
// adopt_outside_tokens needs for its comparison. The host is held by reference and must outlive
// the model.
AircraftModel::AircraftModel(PanelHost& host, AircraftOptions options) : host_(host), options_(options) {
    // Written as a negation so that NaN is replaced as well as zero and negative rates; step
    // divides by this.
    if (!(options_.updates_per_second > 0.0)) options_.updates_per_second = 6.0;
    state_.throttle = clamp01(host.token(sim_token::Throttle));
    state_.mixture = clamp01(host.token(sim_token::Mixture));
    state_.magnetos = magnetos_of(host.token(sim_token::MagnetoM2), host.token(sim_token::MagnetoM1));
    state_.left_tank_gal = std::max(0.0, host.token(sim_token::LeftTank));
    state_.right_tank_gal = std::max(0.0, host.token(sim_token::RightTank));
    state_.time_of_day_s =
        host.token(sim_token::Hour) * 3600.0 + host.token(sim_token::Minute) * 60.0 + host.token(sim_token::Second);
    state_.heading_deg = wrap_degrees(host.token(sim_token::Heading));
    state_.airspeed_kt = host.token(sim_token::Airspeed);
    state_.altitude_ft = host.token(sim_token::Altitude);
    write_tokens();
}

// The handler captures this object's address, so the model must stay where it is for as long as
// the host may call it.
void AircraftModel::attach() {
    host_.set_key_handler([this](const KeyEvent& event) { key_event(event); });
}

// A key acts on the state at once and the tokens follow at the end, without waiting for the next
// step. Engine speed, burn and flight react when step next runs.
void AircraftModel::key_event(const KeyEvent& event) {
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
            // Counts towards kStarterStepsToStart and restarts the cranking timer; advance_engine
            // reads both to decide whether the engine catches.
            ++s.starter_steps;
            s.cranked_seconds_ago = 0.0;
            break;
        // Only the shown altitude moves: the offset is added when the token is written, and
        // altitude_ft stays as it was.
        case sim_event::AltimeterDown: s.altimeter_offset_ft -= kFeetPerHectopascal; break;
        case sim_event::AltimeterUp: s.altimeter_offset_ft += kFeetPerHectopascal; break;
        case sim_event::MinuteBack:
        case sim_event::MinuteForward: {
            // Setting the clock drops the fraction of the second, then splits the time so that the
            // minute can change alone.
            double day = std::floor(s.time_of_day_s);
            double hour_start = std::floor(day / 3600.0) * 3600.0;
            double minute = std::floor((day - hour_start) / 60.0);
            double second = day - hour_start - minute * 60.0;
            // Adding 59 modulo 60 steps back one without going negative. The hour does not carry:
            // 10:59:30 forward gives 10:00:30.
            minute = std::fmod(minute + (event.event == sim_event::MinuteForward ? 1.0 : 59.0), 60.0);
            s.time_of_day_s = hour_start + minute * 60.0 + second;
            break;
        }
        case sim_event::HourBack:
        case sim_event::HourForward: {
            // Back one hour is forward 23 modulo a day, so 00:15 becomes 23:15 with no negative
            // time.
            double shift = event.event == sim_event::HourForward ? 3600.0 : 23.0 * 3600.0;
            s.time_of_day_s = std::fmod(std::floor(s.time_of_day_s) + shift, 86400.0);
            break;
        }
        default: break;  // the crank's spark and anything else change nothing here
    }
    write_tokens();
}

// Only arms the flight; advance_flight starts the roll once the engine and throttle allow it.
void AircraftModel::fly() { state_.flying = true; }

// The order matters. Outside changes are taken in first, because write_tokens at the end would
// overwrite them. The engine goes before fuel and flight, as both depend on whether it is running.
// A tank emptied in this step therefore stops the engine in the next.
void AircraftModel::step() {
    adopt_outside_tokens();
    double dt = 1.0 / options_.updates_per_second;
    advance_engine(dt);
    advance_fuel(dt);
    advance_flight(dt);
    state_.time_of_day_s = std::fmod(state_.time_of_day_s + dt, 86400.0);
    ++state_.updates;
    write_tokens();
}

// A token someone else set since the model last wrote it wins.
void AircraftModel::adopt_outside_tokens() {
    // Compares with the exact value last written, not with the state, so the model's own writes do
    // not come back as outside changes. A token not written before counts as changed.
    auto changed = [&](SINT32 token, double& into) {
        auto last = written_.find(token);
        double now = host_.token(token);
        if (last != written_.end() && last->second == now) return false;
        if (std::isfinite(now)) into = now;
        return true;
    };
    AircraftState& s = state_;
    double value = 0.0;
    if (changed(sim_token::Throttle, value)) s.throttle = clamp01(value);
    if (changed(sim_token::Mixture, value)) s.mixture = clamp01(value);
    if (changed(sim_token::LeftTank, value)) s.left_tank_gal = std::max(0.0, value);
    if (changed(sim_token::RightTank, value)) s.right_tank_gal = std::max(0.0, value);
    if (changed(sim_token::EngineSpeed, value)) s.engine_rpm = std::max(0.0, value);
    double m2 = host_.token(sim_token::MagnetoM2), m1 = host_.token(sim_token::MagnetoM1);
    // The two tokens make up one switch position, so a change in either rereads both.
    if (written_[sim_token::MagnetoM2] != m2 || written_[sim_token::MagnetoM1] != m1) s.magnetos = magnetos_of(m2, m1);
    // Once the roll has begun the profile owns these three, and an outside value is overwritten.
    // Before that, a heading set here becomes the heading of the roll.
    if (!s.flying || s.flight_s == 0.0) {
        if (changed(sim_token::Airspeed, value)) s.airspeed_kt = value;
        if (changed(sim_token::Heading, value)) s.heading_deg = wrap_degrees(value);
        // The token includes the altimeter's offset, so it is taken off here and added back on
        // writing: 1027.6 with an offset of 27.6 stores 1000.
        if (changed(sim_token::Altitude, value)) s.altitude_ft = value - s.altimeter_offset_ft;
    }
    // The tokens hold whole seconds while the state keeps a fraction. Rereading them only after a
    // change keeps that fraction, without which the clock would not advance at several updates a
    // second.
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
    if (!s.running && s.cranked_seconds_ago > kCrankingPauseS) s.starter_steps = 0;
    bool fuel = fuel_reaches_engine(s);
    bool ignition = s.magnetos != 0;
    // One lever step up from zero gives exactly 0.05, which is not yet enough.
    bool mixture = s.mixture > 0.05;
    bool cranking = s.cranked_seconds_ago < kCrankingHoldS;
    // Losing any one of the three stops the engine, and clearing the count makes a restart need
    // its full number of crank steps again.
    if (s.running && !(fuel && ignition && mixture)) {
        s.running = false;
        s.starter_steps = 0;
    } else if (!s.running && cranking && s.starter_steps >= kStarterStepsToStart && fuel && ignition && mixture) {
        s.running = true;
        s.started_at_update = s.updates;
        s.starter_steps_to_start = s.starter_steps;
    }
    double target = 0.0;
    if (s.running) {
        // The two branches meet at half mixture, where 0.6 + 0.8 * 0.5 is 1, so power does not
        // jump there. A mixture of 0.25 gives 0.8.
        double power = s.mixture >= 0.5 ? 1.0 : 0.6 + 0.8 * s.mixture;
        double one_magneto = s.magnetos == 3 ? 1.0 : 0.95;  // the drop on a single magneto
        target = (kIdleRpm + (kFullThrottleRpm - kIdleRpm) * s.throttle) * power * one_magneto;
    } else if (cranking) {
        target = kCrankingRpm;
    }
    double tau = target > s.engine_rpm ? kSpinUpS : kSpinDownS;
    // Closes a share of the gap per update: at 6 updates a second a rise covers 1/9 of it, so 0
    // towards 550 gives about 61 rpm first. The cap at 1 prevents overshoot when an update lasts
    // longer than the time constant.
    s.engine_rpm += (target - s.engine_rpm) * std::min(1.0, dt / tau);
    // The decay only approaches zero, so the last fraction of a turn is cut off to let the engine
    // really stop.
    if (target == 0.0 && s.engine_rpm < 1.0) s.engine_rpm = 0.0;
}

void AircraftModel::advance_fuel(double dt) {
    AircraftState& s = state_;
    double* tank = selected_tank(s);
    if (!s.running || tank == nullptr) return;
    // Full throttle burns 12 gallons an hour at full mixture and 9 at half; the leanest setting
    // halves the burn.
    double gph = (kIdleBurnGph + (kFullBurnGph - kIdleBurnGph) * s.throttle) * (0.5 + 0.5 * s.mixture);
    // Capped at what the tank holds, so it ends at exactly zero, which is what fuel_reaches_engine
    // tests for.
    double burnt = std::min(*tank, gph * dt / 3600.0);
    *tank -= burnt;
    (s.supply == FuelSupply::Left ? s.left_used_gal : s.right_used_gal) += burnt;
}

void AircraftModel::advance_flight(double dt) {
    AircraftState& s = state_;
    if (!s.flying) return;
    // Zero marks a roll not yet begun. The first step of the roll makes it positive, so closing
    // the throttle later does not bring the aircraft back here.
    if (s.flight_s == 0.0) {
        // Waiting at the runway: the roll begins with the engine running and
        // the throttle three quarters open.
        if (!(s.running && s.throttle >= 0.75)) return;
        // The profile's turns are relative, so the heading is fixed once, before the first of them
        // is added.
        s.roll_heading_deg = s.heading_deg;
    }
    if (!s.running) return;  // without power the profile holds where it is
    s.flight_s += dt;
    const ProfilePoint* last = std::end(kProfile) - 1;
    // At 30 s this finds the 40 s row, with the 20 s row before it; f is 0.5, giving 70 kt and 150
    // ft.
    const ProfilePoint* to = std::find_if(std::begin(kProfile), std::end(kProfile),
                                          [&](const ProfilePoint& p) { return p.at_s >= s.flight_s; });
    // Past the last row the fraction clamps to 1, so its speed, altitude and turn are held from
    // then on.
    if (to == std::end(kProfile)) to = last;
    const ProfilePoint* from = to == std::begin(kProfile) ? to : to - 1;
    double span = to->at_s - from->at_s;
    double f = span > 0.0 ? std::clamp((s.flight_s - from->at_s) / span, 0.0, 1.0) : 1.0;
    s.airspeed_kt = from->airspeed_kt + (to->airspeed_kt - from->airspeed_kt) * f;
    s.altitude_ft = from->altitude_ft + (to->altitude_ft - from->altitude_ft) * f;
    s.heading_deg = wrap_degrees(s.roll_heading_deg + from->turn_deg + (to->turn_deg - from->turn_deg) * f);
}

void AircraftModel::write_tokens() {
    const AircraftState& s = state_;
    double day = std::floor(s.time_of_day_s);
    // The cap comes into play above 2000 rpm, which an engine speed set from outside can reach.
    double oil_kg = std::min(5.0, kOilFullKg * s.engine_rpm / kFullThrottleRpm);
    double fuel_kg = fuel_reaches_engine(s) ? kFuelPumpKg * std::min(1.0, s.engine_rpm / kFuelPumpFullRpm) : 0.0;
    const std::pair<SINT32, double> values[] = {
        {sim_token::Hour, std::floor(day / 3600.0)},
        {sim_token::Minute, std::floor(std::fmod(day, 3600.0) / 60.0)},
        {sim_token::Second, std::fmod(day, 60.0)},
        {sim_token::Airspeed, s.airspeed_kt},
        {sim_token::Altitude, s.altitude_ft + s.altimeter_offset_ft},
        {sim_token::Heading, s.heading_deg},
        {sim_token::RightTank, s.right_tank_gal},
        {sim_token::LeftTank, s.left_tank_gal},
        {sim_token::EngineSpeed, s.engine_rpm},
        {sim_token::Throttle, s.throttle},
        {sim_token::Mixture, s.mixture},
        {sim_token::MagnetoM2, (s.magnetos == 2 || s.magnetos == 3) ? 1.0 : 0.0},
        {sim_token::MagnetoM1, (s.magnetos == 1 || s.magnetos == 3) ? 1.0 : 0.0},
        {sim_token::StartPosition, 0.0},
        {sim_token::OilPressure, oil_kg / kPressureFactor},
        {sim_token::FuelPressure, fuel_kg * 10.0 / kPressureFactor},
    };
    // The very value sent is remembered, since adopt_outside_tokens compares for exact equality.
    for (const auto& [token, value] : values) {
        host_.set_token(token, value);
        written_[token] = value;
    }
}

// A copy of what the model last wrote, which may differ from the host's tokens if someone has set
// one since.
std::map<SINT32, double> AircraftModel::tokens() const { return written_; }

std::vector<std::string> AircraftModel::describe() const {
    const AircraftState& s = state_;
    char line[256];
    std::vector<std::string> lines;
    std::snprintf(line, sizeof line, "engine %s at %.0f rpm; throttle %.2f, mixture %.2f, magnetos %s",
                  s.running ? "running" : "stopped", s.engine_rpm, s.throttle, s.mixture,
                  s.magnetos == 0   ? "off"
                  : s.magnetos == 1 ? "M1"
                  : s.magnetos == 2 ? "M2"
                                    : "both");
    lines.push_back(line);
    std::snprintf(line, sizeof line, "fuel %s; left tank %.2f US gal (%.2f used), right tank %.2f US gal (%.2f used)",
                  supply_name(s.supply), s.left_tank_gal, s.left_used_gal, s.right_tank_gal, s.right_used_gal);
    lines.push_back(line);
    // Whole seconds since midnight: 3661 prints as 01:01:01. The altitude in this line leaves out
    // the altimeter's offset, so it can differ from the gauge's.
    int day = static_cast<int>(s.time_of_day_s);
    std::snprintf(line, sizeof line, "clock %02d:%02d:%02d; %s: %.0f kt, %.0f ft, heading %.0f", day / 3600,
                  day / 60 % 60, day % 60, s.flying && s.flight_s > 0.0 ? "flying" : "on the ground", s.airspeed_kt,
                  s.altitude_ft, s.heading_deg);
    lines.push_back(line);
    return lines;
}

}  // namespace panel_host
