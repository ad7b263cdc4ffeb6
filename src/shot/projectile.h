#pragma once
// The projectiles of one shot and the globals that live for the shot.
#include <cmath>

#include "base/game_state.h"

struct Projectile {
  Real X;       // screen column, pixels
  Real Y;       // screen row, pixels, y grows downwards
  Real VX;      // pixels per step
  Real VY;      // pixels per step, negative is upwards
  Byte Landed;  // 1 once it has hit in its leap
  Byte Missed;  // 1 until the damage pass finds it damaged another tank
};

// The launch: a projectile leaves one pixel beyond the tip of the 5-pixel cannon, which starts
// MuzzleRise pixels above the tank's reference point, at Power / PowerPerSpeed pixels a step;
// the wind pushes it sideways by Wind / WindPerPush a step.
constexpr int MuzzleReach = 6;
constexpr int MuzzleRise = 3;
constexpr int PowerPerSpeed = 650;
constexpr int WindPerPush = 100000;

constexpr int MaxProjectiles = 10;
constexpr int MaxLeaps = 10;

// [j][q]: projectile j = 1 ... 10, leap q = 1 ... 10. Not cleared between shots.
extern Projectile ProjectileTable[MaxProjectiles + 1][MaxLeaps + 1];

extern Int ShotProjectiles;  // 1, or shots for multishot; a split raises it
extern Int ShotLeaps;        // leaps for class leap, else 1
extern Int ShotImpacts;      // projectiles of the current leap that have hit
extern Real Gravity;         // 0.001 a step
extern Real WindAccel;       // Wind / WindPerPush a step
extern Real GuideFuel;       // 50 for guided missiles
extern Int GuideRate;        // turning step of a guided missile
extern Byte SplitDone;       // no split at the apex once 1
extern Byte PastApex;        // 1 once a projectile has moved downwards
