#pragma once
// The game's random numbers.
#include <cstdint>

int Random(int n);  // uniform 0 ... n-1 (0 when n < 1)
void Randomize();   // new seed from the clock
void SeedRandom(std::uint64_t seed);
