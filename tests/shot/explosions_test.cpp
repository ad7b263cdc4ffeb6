// Explosions and the ground: marked columns, the crater, the waiting projectile of a leap, the
// frame and status bars after a blast near them, and the settling of loosened ground.
#include "shot/explosions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battlefield/tanks.h"
#include "screen/keyboard.h"
#include "screen/timer.h"
#include "shot/flight.h"
#include "shot_fixture.h"

namespace {

using ExplosionTest = ShotFieldTest;

std::vector<int> MarkedColumns() {
  std::vector<int> marked;
  for (int x = 0; x <= MaxColumns; ++x) {
    if (SettleFlags[x]) marked.push_back(x);
  }
  return marked;
}

std::vector<int> Range(int first, int last) {
  std::vector<int> v;
  for (int x = first; x <= last; ++x) v.push_back(x);
  return v;
}

TEST_F(ExplosionTest, MarksTheColumnsItTouches) {
  struct Case {
    int x, radius, first, last;
  };
  const Case cases[] = {
      {5, 10, 2, 16},       // never left of column 2
      {320, 10, 309, 331},  // the radius and one column more on each side
      {320, 1, 318, 322},
      {634, 10, 623, 637},  // never right of W - 2
  };
  for (const Case& c : cases) {
    for (auto& f : SettleFlags) f = 0;
    WeaponTable[1].dam = static_cast<Int>(c.radius);
    Launch(c.x, 200, 0, 0);
    Explode(1, 1);
    EXPECT_EQ(MarkedColumns(), Range(c.first, c.last)) << c.x << " r " << c.radius;
  }
}

TEST_F(ExplosionTest, CraterCutsEverythingInsideTheRadius) {
  Ground(200, 440, 250);
  PutPixel(320, 240, 43);  // a trail above the ground, inside the blast
  WeaponTable[1].dam = 20;
  Launch(320, 255, 0, 0);
  Explode(1, 1);
  for (int y = 230; y <= 280; ++y) {
    for (int x = 295; x <= 345; ++x) {
      const double d = std::hypot(x - 320, y - 255);
      if (d <= 19.5) {
        ASSERT_EQ(GetPixel(x, y), 1) << x << "," << y;
      } else if (d >= 21 && y >= 251) {
        ASSERT_EQ(GetPixel(x, y), Speckle(x, y)) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(GetPixel(320, 255), 1);  // the last leap leaves no projectile behind
  // Nothing is corrected until the settling.
  EXPECT_EQ(LandHeight[320], 250);
}

TEST_F(ExplosionTest, AnotherLeapLeavesTheProjectileWaitingInTheCrater) {
  Ground(200, 440, 250);
  ShotLeaps = 3;
  WeaponTable[1].dam = 15;
  for (int q = 1; q <= 3; ++q) {
    Launch(250 + 50 * q, 270, 0, 0, 1, q);
    Explode(1, q);
    EXPECT_EQ(GetPixel(250 + 50 * q, 270), q < 3 ? 210 : 1) << q;
    EXPECT_EQ(GetPixel(251 + 50 * q, 270), 1) << q;
  }
}

TEST_F(ExplosionTest, RingColoursRunOutwardsToTheLastRamp) {
  struct Case {
    int ring, radius, colour;
  };
  const Case cases[] = {
      {1, 1, 236},  {1, 14, 210},  {1, 39, 210}, {1, 40, 0},   // round(0.5) is 0
      {2, 40, 210}, {1, 8, 245},   {3, 8, 242},  {8, 8, 236},  // round(2.5) is 2, round(7.5) 8
      {5, 10, 241}, {10, 25, 242},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExplosionRingColor(c.ring, c.radius), c.colour) << c.ring << " of " << c.radius;
  }
}

TEST_F(ExplosionTest, OneMillisecondARingAndPendingKeysDiscarded) {
  WeaponTable[1].dam = 12;
  TypeKeys("abcdefghij");
  Launch(320, 200, 0, 0);
  const auto start = Milliseconds();
  Explode(1, 1);
  EXPECT_EQ(Milliseconds() - start, 12u);
  EXPECT_FALSE(KeyPressed());
}

// The status bars and the frame come back whole after a blast that reaches into them: what is
// there afterwards is what their own drawing puts there.
TEST_F(ExplosionTest, BlastAtTheTopLeavesFrameAndStatusBarWhole) {
  Players = 2;
  PlayerTable[1].Name = "Ann";
  PlayerTable[1].Color = 180;
  PlayerTable[1].MaxPower = 0;
  PlayerTable[2].MaxPower = 0;
  DrawStatusBar("All");
  DrawFrame();
  std::vector<int> before;
  for (int y : {0, 5, 10, 16, 17, 18}) {
    for (int x = 0; x <= W; ++x) before.push_back(GetPixel(x, y));
  }
  WeaponTable[1].dam = 20;
  Launch(320, 25, 0, 0);  // reaches up to row 5
  Explode(1, 1);
  std::size_t i = 0;
  for (int y : {0, 5, 10, 16, 17, 18}) {
    for (int x = 0; x <= W; ++x, ++i) ASSERT_EQ(GetPixel(x, y), before[i]) << x << "," << y;
  }
  EXPECT_EQ(GetPixel(320, 25), 1);
  EXPECT_EQ(GetPixel(320, 19), 1);
}

// While the rings grow, the status bars are drawn again after every ring that reaches row 18 or
// row H - 18 (the frame's inner lines) or beyond, so a ring never leaves a hole in a bar; a ring
// that stops one row short leaves the bars alone until the end of the blast. A stale pixel in
// each bar shows when they were drawn: the key script looks at it after every ring.
TEST_F(ExplosionTest, StatusBarsAreRedrawnFromTheFirstRingThatReachesTheFrameLine) {
  struct Case {
    int y;
    int firstRedrawn;  // the first ring after which the bars are whole again; 0: none
  };
  const int r = 10;
  const Case cases[] = {
      {28, 10},      // ring 10 reaches row 18
      {29, 0},       // ring 10 stops at row 19
      {25, 7},       // ring 7 reaches row 18, and every ring after it
      {H - 28, 10},  // ring 10 reaches row H - 18
      {H - 29, 0},   // ring 10 stops at row H - 19
  };
  Players = 2;
  PlayerTable[1].Name = "Ann";
  PlayerTable[1].Color = 180;
  DrawStatusBar("All");
  DrawFrame();
  const int topX = 2, topY = 1, bottomX = 2, bottomY = H - 1;
  const int top = GetPixel(topX, topY), bottom = GetPixel(bottomX, bottomY);
  constexpr int Stale = 77;
  ASSERT_NE(top, Stale);
  ASSERT_NE(bottom, Stale);

  std::vector<bool> whole;  // after each ring: both bars drawn again
  SetStateWriter([&] {
    whole.push_back(GetPixel(topX, topY) == top && GetPixel(bottomX, bottomY) == bottom);
    return std::string();
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "y " << c.y);
    // One look after every ring (each ring waits a millisecond), then no key ever.
    std::vector<ScriptToken> script;
    for (int i = 1; i <= r; ++i) {
      ScriptToken look;
      look.kind = ScriptToken::State;
      look.file = "/dev/null";
      ScriptToken wait;
      wait.kind = ScriptToken::Wait;
      wait.ms = 1;
      script.push_back(look);
      script.push_back(wait);
    }
    ScriptToken never;
    never.kind = ScriptToken::Wait;
    never.ms = 1000000000;
    script.push_back(never);
    StartKeyScript(std::move(script));
    whole.clear();
    PutPixel(topX, topY, Stale);
    PutPixel(bottomX, bottomY, Stale);

    WeaponTable[1].dam = static_cast<Int>(r);
    Launch(320, c.y, 0, 0);
    Explode(1, 1);
    ASSERT_EQ(whole.size(), static_cast<std::size_t>(r));
    for (int i = 1; i <= r; ++i) {
      const bool redrawn = c.firstRedrawn != 0 && i >= c.firstRedrawn;
      EXPECT_EQ(whole[static_cast<std::size_t>(i - 1)], redrawn) << "after ring " << i;
    }
    // The end of the blast draws them in any case.
    EXPECT_EQ(GetPixel(topX, topY), top);
    EXPECT_EQ(GetPixel(bottomX, bottomY), bottom);
  }
  SetStateWriter(nullptr);
}

TEST_F(ExplosionTest, ARollerRollsBeforeItExplodes) {
  WeaponTable[1].class_ = ClassRoller;
  WeaponTable[1].dam = 5;
  for (int x = 0; x <= W - 2; ++x) LandHeight[x] = static_cast<Int>(400 - std::abs(x - 300));
  Launch(280, LandHeight[280] - 1, 0.2, 0.3);
  ProjectileImpact(1, 1);
  EXPECT_EQ(ProjectileTable[1][1].X, 300);
  EXPECT_EQ(MarkedColumns(), Range(294, 306));
}

class SettleTest : public ShotFieldTest {
 protected:
  // The ground colours of column x in the playfield, from the floor row upwards.
  std::vector<int> GroundOf(int x) const {
    std::vector<int> colours;
    for (int y = H - 19; y >= 19; --y) {
      const int c = GetPixel(x, y);
      if (c == LandColor || c == LandEdgeColor) colours.push_back(c);
    }
    return colours;
  }
};

TEST_F(SettleTest, AnOverhangDropsAndKeepsItsSpeckleInOrder) {
  Ground(100, 160, 200);
  // A crater under the hill's side: sky in rows 300 ... 349 of columns 110 ... 150.
  SetFillStyle(SolidFill, 1);
  Bar(110, 300, 150, 349);
  PutPixel(130, 150, 43);  // a trail left above the ground stays where it is
  std::vector<std::vector<int>> found(W + 1);
  for (int x = 110; x <= 150; ++x) {
    found[x] = GroundOf(x);
    SettleFlags[x] = 1;
  }
  const std::vector<int> outside = GroundOf(100);
  SettleLand();

  for (int x = 111; x <= 150; ++x) {
    SCOPED_TRACE(x);
    const int n = static_cast<int>(found[x].size());
    EXPECT_EQ(n, (H - 19) - 200 + 1 - 50);
    EXPECT_EQ(LandHeight[x], H - 18 - n);
    EXPECT_EQ(SettleFlags[x], 0);
    // Solid from the new surface down, in the order the pixels were found, bottom first.
    for (int k = 0; k < n; ++k) ASSERT_EQ(GetPixel(x, H - 19 - k), found[x][k]) << k;
    for (int y = 18; y < LandHeight[x]; ++y) {
      const int c = GetPixel(x, y);
      ASSERT_TRUE(c != LandColor && c != LandEdgeColor) << y;
    }
    EXPECT_EQ(GroundOf(x), found[x]);
  }
  EXPECT_EQ(GetPixel(130, 150), 43);
  // Unmarked columns are not touched, and the first settled one joins them with an outline.
  EXPECT_EQ(GroundOf(100), outside);
  EXPECT_EQ(LandHeight[109], 200);
  EXPECT_EQ(GetPixel(109, 200), LandEdgeColor);
  EXPECT_EQ(GetPixel(110, LandHeight[110]), LandEdgeColor);
}

TEST_F(SettleTest, ColumnHeightsAfterSettling) {
  struct Case {
    const char* what;
    int recorded;           // LandHeight before
    std::vector<int> rows;  // ground pixels before
    int height;             // LandHeight after
  };
  const int H_ = 479;
  const Case cases[] = {
      {"solid ground", 400, Range(400, H_ - 19), 400},
      {"a tunnel", 400,
       [&] {
         std::vector<int> v = Range(400, 420);
         for (int y = 431; y <= H_ - 19; ++y) v.push_back(y);
         return v;
       }(),
       410},
      {"a floating lump over an emptied column", H_ - 18, {100, 101, 102}, H_ - 18},
      {"ground of a column recorded as empty", H_ - 18, Range(440, H_ - 19), H_ - 18},
      {"all blown away", 300, {}, H_ - 18},
  };
  ASSERT_EQ(H, H_);
  const int x = 320;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetFillStyle(SolidFill, 1);
    Bar(0, 19, W, H - 18);  // the frame line too: an empty column's outline lies on it
    for (int y : c.rows) PutPixel(x, y, LandColor);
    LandHeight[x] = static_cast<Int>(c.recorded);
    LandHeight[x - 1] = static_cast<Int>(c.height);
    SettleFlags[x] = 1;
    SettleLand();
    EXPECT_EQ(LandHeight[x], c.height);
    EXPECT_EQ(GroundOf(x).size(), c.rows.size());
  }
}

TEST_F(SettleTest, ColumnTwoGetsAFlatOutlineFromColumnOne) {
  Ground(2, 10, 300);
  SetFillStyle(SolidFill, 1);
  Bar(2, 350, 10, 359);
  for (int x = 2; x <= 10; ++x) SettleFlags[x] = 1;
  SettleLand();
  EXPECT_EQ(LandHeight[2], 310);
  EXPECT_EQ(GetPixel(1, 310), LandEdgeColor);
  EXPECT_EQ(GetPixel(2, 310), LandEdgeColor);
}

TEST_F(SettleTest, DiscardsOneKeyForEverySettledColumn) {
  for (int x = 200; x <= 204; ++x) SettleFlags[x] = 1;
  TypeKeys("1234567");
  SettleLand();
  EXPECT_EQ(ReadKey(), '6');
}

TEST_F(SettleTest, RecountLooksOnlyBelowTheRecordedSurface) {
  const int x = 320;
  for (int y = 350; y <= H - 19; ++y) PutPixel(x, y, y % 3 ? LandColor : LandEdgeColor);
  Bar(x, 380, x, 389);          // a hole of ten rows (sky fill)
  PutPixel(x, 200, LandColor);  // floating ground above the surface does not count
  LandHeight[x] = 350;
  RecountColumn(x);
  EXPECT_EQ(LandHeight[x], 360);
  // Nothing moved.
  EXPECT_EQ(GetPixel(x, 350), LandColor);
  EXPECT_EQ(GetPixel(x, 385), 1);
  EXPECT_EQ(GetPixel(x, 200), LandColor);
}

}  // namespace
