#pragma once
// Scripting the game's random numbers where chance decides a case. The game draws from one
// generator, seeded directly (SeedRandom) or from the clock (Randomize); these helpers look for
// the seed, or the clock reading, whose next draws are the ones a test names, so that the code
// under test meets exactly the values the case is about.
#include <cstdint>
#include <vector>

// One draw of Random(n) and the value it is to give; AnyDraw takes whatever comes.
struct Draw {
  int n;
  int value;
};
constexpr int AnyDraw = -1;

// Seeds the generator with the first seed from `from` on whose next draws are the listed ones,
// and returns it. Fails the test when none is found within a few million seeds.
std::uint64_t SeedGiving(const std::vector<Draw>& draws, std::uint64_t from = 1);

// Moves the virtual clock on to the first millisecond at which a reseeding from the clock gives
// the listed draws next, and leaves it there: the game's own Randomize at that moment starts the
// stream with them. Fails the test when none is found within a few million milliseconds.
void ClockGiving(const std::vector<Draw>& draws);
