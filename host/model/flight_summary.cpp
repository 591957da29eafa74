// The account of a flight for a run's summary (flight_summary.h).
#include "model/flight_summary.h"

namespace panel_host {

void FlightSummary::key_event(const KeyEvent& event) {
    if (event.gauge >= 0 && (event.event == sim_event::CrankTurnsEngine || event.event == sim_event::CrankSpark))
        cranks_.insert(event.gauge);
}

// Every call of a crank's mouse routine turns it a step, in the starting
// phase or before it, so the calls are the host's count of them.
void FlightSummary::settled(int updates) {
    if (start_update_ >= 0 || !model_.state().running) return;
    start_update_ = updates;
    for (int gauge : cranks_) crank_calls_at_start_ += host_.routines(gauge).mouse;
}

std::vector<std::string> FlightSummary::summary() const {
    const AircraftState& s = model_.state();
    std::vector<std::string> lines;
    if (start_update_ >= 0)
        lines.push_back("engine started at update " + std::to_string(start_update_) + " after " +
                        std::to_string(crank_calls_at_start_) + " crank calls (" +
                        std::to_string(s.starter_steps_to_start) + " steps of the starting phase)");
    else
        lines.push_back("the engine never started");
    // Take-off, climb, cruise and the fuel used per tank, each with its units.
    for (const std::string& figure : flight_figure_lines(model_.flight_figures())) lines.push_back(figure);
    return lines;
}

}  // namespace panel_host
