// The game's random numbers: a 64-bit generator with unbiased ranges. The ranges are our own
// (the standard library's distributions differ from library to library, and a browser build has
// another library): a draw times the range as a 128-bit product, its high half the number, the
// draws whose low half falls in the biased sliver drawn again. That is the very sequence that
// libstdc++'s uniform_int_distribution gives with this generator, so the Linux build's matches are
// the same as before.
#include "screen/random.h"

#include <cstdint>
#include <random>

#include "screen/timer.h"

namespace {
std::mt19937_64 generator{1};

// The 128-bit product of a and b, as its high and low halves.
void Multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low) {
  const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  low = (mid << 32) | (p00 & 0xFFFFFFFFu);
  high = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
}
}  // namespace

void SeedRandom(std::uint64_t seed) { generator.seed(seed); }

void Randomize() { SeedRandom(Milliseconds() * 0x9E3779B97F4A7C15ull + 1); }

int Random(int n) {
  if (n < 1) return 0;
  const auto range = static_cast<std::uint64_t>(n);
  std::uint64_t high = 0, low = 0;
  Multiply(generator(), range, high, low);
  if (low < range) {
    const std::uint64_t threshold = (0 - range) % range;
    while (low < threshold) Multiply(generator(), range, high, low);
  }
  return static_cast<int>(high);
}
