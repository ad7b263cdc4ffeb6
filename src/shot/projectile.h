#pragma once
// The projectiles of one shot and the globals that live for the shot.
#include <cmath>

#include "shell/game_state.h"

struct Projectile {
  Real X;   // screen column, pixels
  Real Y;   // screen row, pixels, y grows downwards
  Real VX;  // pixels per step
  Real VY;  // pixels per step, negative is upwards
  Byte Landed;  // 1 once it has hit in its leap
  Byte Missed;  // 1 until the damage pass finds it damaged another tank
};

constexpr int MaxProjectiles = 10;
constexpr int MaxLeaps = 10;

// [j][q]: projectile j = 1 ... 10, leap q = 1 ... 10. Not cleared between shots.
extern Projectile ProjectileTable[MaxProjectiles + 1][MaxLeaps + 1];

extern Int ShotProjectiles;  // 1, or shots for multishot; a split raises it
extern Int ShotLeaps;        // leaps for class leap, else 1
extern Int ShotImpacts;      // projectiles of the current leap that have hit
extern Real Gravity;         // 0.001 a step
extern Real WindAccel;       // Wind / 100000 a step
extern Real GuideFuel;       // 50 for guided missiles
extern Int GuideRate;        // turning step of a guided missile
extern Byte SplitDone;       // no split at the apex once 1
extern Byte PastApex;        // 1 once a projectile has moved downwards

// Weapon classes (the class field of the weapon list).
enum WeaponClass : Byte {
  ClassMissile = 0,
  ClassRoller = 1,
  ClassLeap = 2,
  ClassNitro = 3,
  ClassMultishot = 4,
  ClassPiercing = 5,
  ClassGuiding = 6,
};

// Round to the nearest integer, exact halves to the even neighbour.
// rint rounds in the current mode, which the game never changes from the default: to nearest,
// ties to even, at the real's own precision (the long double overload, the x87's frndint).
// nearbyint would round the same and keep the inexact flag, which nothing reads, and costs
// ten times as much at 80 bits: glibc saves and restores the whole x87 environment for it.
// Inline: an 80-bit real handed to a function goes through the stack and is read back whole,
// which costs four times the rounding itself, and the debris rounds millions of times a match.
inline int RoundHalfEven(Real value) { return static_cast<int>(std::rint(value)); }
