// The game's random numbers, defined here in full so that a seed means the same game everywhere
// (the draw and the range are in random.h, inline, as the ground painter takes one a pixel).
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

#include "screen/rehearsal.h"
#include "screen/seed_clock.h"
#include "screen/timer.h"

void SeedRandom(std::uint64_t seed) { random_generator::state = seed; }

std::uint64_t ClockSeed() { return Milliseconds(); }

// Outside a rehearsal the clock value goes through the input tap, which records it (or, playing
// a match back, gives the recorded one); ClockSeed only looks.
void Randomize() { SeedRandom(Rehearsing() ? RehearsalSeed() : SeedClock()); }

RandomState SaveRandomState() { return RandomState{random_generator::state}; }

void RestoreRandomState(const RandomState& saved) { random_generator::state = saved.state; }

int random_generator::Rejecting(std::uint32_t range, std::uint64_t m) {
  const std::uint32_t threshold = (0u - range) % range;  // 2^32 mod n
  while (static_cast<std::uint32_t>(m) < threshold) m = (NextDraw() >> 32) * range;
  return static_cast<int>(m >> 32);
}
