/*
 * Searches by trial for a generator state whose next draws match a list, trying seeds in turn or
 * reseeding from the virtual clock one millisecond at a time.
 */
#include "scripted_random.h"

#include <gtest/gtest.h>

#include "screen/host/host.h"
#include "screen/random.h"
#include "screen/timer.h"

namespace {

constexpr int Tries = 5'000'000;

bool NextDrawsAre(const std::vector<Draw>& draws) {
  for (const Draw& d : draws) {
    const int v = Random(d.n);
    if (d.value != AnyDraw && v != d.value) return false;
  }
  return true;
}

}  // namespace

std::uint64_t SeedGiving(const std::vector<Draw>& draws, std::uint64_t from) {
  for (std::uint64_t seed = from; seed < from + Tries; ++seed) {
    SeedRandom(seed);
    if (NextDrawsAre(draws)) {
      // The check has already used up draws, so seeding again puts the stream back at its start.
      SeedRandom(seed);
      return seed;
    }
  }
  ADD_FAILURE() << "no seed gives the draws";
  return 0;
}

void ClockGiving(const std::vector<Draw>& draws) {
  for (int i = 0; i < Tries; ++i) {
    Randomize();
    if (NextDrawsAre(draws)) return;
    CurrentHost().SleepUntil(Milliseconds() + 1);
  }
  ADD_FAILURE() << "no clock reading gives the draws";
}
