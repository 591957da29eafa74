// The aircraft behind the panel: a physical model of a light single-engine,
// water-cooled piston aircraft with a fixed-pitch propeller. The gauges' key
// events act on its controls (throttle, mixture, magnetos, the hand crank's
// starting steps, the fuel cock and tank, the clock, the altimeter's
// setting); once per panel update it advances the engine (model/engine.h),
// the fuel from the tanks through the line and the carburettor, the flight
// (model/flight.h) and the clock by one step of model time, and writes the
// simulator values the gauges read. Its figures are in
// model/aircraft_figures.h.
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

#include "common/sim_values.h"
#include "model/engine.h"
#include "model/flight.h"
#include "panel/panel_host.h"

namespace panel_host {

enum class FuelSupply { Closed, Left, Right };

// Where the flight that fly() begins has got to.
enum class FlightPhase {
    None,     // fly() not called: the aircraft stays where it stands, or flies as set
    Waiting,  // brakes on until the engine runs with the throttle three quarters open
    Roll,     // the take-off roll; the nose comes up at the rotation speed
    Climb,    // at the best-rate speed up to the cruising height, turning onto the course
    Cruise,   // level at the cruising height, or down at the descent speed when the power will not hold it
};

// The cruise, level and steady at the cruising height: its last such
// moment.
struct CruiseFigures {
    bool cruised = false;
    double indicated_kmh = 0.0;
    double true_kmh = 0.0;
    double altitude_m = 0.0;
    double rpm = 0.0;
    double fuel_l_per_h = 0.0;
};

// What the flight has shown, for the summary.
struct FlightRecord {
    int takeoff_update = -1;   // the step of the lift-off, counted from 1; -1 not yet
    double takeoff_kmh = 0.0;  // indicated airspeed at the lift-off
    double roll_m = 0.0;       // the take-off roll's length
    double roll_s = 0.0;
    double climb_from_s = -1.0, climb_from_m = 0.0;  // model time and height where the climb's mean begins
    double climb_to_s = -1.0, climb_to_m = 0.0;
    double steady_s = 0.0;  // level and steady at the cruising height for so long
    double last_rpm = 0.0;  // the engine's speed at the step before
    CruiseFigures cruise;
};

// The flight's figures with their units.
struct FlightFigures {
    bool took_off = false;
    int takeoff_update = -1;
    double takeoff_kmh = 0.0;  // indicated
    double takeoff_roll_m = 0.0;
    bool climbed = false;
    double climb_rate_m_per_s = 0.0;  // mean, from 100 m above the field to the cruising height
    double climb_from_m = 0.0, climb_to_m = 0.0;
    CruiseFigures cruise;
    double left_used_l = 0.0, right_used_l = 0.0;
};

struct AircraftState {
    // The pilot's controls.
    double throttle = 0.0;  // 0 .. 1
    double mixture = 1.0;   // 0 .. 1
    int magnetos = 0;       // 0 off, 1 M1, 2 M2, 3 both

    // Fuel: the tanks as the simulator counts them, in US gallons; the line
    // from the cock through the pump and the carburettor's float chamber,
    // in litres.
    FuelSupply supply = FuelSupply::Closed;
    double left_tank_gal = 0.0;
    double right_tank_gal = 0.0;
    double left_used_gal = 0.0;
    double right_used_gal = 0.0;
    double line_l = figures::line_volume_l;
    double float_chamber_l = figures::float_chamber_volume_l;
    double fuel_pressure_kg_cm2 = 0.0;

    Engine engine;
    bool running = false;   // the engine fires
    int starter_steps = 0;  // 65931 received since the engine last stopped
    double cranked_seconds_ago = 1e9;
    int started_at_update = -1;      // the update of the last start, -1 never
    int starter_steps_to_start = 0;  // the 65931 it took

    Flight flight;
    Autopilot autopilot;
    FlightPhase phase = FlightPhase::None;
    double runway_heading_deg = 0.0;
    FlightRecord record;

    double time_of_day_s = 0.0;  // seconds since midnight
    double altimeter_setting_hpa = figures::sea_level_pressure_pa / 100.0;

    int updates = 0;               // steps so far
    double model_time_s = 0.0;     // their time
    std::map<UINT32, int> events;  // key events received, by number
};

struct AircraftOptions {
    // Panel updates per second of model time: the simulator updates its
    // gauges 18 times a second, and the gauges' per-update behaviour (the
    // coolant needle's creep, the crank's steps, a held button's repeats)
    // runs at that pace.
    double updates_per_second = 18.0;
};

class AircraftModel {
  public:
    // Reads its starting state from the host's current tokens (tanks, clock,
    // levers, magnetos, heading, airspeed, altitude), so a scenario sets the
    // scene before it attaches the model.
    explicit AircraftModel(PanelHost& host, AircraftOptions options = {});
    AircraftModel(const AircraftModel&) = delete;
    AircraftModel& operator=(const AircraftModel&) = delete;

    // Makes the model the host's key handler.
    void attach();
    void key_event(const KeyEvent& event);
    // One panel update's worth of time: adopts tokens set from outside,
    // advances engine, fuel, flight and clock, writes its tokens.
    void step();
    // Begins the flight: brakes on until the engine runs with the throttle
    // at least three quarters open, then the take-off, the climb to the
    // cruising height and the cruise, flown by the autopilot.
    void fly();
    // Puts the aircraft in level flight at a height and indicated speed,
    // for the autopilot or a test to fly on from.
    void fly_level(double altitude_m, double indicated_kmh);
    void set_autopilot(const Autopilot& autopilot);

    const AircraftState& state() const { return state_; }
    double seconds_per_update() const { return 1.0 / options_.updates_per_second; }
    // The air where the aircraft is.
    Air air() const;
    // The fuel on board, litres: both tanks, the line and the float chamber.
    double fuel_on_board_l() const;
    // The model's tokens as it last wrote them.
    std::map<SINT32, double> tokens() const;
    // A few lines describing the state, for print.
    std::vector<std::string> describe() const;
    FlightFigures flight_figures() const;

  private:
    void adopt_outside_tokens();
    void advance_engine(double dt);
    void advance_fuel(double dt);
    void advance_phase(double dt);
    void weigh_fuel();
    // Every token from the state; `keep_outside_readings`: a reading the
    // model never takes from outside is left where it was set from outside
    // since the model last wrote it.
    void write_tokens(bool keep_outside_readings = false);
    bool set_from_outside(SINT32 token) const;
    static bool takes_from_outside(SINT32 token);

    PanelHost& host_;
    AircraftOptions options_;
    AircraftState state_;
    std::map<SINT32, double> written_;
};

// Shown in print and in summaries.
const char* supply_name(FuelSupply supply);
// The figures as lines of text, each with its units.
std::vector<std::string> flight_figure_lines(const FlightFigures& figures);

}  // namespace panel_host
