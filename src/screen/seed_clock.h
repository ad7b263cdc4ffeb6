#pragma once
// The clock value that Randomize seeds the random numbers from: the game clock, as the input tap
// (a recording or a replay of a match) sees or replaces it.
#include <cstdint>

std::uint32_t SeedClock();
