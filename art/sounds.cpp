// The click sounds synthesised (sounds.h): impacts of noise and the ring
// of the parts struck, each decaying, mixed and written as 16-bit mono PCM
// WAV.
#include "sounds.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// A repeatable noise source, so the files are the same on every build.
struct Noise {
    std::uint32_t state;
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

// One mechanical impact at `at` seconds: a burst of noise and the ring of
// the parts it strikes, each decaying exponentially.
struct Impact {
    double at;
    double loudness;
    double noise_decay;                            // seconds to 1/e
    std::vector<std::pair<double, double>> modes;  // frequency in Hz, decay in seconds
};

std::vector<double> render(const std::vector<Impact>& impacts, double seconds, std::uint32_t seed) {
    std::vector<double> out(static_cast<std::size_t>(seconds * kRate), 0.0);
    Noise noise{seed};
    double low = 0.0;
    for (const Impact& impact : impacts) {
        const std::size_t start = static_cast<std::size_t>(impact.at * kRate);
        for (std::size_t i = start; i < out.size(); ++i) {
            const double t = static_cast<double>(i - start) / kRate;
            // Noise through a one-pole filter: a click, not a hiss.
            low += 0.55 * (noise.next() - low);
            double v = low * std::exp(-t / impact.noise_decay);
            for (std::size_t m = 0; m < impact.modes.size(); ++m) {
                const auto [frequency, decay] = impact.modes[m];
                v += 0.6 / (1.0 + m) * std::sin(2 * kPi * frequency * t) * std::exp(-t / decay);
            }
            out[i] += impact.loudness * v;
        }
    }
    // A short fade keeps the end from popping.
    const std::size_t fade = kRate / 400;
    for (std::size_t i = 0; i < fade && i < out.size(); ++i) {
        out[out.size() - 1 - i] *= static_cast<double>(i) / fade;
    }
    return out;
}

void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void tag(std::vector<std::uint8_t>& out, const char* four) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(four[i]));
}

std::vector<std::uint8_t> wav(const std::vector<double>& samples) {
    double peak = 1e-9;
    for (double s : samples) peak = std::max(peak, std::fabs(s));
    const double gain = 0.8 / peak;  // a little headroom
    const std::uint32_t data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    tag(out, "RIFF");
    put32(out, 36 + data_bytes);
    tag(out, "WAVE");
    tag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    tag(out, "data");
    put32(out, data_bytes);
    for (double s : samples) {
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s * gain, -1.0, 1.0) * 32767.0));
        put16(out, static_cast<std::uint16_t>(v));
    }
    return out;
}

}  // namespace

std::vector<Sound> click_sounds() {
    // The magneto switch: a bright detent snap and its small rebound.
    const std::vector<Impact> rotary = {
        {0.000, 1.0, 0.0015, {{3150, 0.006}, {5200, 0.003}, {1900, 0.010}}},
        {0.018, 0.35, 0.0010, {{3400, 0.004}, {6100, 0.002}}},
    };
    // The fuel cock and the tank selector: a duller, heavier clack of a
    // plug valve turning home, with a low body ring.
    const std::vector<Impact> cock = {
        {0.000, 0.6, 0.0030, {{1450, 0.012}, {2600, 0.006}}},
        {0.032, 1.0, 0.0045, {{720, 0.030}, {1180, 0.018}, {310, 0.045}}},
    };
    return {{"Kesk_Ravik_sw1.wav", wav(render(rotary, 0.12, 0x5EED1u))},
            {"Kesk_Ravik_sw2.wav", wav(render(cock, 0.22, 0x5EED2u))}};
}

}  // namespace art
