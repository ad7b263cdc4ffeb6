#pragma once
// The game's random numbers: the same seed gives the same numbers with every compiler, standard
// library and machine (the generator and its range reduction are our own, specified in
// random.cpp).
#include <cstdint>

inline int Random(int n);  // uniform 0 ... n-1, one draw or more; 0 and no draw when n < 1
void Randomize();  // new seed: the host clock's milliseconds (a rehearsal's own seed while one
                   // lasts)
void SeedRandom(std::uint64_t seed);
std::uint64_t ClockSeed();  // the seed Randomize takes from the clock now

namespace random_generator {

inline std::uint64_t state = 1;

// One SplitMix64 draw.
inline std::uint64_t NextDraw() {
  state += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The rare end of a range whose first product fell into the low remainder: draws again while it
// lies below 2^32 mod n.
int Rejecting(std::uint32_t range, std::uint64_t m);

}  // namespace random_generator

inline int Random(int n) {
  if (n < 1) return 0;
  const auto range = static_cast<std::uint32_t>(n);
  const std::uint64_t m = (random_generator::NextDraw() >> 32) * range;
  if (static_cast<std::uint32_t>(m) < range) [[unlikely]]
    return random_generator::Rejecting(range, m);
  return static_cast<int>(m >> 32);
}

// The generator's whole state, to be put back as it was.
struct RandomState {
  std::uint64_t state;
};
RandomState SaveRandomState();
void RestoreRandomState(const RandomState& state);
