// The sliders' ranges, the tooltip texts and the cursors' names. The
// sliders' labels name each value's unit as the simulator gives it, the
// unit a hand-set value is in.
#include "serve/page_tables.h"

#include <map>

#include "common/sim_values.h"

namespace panel_host {

const std::vector<Slider>& sliders() {
    static const std::vector<Slider> table = {
        {sim_token::Airspeed, "airspeed (kt)", 0.0, 200.0, 1.0},
        {sim_token::Altitude, "altitude (ft)", 0.0, 20000.0, 50.0},
        {sim_token::Heading, "heading (deg)", 0.0, 359.0, 1.0},
        {sim_token::EngineSpeed, "engine speed (rpm)", 0.0, 1800.0, 10.0},
        {sim_token::Throttle, "throttle", 0.0, 1.0, 0.05},
        {sim_token::Mixture, "mixture", 0.0, 1.0, 0.05},
        {sim_token::LeftTank, "left tank (US gal)", 0.0, 60.0, 0.5},
        {sim_token::RightTank, "right tank (US gal)", 0.0, 60.0, 0.5},
        {sim_token::OilPressure, "oil pressure (gauge units)", 0.0, 12000.0, 100.0},
        {sim_token::FuelPressure, "fuel pressure (gauge units)", 0.0, 12000.0, 100.0},
    };
    return table;
}

const Slider* find_slider(SINT32 token) {
    for (const auto& slider : sliders())
        if (slider.token == token) return &slider;
    return nullptr;
}

std::string tooltip_text(UINT32 help_id) {
    // The tooltip texts are the host's: the modules give only the ids.
    static const std::map<UINT32, const char*> texts = {
        {0xAB02, "Airspeed indicator"},
        {0xAB07, "Altimeter"},
        {0xAB16, "Clock"},
        {0xAB58, "Tachometer"},
        {0xAB2C, "Pressure gauge"},
        {0xA8A7, "Throttle"},
        {0xA8A8, "Mixture"},
        {0xA206, "Magneto switch"},
        {0xAB65, "Starter crank"},
        {0xAB2D, "Fuel tank selector"},
        {0xAB26, "Fuel quantity"},
    };
    auto found = texts.find(help_id);
    return found != texts.end() ? found->second : "";
}

std::span<const CursorName> cursor_names() {
    // The arrows say which way a click moves the control.
    static const CursorName table[] = {
        {CursorUpArrow, "n-resize"},
        {CursorDownArrow, "s-resize"},
        {CursorHand, "pointer"},
    };
    return table;
}

}  // namespace panel_host
