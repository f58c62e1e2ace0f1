#pragma once
// The generator's random draws: SplitMix64 over the seed and the flight's
// index, the same on every machine and library (no standard distribution,
// whose results the libraries may differ in).

#include <cstddef>
#include <cstdint>

namespace fly::gen {

class Draws {
public:
    Draws(std::uint64_t seed, int index)
        : state_(seed * 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(index) + 1) * 0xD1B54A32D192ED03ull) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double between(double a, double b) { return a + (b - a) * unit(); }
    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(unit() * static_cast<double>(n)); }

private:
    std::uint64_t state_;
};

}  // namespace fly::gen
