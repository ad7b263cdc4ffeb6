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
  // nearbyint rounds in the default mode, to nearest with ties to even, at the real's own
  // precision (the long double overload).
  return static_cast<int>(std::nearbyint(value));
}
