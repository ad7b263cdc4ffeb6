// The flight of a projectile, one step at a time: trail, steering, gravity and wind, the walls,
// the ground, the split at the top of the arc, the magnetic shields and the tanks. Rollers then
// run downhill along the surface before they explode.
#include "shot/flight.h"

#include <algorithm>
#include <cmath>

#include "base/arithmetic.h"
#include "base/game_state.h"
#include "base/keys.h"
#include "battlefield/tanks.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/panels.h"
#include "screen/timer.h"
#include "shot/projectile.h"

namespace {

constexpr int ProjectileColor = Colour::Projectile;
constexpr int SkyColor = Colour::Sky;
constexpr int TrailColor = Colour::Label;
constexpr int SlopeReach = 20;  // columns a roller looks to each side, its own included

bool IsGround(int colour) { return colour == LandColor || colour == LandEdgeColor; }

void MarkColumn(int x) {
  if (x >= 0 && x <= MaxColumns) SettleFlags[x] = 1;
}

int SurfaceRow(int x) { return LandHeight[Clamp(x, 0, MaxColumns - 1)]; }

// The shot's weapon; its class and keys decide how the projectile flies.
const WeaponRecord& ShotWeapon() { return WeaponTable[CurrentWeapon]; }

// Inside the box a roller counts as having reached tank t (one row lower than the flight's box).
bool RollerAtTank(const Projectile& p) {
  const int x = RoundHalfEven(p.X), y = RoundHalfEven(p.Y);
  for (int t = 1; t <= Players; ++t) {
    const PlayerRecord& tank = PlayerTable[t];
    if (tank.MaxPower <= 0) continue;
    if (x >= tank.X - 3 && x <= tank.X + 3 && y >= tank.Y - 1 && y <= tank.Y + 2) return true;
  }
  return false;
}

// The slope seen from the roller towards dir (+1 right, -1 left): -1 when the first column whose
// surface differs is higher, +1 when it is lower, 0 when all of them are level with the roller.
// Columns past the land (left of 0, right of W - 2) count as level.
int Slope(const Projectile& p, int dir) {
  const int start = RoundHalfEven(p.X), row = RoundHalfEven(p.Y);
  const int last = GetMaxX() - 2;
  for (int offset = 0; offset < SlopeReach; ++offset) {
    const int c = start + dir * offset;
    if (c < 0 || c > last) continue;
    const int ground = LandHeight[c] - 1;
    if (ground < row) return -1;
    if (ground > row) return 1;
  }
  return 0;
}

}  // namespace

bool MoveProjectile(int j, int q) {
  Projectile& p = ProjectileTable[j][q];
  const WeaponRecord& w = ShotWeapon();
  const int shooter = CurrentPlayer;
  const int W = GetMaxX(), H = GetMaxY();
  const bool nitro = w.class_ == ClassNitro;
  bool stop = false;

  // The pixel the last step drew becomes trail, or sky when there is no trail.
  int trail = SkyColor;
  if (Tracers) trail = TraceColAsTank ? PlayerTable[shooter].ShadeColor : TrailColor;
  PutPixel(RoundHalfEven(p.X), RoundHalfEven(p.Y), trail);

  SteerProjectile(j, q);

  p.VY += Gravity;
  p.VX += WindAccel;

  // The wall tests look at where the step would go; a nitro bursts there instead of bouncing.
  if (p.X + p.VX > W - 2 || p.X + p.VX < 2) {
    if (nitro) {
      stop = true;
    } else {
      p.VX = -p.VX * 0.9_r;
      Beep(250, 2);
    }
  }
  p.X += p.VX;
  if (p.Y + p.VY > H - 19) {
    if (nitro) {
      stop = true;
    } else {
      p.VY = -p.VY * 0.5;
      Beep(250, 2);
    }
  }
  if (p.Y + p.VY < 19) {
    if (nitro) {
      stop = true;
    } else {
      p.VY = -p.VY * 0.9_r;
      Beep(250, 2);
    }
  }
  p.Y += p.VY;

  const int px = RoundHalfEven(p.X), py = RoundHalfEven(p.Y);
  if (IsGround(GetPixel(px, py)) && GroundContact(j, q)) stop = true;
  PutPixel(px, py, ProjectileColor);

  if (w.class_ == ClassGuiding && GuideFuel > 0) {
    GuideFuel -= 0.025_r;
    DrawFuelGauge(RoundHalfEven(GuideFuel));
  }

  if (p.VY > 0) {
    PastApex = 1;
    if (SplitDone == 0 && w.shots > 1) SplitProjectile(q);
  }

  // With few projectiles in the air each step is slower, so the flight looks the same.
  if (ShotProjectiles - ShotImpacts < 3) {
    Delay(FastShot ? 1 : 2);
  } else {
    Delay(1);
  }

  for (int t = 1; t <= Players; ++t) {
    const PlayerRecord& tank = PlayerTable[t];
    if (tank.MaxPower <= 0) continue;
    // The shooter's own shield lets its shots leave until one of them comes down.
    if (tank.MagShield != 0 && (t != shooter || PastApex == 1)) DeflectByMagShield(t, j, q);
    const int x = RoundHalfEven(p.X), y = RoundHalfEven(p.Y);
    if (x >= tank.X - 4 && x <= tank.X + 4 && y >= tank.Y - 2 && y <= tank.Y + 1) stop = true;
  }

  // Too slow to bounce off the floor again: it lies there.
  if (Abs(p.VY) < 0.08_r && p.Y + p.VY > H - 19) stop = true;

  if (!stop) return false;
  p.Landed = 1;
  return true;
}

