// The two click sounds, synthesised: a rotary switch's snap and a fuel
// cock's heavier clack, as short 16-bit mono PCM WAV files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Sound {
    std::string file;  // the name the gauges load, in the simulator's SOUND folder
    std::vector<std::uint8_t> wav;
};

std::vector<Sound> click_sounds();

}  // namespace art
