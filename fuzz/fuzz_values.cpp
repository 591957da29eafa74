// The fuzzers' random numbers and hostile values (fuzz_values.h): a
// seeded generator that repeats on every platform; extremes, raw bits and
// values beside the ones a gauge compares; numbers written and read back.
#include "fuzz_values.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace fuzz {

namespace {

// Advances the caller's `x` by a fixed odd step and returns a scrambled copy, so repeated calls
// give a sequence. The unsigned wraparound is intended.
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// `k` must be 1 to 63; 0 would shift by 64, which is undefined.
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

Random::Random(std::uint64_t seed) {
    // `seed` is this function's own copy and moves on with each call, so the four words differ.
    // The state therefore cannot be all zero, where the generator would stick, even for seed 0.
    for (auto& word : state_) word = splitmix(seed);
}

std::uint64_t Random::next() {
    // The result and `t` are taken from the old state, and each line below builds on the ones
    // before it; reordering them would change every seeded run.
    const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

std::uint64_t Random::below(std::uint64_t bound) { return bound == 0 ? 0 : next() % bound; }

long long Random::between(long long lowest, long long highest) {
    // Unsigned arithmetic avoids signed overflow on wide ranges. For -8 to 12 the span is 21, so 0
    // to 20 is added to -8. The full 64-bit range wraps the span to 0, and then any raw number
    // fits. `lowest` must not exceed `highest`.
    auto span = static_cast<std::uint64_t>(highest) - static_cast<std::uint64_t>(lowest) + 1;
    return static_cast<long long>(static_cast<std::uint64_t>(lowest) + (span == 0 ? next() : below(span)));
}

bool Random::chance(unsigned percent) { return below(100) < percent; }

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53; the largest
// result is 1 - 2^-53.
double Random::unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

std::uint64_t seed_of(const std::string& text, std::uint64_t seed) {
    std::uint64_t hash = 1469598103934665603ull ^ seed;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

double hostile_value(Random& random, const std::vector<double>& near) {
    using limits = std::numeric_limits<double>;
    static const double extremes[] = {limits::quiet_NaN(),
                                      -limits::quiet_NaN(),
                                      limits::signaling_NaN(),
                                      limits::infinity(),
                                      -limits::infinity(),
                                      1e308,
                                      -1e308,
                                      limits::max(),
                                      -limits::max(),
                                      limits::denorm_min(),
                                      -limits::denorm_min(),
                                      limits::min() / 2,
                                      -0.0,
                                      0.0,
                                      -1e300,
                                      -2147483649.0,
                                      2147483648.0,
                                      4294967296.0,
                                      9.2233720368547758e18,
                                      -9.2233720368547758e18,
                                      1e-300,
                                      0.5,
                                      -0.5,
                                      1.0,
                                      -1.0};
    // Of eight equal rolls, two give a listed extreme, one raw bits, one a random magnitude up to
    // 1e12, and four a value near a known limit.
    switch (random.below(8)) {
        case 0:
        case 1: return extremes[random.below(sizeof extremes / sizeof extremes[0])];
        case 2: {
            std::uint64_t bits = random.next();
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        case 3: return (random.unit() * 2.0 - 1.0) * std::pow(10.0, static_cast<double>(random.between(-8, 12)));
        default: {
            if (near.empty()) return static_cast<double>(random.between(-2000, 2000));
            double base = random.pick(near);
            static const double steps[] = {0.0, 0.0, 1.0, -1.0, 0.5, -0.5, 1e-9, -1e-9};
            double value = base + steps[random.below(sizeof steps / sizeof steps[0])];
            // Starts again from `base` and drops the step above, giving the double directly beside
            // it, the tightest test of a comparison.
            if (random.chance(10))
                value = std::nextafter(base, random.chance(50) ? limits::infinity() : -limits::infinity());
            if (random.chance(10)) value = std::round(value);
            return value;
        }
    }
}

std::string number_text(double value) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

bool whole_number(const std::string& text, long long lowest, long long& value) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // reject a good number.
    errno = 0;
    long long parsed = std::strtoll(text.c_str(), &end, 10);
    // "12x" stops at the x and is refused. An empty text needs its own test because its end is
    // already the closing 0. On refusal `value` is left as it was.
    if (text.empty() || *end != '\0' || errno != 0 || parsed < lowest) return false;
    value = parsed;
    return true;
}

}  // namespace fuzz