bool GroundContact(int j, int q) {
  Projectile& p = ProjectileTable[j][q];
  MarkColumn(RoundHalfEven(p.X));
  if (ShotWeapon().exponimp) return true;
  // Burrowing: the ground brakes it until it is too slow to go on.
  p.VX *= 0.7_r;
  p.VY *= 0.7_r;
  return Abs(p.VX) < 0.08_r && Abs(p.VY) < 0.08_r;
}

void SteerProjectile(int j, int q) {
  if (!KeyPressed()) return;
  LastKey = ReadKey();
  if (GuideFuel > 0) {
    Real theta = 0;
    bool steer = true;
    if (LastKey == ScanLeft) {
      theta = GuideRate * 0.01_r;
    } else if (LastKey == ScanRight) {
      theta = GuideRate * (-0.01_r);
    } else {
      steer = false;
    }
    if (steer) {
      Projectile& p = ProjectileTable[j][q];
      // The second line takes the new VX, as the guidance always has.
      p.VX = Cos(theta) * p.VX + Sin(theta) * p.VY;
      p.VY = -Sin(theta) * p.VX + Cos(theta) * p.VY;
      GuideFuel -= 0.5;
      DrawFuelGauge(RoundHalfEven(GuideFuel));
    }
  }
  LastKey = 0;
}

void SplitProjectile(int q) {
  const int parts = std::min<int>(ShotWeapon().shots, MaxProjectiles);
  ShotProjectiles = static_cast<Int>(parts);
  const Projectile& first = ProjectileTable[1][q];
  for (int i = 2; i <= parts; ++i) {
    ProjectileTable[i][q] = first;
    ProjectileTable[i][q].VX = static_cast<Real>(i - 1) / parts * first.VX;
  }
  SplitDone = 1;
}

void DeflectByMagShield(int t, int j, int q) {
  Projectile& p = ProjectileTable[j][q];
  const Real tx = PlayerTable[t].X, ty = PlayerTable[t].Y;
  if (!(ty - 100 < p.Y && p.Y < ty)) return;
  const Real half = (ty - p.Y) / 2;
  if (!(tx - half < p.X && p.X < tx + half)) return;
  // The push only cancels gravity and brakes the fall: what turns a falling projectile back
  // upwards is its sideways speed. One that comes straight down in still air would be braked
  // towards a standstill for ever, so the shield lets it through.
  if (WindAccel == 0 && Abs(p.VX) < NoSidewaysSpeed) return;
  p.VY -= (Abs(p.VX) + Abs(p.VY)) / 500 + 0.001_r;
}

void RollProjectile(int j, int q) {
  Projectile& p = ProjectileTable[j][q];
  const int W = GetMaxX();
  PutPixel(RoundHalfEven(p.X), RoundHalfEven(p.Y), SkyColor);
  bool stop = RollerAtTank(p);
  p.Y = SurfaceRow(RoundHalfEven(p.X)) - 1;
  int right = Slope(p, 1), left = Slope(p, -1);
  int lastDir = 0;
  if (right > left) {
    lastDir = 1;
  } else if (right < left) {
    lastDir = -1;
  } else {
    stop = true;
  }
  // The roll always ends: every move goes one column the way of the first one (a change of
  // direction stops it) and no move leaves the columns 2 ... W - 2, so there are fewer than W.
  int dir = 0;
  do {
    right = Slope(p, 1);
    left = Slope(p, -1);
    if (right > left) {
      dir = 1;
    } else if (right < left) {
      dir = -1;
    } else {
      stop = true;
    }
    if (dir != lastDir) stop = true;  // it never turns back
    if (p.X + dir > W - 2 || p.X + dir < 2) stop = true;
    if (!stop) {
      stop = RollerAtTank(p);  // having reached a tank it still makes this move
      PutPixel(RoundHalfEven(p.X), RoundHalfEven(p.Y), SkyColor);
      p.X += dir;
      lastDir = dir;
      p.Y = SurfaceRow(RoundHalfEven(p.X)) - 1;
      PutPixel(RoundHalfEven(p.X), RoundHalfEven(p.Y), ProjectileColor);
    }
    Delay(10);
  } while (!stop);
}
