#include "shot/projectile.h"

#include <cmath>

Projectile ProjectileTable[MaxProjectiles + 1][MaxLeaps + 1];
Int ShotProjectiles;
Int ShotLeaps;
Int ShotImpacts;
Real Gravity;
Real WindAccel;
Real GuideFuel;
Int GuideRate;
Byte SplitDone;
Byte PastApex;

int RoundHalfEven(Real value) {
  // rint rounds in the current mode, which the game never changes from the default: to nearest,
  // ties to even, at the real's own precision (the long double overload, the x87's frndint).
  // nearbyint would round the same and keep the inexact flag, which nothing reads, and costs
  // ten times as much at 80 bits: glibc saves and restores the whole x87 environment for it.
  return static_cast<int>(std::rint(value));
}
