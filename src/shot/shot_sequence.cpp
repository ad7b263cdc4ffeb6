// One shot of the current player: launch, flight leap by leap, the ground settling, the damage to
// every tank, the statistics, the ammunition, and the turn handed on.
#include "shot/shot_sequence.h"

#include <algorithm>
#include <cmath>

#include "base/arithmetic.h"
#include "battlefield/land.h"
#include "battlefield/tanks.h"
#include "replay/replay_session.h"
#include "screen/graphics.h"
#include "screen/panels.h"
#include "screen/random.h"
#include "shot/damage.h"
#include "shot/explosions.h"
#include "shot/flight.h"

Int FirstLeap[MaxProjectiles + 1];

ShotSteps::ShotSteps()
    : Move(MoveProjectile),
      Impact(ProjectileImpact),
      Burst(Explode),
      Settle(SettleLand),
      Blast(BlastDamage),
      Fall(TankFall),
      Apply(ApplyDamage) {}

ShotSteps ShotPieces;

namespace {

using Colour::Erase;
using Colour::Sky;
constexpr int Barrel = Colour::Cannon;

const WeaponRecord& Weapon() { return WeaponTable[CurrentWeapon]; }

bool Alive(int t) { return PlayerTable[t].MaxPower > 0; }

void DrawLivingCannons() {
  for (int t = 1; t <= Players; ++t) {
    if (Alive(t)) DrawCannon(t, Barrel);
  }
}

// A value past the limit is reflected back inside: 23 becomes 17, -22 becomes -18.
void ChangeWind() {
  int wind = Wind + Random(11) - 5;
  if (wind < -MaxWind) wind = -wind - 2 * MaxWind;
  if (wind > MaxWind) wind = 2 * MaxWind - wind;
  Wind = static_cast<Int>(wind);
}

}  // namespace

bool RecordFlown(int j, int q) {
  return j >= 1 && j <= ShotProjectiles && j <= MaxProjectiles && q >= 1 && q <= ShotLeaps &&
         q <= MaxLeaps && q >= FirstLeap[j];
}

Real LaunchShot() {
  const PlayerRecord& p = PlayerTable[CurrentPlayer];
  const WeaponRecord& w = Weapon();

  SplitDone = 0;
  ShotLeaps = w.class_ == ClassLeap ? w.leaps : Int{1};
  if (w.class_ == ClassMultishot) {
    ShotProjectiles = w.shots;
    SplitDone = 1;
  } else {
    ShotProjectiles = 1;
  }
  if (w.class_ == ClassGuiding) {
    GuideRate = w.shots;
    ShotProjectiles = 1;
    SplitDone = 1;
    GuideFuel = 50;
  } else {
    GuideFuel = 0;
  }
  // The table holds no more; the weapon list keeps within it.
  ShotProjectiles = static_cast<Int>(Clamp<int>(ShotProjectiles, 0, MaxProjectiles));
  ShotLeaps = static_cast<Int>(Clamp<int>(ShotLeaps, 0, MaxLeaps));

  // Every constant is a real at the real's precision: 0.001 and 0.001_r are different numbers.
  const Real speed = p.Power / static_cast<Real>(PowerPerSpeed);
  Gravity = 0.001_r;
  WindAccel = Wind / static_cast<Real>(WindPerPush);
  Randomize();

  for (int j = 1; j <= MaxProjectiles; ++j) FirstLeap[j] = 1;

  // Every projectile leaves on the same line, each 0.04 slower.
  const Real cosA = Cos(p.Angle);
  const Real sinA = Sin(p.Angle);
  for (int i = 1; i <= ShotProjectiles; ++i) {
    Beep(200, 5);
    Projectile& r = ProjectileTable[i][1];
    r.X = p.X + RoundHalfEven(MuzzleReach * cosA);
    r.Y = p.Y - RoundHalfEven(MuzzleReach * sinA) - MuzzleRise;
    const Real s = speed - (i - 1) / 25.0_r;
    r.VX = cosA * s;
    r.VY = -sinA * s;
    r.Landed = 0;
    r.Missed = 1;
  }
  return speed;
}

