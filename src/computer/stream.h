#pragma once
// The computer's own random numbers: a small generator of ours, seeded from what the match shows
// (never from the game's stream, which it never touches), so that a match with the same seed
// plays the same and a replay needs no thinking again.
#include <cstdint>

class ComputerStream {
 public:
  explicit ComputerStream(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 ... n - 1 for n >= 1, without bias (a rejection of the top part).
  std::uint32_t Below(std::uint32_t n) {
    if (n <= 1) return 0;
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    std::uint64_t v;
    do v = Next();
    while (v >= limit);
    return static_cast<std::uint32_t>(v % n);
  }
  // A real in [-1, 1], from 53 bits.
  double Signed() { return static_cast<double>(Next() >> 11) * (2.0 / 9007199254740992.0) - 1.0; }

 private:
  std::uint64_t state_;
};

// Mixes values into a seed.
inline std::uint64_t MixSeed(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xFF51AFD7ED558CCDull;
}
