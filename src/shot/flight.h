#pragma once
// Moving the projectiles of a shot, one step at a time.
bool MoveProjectile(int j, int q);      // true when record [j, q] has hit (Landed is then 1)
void SteerProjectile(int j, int q);     // one pending key turns a guided missile
void SplitProjectile(int q);            // projectile 1 of leap q into the weapon's shots
void DeflectByMagShield(int t, int j, int q);
bool GroundContact(int j, int q);       // a step ending on ground; true stops the step
void RollProjectile(int j, int q);      // a landed roller along the surface
