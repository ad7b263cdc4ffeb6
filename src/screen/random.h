#pragma once
// The game's random numbers.
#include <cstdint>
#include <random>

int Random(int n);  // uniform 0 ... n-1 (0 when n < 1)
void Randomize();   // new seed from the clock (a rehearsal's own seed while one lasts)
void SeedRandom(std::uint64_t seed);
std::uint64_t ClockSeed();  // the seed Randomize takes from the clock now

// The generator's whole state, to be put back as it was.
struct RandomState {
  std::mt19937_64 generator;
};
RandomState SaveRandomState();
void RestoreRandomState(const RandomState& state);
