#pragma once
// A whole shot from launch to the damage, and the passing of the turn.
#include <cstdint>

#include "base/game_state.h"
#include "shot/projectile.h"

void FireShot();  // for CurrentPlayer with CurrentWeapon; ends with NextPlayer
// The shot itself, the whole of FireShot before its closing redraw and the turn's end: the
// launch, every leap, the settling and the damage to every tank.
void FlyShot();
void NextPlayer();
void UseAmmunition();
void RemoveSlot(int k);
void EvaluateDamage();

// ---- The steps of a shot, each on its own so that it can be looked at alone ----

// Sets the shot globals for the current weapon, re-seeds the random generator and launches every
// projectile from the muzzle of the current player. Returns the launch speed, Power / 650.
Real LaunchShot();
// A nitro charge too strong for its speed goes off at the muzzle.
bool NitroIgnites(Real speed);
// For a nitro weapon: explodes the charge at the muzzle, or arms it for the flight.
void IgniteNitro(Real speed);
// Flies leap q until every projectile of it has hit, exploding each one where it hits.
void FlyLeap(int q);
// No flight lasts this many steps of one projectile: the longest found, a shot one degree off
// the vertical at power 1 over its own shield, takes about 256,000 (eight and a half minutes).
// After these steps, 33 minutes at 2 ms a step, whatever still flies bursts where it is.
constexpr long MaxFlightSteps = 1'000'000;
// After leap q: erases the waiting projectiles and, when another leap follows, starts every
// projectile's next hop upwards in a random direction at the given speed.
void StartNextHops(int q, Real speed);
// True when record [j, q] was flown in this shot. The parts of a split only fly from the leap of
// the split on; the records of the earlier leaps hold nothing of this shot.
bool RecordFlown(int j, int q);

// The leap in which projectile j first flew in this shot: 1 for every projectile at launch, the
// leap of the split for the parts of a split.
extern Int FirstLeap[MaxProjectiles + 1];

// The pieces of the flight and the damage that a shot calls. They are the real ones; a test can
// stand its own in to drive a shot without them. Put back with ShotPieces = ShotSteps{}.
struct ShotSteps {
  bool (*Move)(int j, int q);
  void (*Impact)(int j, int q);
  void (*Burst)(int j, int q);  // a projectile that flew for MaxFlightSteps explodes in the air
  void (*Settle)();
  std::int16_t (*Blast)(int t, int x, int y);
  std::int16_t (*Fall)(int t, int blast);
  void (*Apply)(int t, int blast, int fall, int headshots);
  ShotSteps();
};
extern ShotSteps ShotPieces;
