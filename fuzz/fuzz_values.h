// Random numbers for the gauge-fuzzing driver and the soak: a small,
// fast generator whose runs repeat from their seed on every platform, and
// the hostile simulator values a gauge must survive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// xoshiro256**, seeded through splitmix64.
class Random {
  public:
    explicit Random(std::uint64_t seed);
    std::uint64_t next();
    // 0 .. bound - 1; bound 0 gives 0.
    std::uint64_t below(std::uint64_t bound);
    // lowest .. highest, both included.
    long long between(long long lowest, long long highest);
    // True with probability percent / 100.
    bool chance(unsigned percent);
    // Uniform in [0, 1).
    double unit();
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(below(items.size()))];
    }

  private:
    std::uint64_t state_[4];
};

// A seed from a text (a module name), so that each module's run is its own
// and repeats.
std::uint64_t seed_of(const std::string& text, std::uint64_t seed);

// A value the simulator might deliver at its worst: not a number (quiet,
// negative, signalling), the infinities, ±1e308 and the largest doubles,
// denormals, -0, huge negatives, any 64-bit pattern, or a whole number near
// one of `near` (table rows, limits) and a step off it.
double hostile_value(Random& random, const std::vector<double>& near);

// The shortest text that reads back as exactly this double.
std::string number_text(double value);

// A command-line count: a whole decimal number of at least `lowest`.
bool whole_number(const std::string& text, long long lowest, long long& value);

}  // namespace fuzz
