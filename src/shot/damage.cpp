#include "shot/damage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/arithmetic.h"
#include "base/game_state.h"
#include "battlefield/tanks.h"
#include "screen/graphics.h"
#include "screen/panels.h"
#include "screen/random.h"
#include "screen/timer.h"
#include "shot/commentary.h"
#include "shot/explosions.h"
#include "shot/projectile.h"

namespace {

// The surface under a column; columns off the table read as the nearest edge column.
int SurfaceAt(int x) { return LandHeight[Clamp(x, 0, MaxColumns - 1)]; }

// Strength and armour are the game's 16-bit integers; a pile of direct hits must not wrap a
// dead tank back to life.
Int ToInt(int v) { return static_cast<Int>(Clamp(v, -32768, 32767)); }

void RedrawLivingTanks() {
  for (int t = 1; t <= Players; ++t) {
    if (PlayerTable[t].MaxPower > 0) {
      DrawTankBody(t, PlayerTable[t].Color);
      DrawCannon(t, Colour::Cannon);
    }
  }
}

struct Debris {
  Real x, y, vx, vy;
  int bounces;
  bool done;
};

}  // namespace

std::int16_t BlastDamage(int t, int x, int y) {
  const PlayerRecord& tank = PlayerTable[t];
  const Real dx = x - tank.X;
  const Real dy = y - tank.Y;
  const Real g = dx * dx + dy * dy;
  // Within about 2.8 pixels of the reference point the shell has struck the tank itself.
  if (g < 8) return -1;
  const int r = WeaponTable[CurrentWeapon].dam;
  const Real h = static_cast<Real>(r) * r;
  if (g >= h) return 0;
  return static_cast<std::int16_t>(
      RoundHalfEven(static_cast<Real>(r) / (r + 30) * 2000 * (h - g) / h));
}

void DrawParachute(int t, int colour) {
  const int b = PlayerTable[t].X;
  const int c = PlayerTable[t].Y;
  SetColor(colour);
  Line(b - 2, c - 14, b + 2, c - 14);
  Line(b - 3, c - 12, b - 3, c - 13);
  Line(b + 3, c - 12, b + 3, c - 13);
  PutPixel(b - 2, c - 13, colour);
  PutPixel(b + 2, c - 13, colour);
  PutPixel(b, c - 15, colour);
  SetColor(colour == Colour::Light ? Colour::Dark : colour);
  Line(b - 3, c - 11, b - 2, c - 3);
  Line(b + 3, c - 11, b + 2, c - 3);
}

std::int16_t TankFall(int t, int blast) {
  PlayerRecord& tank = PlayerTable[t];
  int fall = 0;
  if (tank.Y >= SurfaceAt(tank.X) - 2) return 0;

  // A parachute is only opened by a tank that will live through the blast it is taking.
  const bool parachute = tank.Parachutes > 0 && tank.Armour + tank.MaxPower - blast > 0;
  if (parachute) {
    --tank.Parachutes;
  } else {
    fall = (SurfaceAt(tank.X) - 2 - tank.Y) * 5;
  }

  const int startX = tank.X, startY = tank.Y;
  Real x = tank.X, y = tank.Y;
  Real vx = 0, vy = 0, acceleration = 0.01_r;
  if (parachute) {
    vx = Wind / 200.0_r;
    vy = 0.2_r;
    acceleration = 0;
  }
  const int w = GetMaxX();
  // The surface under the tank's current column: a drifting parachute follows the ground.
  while (SurfaceAt(tank.X) - 2 > y) {
    DrawTankBody(t, 0);
    DrawCannon(t, Colour::Erase);
    if (parachute) DrawParachute(t, 1);
    vy += acceleration;
    if (x + vx > 6 && x + vx < w - 6) x += vx;
    y += vy;
    tank.X = static_cast<Int>(RoundHalfEven(x));
    tank.Y = static_cast<Int>(RoundHalfEven(y));
    DrawTankBody(t, tank.Color);
    DrawCannon(t, Colour::Cannon);
    if (parachute) DrawParachute(t, Colour::Light);
    Delay(4);
  }
  if (tank.X != startX || tank.Y != startY) Beep(150, 5);
  if (parachute) {
    DrawParachute(t, 1);
    DrawCannon(t, Colour::Cannon);
  }
  for (int c = tank.X - 7; c <= tank.X + 7; ++c) {
    if (c >= 0 && c <= w) RecountColumn(c);
  }
  return ToInt(fall);
}