bool NitroIgnites(Real speed) {
  const WeaponRecord& w = Weapon();
  return w.class_ == ClassNitro && w.dam * speed > 25;
}

void IgniteNitro(Real speed) {
  Projectile& r = ProjectileTable[1][1];
  if (NitroIgnites(speed)) {
    ShotProjectiles = 1;
    ShotImpacts = 1;
    r.Landed = 1;
    ShotPieces.Impact(1, 1);
  } else {
    ShotImpacts = 0;
    r.Landed = 0;
  }
}

namespace {

// Whatever of leap q still flies explodes where it is; a roller has no ground to roll on.
void BurstInTheAir(int q) {
  const int count = std::min<int>(ShotProjectiles, MaxProjectiles);
  for (int j = 1; j <= count; ++j) {
    Projectile& r = ProjectileTable[j][q];
    if (r.Landed != 0) continue;
    r.Landed = 1;
    ++ShotImpacts;
    ShotPieces.Burst(j, q);
  }
}

}  // namespace

void FlyLeap(int q) {
  // A nitro charge was armed (or has gone off) at the launch.
  if (Weapon().class_ != ClassNitro) {
    ShotImpacts = 0;
    for (int j = 1; j <= ShotProjectiles; ++j) ProjectileTable[j][q].Landed = 0;
  }
  // Every flight ends: the ground, the floor and the tanks stop nearly all within a few
  // thousand steps, and a projectile that nothing stops is not left to fly for ever.
  long passes = 0;
  while (ShotImpacts < ShotProjectiles) {
    if (++passes > MaxFlightSteps) {
      BurstInTheAir(q);
      break;
    }
    // The parts of a split made during this pass move from the next pass on.
    const int count = ShotProjectiles;
    for (int j = 1; j <= count; ++j) {
      if (ProjectileTable[j][q].Landed != 0) continue;
      if (ShotPieces.Move(j, q)) {
        ++ShotImpacts;
        ShotPieces.Impact(j, q);
      } else {
        DrawLivingCannons();  // a trail pixel must not stay on a barrel
      }
    }
    const int after = std::min<int>(ShotProjectiles, MaxProjectiles);
    for (int j = count + 1; j <= after; ++j) FirstLeap[j] = static_cast<Int>(q);
  }
}

void StartNextHops(int q, Real speed) {
  for (int j = 1; j <= ShotProjectiles; ++j) {
    Projectile& r = ProjectileTable[j][q];
    PutPixel(RoundHalfEven(r.X), RoundHalfEven(r.Y), Sky);
    if (q >= ShotLeaps) continue;
    // Upwards (sin >= 0 over 0 ... 3.13) in a random direction, the two parts drawn apart.
    Projectile& next = ProjectileTable[j][q + 1];
    next.X = r.X;
    next.Y = r.Y;
    const int r1 = Random(314);
    const int r2 = Random(314);
    next.VX = Cos(r1 / 100.0_r) * speed;
    next.VY = -Sin(r2 / 100.0_r) * speed;
    next.Missed = 1;
  }
}

void FireShot() {
  FlyShot();

  DrawLandOutline();
  for (int t = 1; t <= Players; ++t) {
    if (!Alive(t)) continue;
    DrawTankBody(t, PlayerTable[t].Color);
    DrawCannon(t, Barrel);
  }
  UseAmmunition();
  NextPlayer();
  ReplayShotEnds();  // the checksum of a recorded match
}

