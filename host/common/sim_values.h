// The simulator's values this panel uses, in one table: each token the
// gauges read and each key event they send, with its number, its name and
// the unit it comes in. The host, the aircraft model, the feeds' maps and
// the live page take their numbers from here; the gauges keep their own
// constants (a module depends on nothing of the host's), and a test holds
// those against this table.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace panel_host {

// The tokens, by name.
namespace sim_token {
inline constexpr std::int32_t Hour = 3;
inline constexpr std::int32_t Minute = 4;
inline constexpr std::int32_t Second = 5;
inline constexpr std::int32_t PanelLight = 10;
inline constexpr std::int32_t Airspeed = 61;
inline constexpr std::int32_t Altitude = 74;
inline constexpr std::int32_t Heading = 83;
inline constexpr std::int32_t RightTank = 303;
inline constexpr std::int32_t LeftTank = 304;
inline constexpr std::int32_t EngineSpeed = 390;
inline constexpr std::int32_t Throttle = 392;
inline constexpr std::int32_t Mixture = 393;
inline constexpr std::int32_t MagnetoM2 = 399;
inline constexpr std::int32_t MagnetoM1 = 400;
inline constexpr std::int32_t StartPosition = 401;
inline constexpr std::int32_t OilPressure = 418;
inline constexpr std::int32_t FuelPressure = 425;
}  // namespace sim_token

// The key events, by name: 0x10000 + n, always sent with the value 0.
namespace sim_event {
inline constexpr std::uint32_t ThrottleUp = 65598;
inline constexpr std::uint32_t ThrottleDown = 65602;
inline constexpr std::uint32_t MagnetoDown = 65634;
inline constexpr std::uint32_t MagnetoUp = 65635;
inline constexpr std::uint32_t HourBack = 65657;
inline constexpr std::uint32_t HourForward = 65658;
inline constexpr std::uint32_t MinuteBack = 65659;
inline constexpr std::uint32_t MinuteForward = 65660;
inline constexpr std::uint32_t MixtureUp = 65775;
inline constexpr std::uint32_t MixtureDown = 65777;
inline constexpr std::uint32_t AltimeterDown = 65883;
inline constexpr std::uint32_t AltimeterUp = 65884;
inline constexpr std::uint32_t CrankTurnsEngine = 65931;
inline constexpr std::uint32_t CrankSpark = 65932;
inline constexpr std::uint32_t FuelClosed = 65955;
inline constexpr std::uint32_t FuelLeftTank = 65957;
inline constexpr std::uint32_t FuelRightTank = 65958;
}  // namespace sim_event

struct SimToken {
    std::int32_t number;
    std::string_view name;  // a few words, lower case
    // The unit the simulator gives it in, as a feed's map names units
    // (feed/feed_map.h); empty for a plain number (a count, a switch, a bit).
    std::string_view unit;
    std::string_view meaning;  // its range or the sense of its values
};

struct SimEvent {
    std::uint32_t number;
    std::string_view name;
    std::string_view meaning;  // what it does to the aircraft
};

std::span<const SimToken> sim_tokens();
std::span<const SimEvent> sim_events();

// The row of a number; nullptr for one this panel does not use.
const SimToken* find_sim_token(std::int32_t number);
const SimEvent* find_sim_event(std::uint32_t number);

}  // namespace panel_host
