/*
 * Reads the host clock and, with a tap set, returns the tap's answer instead.
 */
#include "screen/seed_clock.h"

#include "screen/input_tap.h"
#include "screen/timer.h"

namespace {
InputTap* tap = nullptr;
}

void SetInputTap(InputTap* t) { tap = t; }
InputTap* CurrentInputTap() { return tap; }

std::uint32_t SeedClock() {
  const std::uint32_t now = Milliseconds();
  return tap ? tap->SeedClock(now) : now;
}
