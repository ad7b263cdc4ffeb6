#pragma once
// The game's random numbers: the same seed gives the same numbers with every compiler, standard
// library and machine (the generator and its range reduction are our own, see random.cpp).
#include <cstdint>

int Random(int n);  // uniform 0 ... n-1, one draw or more; 0 and no draw when n < 1
void Randomize();   // new seed: the host clock's milliseconds
void SeedRandom(std::uint64_t seed);
