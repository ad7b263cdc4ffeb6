#pragma once
// Moving the projectiles of a shot, one step at a time.
#include "base/game_state.h"

// A sideways speed below this is none: a shot fired straight up leaves with a cosine of about
// 1e-16 of its speed, while the slowest sideways start there is (one degree off the vertical at
// power 1, or the hop of a leaping weapon nearest to straight up) moves more than 1e-7 a step.
constexpr Real NoSidewaysSpeed = 1e-9;  // the double nearest 1e-9, not a real of its own

bool MoveProjectile(int j, int q);             // true when record [j, q] has hit (Landed is then 1)
void SteerProjectile(int j, int q);            // one pending key turns a guided missile
void SplitProjectile(int q);                   // projectile 1 of leap q into the weapon's shots
void DeflectByMagShield(int t, int j, int q);  // tank t's shield pushes [j, q] upwards
bool GroundContact(int j, int q);              // a step ending on ground; true stops the step
void RollProjectile(int j, int q);             // a landed roller along the surface
