#pragma once
// What a shot would do, worked out before it is fired. The game's own flight, explosions,
// settling and damage run to the end of the shot on a copy of the screen and of the game state,
// with no waiting, no sound and nothing shown; the real state, the screen, the random numbers
// and the clock are as they were afterwards. Fired afterwards with the same seed, the real shot
// ends exactly where the prediction said.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/game_state.h"
#include "screen/keyboard.h"

// One shot of the current player.
struct ShotPlan {
  int slot = 1;    // the inventory slot to fire from, 1 ... SlotCount
  Real angle = 0;  // as PlayerRecord::Angle: radians, 0 to the right, pi to the left
  int power = 0;   // as PlayerRecord::Power
  // The seed every re-seeding of the shot takes (the launch and the settling). None: the seed
  // the launch would take from the clock now, ClockSeed().
  std::optional<std::uint64_t> seed;
  // The keys waiting in the keyboard as the shot leaves, read as the shot reads keys (a guided
  // missile turns on the arrow keys Left and Right). No others arrive: with none, the flight is
  // unsteered.
  std::vector<Keystroke> keys;
};

// Where one projectile of one leap exploded: a roller where it stopped rolling.
struct ProjectileEnd {
  int projectile = 0;  // 1 ... 10
  int leap = 0;        // 1 ... 10
  Real x = 0;          // screen column
  Real y = 0;          // screen row
};

// What the shot did to one tank.
struct TankOutcome {
  bool inPlay = false;   // alive when the shot was fired
  int armourLost = 0;    // Armour before less after
  int strengthLost = 0;  // MaxPower before less after (it may end below 0)
  bool destroyed = false;
  int x = 0;  // where it stands afterwards: a fall moves it
  int y = 0;
  int Damage() const { return armourLost + strengthLost; }
};

struct ShotPrediction {
  // False when there would be no shot: the slot is empty or out of range, or the current player
  // has no tank. Nothing else is then filled in.
  bool fired = false;
  std::uint64_t seed = 0;           // the seed the shot took
  int shooter = 0;                  // the current player
  std::vector<ProjectileEnd> ends;  // leap by leap, projectile by projectile, as they were flown
  std::array<TankOutcome, MaxPlayers + 1> tanks{};  // by player; element 0 is not used
  int tanksAliveAfter = 0;

  const TankOutcome& Shooter() const { return tanks[static_cast<std::size_t>(shooter)]; }
  int Deaths() const;
};

// The plan the current player's tank holds now: its selected slot, angle and power.
ShotPlan CurrentAim();

// Runs the shot the plan describes as the fire key would: the current player's barrel erased
// at its present angle, then the aim set and the shot flown. The one thing a real shot does
// differently: its settling re-seeds from the clock after the flight's delays, where the
// prediction takes the plan's seed again; that seed only chooses the words of the comments and
// the paths of a destroyed tank's debris.
ShotPrediction PredictShot(const ShotPlan& plan);