void ApplyDamage(int t, int blast, int fall, int headshots) {
  PlayerRecord& tank = PlayerTable[t];
  const int p = CurrentPlayer;
  int d = blast;

  // A piercing shell goes past the armour; what the fall costs does not.
  if (WeaponTable[CurrentWeapon].class_ == ClassPiercing) {
    tank.MaxPower = ToInt(tank.MaxPower - d);
    d = 0;
  }
  if (d + fall > tank.Armour) {
    d = d + fall - tank.Armour;
    tank.Armour = 0;
    tank.ArmourItem = NoArmourItem;
  } else {
    tank.Armour = ToInt(tank.Armour - (d + fall));
    d = 0;
  }
  // The shield is carried by the armour: no armour, no shield, hit or not.
  if (tank.Armour == 0) {
    DrawCannon(t, Colour::Erase);
    tank.MagShield = 0;
    DrawCannon(t, Colour::Cannon);
  }
  tank.MaxPower = ToInt(tank.MaxPower - d);

  std::vector<std::uint8_t> strip;
  const bool commented = blast + fall > 0 || headshots > 0;
  if (commented) {
    strip.resize(ImageSize(0, 20, GetMaxX(), 36));
    GetImage(0, 20, GetMaxX(), 36, strip.data());
    ShowCommentary(blast, fall, headshots, t, tank.Color);
  }

  if (tank.MaxPower < tank.Power) tank.Power = tank.MaxPower;

  if (tank.MaxPower < 1) {
    PlayerTable[p].RoundStats.Frags =
        static_cast<Int>(PlayerTable[p].RoundStats.Frags + (t != p ? 1 : -1));
    DrawTankBody(t, 0);
    DrawCannon(t, Colour::Erase);
    TankDeath(t);
    if (TanksAlive > 0) --TanksAlive;
  }

  if (commented) {
    // A destroyed tank's debris has already kept the comment up long enough.
    if (tank.MaxPower >= 1) {
      for (int ms = 0; ms < CommentDelay; ++ms) {
        Delay(1);
        DiscardKey();
      }
    }
    PutImage(0, 20, strip.data(), NormalPut);
  }
}

void TankDeath(int t) {
  const PlayerRecord& tank = PlayerTable[t];
  const int w = GetMaxX(), h = GetMaxY();
  Debris debris[100];
  for (Debris& d : debris) {
    d.x = tank.X + Random(7) - 3;
    d.y = tank.Y + Random(3) - 1;
    const Real a1 = (Random(157) + 79) / 100.0_r;
    const Real a2 = (Random(150) + 2) / 100.0_r;
    d.vx = Cos(a1);
    d.vy = -Sin(a2);
    d.bounces = 0;
    d.done = false;
  }

  int left = 100;
  while (left > 0) {
    for (Debris& d : debris) {
      if (d.done) continue;
      PutPixel(RoundHalfEven(d.x), RoundHalfEven(d.y), 1);
      if (!NoWind) d.vx += Wind / 10000.0_r;
      d.vy += 0.01_r;
      const int before = d.bounces;
      if (d.x + d.vx > w - 2 || d.x + d.vx < 2) {
        d.vx = -0.5 * d.vx;
        ++d.bounces;
      }
      if (d.y + d.vy > h - 19 || d.y + d.vy < 18) {
        d.vy = -0.5 * d.vy;
        ++d.bounces;
      }
      while (RoundHalfEven(d.y + d.vy) > SurfaceAt(RoundHalfEven(d.x + d.vx)) - 1 &&
             d.bounces < 2) {
        d.vy = -0.5 * d.vy;
        ++d.bounces;
      }
      if (before == 0 && d.bounces > 0) Beep(200, 1);
      if (d.bounces >= 2) {
        d.done = true;
        --left;
      } else {
        d.x += d.vx;
        d.y += d.vy;
        PutPixel(RoundHalfEven(d.x), RoundHalfEven(d.y), tank.Color);
      }
    }
    Delay(4);
    // Debris flies across the other tanks; draw them again over it.
    RedrawLivingTanks();
  }
}
