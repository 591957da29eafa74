// The account of a flight that ends a demo run's summary: when the engine
// started and after how many calls of the crank, and the fuel each tank
// gave. It watches the run beside the aircraft model that flies it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "model/aircraft_model.h"
#include "model/run_observer.h"
#include "panel/panel_host.h"

namespace panel_host {

class FlightSummary : public RunObserver {
  public:
    FlightSummary(const PanelHost& host, const AircraftModel& model) : host_(host), model_(model) {}

    // A gauge that sends the crank's events (sim_event::CrankTurnsEngine,
    // CrankSpark) is a crank: its calls are the cranking.
    void key_event(const KeyEvent& event) override;
    // Notes the update the engine first runs in, and the crank calls so far.
    void settled(int updates) override;
    // "engine started at update N after C crank calls (S steps of the
    // starting phase)" or "the engine never started"; then the fuel used
    // from each tank, in litres and US gallons.
    std::vector<std::string> summary() const override;

  private:
    const PanelHost& host_;
    const AircraftModel& model_;
    std::set<int> cranks_;  // gauges
    int start_update_ = -1;
    int crank_calls_at_start_ = 0;
};

}  // namespace panel_host