void FlyShot() {
  const int p = CurrentPlayer;
  DrawCannon(p, Barrel);
  DrawMarker(p, Erase);

  Real speed = LaunchShot();
  if (Weapon().class_ == ClassNitro) IgniteNitro(speed);
  PastApex = 0;

  for (int q = 1; q <= ShotLeaps; ++q) {
    FlyLeap(q);
    speed *= 0.85_r;
    StartNextHops(q, speed);
  }

  DrawStatusBar("All");
  DrawFrame();
  ShotPieces.Settle();
  EvaluateDamage();
}

void EvaluateDamage() {
  const int p = CurrentPlayer;
  StatsRecord& stats = PlayerTable[p].RoundStats;
  bool died[MaxPlayers + 1] = {};
  int place = 0;

  const int players = std::min<int>(Players, MaxPlayers);
  for (int t = 1; t <= players; ++t) {
    if (!Alive(t)) continue;
    int blast = 0;
    int headshots = 0;
    for (int q = 1; q <= ShotLeaps; ++q) {
      for (int j = 1; j <= ShotProjectiles; ++j) {
        if (!RecordFlown(j, q)) continue;
        Projectile& r = ProjectileTable[j][q];
        const int d = ShotPieces.Blast(t, RoundHalfEven(r.X), RoundHalfEven(r.Y));
        if (d == -1) {
          blast += DirectHitDamage();
          if (t != p) ++headshots;
        } else {
          blast += d;
        }
        // Hurting oneself is no hit.
        if (t != p && d != 0) r.Missed = 0;
      }
    }
    const int fall = ShotPieces.Fall(t, blast);
    ShotPieces.Apply(t, blast, fall, headshots);
    if (PlayerTable[t].MaxPower < 1) {
      died[t] = true;
      place = std::max(place, TanksAlive + 1);  // the death is already counted
    }
    if (t != p) stats.DamageGiven = static_cast<Long>(stats.DamageGiven + blast + fall);
  }

  // One shot per projectile and per leap; an impact that hurt no other tank is a miss.
  for (int q = 1; q <= ShotLeaps; ++q) {
    for (int j = 1; j <= ShotProjectiles; ++j) {
      if (!RecordFlown(j, q)) continue;
      stats.Shots = static_cast<Int>(stats.Shots + 1);
      if (ProjectileTable[j][q].Missed == 1) stats.Misses = static_cast<Int>(stats.Misses + 1);
    }
  }

  // Tanks destroyed together share the place of the tanks alive before the first of them died.
  for (int t = 1; t <= MaxPlayers; ++t) {
    if (died[t]) PlayerTable[t].RoundStats.Place = static_cast<Byte>(place);
  }
}

void UseAmmunition() {
  PlayerRecord& p = PlayerTable[CurrentPlayer];
  const int k = p.SelectedSlot;
  InventorySlot& slot = p.Inventory[k];
  if (slot.Count >= 0) slot.Count = static_cast<Int>(slot.Count - 1);  // negative: unlimited
  if (slot.Count == 0) RemoveSlot(k);
}

void RemoveSlot(int k) {
  PlayerRecord& p = PlayerTable[CurrentPlayer];
  for (int i = k; i < p.SlotCount && i < MaxWeapons; ++i) p.Inventory[i] = p.Inventory[i + 1];
  p.SlotCount = static_cast<Int>(p.SlotCount - 1);
  p.SelectedSlot = static_cast<Int>(p.SelectedSlot - 1);  // the slot before becomes selected
}

void NextPlayer() {
  // The wind changes whenever the turn wraps past the last player, alive or not.
  do {
    if (CurrentPlayer + 1 <= Players) {
      CurrentPlayer = static_cast<Int>(CurrentPlayer + 1);
    } else {
      CurrentPlayer = 1;
      if (!NoWind) ChangeWind();
    }
  } while (!(Alive(CurrentPlayer) || TanksAlive < 2));

  UpdateCurrentWeapon();
  if (TanksAlive > 1) DrawStatusBar("All");
  if (Weapon().class_ == ClassGuiding) DrawStatusBar("Guidiance");
}
