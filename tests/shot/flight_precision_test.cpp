// The flight at the precision of the game's reals. A shot that leaves level (angle 0, or any
// angle at power 0) has no vertical speed; gravity adds 0.001 a step, so after n steps it has
// fallen 0.001 x n(n+1)/2 rows, and at step 375 that is 70.5 rows: exactly half-way between two
// rows. Which of them the pixel lands on is decided by the rounding of the 375 steps.
//
// From row 297, 64-bit doubles (0.001 stored a hair high, each sum rounded to 53 bits) end
// exactly on 367.5, and the half goes to the even row, 368. The game's 80-bit reals (0.001
// stored a hair low, each sum rounded to 64 bits) end 2.2e-16 short of it, so the pixel is
// drawn on row 367.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "base/arithmetic.h"
#include "shot/flight.h"
#include "shot/shot_sequence.h"
#include "shot_fixture.h"

namespace {

constexpr int StartRow = 297;
constexpr int Steps = 375;
constexpr int ProjectileColor = 210;

// The row after the steps, with the fall summed step by step in the given precision.
template <class T>
int FallenRow(T gravity) {
  T y = StartRow, vy = 0;
  for (int step = 1; step <= Steps; ++step) {
    vy += gravity;
    y += vy;
  }
  return static_cast<int>(std::nearbyint(y));
}

TEST(LevelShotRounding, TheTwoPrecisionsPutStep375ARowApart) {
  EXPECT_EQ(FallenRow<long double>(0.001L), StartRow + 70);  // just short of the half
  EXPECT_EQ(FallenRow<double>(0.001), StartRow + 71);        // on the half, to the even row
}

struct LevelShot {
  const char* name;
  Real angle;
  int power;
  int tankX, tankY;
  int column;  // where the projectile is at step 375
};

class LevelShotTest : public ShotFieldTest, public ::testing::WithParamInterface<LevelShot> {};

// Launched from a tank, the projectile starts at the muzzle, 6 pixels out along the barrel and
// 3 up; each tank below puts the muzzle's row at 297.
TEST_P(LevelShotTest, Step375IsDrawnOnThe80BitRow) {
  const LevelShot c = GetParam();
  Tank(1, c.tankX, c.tankY);
  PlayerRecord& shooter = PlayerTable[1];
  shooter.Angle = c.angle;
  shooter.Power = static_cast<Int>(c.power);
  Wind = 0;
  LaunchShot();
  const Projectile& p = ProjectileTable[1][1];
  ASSERT_EQ(p.Y, StartRow);
  for (int step = 1; step <= Steps; ++step) ASSERT_FALSE(MoveProjectile(1, 1)) << step;

  EXPECT_EQ(RoundHalfEven(p.X), c.column);
  EXPECT_EQ(GetPixel(c.column, StartRow + 70), ProjectileColor);
  EXPECT_NE(GetPixel(c.column, StartRow + 71), ProjectileColor);  // where a double puts it
}

INSTANTIATE_TEST_SUITE_P(
    LevelShots, LevelShotTest,
    ::testing::Values(
        // 500/650 of a pixel a step: 375 steps take it 288.46 columns on from column 106.
        LevelShot{"Angle0Power500", 0, 500, 100, 300, 394},
        // At power 0 it only falls, from the muzzle 5 columns left of a tank aiming at 150.
        LevelShot{"Angle150Power0", std::numbers::pi_v<Real> * 5 / 6, 0, 100, 303, 95}),
    [](const ::testing::TestParamInfo<LevelShot>& shot) { return std::string(shot.param.name); });

}  // namespace
