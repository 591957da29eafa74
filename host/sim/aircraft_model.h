// A small model of the aircraft behind the panel: the key events the gauges
// send act on the simulator values they read. Engine (throttle, mixture,
// magnetos, the hand crank's starting events), fuel supply and the two
// tanks, the engine's pressures, the clock, the altimeter's setting knob and
// a short flight profile for airspeed, altitude and heading.
//
// It sits behind the host's simulation interface only: it is the key
// handler, and once per panel update step() writes the tokens it owns with
// set_token. A token set from outside between two steps wins: the model
// carries on from the value it finds. Token 10 (the panel light) is not the
// model's; scenarios and the demo set it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "panel/panel_host.h"

namespace panel_host {

// The tokens the model owns, with their units.
namespace sim_token {
inline constexpr SINT32 Hour = 3;             // 0 to 23
inline constexpr SINT32 Minute = 4;           // 0 to 59
inline constexpr SINT32 Second = 5;           // 0 to 59
inline constexpr SINT32 Airspeed = 61;        // knots
inline constexpr SINT32 Altitude = 74;        // feet, as the altimeter's setting shows it
inline constexpr SINT32 Heading = 83;         // degrees, 0 to 360
inline constexpr SINT32 RightTank = 303;      // US gallons
inline constexpr SINT32 LeftTank = 304;       // US gallons
inline constexpr SINT32 EngineSpeed = 390;    // rpm
inline constexpr SINT32 Throttle = 392;       // lever position, 0 closed to 1 open
inline constexpr SINT32 Mixture = 393;        // lever position, 0 cut-off to 1 rich
inline constexpr SINT32 MagnetoM2 = 399;      // 0 off, 1 on
inline constexpr SINT32 MagnetoM1 = 400;      // 0 off, 1 on
inline constexpr SINT32 StartPosition = 401;  // 0: the switch is never in a start position here
inline constexpr SINT32 OilPressure = 418;    // gauge units: 2048 per kg/cm²
inline constexpr SINT32 FuelPressure = 425;   // gauge units: 2048 per 0.1 kg/cm²
}  // namespace sim_token

// The key events the model answers.
namespace sim_event {
inline constexpr UINT32 ThrottleUp = 65598;    // +0.05 of the lever's travel
inline constexpr UINT32 ThrottleDown = 65602;  // -0.05
inline constexpr UINT32 MagnetoDown = 65634;   // one position down: both, M2, M1, off
inline constexpr UINT32 MagnetoUp = 65635;     // one position up
inline constexpr UINT32 HourBack = 65657;      // hours only, wrapping the day
inline constexpr UINT32 HourForward = 65658;
inline constexpr UINT32 MinuteBack = 65659;  // minutes only, wrapping within the hour
inline constexpr UINT32 MinuteForward = 65660;
inline constexpr UINT32 MixtureUp = 65775;         // +0.05, richer
inline constexpr UINT32 MixtureDown = 65777;       // -0.05, leaner
inline constexpr UINT32 AltimeterDown = 65883;     // setting -1 hPa: the altimeter reads 27.6 ft lower
inline constexpr UINT32 AltimeterUp = 65884;       // setting +1 hPa
inline constexpr UINT32 CrankTurnsEngine = 65931;  // one crank step of the starting phase turns the engine over
inline constexpr UINT32 CrankSpark = 65932;        // the starting magneto's spark with the step
inline constexpr UINT32 FuelClosed = 65955;
inline constexpr UINT32 FuelLeftTank = 65957;
inline constexpr UINT32 FuelRightTank = 65958;
}  // namespace sim_event

enum class FuelSupply { Closed, Left, Right };

struct AircraftState {
    double throttle = 0.0;  // 0 .. 1
    double mixture = 1.0;   // 0 .. 1
    int magnetos = 0;       // 0 off, 1 M1, 2 M2, 3 both
    FuelSupply supply = FuelSupply::Closed;
    double left_tank_gal = 0.0;
    double right_tank_gal = 0.0;
    double left_used_gal = 0.0;
    double right_used_gal = 0.0;

    double engine_rpm = 0.0;
    bool running = false;
    int starter_steps = 0;  // 65931 received since the engine last stopped
    double cranked_seconds_ago = 1e9;
    int started_at_update = -1;      // the update of the last start, -1 never
    int starter_steps_to_start = 0;  // the 65931 it took

    double time_of_day_s = 0.0;  // seconds since midnight
    double altimeter_offset_ft = 0.0;
    double airspeed_kt = 0.0;
    double altitude_ft = 0.0;  // true altitude
    double heading_deg = 0.0;
    bool flying = false;            // the profile has begun
    double flight_s = 0.0;          // seconds into the profile
    double roll_heading_deg = 0.0;  // the heading at the start of the roll

    int updates = 0;               // steps so far
    std::map<UINT32, int> events;  // key events received, by number
};

struct AircraftOptions {
    double updates_per_second = 6.0;
};

class AircraftModel {
  public:
    // Reads its starting state from the host's current tokens (tanks, clock,
    // levers, magnetos, heading), so a scenario sets the scene before it
    // attaches the model.
    explicit AircraftModel(PanelHost& host, AircraftOptions options = {});
    AircraftModel(const AircraftModel&) = delete;
    AircraftModel& operator=(const AircraftModel&) = delete;

    // Makes the model the host's key handler.
    void attach();
    void key_event(const KeyEvent& event);
    // One panel update's worth of time: adopts tokens set from outside,
    // advances engine, fuel, clock and flight, writes its tokens.
    void step();
    // Begins the flight profile: the take-off roll starts once the engine
    // runs with the throttle at least three quarters open.
    void fly();

    const AircraftState& state() const { return state_; }
    // The model's tokens as it last wrote them.
    std::map<SINT32, double> tokens() const;
    // A few lines describing the state, for print.
    std::vector<std::string> describe() const;

  private:
    void adopt_outside_tokens();
    void advance_engine(double dt);
    void advance_fuel(double dt);
    void advance_flight(double dt);
    void write_tokens();

    PanelHost& host_;
    AircraftOptions options_;
    AircraftState state_;
    std::map<SINT32, double> written_;
};

// Shown in print and in summaries.
const char* supply_name(FuelSupply supply);

}  // namespace panel_host
