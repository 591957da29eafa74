// The table of the simulator's values (sim_values.h): one row a token or an
// event, in number order.
#include "common/sim_values.h"

#include <algorithm>
#include <iterator>

namespace panel_host {

namespace {

// Two constant tables, one of tokens and one of key events, are handed out whole as spans or
// searched row by row by number. Nothing here changes after compilation, so callers share the rows
// without locking or copying. Fields are filled by position: number, name, unit, meaning. The last
// three have one type, so swapping two of them still compiles. The pressure units differ tenfold:
// 4096 is 2 kg/cm2 of oil but 0.2 kg/cm2 of fuel.
constexpr SimToken kTokens[] = {
    {sim_token::Hour, "hour", "", "0 to 23"},
    {sim_token::Minute, "minute", "", "0 to 59"},
    {sim_token::Second, "second", "", "0 to 59"},
    {sim_token::PanelLight, "panel light", "", "0 off, 1 on"},
    {sim_token::Airspeed, "airspeed", "kt", "indicated"},
    {sim_token::Altitude, "altitude", "ft", "as the altimeter reads it with its setting"},
    {sim_token::Heading, "heading", "deg", "0 to 360"},
    {sim_token::RightTank, "right tank", "gal", "US gallons on board"},
    {sim_token::LeftTank, "left tank", "gal", "US gallons on board"},
    {sim_token::EngineSpeed, "engine speed", "rpm", "revolutions a minute"},
    {sim_token::Throttle, "throttle", "ratio", "lever position, 0 closed to 1 open"},
    {sim_token::Mixture, "mixture", "ratio", "lever position, 0 cut-off to 1 full rich"},
    {sim_token::MagnetoM2, "magneto M2", "", "0 off, 1 on"},
    {sim_token::MagnetoM1, "magneto M1", "", "0 off, 1 on"},
    {sim_token::StartPosition, "start position", "", "non-zero: the switch is past its marks"},
    {sim_token::OilPressure, "oil pressure", "oil-gauge", "gauge units: 2048 a kg/cm2"},
    {sim_token::FuelPressure, "fuel pressure", "fuel-gauge", "gauge units: 2048 a 0.1 kg/cm2"},
};

// These rows have no unit field, so the text after the name is the meaning.
constexpr SimEvent kEvents[] = {
    {sim_event::ThrottleUp, "throttle up", "+0.05 of the lever's travel"},
    {sim_event::ThrottleDown, "throttle down", "-0.05 of the lever's travel"},
    {sim_event::MagnetoDown, "magneto down", "one position down: both, M2, M1, off"},
    {sim_event::MagnetoUp, "magneto up", "one position up"},
    {sim_event::HourBack, "hour back", "hours only, wrapping the day"},
    {sim_event::HourForward, "hour forward", "hours only, wrapping the day"},
    {sim_event::MinuteBack, "minute back", "minutes only, wrapping within the hour"},
    {sim_event::MinuteForward, "minute forward", "minutes only, wrapping within the hour"},
    {sim_event::MixtureUp, "mixture up", "+0.05, richer"},
    {sim_event::MixtureDown, "mixture down", "-0.05, leaner"},
    {sim_event::AltimeterDown, "altimeter down", "setting -1 hPa"},
    {sim_event::AltimeterUp, "altimeter up", "setting +1 hPa"},
    {sim_event::CrankTurnsEngine, "crank turns engine", "a step of the crank's starting phase turns the engine over"},
    {sim_event::CrankSpark, "crank spark", "the starting magneto's spark with the step"},
    {sim_event::FuelClosed, "fuel closed", "the fuel cock shut"},
    {sim_event::FuelLeftTank, "fuel left tank", "fuel from the left tank"},
    {sim_event::FuelRightTank, "fuel right tank", "fuel from the right tank"},
};

}  // namespace

// The span takes its length from the array, so a new row reaches callers with no count to update.
std::span<const SimToken> sim_tokens() { return kTokens; }
std::span<const SimEvent> sim_events() { return kEvents; }

const SimToken* find_sim_token(std::int32_t number) {
    // The scan compares every row in turn, so it does not rely on number order; were a number
    // entered twice, the first row would win.
    auto found =
        std::find_if(std::begin(kTokens), std::end(kTokens), [&](const SimToken& t) { return t.number == number; });
    // The end pointer is past the last row and must not be read, so a miss becomes nullptr: 74
    // gives the altitude row, 391 gives nullptr.
    return found != std::end(kTokens) ? found : nullptr;
}

// The row returned lives as long as the program and is not the caller's to free.
const SimEvent* find_sim_event(std::uint32_t number) {
    auto found =
        std::find_if(std::begin(kEvents), std::end(kEvents), [&](const SimEvent& e) { return e.number == number; });
    // Gaps between numbers are misses too: 65775 and 65777 have rows, 65776 gives nullptr.
    return found != std::end(kEvents) ? found : nullptr;
}

}  // namespace panel_host
