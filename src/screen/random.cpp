// The game's random numbers, defined here in full so that a seed means the same game everywhere.
//
// Generator: SplitMix64, a 64-bit state s, all arithmetic modulo 2^64. One draw is
//   s := s + 0x9E3779B97F4A7C15
//   z := s
//   z := (z xor (z >> 30)) * 0xBF58476D1CE4E5B9
//   z := (z xor (z >> 27)) * 0x94D049BB133111EB
//   draw := z xor (z >> 31)
// SeedRandom(seed) sets s := seed; before any seeding s is 1. Randomize sets s to the host
// clock's milliseconds (Milliseconds(), a 32-bit count). Seeds a few milliseconds apart give
// unrelated sequences: one seed's sequence is another's shifted by k draws only when the seeds
// differ by k times the step constant (modulo 2^64), and for seeds that close k is astronomical.
//
// Range: Random(n) for n >= 1 is exactly uniform over 0 ... n-1 (Lemire's multiply-and-reject):
//   x := the top 32 bits of a draw; m := x * n, a 64-bit product;
//   while (m mod 2^32) < (2^32 mod n): x := the top 32 bits of the next draw; m := x * n
//   result := m div 2^32
// Each of the n results then comes from exactly floor(2^32 / n) accepted values of x. A draw is
// rejected with probability (2^32 mod n) / 2^32, so for the game's small ranges practically
// never; the remainder is only computed once the low half falls below n. Random(n) for n < 1
// is 0 and takes no draw.
#include "screen/random.h"

#include "screen/timer.h"

namespace {

std::uint64_t state = 1;

inline std::uint64_t NextDraw() {
  state += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void SeedRandom(std::uint64_t seed) { state = seed; }

void Randomize() { SeedRandom(Milliseconds()); }

int Random(int n) {
  if (n < 1) return 0;
  const auto range = static_cast<std::uint32_t>(n);
  std::uint64_t m = (NextDraw() >> 32) * range;
  auto low = static_cast<std::uint32_t>(m);
  if (low < range) {
    const std::uint32_t threshold = (0u - range) % range;  // 2^32 mod n
    while (low < threshold) {
      m = (NextDraw() >> 32) * range;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<int>(m >> 32);
}
