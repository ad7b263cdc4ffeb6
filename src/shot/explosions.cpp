// A blast: growing rings of fire, a crackle, a round crater cut out of everything on the screen,
// and marks on the columns it touched so that their loosened ground falls at the end of the shot.
#include "shot/explosions.h"

#include <algorithm>
#include <array>

#include "base/arithmetic.h"
#include "base/game_state.h"
#include "battlefield/tanks.h"
#include "screen/graphics.h"
#include "screen/panels.h"
#include "screen/random.h"
#include "screen/sound.h"
#include "screen/timer.h"
#include "shot/flight.h"
#include "shot/projectile.h"

const int ExplosionColors[21] = {0,  210, 245, 174, 244, 138, 243, 102, 242, 66, 241,
                                 30, 240, 24,  239, 18,  238, 12,  237, 6,   236};

namespace {

constexpr int SkyColor = Colour::Sky;
constexpr int ProjectileColor = Colour::Projectile;

bool IsGround(int colour) { return colour == LandColor || colour == LandEdgeColor; }

void MarkColumn(int x) {
  if (x >= 0 && x <= MaxColumns) SettleFlags[x] = 1;
}

}  // namespace

int ExplosionRingColor(int ring, int radius) {
  if (radius < 1) return ExplosionColors[20];
  return ExplosionColors[Clamp(RoundHalfEven(20.0_r * ring / radius), 0, 20)];
}

void ProjectileImpact(int j, int q) {
  if (WeaponTable[CurrentWeapon].class_ == ClassRoller) RollProjectile(j, q);
  Explode(j, q);
}

void Explode(int j, int q) {
  const Projectile& p = ProjectileTable[j][q];
  const int x = RoundHalfEven(p.X), y = RoundHalfEven(p.Y);
  const int r = WeaponTable[CurrentWeapon].dam;
  const int W = GetMaxX(), H = GetMaxY();

  MarkColumn(x);
  for (int i = 1; i <= r; ++i) {
    // Columns 0 and 1 and the last two are never settled.
    if (x + i < W - 1) MarkColumn(x + i);
    if (x - i > 1) MarkColumn(x - i);
    SetColor(ExplosionRingColor(i, r));
    Ellipse(x, y, 0, 360, i, i);
    DrawFrame();  // the rings may have crossed it
    if (y - i < 19 || y + i > H - 19) DrawStatusBar("All");
    if (SoundOn) Sound(Random(100));  // the crackle: a low pitch for every ring
    Delay(1);
    DiscardKey();
  }
  NoSound();
  if (x + r + 1 < W - 1) MarkColumn(x + r + 1);
  if (x - r - 1 > 1) MarkColumn(x - r - 1);

  SetColor(SkyColor);
  SetFillStyle(SolidFill, SkyColor);
  FillEllipse(x, y, r, r);
  if (q < ShotLeaps) PutPixel(x, y, ProjectileColor);  // it waits there for its next hop

  DrawStatusBar("All");
  DrawFrame();
  for (int t = 1; t <= Players; ++t) {
    if (PlayerTable[t].MaxPower <= 0) continue;
    DrawTankBody(t, PlayerTable[t].Color);
    DrawCannon(t, Colour::Cannon);
  }
}

void SettleLand() {
  Randomize();
  const int W = GetMaxX(), H = GetMaxY();
  const int bottom = H - 18, top = 18;
  static std::array<Byte, MaxColumns + 1> found;
  for (int x = 2; x <= W - 2 && x <= MaxColumns - 1; ++x) {
    if (SettleFlags[x] == 0) continue;
    SettleFlags[x] = 0;
    DiscardKey();
    // Lift every ground pixel out of the column, bottom first, and stack them again without the
    // gaps, so the speckle keeps its order.
    int n = 0;
    for (int row = bottom; row >= top; --row) {
      const int colour = GetPixel(x, row);
      if (!IsGround(colour)) continue;
      found[static_cast<std::size_t>(n++)] = static_cast<Byte>(colour);
      PutPixel(x, row, SkyColor);
    }
    for (int k = 0; k < n; ++k) PutPixel(x, H - 19 - k, found[static_cast<std::size_t>(k)]);
    // An empty column keeps its surface at the frame line.
    if (LandHeight[x] != H - 18) LandHeight[x] = static_cast<Int>(H - 18 - n);
    SetColor(LandEdgeColor);
    if (x == 2) {
      Line(1, LandHeight[2], 2, LandHeight[2]);
    } else {
      Line(x - 1, LandHeight[x - 1], x, LandHeight[x]);
    }
  }
}

void RecountColumn(int x) {
  if (x < 0 || x >= MaxColumns) return;
  const int H = GetMaxY();
  int n = 0;
  for (int row = H - 18; row >= LandHeight[x]; --row) {
    if (IsGround(GetPixel(x, row))) ++n;
  }
  LandHeight[x] = static_cast<Int>(H - 18 - n);
}
