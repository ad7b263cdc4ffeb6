#pragma once
// A 640x480 battlefield of sky with no land, no tanks and a plain missile selected; the keyboard
// holds only the keys a test types.
#include <gtest/gtest.h>

#include "base/game_state.h"
#include "screen/graphics.h"
#include "screen/keyscript.h"
#include "shot/projectile.h"
#include "support.h"

class ShotFieldTest : public GameTest {
 protected:
  int W = 0, H = 0;

  void SetUp() override {
    GameTest::SetUp();
    OpenScreen(2);
    W = GetMaxX();
    H = GetMaxY();
    // A script that never gives a key: KeyPressed is false until a test types one.
    ScriptToken never;
    never.kind = ScriptToken::Wait;
    never.ms = 1000000000;
    StartKeyScript({never});
    SetFillStyle(SolidFill, 1);
    Bar(0, 0, W, H);
    LandColor = 90;
    LandEdgeColor = 48;
    for (int x = 0; x < MaxColumns; ++x) LandHeight[x] = static_cast<Int>(H - 18);
    CurrentPlayer = 1;
    CurrentWeapon = 1;
    WeaponTable[1].class_ = ClassMissile;
    WeaponTable[1].shots = 1;
    WeaponTable[1].dam = 10;
    WeaponTable[1].exponimp = 1;
    ShotProjectiles = 1;
    ShotLeaps = 1;
    ShotImpacts = 0;
    Gravity = 0.001L;  // as the launch sets it: 0.001 at the real's precision
    WindAccel = 0;
    GuideFuel = 0;
    GuideRate = 0;
    SplitDone = 0;
    PastApex = 0;
  }

  static Projectile& Launch(double x, double y, double vx, double vy, int j = 1, int q = 1) {
    Projectile& p = ProjectileTable[j][q];
    p = Projectile{x, y, vx, vy, 0, 1};
    return p;
  }

  // Ground in columns x1 ... x2 from the surface row down to the playfield floor, speckled
  // like the land painter does, with its surface in the edge colour.
  void Ground(int x1, int x2, int top) {
    for (int x = x1; x <= x2; ++x) {
      for (int y = top; y <= H - 19; ++y) PutPixel(x, y, Speckle(x, y));
      PutPixel(x, top, LandEdgeColor);
      LandHeight[x] = static_cast<Int>(top);
    }
  }
  int Speckle(int x, int y) const { return (x * 7 + y * 13) % 11 == 0 ? LandEdgeColor : LandColor; }

  void Tank(int t, int x, int y, bool shield = false) {
    PlayerRecord& p = PlayerTable[t];
    p.X = static_cast<Int>(x);
    p.Y = static_cast<Int>(y);
    p.MaxPower = 1000;
    p.MagShield = shield ? 1 : 0;
    p.Color = 180;
    p.ShadeColor = 185;
    if (Players < t) Players = static_cast<Int>(t);
  }
};
