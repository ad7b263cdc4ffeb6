/*
 * Storage for one shot's shared state, all zero when the program starts.
 */
#include "shot/projectile.h"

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
