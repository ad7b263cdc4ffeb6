// The forecast of one shot (a first approximation on the land heights; the game's own shot
// prediction takes its place).
#include "computer/forecast.h"

#include <algorithm>
#include <cmath>

#include "screen/graphics.h"
#include "base/arithmetic.h"

// Steps one projectile until it meets land or a living tank, or comes to rest on the floor, then
// works out damage from its distance to each tank; 200000 steps bound the flight.
Forecast ForecastShot(int shooter, int slot, Real angle, Int power, bool wind) {
  Forecast f;
  const PlayerRecord& me = PlayerTable[shooter];
  const int weapon = me.Inventory[slot].Weapon;
  const int dam = weapon >= 1 && weapon <= MaxWeapons ? WeaponTable[weapon].dam : 10;
  const int W = GetMaxX(), H = GetMaxY();
  Real x = me.X + RoundHalfEven(6 * std::cos(angle));
  Real y = me.Y - RoundHalfEven(6 * std::sin(angle)) - 3;
  // Power 650 gives a speed of one pixel per step. Screen y grows downwards, hence the minus on
  // the sine.
  const Real c = power / 650.0L;
  Real vx = std::cos(angle) * c, vy = -std::sin(angle) * c;
  const Real wa = wind ? Wind / 100000.0L : 0;
  for (long step = 0; step < 200000; ++step) {
    vy += 0.001L;
    vx += wa;
    // Tested before the move, so the projectile turns back ahead of the wall and keeps 90% of its
    // sideways speed.
    if (x + vx > W - 2 || x + vx < 2) vx = -vx * 0.9L;
    x += vx;
    if (y + vy > H - 19) vy = -vy * 0.5L;
    if (y + vy < 19) vy = -vy * 0.9L;
    y += vy;
    const int px = RoundHalfEven(x), py = RoundHalfEven(y);
    bool stop = py >= LandHeight[std::clamp(px, 0, MaxColumns - 1)];
    for (int t = 1; t <= Players; ++t) {
      const PlayerRecord& k = PlayerTable[t];
      if (k.MaxPower > 0 && px >= k.X - 4 && px <= k.X + 4 && py >= k.Y - 2 && py <= k.Y + 1)
        stop = true;
    }
    if (std::abs(vy) < 0.08L && y + vy > H - 19) stop = true;
    if (stop) break;
  }
  f.endX = RoundHalfEven(x);
  f.endY = RoundHalfEven(y);
  for (int t = 1; t <= Players; ++t) {
    const PlayerRecord& k = PlayerTable[t];
    if (k.MaxPower <= 0) continue;
    const Real dx = f.endX - k.X, dy = f.endY - k.Y, g = dx * dx + dy * dy;
    const Real h = static_cast<Real>(dam) * dam;
    int d = 0;
    // g and h are squared distances. Below 8 counts as a direct hit; otherwise damage fades to
    // nothing at dam pixels: dam 30 with g 450 gives 30/60 * 2000 * 450/900 = 500.
    if (g < 8) d = dam * 10 + 1000;
    else if (g < h) d = RoundHalfEven(static_cast<Real>(dam) / (dam + 30) * 2000 * (h - g) / h);
    f.damage[t] = d;
    f.dies[t] = d >= k.MaxPower + k.Armour;
  }
  return f;
}
