// The plain flight of a shell over the land heights, and the power fitted to a target on it.
#include "computer/plain_flight.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/arithmetic.h"
#include "screen/graphics.h"
#include "shot/projectile.h"

Real AngleOfDegrees(int degrees) { return degrees * std::numbers::pi_v<Real> / 180; }

// Each step changes the speed first, then bounces, moves and tests for a stop. Screen rows grow
// downward, so a rising shell has a negative vy. After 40000 steps the flight ends wherever the
// shell is.
PlainEnd PlainFlight(int shooter, Real angle, int power, bool wind, bool walls, long& flights) {
  ++flights;
  const PlayerRecord& me = PlayerTable[shooter];
  const int W = GetMaxX(), H = GetMaxY();
  const double c = static_cast<double>(Cos(angle)), s = static_cast<double>(Sin(angle));
  double x = me.X + RoundHalfEven(MuzzleReach * c);
  double y = me.Y - RoundHalfEven(MuzzleReach * s) - MuzzleRise;
  const double speed = static_cast<double>(power) / PowerPerSpeed;
  double vx = c * speed, vy = -s * speed;
  const double wa = wind ? static_cast<double>(Wind) / WindPerPush : 0;
  // The rows where a tank's box may stop it.
  int top = H, bottom = -1;
  // One band of rows covers the boxes of all living tanks, so steps outside it skip the search
  // below. With no living tank, top stays H and bottom -1, and no row fits.
  for (int t = 1; t <= Players; ++t) {
    const PlayerRecord& k = PlayerTable[t];
    if (k.MaxPower <= 0) continue;
    top = std::min<int>(top, k.Y - 2);
    bottom = std::max<int>(bottom, k.Y + 1);
  }
  PlainEnd e;
  for (int step = 0; step < 40000; ++step) {
    vy += 0.001;
    vx += wa;
    if (walls && (x + vx > W - 2 || x + vx < 2)) vx = -vx * 0.9;
    x += vx;
    if (y + vy > H - 19) vy = -vy * 0.5;
    if (y + vy < 19) vy = -vy * 0.9;
    y += vy;
    const int px = RoundHalfEven(x), py = RoundHalfEven(y);
    if (px < 0 || px > W) {
      if (!walls) break;  // as far as it knows, gone for good
      continue;
    }
    // px may equal W, so the column is capped to stay inside LandHeight.
    bool stop = py >= LandHeight[std::min(px, MaxColumns - 1)];
    if (py >= top && py <= bottom) {
      for (int t = 1; t <= Players; ++t) {
        const PlayerRecord& k = PlayerTable[t];
        if (k.MaxPower > 0 && px >= k.X - 4 && px <= k.X + 4 && py >= k.Y - 2 && py <= k.Y + 1) {
          e.tank = t;
          stop = true;
        }
      }
    }
    // A shell too slow to leave the floor would go on bouncing until the step limit; here it
    // counts as landed.
    if (std::abs(vy) < 0.08 && y + vy > H - 19) stop = true;
    if (stop) break;
  }
  e.x = x;
  e.y = y;
  return e;
}

double PlainMiss(int shooter, int target, int degrees, int power, bool wind, bool walls,
                 long& flights) {
  const PlayerRecord& me = PlayerTable[shooter];
  const PlayerRecord& t = PlayerTable[target];
  const PlainEnd e = PlainFlight(shooter, AngleOfDegrees(degrees), power, wind, walls, flights);
  // Anywhere in the target's box is a perfect hit, even a few columns off its centre.
  if (e.tank == target) return 0;
  // The sign follows the firing direction: from 300 at a target at 100, a shell ending at 120
  // gives (120 - 100) * -1 = -20, which is short.
  const int dir = t.X >= me.X ? 1 : -1;
  return static_cast<double>((e.x - t.X) * dir);
}

Fit FitPower(int shooter, int target, int degrees, bool wind, bool walls, long& flights) {
  const int top = PlayerTable[shooter].MaxPower;
  Fit f;
  // The default Fit, with its huge miss, marks that no power was available.
  if (top < 1) return f;
  auto miss = [&](int p) { return PlainMiss(shooter, target, degrees, p, wind, walls, flights); };
  int lo = 1, hi = top;
  double mlo = miss(lo), mhi = miss(hi);
  if (mhi < 0) return {hi, std::abs(mhi)};  // short even at full power
  if (mlo >= 0) return {lo, std::abs(mlo)};
  // Throughout the halving lo falls short and hi reaches or passes the target. Bounces can make
  // distance uneven in power, so this finds a crossing, not surely the best one.
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    const double m = miss(mid);
    if (m < 0) {
      lo = mid;
      mlo = m;
    } else {
      hi = mid;
      mhi = m;
    }
  }
  // With misses of -3 at lo and 2 at hi, hi wins; a tie also goes to hi.
  return std::abs(mlo) < std::abs(mhi) ? Fit{lo, std::abs(mlo)} : Fit{hi, std::abs(mhi)};
}
