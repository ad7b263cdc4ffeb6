// Projectile flight: the walls, the floor, the ground, the split at the top of the arc, the
// magnetic shields, the guidance keys, the pacing and the roll of a roller.
#include "shot/flight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "base/arithmetic.h"
#include "screen/keyboard.h"
#include "screen/timer.h"
#include "shot/shot_sequence.h"
#include "shot_fixture.h"

namespace {

using FlightTest = ShotFieldTest;

// Steps until the projectile hits; -1 when it is still flying after the limit.
int Fly(int j, int q, int limit) {
  for (int step = 1; step <= limit; ++step) {
    if (MoveProjectile(j, q)) return step;
  }
  return -1;
}

TEST_F(FlightTest, ShotStraightUpComesBackOntoTheShooter) {
  Tank(1, 320, 400);
  Projectile& p = Launch(320, 391, 0, -0.3);
  const int steps = Fly(1, 1, 2000);
  ASSERT_GT(steps, 0);
  EXPECT_EQ(p.Landed, 1);
  EXPECT_EQ(PastApex, 1);
  EXPECT_EQ(RoundHalfEven(p.X), 320);
  EXPECT_GE(RoundHalfEven(p.Y), 398);  // inside the shooter's hit box
  EXPECT_LE(RoundHalfEven(p.Y), 401);
  EXPECT_GT(steps, 600);  // 300 steps up, 300 down to the muzzle, then the last rows
  EXPECT_LT(steps, 630);
}

// The shooter's own shield leaves a rising projectile alone and only brakes it once it comes
// down; another tank's shield pushes from the first step.
TEST_F(FlightTest, ShooterShieldActsOnlyAfterTheApex) {
  struct Case {
    int shooter;
    bool pushedWhileRising;
  };
  for (const Case c : {Case{1, false}, Case{2, true}}) {
    SCOPED_TRACE(c.shooter);
    Players = 0;
    PastApex = 0;
    Tank(1, 320, 400, true);
    Tank(2, 100, 400);
    CurrentPlayer = static_cast<Int>(c.shooter);
    Projectile& p = Launch(320, 391, 0.002, -0.3);
    ASSERT_FALSE(MoveProjectile(1, 1));
    EXPECT_EQ(p.VY < -0.3 + 0.001 - 1e-9, c.pushedWhileRising);
    if (c.pushedWhileRising) continue;
    // Free flight up to the apex: the speed changes by gravity alone.
    int step = 1;
    while (PastApex == 0) {
      ASSERT_NEAR(p.VY, -0.3 + 0.001 * step, 1e-9) << step;
      ASSERT_FALSE(MoveProjectile(1, 1));
      ++step;
    }
    // In the step that passed the apex the shield already pushed it back upwards.
    EXPECT_LT(p.VY, 0);
  }
}

// Fired straight up over its own shield, a shot comes back down onto the shooter: with no
// sideways speed and no wind the shield cannot turn it aside, so it lets it fall as if there
// were no shield. Up for Power / 650 / 0.001 steps, as many down to the muzzle, then the six
// rows from the muzzle into the tank's box.
TEST_F(FlightTest, StraightUpOverTheShootersOwnShieldComesBackDown) {
  Ground(2, W - 2, 402);
  const Real pi = std::numbers::pi_v<Real>;
  Real fineSteps = pi / 4;
  for (int i = 0; i < 45; ++i) fineSteps += pi / 180;  // a hair past a quarter turn
  for (const Real angle : {pi / 2, fineSteps}) {
    for (const int power : {0, 100, 300}) {
      SCOPED_TRACE(testing::Message() << "power " << power << ", angle - pi/2 "
                                      << static_cast<double>(angle - pi / 2));
      Players = 0;
      Tank(1, 320, 400, true);
      PlayerTable[1].Angle = angle;
      PlayerTable[1].Power = static_cast<Int>(power);
      LaunchShot();
      PastApex = 0;
      const Projectile& p = ProjectileTable[1][1];
      EXPECT_EQ(p.Y, 391);
      const int steps = Fly(1, 1, MaxFlightSteps);
      ASSERT_GT(steps, 0) << "still in the air";
      EXPECT_EQ(PastApex, 1);
      EXPECT_EQ(RoundHalfEven(p.X), 320);
      EXPECT_EQ(RoundHalfEven(p.Y), 398);  // the top row of the shooter's box
      const int there = 2 * power * 1000 / 650;
      EXPECT_GE(steps, there);
      EXPECT_LE(steps, there + 120);  // six rows from a standstill take 110 steps
    }
  }
}

// Shots just off the vertical are turned back upwards by the shooter's own shield, drift out
// of its cone and land beside the tank. Their paths are pinned as they flew before a straight
// shot was let through the shield: the steps, the pixels they passed (how many, and a hash of
// the sequence) and where they ended.
struct PinnedFlight {
  int degrees, power;
  int steps, pixels;
  unsigned long long hash;
  int endX, endY;
};

TEST_F(FlightTest, ShotsJustOffTheVerticalFlyAsTheyAlwaysHave) {
  const PinnedFlight flights[] = {
      {85, 100, 2466, 262, 0x47f38ccac68b2d0full, 354, 402},
      {85, 300, 1154, 264, 0x741a71c15d9f0ca0ull, 367, 402},
      {85, 600, 1236, 792, 0xc57b249c43d00f64ull, 420, 402},
      {89, 100, 4383, 234, 0x8d4d7185cba1138dull, 332, 402},
      {89, 300, 1959, 238, 0x757b61c460a791d7ull, 336, 402},
      {89, 600, 1246, 761, 0x7a39be69542997daull, 340, 402},
      {91, 300, 1959, 238, 0xb3a6511daadab1d7ull, 304, 402},
      {95, 300, 1154, 264, 0xb952619eda56cca0ull, 273, 402},
  };
  Ground(2, W - 2, 402);
  for (const PinnedFlight& f : flights) {
    SCOPED_TRACE(testing::Message() << f.degrees << " degrees, power " << f.power);
    Players = 0;
    Tank(1, 320, 400, true);
    PlayerTable[1].Angle = f.degrees * std::numbers::pi / 180;
    PlayerTable[1].Power = static_cast<Int>(f.power);
    LaunchShot();
    PastApex = 0;
    const Projectile& p = ProjectileTable[1][1];
    unsigned long long hash = 1469598103934665603ull;  // FNV-style, over the pixels passed
    int lastX = -1, lastY = -1, pixels = 0, steps = 0;
    bool hit = false;
    while (!hit && steps < 100000) {
      hit = MoveProjectile(1, 1);
      ++steps;
      const int x = RoundHalfEven(p.X), y = RoundHalfEven(p.Y);
      if (x == lastX && y == lastY) continue;
      hash = (hash ^ static_cast<unsigned>(x * 4096 + y)) * 1099511628211ull;
      ++pixels;
      lastX = x;
      lastY = y;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(steps, f.steps);
    EXPECT_EQ(pixels, f.pixels);
    EXPECT_EQ(hash, f.hash);
    EXPECT_EQ(lastX, f.endX);
    EXPECT_EQ(lastY, f.endY);
  }
}

TEST_F(FlightTest, WallsFloorAndCeilingBounceAMissileAndStopANitro) {
  SoundOn = 1;  // the bounce beeps: 2 ms of tone on the clock
  struct Case {
    const char* where;
    double x, y, vx, vy;
    double bouncedX, bouncedY, bouncedVX, bouncedVY;
    double stoppedX, stoppedY;
  };
  const Case cases[] = {
      {"right wall", 636.5, 200, 1.0, -0.001, 635.6, 200, -0.9, 0, 637.5, 200},
      {"left wall", 2.5, 200, -1.0, -0.001, 3.4, 200, 0.9, 0, 1.5, 200},
      {"floor", 300, 459.5, 0, 0.999, 300, 459.0, 0, -0.5, 300, 460.5},
      {"ceiling", 300, 19.5, 0, -1.001, 300, 20.4, 0, 0.9, 300, 18.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    WeaponTable[1].class_ = ClassMissile;
    Projectile& p = Launch(c.x, c.y, c.vx, c.vy);
    const auto start = Milliseconds();
    EXPECT_FALSE(MoveProjectile(1, 1));
    EXPECT_EQ(Milliseconds() - start, 4u);  // the beep and the 2 ms of the step
    EXPECT_NEAR(p.VX, c.bouncedVX, 1e-12);
    EXPECT_NEAR(p.VY, c.bouncedVY, 1e-12);
    EXPECT_NEAR(p.X, c.bouncedX, 1e-12);
    EXPECT_NEAR(p.Y, c.bouncedY, 1e-12);

    WeaponTable[1].class_ = ClassNitro;
    Projectile& n = Launch(c.x, c.y, c.vx, c.vy);
    EXPECT_TRUE(MoveProjectile(1, 1));
    EXPECT_EQ(n.Landed, 1);
    EXPECT_NEAR(n.X, c.stoppedX, 1e-12);  // a stopped nitro still makes its move
    EXPECT_NEAR(n.Y, c.stoppedY, 1e-12);
  }
}

TEST_F(FlightTest, ASlowProjectileComesToRestOnTheFloor) {
  // About to cross the floor row slowly: it stops where it is, without ground under it.
  Projectile& p = Launch(300, 459.92, 0, 0.049);
  EXPECT_TRUE(MoveProjectile(1, 1));
  EXPECT_NEAR(p.Y, 459.97, 1e-12);

  // Dropped from above it bounces, halving its speed each time, until it lies there.
  Projectile& d = Launch(300, 400, 0, 0);
  EXPECT_GT(Fly(1, 1, 20000), 0);
  EXPECT_LT(std::abs(d.VY), 0.08);
  EXPECT_GE(d.Y, H - 20);
  EXPECT_LE(d.Y + d.VY, H - 19 + 0.08);
}

TEST_F(FlightTest, ImpactFuseStopsAtTheFirstGroundPixel) {
  Ground(300, 400, 300);
  Projectile& p = Launch(290, 300, 1.0, -0.001);
  const int steps = Fly(1, 1, 100);
  EXPECT_EQ(steps, 10);  // x 291 ... 300
  EXPECT_EQ(RoundHalfEven(p.X), 300);
  EXPECT_EQ(SettleFlags[300], 1);
  EXPECT_EQ(GetPixel(300, 300), 210);
}

// Each step that ends on a ground pixel brakes it; a step that stays on the pixel it has just
// dug out (its trail made that sky) does not.
TEST_F(FlightTest, BurrowingSlowsByThreeTenthsOnEveryNewGroundPixel) {
  WeaponTable[1].exponimp = 0;
  Ground(300, 400, 300);
  Projectile& p = Launch(299, 301, 1.0, -0.001);
  double vx = 1.0, vy = -0.001;
  int lastX = 299, lastY = 301, steps = 0, braked = 0;
  bool hit = false;
  while (!hit && steps < 200) {
    hit = MoveProjectile(1, 1);
    ++steps;
    vy += 0.001;
    const int x = RoundHalfEven(p.X), y = RoundHalfEven(p.Y);
    if (x != lastX || y != lastY) {
      vx *= 0.7;
      vy *= 0.7;
      ++braked;
      EXPECT_EQ(SettleFlags[x], 1) << x;
    }
    ASSERT_NEAR(p.VX, vx, 1e-12) << steps;
    ASSERT_NEAR(p.VY, vy, 1e-12) << steps;
    lastX = x;
    lastY = y;
  }
  EXPECT_TRUE(hit);
  EXPECT_EQ(braked, 8);  // 0.7^8 is the first power below 0.08
  EXPECT_LT(std::abs(p.VX), 0.08);
  EXPECT_LT(std::abs(p.VY), 0.08);
  // The tunnel behind it is sky again (no tracers), the projectile in the ground at its end.
  EXPECT_EQ(GetPixel(300, 301), 1);
  EXPECT_EQ(GetPixel(RoundHalfEven(p.X), RoundHalfEven(p.Y)), 210);
  EXPECT_TRUE(GetPixel(RoundHalfEven(p.X) + 1, RoundHalfEven(p.Y)) == 90 ||
              GetPixel(RoundHalfEven(p.X) + 1, RoundHalfEven(p.Y)) == 48);
}

TEST_F(FlightTest, BurrowingCarriesAProjectileThroughANarrowHill) {
  WeaponTable[1].exponimp = 0;
  Ground(300, 302, 250);
  Projectile& p = Launch(295, 300, 1.5, -0.001);
  EXPECT_EQ(Fly(1, 1, 60), -1);
  // Three steps end on a new ground pixel (x 300, 301, 302), each braking it; then it flies on
  // out of the far side.
  EXPECT_NEAR(p.VX, 1.5 * std::pow(0.7, 3), 1e-9);
  EXPECT_GT(p.X, 305);
  for (int x = 300; x <= 302; ++x) EXPECT_EQ(SettleFlags[x], 1) << x;
  EXPECT_EQ(SettleFlags[303], 0);
}

TEST_F(FlightTest, TrailColour) {
  struct Case {
    Flag tracers, asTank;
    int colour;
  };
  for (const Case c : {Case{0, 0, 1}, Case{0, 1, 1}, Case{1, 0, 43}, Case{1, 1, 185}}) {
    Tracers = c.tracers;
    TraceColAsTank = c.asTank;
    Tank(1, 100, 400);
    Launch(300, 200, 1.0, -0.001);
    ASSERT_FALSE(MoveProjectile(1, 1));
    EXPECT_EQ(GetPixel(301, 200), 210);
    ASSERT_FALSE(MoveProjectile(1, 1));
    EXPECT_EQ(GetPixel(301, 200), c.colour) << int(c.tracers) << int(c.asTank);
    EXPECT_EQ(GetPixel(302, 200), 210);
  }
}

TEST_F(FlightTest, ThreeWaySplitAtTheTopOfTheArc) {
  WeaponTable[1].shots = 3;
  Projectile& p = Launch(300, 200, 0.6, -0.0025);
  ASSERT_FALSE(MoveProjectile(1, 1));
  ASSERT_FALSE(MoveProjectile(1, 1));
  EXPECT_EQ(ShotProjectiles, 1) << "still rising";
  EXPECT_EQ(SplitDone, 0);
  ASSERT_FALSE(MoveProjectile(1, 1));  // VY becomes positive here
  EXPECT_GT(p.VY, 0);
  EXPECT_EQ(PastApex, 1);
  EXPECT_EQ(SplitDone, 1);
  ASSERT_EQ(ShotProjectiles, 3);
  const double share[] = {0, 1.0, 1.0 / 3, 2.0 / 3};
  for (int i = 2; i <= 3; ++i) {
    const Projectile& part = ProjectileTable[i][1];
    EXPECT_DOUBLE_EQ(part.VX, share[i] * p.VX) << i;
    EXPECT_EQ(part.VY, p.VY);
    EXPECT_EQ(part.X, p.X);
    EXPECT_EQ(part.Y, p.Y);
    EXPECT_EQ(part.Landed, 0);
  }
  EXPECT_DOUBLE_EQ(p.VX, 0.6);
  // One split a shot.
  ProjectileTable[2][1].VX = 99;
  ASSERT_FALSE(MoveProjectile(1, 1));
  EXPECT_EQ(ProjectileTable[2][1].VX, 99);
}

TEST_F(FlightTest, NoSplitOnceSplitDoneIsSet) {
  WeaponTable[1].class_ = ClassMultishot;
  WeaponTable[1].shots = 3;
  SplitDone = 1;
  Launch(300, 200, 0.6, 0.5);
  ASSERT_FALSE(MoveProjectile(1, 1));
  EXPECT_EQ(ShotProjectiles, 1);
}

class GuidanceTest : public ShotFieldTest {
 protected:
  void SetUp() override {
    ShotFieldTest::SetUp();
    WeaponTable[1].class_ = ClassGuiding;
    WeaponTable[1].shots = 5;
    GuideRate = 5;
    GuideFuel = 50.0;
    SplitDone = 1;
  }
};

TEST_F(GuidanceTest, OneKeyTurnsByTheRateInHundredthsOfARadian) {
  struct Case {
    unsigned char key;
    double theta;
  };
  for (const Case c : {Case{'K', 0.05}, Case{'M', -0.05}}) {
    GuideFuel = 50.0;
    Projectile& p = Launch(300, 200, 0.8, -0.4);
    TypeKeys(std::string(1, static_cast<char>(c.key)));
    SteerProjectile(1, 1);
    const double vx = std::cos(c.theta) * 0.8 + std::sin(c.theta) * -0.4;
    const double vy = -std::sin(c.theta) * vx + std::cos(c.theta) * -0.4;  // with the new VX
    EXPECT_NEAR(p.VX, vx, 1e-12) << c.key;
    EXPECT_NEAR(p.VY, vy, 1e-12) << c.key;
    EXPECT_DOUBLE_EQ(GuideFuel, 49.5);
    EXPECT_EQ(LastKey, 0);
    EXPECT_FALSE(KeyPressed());
  }
}

TEST_F(GuidanceTest, AnArrowKeyTakesTwoStepsAndBurnsFuelAsItFlies) {
  Projectile& p = Launch(300, 200, 1.0, -0.001);
  TypeExtended(ScanLeft);
  ASSERT_FALSE(MoveProjectile(1, 1));  // reads the 0 of the arrow: no turn
  EXPECT_NEAR(p.VY, 0, 1e-15);
  EXPECT_DOUBLE_EQ(GuideFuel, 50.0 - 0.025);
  ASSERT_FALSE(MoveProjectile(1, 1));  // reads the K: a turn upwards
  EXPECT_LT(p.VY, -0.04);
  EXPECT_NEAR(GuideFuel, 50.0 - 0.5 - 2 * 0.025, 1e-12);
  EXPECT_FALSE(KeyPressed());
}

TEST_F(GuidanceTest, KeysAreReadAndIgnoredWithoutFuel) {
  struct Case {
    double fuel, after;
    bool turns;
  };
  // The last press is taken while any fuel is left, even if it goes below zero.
  for (const Case c : {Case{0.2, -0.3, true}, Case{0.0, 0.0, false}, Case{-0.3, -0.3, false}}) {
    GuideFuel = c.fuel;
    Projectile& p = Launch(300, 200, 1.0, 0.0);
    TypeKeys("Mx");
    SteerProjectile(1, 1);
    EXPECT_EQ(p.VX != 1.0, c.turns) << c.fuel;
    EXPECT_DOUBLE_EQ(GuideFuel, c.after);
    SteerProjectile(1, 1);  // any other key is taken and does nothing
    EXPECT_DOUBLE_EQ(GuideFuel, c.after);
    EXPECT_FALSE(KeyPressed());
  }
}

TEST_F(FlightTest, KeysPressedDuringAnUnguidedFlightAreConsumed) {
  Projectile& p = Launch(300, 200, 1.0, -0.001);
  TypeKeys("KM");
  ASSERT_FALSE(MoveProjectile(1, 1));
  ASSERT_FALSE(MoveProjectile(1, 1));
  EXPECT_FALSE(KeyPressed());
  EXPECT_DOUBLE_EQ(p.VX, 1.0);
}

TEST_F(FlightTest, StepPacing) {
  struct Case {
    Int projectiles, impacts;
    Flag fast;
    unsigned perStep;
  };
  const Case cases[] = {
      {1, 0, 0, 2}, {1, 0, 1, 1}, {2, 0, 0, 2}, {2, 0, 1, 1},
      {3, 0, 0, 1}, {3, 1, 0, 2}, {5, 2, 0, 1}, {5, 3, 1, 1},
  };
  Gravity = 0;
  for (const Case& c : cases) {
    ShotProjectiles = c.projectiles;
    ShotImpacts = c.impacts;
    FastShot = c.fast;
    Launch(100, 200, 0.5, 0);
    const auto start = Milliseconds();
    for (int i = 0; i < 100; ++i) ASSERT_FALSE(MoveProjectile(1, 1));
    EXPECT_EQ(Milliseconds() - start, 100 * c.perStep)
        << c.projectiles << " flying, " << c.impacts << " hit, fast " << int(c.fast);
  }
}

// Inside the cone the shield pushes anything that moves sideways or is carried by the wind; a
// projectile falling straight down in still air passes.
TEST_F(FlightTest, MagShieldLetsAStraightFallThroughInStillAir) {
  Tank(2, 300, 400, true);
  struct Case {
    Real vx, wind;
    bool pushed;
  };
  const Case cases[] = {
      {0, 0, false},    {1e-16, 0, false}, {-1e-16, 0, false}, {1e-7, 0, true},
      {-1e-7, 0, true}, {0, 1e-5, true},   {0, -2e-4, true},
  };
  for (const Case& c : cases) {
    WindAccel = c.wind;
    Projectile& p = Launch(300, 390, c.vx, 0.2);
    DeflectByMagShield(2, 1, 1);
    const Real fall = Real(0.2);
    const Real pushed = fall - ((std::abs(c.vx) + fall) / 500 + 0.001L);
    EXPECT_EQ(p.VY, c.pushed ? pushed : fall)
        << "vx " << static_cast<double>(c.vx) << ", wind " << static_cast<double>(c.wind);
  }
}

TEST_F(FlightTest, MagShieldConeAndPush) {
  Tank(2, 300, 400, true);
  struct Case {
    double x, y;
    bool pushed;
  };
  const Case cases[] = {
      {300, 390, true},   {304.9, 390, true}, {305.1, 390, false}, {300, 400, false},
      {300, 300.5, true}, {300, 300, false},  {251.5, 302, true},  {251, 302, false},
  };
  for (const Case& c : cases) {
    Projectile& p = Launch(c.x, c.y, 0.3, 0.2);
    DeflectByMagShield(2, 1, 1);
    EXPECT_DOUBLE_EQ(p.VY, c.pushed ? 0.2 - (0.5 / 500 + 0.001) : 0.2) << c.x << "," << c.y;
    EXPECT_EQ(p.VX, 0.3);
  }
}

class RollTest : public ShotFieldTest {
 protected:
  void SetUp() override {
    ShotFieldTest::SetUp();
    WeaponTable[1].class_ = ClassRoller;
  }
  template <class F>
  void Surface(F&& height) {
    for (int x = 0; x <= W - 2; ++x) LandHeight[x] = static_cast<Int>(height(x));
  }
  // Rolls a roller landed at column x; the final column and the time it took.
  std::pair<int, unsigned> Roll(int x) {
    Projectile& p = Launch(x, LandHeight[x] - 1, 0.1, 0.3);
    PutPixel(x, LandHeight[x] - 1, 210);
    const auto start = Milliseconds();
    RollProjectile(1, 1);
    return {RoundHalfEven(p.X), Milliseconds() - start};
  }
};

TEST_F(RollTest, WhereARollerStops) {
  struct Case {
    const char* what;
    int (*height)(int);
    int from, to;
  };
  const Case cases[] = {
      {"valley bottom", [](int x) { return 400 - std::abs(x - 300); }, 300, 300},
      {"on a peak", [](int x) { return 300 + std::abs(x - 300); }, 300, 300},
      {"long flat stretch", [](int) { return 300; }, 300, 300},
      {"down into a valley", [](int x) { return 400 - std::abs(x - 300); }, 250, 300},
      {"up the other way", [](int x) { return 400 - std::abs(x - 300); }, 340, 300},
      // After a step down it runs on over the flat until the step is out of its sight.
      {"over a step", [](int x) { return x < 330 ? 300 : 310; }, 320, 349},
      {"down to the right edge", [](int x) { return 100 + x / 2; }, 600, 637},
      {"down to the left edge", [](int x) { return 440 - x / 2; }, 30, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Surface(c.height);
    auto [end, ms] = Roll(c.from);
    EXPECT_EQ(end, c.to);
    const int moved = std::abs(c.to - c.from);
    EXPECT_EQ(ms, 10u * static_cast<unsigned>(moved + 1));  // 10 ms a column, and the last look
    const Projectile& p = ProjectileTable[1][1];
    EXPECT_EQ(p.Y, LandHeight[c.to] - 1);
    // Its landing pixel is erased; a roller that moved is drawn where it stopped.
    if (moved > 0) {
      EXPECT_EQ(GetPixel(c.from, LandHeight[c.from] - 1), 1);
      EXPECT_EQ(GetPixel(c.to, LandHeight[c.to] - 1), 210);
    } else {
      EXPECT_EQ(GetPixel(c.to, LandHeight[c.to] - 1), 1);
    }
    PutPixel(c.to, LandHeight[c.to] - 1, 1);
  }
}

TEST_F(RollTest, StopsOneColumnIntoATank) {
  Surface([](int x) { return 300 + x / 10; });
  Tank(1, 300, LandHeight[300] - 1);
  EXPECT_EQ(Roll(250).first, 298);  // reaches the box at 297, then makes that one move

  // A roller that lands in a tank's box does not roll at all.
  EXPECT_EQ(Roll(302).first, 302);
}

// ---- The edges of the tanks' hit boxes ----

// A projectile in flight hits a tank in the columns X-4 ... X+4 and the rows Y-2 ... Y+1 of the
// tank, its own position rounded half to even; one pixel further out it flies on.
TEST_F(FlightTest, FlyingHitBoxIsNineColumnsByFourRows) {
  struct Case {
    double dx, dy;
    bool hits;
  };
  const Case cases[] = {
      {-4, -2, true},
      {4, -2, true},
      {-4, 1, true},
      {4, 1, true},
      {0, 0, true},
      {-5, 0, false},
      {5, 0, false},
      {0, -3, false},
      {0, 2, false},
      {4, 2, false},
      {-5, -2, false},
      {5, 1, false},
      {-4, -3, false},
      {4.5, 0, true},    // 324.5 rounds to the even
                         // 324
      {-5.5, 0, false},  // 314.5 rounds to the even 314
      {0, 1.5, false},   // 301.5 rounds to 302
      {0, -2.5, true},   // 297.5 rounds to 298
  };
  Tank(1, 100, 420);
  Tank(2, 320, 300);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dx " << c.dx << ", dy " << c.dy);
    // Gravity brings the speed to 0 in the step, so the projectile stays where it is put.
    Projectile& p = Launch(320 + c.dx, 300 + c.dy, 0, -Gravity);
    EXPECT_EQ(MoveProjectile(1, 1), c.hits);
    EXPECT_EQ(p.Landed, c.hits ? 1 : 0);
    EXPECT_EQ(p.X, 320 + c.dx);
    EXPECT_EQ(p.Y, 300 + c.dy);
  }
}

// A roller that comes to rest in a tank's box, columns X-3 ... X+3 and rows Y-1 ... Y+2 of the
// tank, explodes where it is; one pixel further out it starts to roll. The tank floats well
// above the ground, so only the landing point can be in its box.
TEST_F(RollTest, RollerHitBoxIsSevenColumnsByFourRows) {
  struct Case {
    int dx, dy;
    bool inBox;
  };
  const Case cases[] = {
      {-3, -1, true},  {3, -1, true}, {-3, 2, true},   {3, 2, true},  {0, 0, true},
      {-4, 0, false},  {4, 0, false}, {0, -2, false},  {0, 3, false}, {3, 3, false},
      {-4, -1, false}, {4, 2, false}, {-3, -2, false},
  };
  Surface([](int x) { return 300 + x / 4; });  // downhill to the right all the way
  Tank(1, 100, 100);
  Tank(2, 320, 300);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dx " << c.dx << ", dy " << c.dy);
    Projectile& p = Launch(320 + c.dx, 300 + c.dy, 0.1, 0.3);
    RollProjectile(1, 1);
    if (c.inBox) {
      EXPECT_EQ(p.X, 320 + c.dx);
    } else {
      EXPECT_GT(p.X, 320 + c.dx + 100);  // away down the slope
    }
    EXPECT_EQ(p.Y, LandHeight[RoundHalfEven(p.X)] - 1);
    SetFillStyle(SolidFill, 1);
    Bar(0, 0, W, H);
  }
}

}  // namespace
