// The game's random numbers: a 64-bit generator with unbiased ranges.
#include "screen/random.h"

#include <random>

#include "screen/seed_clock.h"

namespace {
std::mt19937_64 generator{1};
}

void SeedRandom(std::uint64_t seed) { generator.seed(seed); }

void Randomize() { SeedRandom(SeedClock() * 0x9E3779B97F4A7C15ull + 1); }

int Random(int n) {
  if (n < 1) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(generator);
}
