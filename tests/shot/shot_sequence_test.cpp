// The shot sequence on its own: launch, leaps, passes, the damage bookkeeping, the ammunition and
// the turn order. The flight and the damage are stood in by small fakes, so that every test sees
// exactly what the shot asked of them.
#include "shot/shot_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "base/game_state.h"
#include "screen/graphics.h"
#include "screen/random.h"
#include "shot/projectile.h"
#include "support.h"

namespace {

using Record = std::pair<int, int>;  // [j, q]

// One recorded call of the damage step. EvaluateDamage calls it once for each living tank in table
// order, so the index in fake.applied is the place in that order, not the tank number: with three
// living tanks, applied[1] belongs to tank 2.
struct ApplyCall {
  int t, blast, fall, headshots;
};

// What the stand-ins do and what they saw.
struct Fakes {
  int stepsToLand[MaxProjectiles + 1] = {};  // steps of each projectile in every leap, 1 if 0
  // Counted per record, not per projectile, so each leap starts again from zero and stepsToLand
  // holds anew in every leap.
  int steps[MaxProjectiles + 1][MaxLeaps + 1] = {};
  // Zero means not set: the record then keeps its position when it lands. Column 0 therefore
  // cannot be asked for, and landY is read only where landX is not zero.
  int landX[MaxProjectiles + 1][MaxLeaps + 1] = {};  // where the record comes down, when set
  int landY[MaxProjectiles + 1][MaxLeaps + 1] = {};
  int splitLeap = 0;  // projectile 1 splits at its first step of this leap
  std::vector<Record> moves;
  std::vector<Record> impacts;
  std::vector<std::string> events;
  // Damage to tank t from an explosion at (x, y). The shot reads -1 as a direct hit and works out
  // that damage itself from the weapon; 0 means the explosion did not reach the tank.
  std::function<int(int, int, int)> blast = [](int, int, int) { return 0; };
  int fall[MaxPlayers + 1] = {};
  std::vector<ApplyCall> applied;
};
// The fakes are free functions and share their state through this one object. SetUp replaces it,
// so counts and settings do not leak from one test into the next.
Fakes fake;

// Returns true in the step in which the projectile hits, as the sequence expects of a move. With
// stepsToLand 3 the first two calls return false and the third places the record, marks it landed
// and returns true.
bool FakeMove(int j, int q) {
  fake.moves.push_back({j, q});
  fake.events.push_back("move");
  Projectile& r = ProjectileTable[j][q];
  const int n = ++fake.steps[j][q];
  // The split happens before the landing below, so the parts are copies of a record still in the
  // air, and their own step counts start at zero. SplitDone keeps a later leap from splitting
  // again. With shots = 3, records 2 and 3 of this leap are filled and ShotProjectiles becomes 3
  // in the middle of a pass.
  if (j == 1 && q == fake.splitLeap && n == 1 && SplitDone == 0) {
    const int parts = WeaponTable[CurrentWeapon].shots;
    ShotProjectiles = static_cast<Int>(parts);
    for (int i = 2; i <= parts; ++i) ProjectileTable[i][q] = r;
    SplitDone = 1;
  }
  const int needed = fake.stepsToLand[j] > 0 ? fake.stepsToLand[j] : 1;
  if (n < needed) return false;
  if (fake.landX[j][q] != 0) {
    r.X = fake.landX[j][q];
    r.Y = fake.landY[j][q];
  }
  r.Landed = 1;
  return true;
}

void FakeImpact(int j, int q) {
  fake.impacts.push_back({j, q});
  fake.events.push_back("impact");
}

void FakeSettle() { fake.events.push_back("settle"); }

// Logs its call so that a test can check that no damage is worked out before the ground has
// settled. The result is cut to 16 bits, so a test's damage has to fit in them.
std::int16_t FakeBlast(int t, int x, int y) {
  fake.events.push_back("blast");
  return static_cast<std::int16_t>(fake.blast(t, x, y));
}

std::int16_t FakeFall(int t, int) { return static_cast<std::int16_t>(fake.fall[t]); }

// Takes everything off MaxPower and leaves armour and shields out. It must also lower TanksAlive,
// because the tests check that count and the places that go with it. A tank of 100 hit for 500
// ends at -400 and is counted out once.
void FakeApply(int t, int blast, int fall, int headshots) {
  fake.applied.push_back({t, blast, fall, headshots});
  PlayerRecord& p = PlayerTable[t];
  p.MaxPower = static_cast<Int>(p.MaxPower - blast - fall);
  if (p.MaxPower < 1) TanksAlive = static_cast<Byte>(TanksAlive - 1);
}

class ShotTest : public GameTest {
 protected:
  TempDir dir;  // no pictures: the status bars are plain

  void SetUp() override {
    GameTest::SetUp();
    OpenScreen(2);
    fake = Fakes{};
    // Burst is not replaced here; a test that lets a flight run out of steps sets its own.
    ShotPieces.Move = FakeMove;
    ShotPieces.Impact = FakeImpact;
    ShotPieces.Settle = FakeSettle;
    ShotPieces.Blast = FakeBlast;
    ShotPieces.Fall = FakeFall;
    ShotPieces.Apply = FakeApply;
    for (int x = 0; x < MaxColumns; ++x) LandHeight[x] = 420;
    LandColor = 90;
    LandEdgeColor = 48;
  }
  void TearDown() override {
    // ShotPieces is global, so the default steps are put back here; otherwise the fakes would
    // still be in place for whatever test runs next in the same process.
    ShotPieces = ShotSteps{};
    GameTest::TearDown();
  }

  // n living tanks 60 columns apart, each with the unlimited weapon 1 in slot 1.
  void Tanks(int n) {
    // The count of -1 in slot 1 is never used up, so a test may fire again and again without
    // losing its weapon. Making tank 1 the current player also lets a test call this again between
    // two shots.
    Players = static_cast<Int>(n);
    TanksAlive = static_cast<Byte>(n);
    for (int t = 1; t <= n; ++t) {
      PlayerRecord& p = PlayerTable[t];
      p.MaxPower = 1000;
      p.Power = 500;
      p.Angle = std::numbers::pi / 4;
      p.X = static_cast<Int>(60 * t);
      p.Y = 418;
      p.Color = static_cast<Int>(180 + t);
      p.Inventory[1] = {-1, 1};
      p.SlotCount = 1;
      p.SelectedSlot = 1;
      p.RoundStats.Place = 1;
    }
    CurrentPlayer = 1;
  }

  // Weapon 1 of the shooter, of the class with its numbers.
  void Arm(Byte weaponClass, int shots = 1, int leaps = 1, int dam = 20) {
    WeaponRecord& w = WeaponTable[1];
    w.class_ = weaponClass;
    w.shots = static_cast<Int>(shots);
    w.leaps = static_cast<Int>(leaps);
    w.dam = static_cast<Int>(dam);
    w.name = "Test";
    CurrentWeapon = 1;
  }

  // A shot of n projectiles and l leaps that has come down at the given points.
  static void Landed(int n, int l, std::vector<std::pair<int, int>> points) {
    // Sets up by hand what a flight would leave, so that EvaluateDamage can run without
    // LaunchShot. Points are taken leap by leap and, within a leap, projectile by projectile: for
    // n = 2 and l = 2 they are [1, 1], [2, 1], [1, 2], [2, 2]. Too few points throw from at().
    // FirstLeap is 1 for all, so each of these records counts as flown, and each starts as a miss
    // until the damage pass finds a hit.
    ShotProjectiles = static_cast<Int>(n);
    ShotLeaps = static_cast<Int>(l);
    for (int j = 1; j <= MaxProjectiles; ++j) FirstLeap[j] = 1;
    std::size_t k = 0;
    for (int q = 1; q <= l; ++q) {
      for (int j = 1; j <= n; ++j) {
        Projectile& r = ProjectileTable[j][q];
        r = Projectile{};
        r.X = points.at(k).first;
        r.Y = points.at(k).second;
        r.Landed = 1;
        r.Missed = 1;
        ++k;
      }
    }
  }

  static int Speed(const Projectile& r) {
    return static_cast<int>(std::lround(std::hypot(r.VX, r.VY) * 100));
  }
};

// ---- Launch ----

struct SetUpCase {
  // The class, shots and leaps go into the weapon; the other fields are what the launch must leave
  // in the globals.
  Byte weaponClass;
  int shots, leaps;
  int projectiles, shotLeaps, splitDone, guideRate;
  double guideFuel;
};

// The classes by their words in the weapon list.
const char* const ClassWord[] = {"Missile",   "Roller",   "Leap",   "Nitro",
                                 "Multishot", "Piercing", "Guiding"};

class ShotSetUpTest : public ShotTest, public ::testing::WithParamInterface<SetUpCase> {};

TEST_P(ShotSetUpTest, GlobalsFollowTheClass) {
  const SetUpCase c = GetParam();
  Tanks(2);
  Arm(c.weaponClass, c.shots, c.leaps);
  // Values no launch would set by itself. They show that the fuel is cleared for every class but
  // the guided one, while the rate is left alone unless the class is guided, where it comes from
  // the weapon's shots.
  GuideRate = 77;
  GuideFuel = 3.0;
  Wind = -15;
  PlayerTable[1].Power = 325;
  const Real speed = LaunchShot();
  // Speed is power over 650: 325 / 650 = 0.5.
  EXPECT_DOUBLE_EQ(speed, 0.5);
  EXPECT_EQ(ShotProjectiles, c.projectiles);
  EXPECT_EQ(ShotLeaps, c.shotLeaps);
  EXPECT_EQ(SplitDone, c.splitDone);
  EXPECT_EQ(GuideRate, c.guideRate);
  EXPECT_DOUBLE_EQ(GuideFuel, c.guideFuel);
  // The nearest 80-bit reals, not 64-bit constants widened: those differ in the last bits.
  EXPECT_EQ(Gravity, 0.001L);
  // Wind is scaled by 1/100000: -15 becomes -0.00015.
  EXPECT_EQ(WindAccel, -0.00015L);
}

// The shots number means something else in each class: projectiles at launch for a multishot, the
// turning rate for a guided missile, and parts of a later split for a missile, which therefore
// still leaves as one. Multishot and guided shots start with SplitDone set, so they can never
// split in flight.
INSTANTIATE_TEST_SUITE_P(Classes, ShotSetUpTest,
                         ::testing::Values(SetUpCase{ClassMissile, 3, 4, 1, 1, 0, 77,
                                                     0.0},  // splits later, no leaps
                                           SetUpCase{ClassRoller, 1, 4, 1, 1, 0, 77, 0.0},
                                           SetUpCase{ClassLeap, 2, 3, 1, 3, 0, 77, 0.0},
                                           SetUpCase{ClassNitro, 1, 1, 1, 1, 0, 77, 0.0},
                                           SetUpCase{ClassMultishot, 5, 2, 5, 1, 1, 77, 0.0},
                                           SetUpCase{ClassPiercing, 1, 1, 1, 1, 0, 77, 0.0},
                                           SetUpCase{ClassGuiding, 5, 1, 1, 1, 1, 5, 50.0}),
                         [](const auto& i) { return std::string(ClassWord[i.param.weaponClass]); });

TEST_F(ShotTest, MultishotLeavesOnOneLineEachSlowerThanTheLast) {
  Tanks(2);
  Arm(ClassMultishot, 5);
  PlayerTable[1].Power = 650;
  PlayerTable[1].Angle = 1.0;
  PlayerTable[1].X = 100;
  PlayerTable[1].Y = 300;
  // Leftovers of an earlier shot, already landed and counted as hits. The launch has to overwrite
  // every field of them.
  for (int j = 1; j <= 5; ++j) ProjectileTable[j][1] = Projectile{1, 2, 3, 4, 1, 0};
  LaunchShot();
  // Power 650 gives speed 1, and each projectile after the first is 0.04 slower, down to 1 - 4 *
  // 0.04 = 0.84 for the fifth.
  const double expected[] = {1.00, 0.96, 0.92, 0.88, 0.84};
  for (int j = 1; j <= 5; ++j) {
    const Projectile& r = ProjectileTable[j][1];
    SCOPED_TRACE(j);
    // 6 cos 1 = 3.24 and 6 sin 1 = 5.05: one pixel beyond the cannon's tip.
    EXPECT_EQ(r.X, 103);
    EXPECT_EQ(r.Y, 300 - 5 - 3);
    EXPECT_NEAR(r.VX, std::cos(1.0) * expected[j - 1], 1e-12);
    EXPECT_NEAR(r.VY, -std::sin(1.0) * expected[j - 1], 1e-12);
    EXPECT_EQ(r.Landed, 0);
    EXPECT_EQ(r.Missed, 1);
  }
}

TEST_F(ShotTest, MuzzleIsOnePixelBeyondTheCannon) {
  Tanks(2);
  Arm(ClassMissile);
  struct Case {
    double angle;
    int x, y;
  };
  // The tank stands at (60, 418).
  for (Case c : {Case{0.0, 66, 415}, Case{std::numbers::pi / 4, 64, 411},
                 Case{std::numbers::pi / 2, 60, 409}, Case{std::numbers::pi, 54, 415}}) {
    // The barrel turns about a point three rows above the tank's Y, and the muzzle is six pixels
    // from it, rounded. At 45 degrees 6 * 0.707 = 4.24 gives 4, so x = 60 + 4 = 64 and y = 418 - 3
    // - 4 = 411.
    PlayerTable[1].Angle = c.angle;
    LaunchShot();
    EXPECT_EQ(ProjectileTable[1][1].X, c.x) << c.angle;
    EXPECT_EQ(ProjectileTable[1][1].Y, c.y) << c.angle;
  }
}

struct NitroCase {
  Byte weaponClass;
  int dam, power;
  bool ignites;
};

class NitroTest : public ShotTest, public ::testing::WithParamInterface<NitroCase> {};

// The charge is the launch speed times the weapon's dam, and it must be more than 25. Power 500
// with dam 40 gives 500 / 650 * 40 = 30.8 and ignites. The missile's product would be far above
// the limit, but only the nitro class ignites.
TEST_P(NitroTest, StrongChargeGoesOffAtTheMuzzle) {
  const NitroCase c = GetParam();
  Tanks(2);
  Arm(c.weaponClass, 1, 1, c.dam);
  PlayerTable[1].Power = static_cast<Int>(c.power);
  const Real speed = LaunchShot();
  EXPECT_EQ(NitroIgnites(speed), c.ignites);
}

INSTANTIATE_TEST_SUITE_P(Charges, NitroTest,
                         ::testing::Values(NitroCase{ClassNitro, 40, 500, true},   // 30.8
                                           NitroCase{ClassNitro, 40, 400, false},  // 24.6
                                           NitroCase{ClassNitro, 26, 650, true},   // 26
                                           NitroCase{ClassNitro, 25, 650, false},  // 25, not more
                                           NitroCase{ClassMissile, 90, 1000, false}),
                         [](const auto& i) {
                           const NitroCase& c = i.param;
                           return CaseNameOf(ClassWord[c.weaponClass], "Dam", c.dam, "Power",
                                             c.power);
                         });

TEST_F(ShotTest, IgnitedNitroExplodesWithoutFlying) {
  Tanks(2);
  Arm(ClassNitro, 1, 1, 40);
  FireShot();
  // The default power of 500 is enough to ignite dam 40, so Move is never called. The record must
  // still be marked landed and exploded once, or the shot would not be counted.
  EXPECT_TRUE(fake.moves.empty());
  EXPECT_EQ(fake.impacts, (std::vector<Record>{{1, 1}}));
  EXPECT_EQ(ProjectileTable[1][1].Landed, 1);
  EXPECT_EQ(PlayerTable[1].RoundStats.Shots, 1);
  EXPECT_EQ(PlayerTable[1].RoundStats.Misses, 1);
}

TEST_F(ShotTest, WeakNitroFliesUntilItHits) {
  Tanks(2);
  Arm(ClassNitro, 1, 1, 40);
  PlayerTable[1].Power = 400;
  fake.stepsToLand[1] = 3;
  FireShot();
  EXPECT_EQ(fake.moves, (std::vector<Record>{{1, 1}, {1, 1}, {1, 1}}));
  EXPECT_EQ(fake.impacts, (std::vector<Record>{{1, 1}}));
}

// ---- Flight passes ----

// A projectile that nothing stops is not left to fly for ever: after MaxFlightSteps steps it
// bursts where it is (a roller without rolling), counted as that leap's impact, and the shot
// goes on. Projectiles that hit before then explode as always.
long steps[MaxProjectiles + 1];
// These three globals stand apart from fake and are not reset by SetUp, so the test clears them
// before each shot.
bool firstLands = false;  // projectile 1 hits at its fifth step
bool StaysUpUnlessFirst(int j, int q) {
  ++steps[j];
  if (firstLands && j == 1 && steps[j] == 5) {
    ProjectileTable[j][q].Landed = 1;
    return true;
  }
  return false;
}
std::vector<Record> bursts;
void RecordBurst(int j, int q) { bursts.push_back({j, q}); }

TEST_F(ShotTest, AFlightThatNothingStopsBurstsAfterItsLastStep) {
  struct Case {
    Byte weaponClass;
    int projectiles;
    bool firstLands;
  };
  // Both shots run in one test, so Tanks is called again to make player 1 the shooter; without it
  // the turn check at the end would prove nothing for the second shot.
  for (const Case c : {Case{ClassMultishot, 3, true}, Case{ClassRoller, 1, false}}) {
    SCOPED_TRACE(int(c.weaponClass));
    Tanks(2);
    Arm(c.weaponClass, c.projectiles);
    fake.impacts.clear();
    bursts.clear();
    std::fill(std::begin(steps), std::end(steps), 0);
    firstLands = c.firstLands;
    ShotPieces.Move = StaysUpUnlessFirst;
    ShotPieces.Burst = RecordBurst;
    FireShot();
    std::vector<Record> burst, hit;
    for (int j = 1; j <= c.projectiles; ++j) {
      const bool lands = c.firstLands && j == 1;
      // Projectile 1 of the multishot hits in step 5 and goes through Impact, while the other two
      // use all their steps and go through Burst. Both ways mark the record landed and add to
      // ShotImpacts, which is what lets the shot end: 1 + 2 = 3.
      EXPECT_EQ(steps[j], lands ? 5 : MaxFlightSteps) << j;
      EXPECT_EQ(ProjectileTable[j][1].Landed, 1) << j;
      (lands ? hit : burst).push_back({j, 1});
    }
    EXPECT_EQ(bursts, burst);
    EXPECT_EQ(fake.impacts, hit);
    EXPECT_EQ(ShotImpacts, c.projectiles);
    EXPECT_EQ(CurrentPlayer, 2);  // the turn went on
  }
}

TEST_F(ShotTest, EveryPassMovesTheProjectilesStillInTheAir) {
  Tanks(2);
  Arm(ClassMultishot, 3);
  fake.stepsToLand[1] = 2;
  fake.stepsToLand[2] = 1;
  fake.stepsToLand[3] = 3;
  FireShot();
  // Pass one moves all three and 2 lands, pass two moves 1 and 3 and 1 lands, and pass three moves
  // 3 alone.
  EXPECT_EQ(fake.moves, (std::vector<Record>{{1, 1}, {2, 1}, {3, 1}, {1, 1}, {3, 1}, {3, 1}}));
  // Each one explodes at once, in the step in which it hits.
  EXPECT_EQ(fake.impacts, (std::vector<Record>{{2, 1}, {1, 1}, {3, 1}}));
  EXPECT_EQ(PlayerTable[1].RoundStats.Shots, 3);
}

TEST_F(ShotTest, PartsOfASplitMoveFromTheNextPass) {
  Tanks(2);
  Arm(ClassMissile, 3);
  fake.splitLeap = 1;
  for (int j = 1; j <= 3; ++j) fake.stepsToLand[j] = 2;
  FireShot();
  // Projectile 1 splits in its first step; its parts first move in the pass after.
  ASSERT_GE(fake.moves.size(), 4u);
  // The second move is {1, 1} and not {2, 1}: the number of projectiles to move is fixed when a
  // pass begins, so a split in the middle of it does not lengthen it.
  EXPECT_EQ(std::vector<Record>(fake.moves.begin(), fake.moves.begin() + 4),
            (std::vector<Record>{{1, 1}, {1, 1}, {2, 1}, {3, 1}}));
  EXPECT_EQ(fake.impacts.size(), 3u);
  EXPECT_EQ(PlayerTable[1].RoundStats.Shots, 3);
}

// ---- Leaps ----

TEST_F(ShotTest, NextHopStartsUpwardsFromTheImpactAtTheGivenSpeed) {
  Tanks(2);
  Arm(ClassLeap, 1, 3);
  LaunchShot();
  Projectile& first = ProjectileTable[1][1];
  first.X = 200.4;
  first.Y = 350.6;
  // Both records are marked as hits beforehand, so the check at the end shows that the new hop is
  // set back to a miss.
  first.Missed = 0;
  PutPixel(200, 351, 210);
  ProjectileTable[1][2].Missed = 0;

  // The draws are taken first from the same seed, in the order in which the hop uses them: the
  // first for VX, the second for VY. Each is 0 to 313 hundredths of a radian, just under pi, so
  // the sine is never negative and the hop never starts downwards. As the two angles are separate,
  // the hop's total speed need not equal the speed given.
  SeedRandom(99);
  const int r1 = Random(314);
  const int r2 = Random(314);
  SeedRandom(99);
  StartNextHops(1, 0.85L);

  const Projectile& next = ProjectileTable[1][2];
  EXPECT_EQ(GetPixel(200, 351), 1);  // the waiting projectile is erased
  EXPECT_DOUBLE_EQ(next.X, 200.4);
  EXPECT_DOUBLE_EQ(next.Y, 350.6);
  // The hundredths of a radian are reals too: r / 100.0 in 64 bits is another angle.
  EXPECT_DOUBLE_EQ(next.VX, std::cos(r1 / 100.0L) * 0.85L);
  EXPECT_DOUBLE_EQ(next.VY, -std::sin(r2 / 100.0L) * 0.85L);
  EXPECT_EQ(next.Missed, 1);
}

TEST_F(ShotTest, LastLeapOnlyErasesTheProjectile) {
  Tanks(2);
  Arm(ClassLeap, 1, 2);
  LaunchShot();
  ProjectileTable[1][2].X = 150;
  ProjectileTable[1][2].Y = 300;
  // ShotLeaps is 2, so this third record lies past the end of the shot and must stay untouched.
  ProjectileTable[1][3] = Projectile{7, 8, 9, 10, 1, 0};
  PutPixel(150, 300, 210);
  StartNextHops(2, 0.5);
  EXPECT_EQ(GetPixel(150, 300), 1);
  EXPECT_EQ(ProjectileTable[1][3].X, 7);  // no third leap
  EXPECT_EQ(ProjectileTable[1][3].Missed, 0);
}

TEST_F(ShotTest, ThreeLeapsExplodeThreeTimesAndCountThreeShots) {
  Tanks(3);
  Arm(ClassLeap, 1, 3);
  PlayerTable[1].Power = 650;
  // Each leap lands in its own column, 240, 280 and 320, so the blast fake can tell the impacts
  // apart by x alone.
  for (int q = 1; q <= 3; ++q) {
    fake.landX[1][q] = 200 + 40 * q;
    fake.landY[1][q] = 400;
  }
  // Only the second impact, at column 280, hurts tank 2 (which stands there).
  PlayerTable[2].X = 280;
  fake.blast = [](int t, int x, int) { return t == 2 && x == 280 ? 300 : 0; };
  FireShot();

  EXPECT_EQ(fake.impacts, (std::vector<Record>{{1, 1}, {1, 2}, {1, 3}}));
  // Each hop leaves from the previous impact, upwards, at 0.85 of the speed before.
  double speed = 1.0;
  for (int q = 2; q <= 3; ++q) {
    speed *= 0.85;
    const Projectile& hop = ProjectileTable[1][q];
    SCOPED_TRACE(q);
    EXPECT_LE(hop.VY, 0.0);
    EXPECT_LE(std::abs(hop.VX), speed + 1e-12);
    // VX is cos of a whole number of hundredths of a radian, times the speed.
    const double r1 = std::acos(hop.VX / speed) * 100;
    EXPECT_NEAR(r1, std::round(r1), 1e-6);
  }
  // The ground settles once, after the last impact and before the damage.
  const auto settle = std::find(fake.events.begin(), fake.events.end(), "settle");
  ASSERT_NE(settle, fake.events.end());
  EXPECT_EQ(std::count(fake.events.begin(), fake.events.end(), "settle"), 1);
  EXPECT_EQ(std::find(settle, fake.events.end(), "impact"), fake.events.end());
  // The search stops at the settle event and returns it when nothing was found, so equality means
  // that no blast came earlier.
  EXPECT_EQ(std::find(fake.events.begin(), settle, "blast"), settle);

  const StatsRecord& s = PlayerTable[1].RoundStats;
  EXPECT_EQ(s.Shots, 3);
  EXPECT_EQ(s.Misses, 2);
  EXPECT_EQ(s.DamageGiven, 300);
}

TEST_F(ShotTest, SplitInALaterLeapCountsOnlyTheRecordsFlown) {
  Tanks(2);
  Arm(ClassLeap, 3, 3, 20);
  fake.splitLeap = 2;
  for (int j = 1; j <= 3; ++j) fake.stepsToLand[j] = 2;
  // Left over from an earlier shot: records [2, 1] and [3, 1] lie right on tank 2.
  ProjectileTable[2][1] = Projectile{120, 418, 0, 0, 1, 1};
  ProjectileTable[3][1] = Projectile{120, 418, 0, 0, 1, 1};
  for (int q = 1; q <= 3; ++q) {
    for (int j = 1; j <= 3; ++j) {
      fake.landX[j][q] = 300;
      fake.landY[j][q] = 300;
    }
  }
  // Only a point exactly on a tank is a direct hit. Real landings are all at (300, 300), so just
  // the stale records could cause one, and it would cost tank 2 20 * 10 + 1000 = 1200 and destroy
  // it.
  fake.blast = [](int t, int x, int y) {
    return x == PlayerTable[t].X && y == PlayerTable[t].Y ? -1 : 0;
  };
  FireShot();
  EXPECT_EQ(fake.impacts.size(), 7u);  // 1 in the first leap, 3 in each of the others
  EXPECT_EQ(PlayerTable[1].RoundStats.Shots, 7);
  EXPECT_EQ(PlayerTable[1].RoundStats.Misses, 7);
  EXPECT_EQ(PlayerTable[2].MaxPower, 1000);  // the stale records did nothing
  EXPECT_TRUE(RecordFlown(1, 1));
  EXPECT_FALSE(RecordFlown(2, 1));
  EXPECT_TRUE(RecordFlown(2, 2));
  EXPECT_TRUE(RecordFlown(3, 3));
}

// ---- Damage pass ----

TEST_F(ShotTest, TanksKilledByOneShotShareOnePlace) {
  Tanks(4);
  Arm(ClassMultishot, 2);
  PlayerTable[2].MaxPower = 100;
  PlayerTable[4].MaxPower = 100;
  Landed(2, 1, {{120, 418}, {240, 418}});
  fake.blast = [](int t, int x, int) {
    return (t == 2 && x == 120) || (t == 4 && x == 240) ? 500 : 0;
  };
  EvaluateDamage();
  EXPECT_EQ(TanksAlive, 2);
  // Both get the number of tanks alive before the shot, 4, rather than 4 and 3 in the order in
  // which they are visited.
  EXPECT_EQ(PlayerTable[2].RoundStats.Place, 4);
  EXPECT_EQ(PlayerTable[4].RoundStats.Place, 4);
  EXPECT_EQ(PlayerTable[1].RoundStats.Place, 1);
  EXPECT_EQ(PlayerTable[3].RoundStats.Place, 1);
  // The whole blast is credited, 500 for each tank, although each had only 100 left to lose.
  EXPECT_EQ(PlayerTable[1].RoundStats.DamageGiven, 1000);
  EXPECT_EQ(PlayerTable[1].RoundStats.Shots, 2);
  EXPECT_EQ(PlayerTable[1].RoundStats.Misses, 0);
}

TEST_F(ShotTest, DeadTanksAreNotVisitedAndPlaceCountsTheLiving) {
  Tanks(5);
  Arm(ClassMissile);
  PlayerTable[3].MaxPower = 0;  // destroyed earlier in the round
  PlayerTable[3].RoundStats.Place = 5;
  TanksAlive = 4;
  PlayerTable[5].MaxPower = 50;
  Landed(1, 1, {{300, 418}});
  fake.blast = [](int t, int, int) { return t == 5 ? 60 : 0; };
  EvaluateDamage();
  std::vector<int> visited;
  for (const ApplyCall& a : fake.applied) visited.push_back(a.t);
  // Living tanks are visited even when their damage is zero, the shooter included.
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 4, 5}));
  EXPECT_EQ(PlayerTable[5].RoundStats.Place, 4);
  EXPECT_EQ(PlayerTable[3].RoundStats.Place, 5);
}

TEST_F(ShotTest, DamageToTheShooterAloneIsAMiss) {
  Tanks(3);
  Arm(ClassMissile, 1, 1, 20);
  Landed(1, 1, {{60, 418}});  // right on the shooter
  fake.blast = [](int t, int, int) { return t == 1 ? -1 : 0; };
  fake.fall[1] = 40;
  EvaluateDamage();
  ASSERT_EQ(fake.applied.size(), 3u);
  // A direct hit on oneself costs the full damage but is no headshot.
  EXPECT_EQ(fake.applied[0].t, 1);
  EXPECT_EQ(fake.applied[0].blast, 20 * 10 + 1000);
  EXPECT_EQ(fake.applied[0].fall, 40);
  EXPECT_EQ(fake.applied[0].headshots, 0);
  const StatsRecord& s = PlayerTable[1].RoundStats;
  EXPECT_EQ(s.Shots, 1);
  EXPECT_EQ(s.Misses, 1);
  EXPECT_EQ(s.DamageGiven, 0);
}

TEST_F(ShotTest, DirectHitsAddUpWithBlastAndFallPerTarget) {
  Tanks(3);
  Arm(ClassMultishot, 3, 1, 30);
  PlayerTable[1].RoundStats.DamageGiven = 40000;  // the sum is 32-bit
  Landed(3, 1, {{120, 418}, {125, 418}, {500, 418}});
  fake.blast = [](int t, int x, int) {
    if (t != 2) return 0;
    if (x == 120) return -1;
    return x == 125 ? 200 : 0;
  };
  fake.fall[2] = 35;
  EvaluateDamage();
  ASSERT_EQ(fake.applied.size(), 3u);
  EXPECT_EQ(fake.applied[1].t, 2);
  // Projectile 1 hits directly for 30 * 10 + 1000 = 1300 and projectile 2 adds 200. The fall is
  // handed over separately but counts in the damage given, 1500 + 35. Projectile 3 reaches nobody
  // and is the one miss.
  EXPECT_EQ(fake.applied[1].blast, 30 * 10 + 1000 + 200);
  EXPECT_EQ(fake.applied[1].fall, 35);
  EXPECT_EQ(fake.applied[1].headshots, 1);
  const StatsRecord& s = PlayerTable[1].RoundStats;
  EXPECT_EQ(s.DamageGiven, 40000 + 1500 + 35);
  EXPECT_EQ(s.Shots, 3);
  EXPECT_EQ(s.Misses, 1);
  EXPECT_EQ(ProjectileTable[3][1].Missed, 1);
}

TEST_F(ShotTest, ExplosionPointsAreRoundedToWholePixels) {
  Tanks(2);
  Arm(ClassMissile);
  Landed(1, 1, {{0, 0}});
  ProjectileTable[1][1].X = 120.5;  // ties go to the even neighbour
  ProjectileTable[1][1].Y = 417.5;
  std::vector<std::pair<int, int>> seen;
  // The lambda captures nothing and reaches the test's vector through this static pointer, which
  // is valid only while the test runs.
  static std::vector<std::pair<int, int>>* points;
  points = &seen;
  fake.blast = [](int, int x, int y) {
    points->push_back({x, y});
    return 0;
  };
  EvaluateDamage();
  // Rounding halves up would give 121 for 120.5, and cutting off would give 417 for 417.5. The
  // point appears twice because each of the two living tanks is asked about it.
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{120, 418}, {120, 418}}));
}

// ---- Ammunition ----

TEST_F(ShotTest, LastRoundRemovesTheSlotAndSelectsTheOneBefore) {
  Tanks(2);
  PlayerRecord& p = PlayerTable[1];
  p.Inventory[1] = {-1, 1};
  p.Inventory[2] = {5, 2};
  p.Inventory[3] = {1, 3};
  p.Inventory[4] = {7, 9};
  p.SlotCount = 4;
  p.SelectedSlot = 3;
  // Slot 3 holds its last round, so it is removed, slot 4 moves down into its place and the
  // selection steps back to slot 2.
  UseAmmunition();
  EXPECT_EQ(p.SlotCount, 3);
  EXPECT_EQ(p.SelectedSlot, 2);
  EXPECT_EQ(p.Inventory[3].Weapon, 9);
  EXPECT_EQ(p.Inventory[3].Count, 7);
  EXPECT_EQ(p.Inventory[2].Count, 5);

  UseAmmunition();  // slot 2 has 5
  EXPECT_EQ(p.Inventory[2].Count, 4);
  EXPECT_EQ(p.SlotCount, 3);

  p.SelectedSlot = 1;
  for (int i = 0; i < 3; ++i) UseAmmunition();  // unlimited
  EXPECT_EQ(p.Inventory[1].Count, -1);
  EXPECT_EQ(p.SlotCount, 3);
  EXPECT_EQ(p.SelectedSlot, 1);
}

TEST_F(ShotTest, ShotUsesItsRoundAndHandsTheTurnOn) {
  Tanks(2);
  Arm(ClassMissile);
  PlayerRecord& p = PlayerTable[1];
  p.Inventory[2] = {1, 1};
  p.SlotCount = 2;
  p.SelectedSlot = 2;
  FireShot();
  // The reference p stays on tank 1, so these checks still see the shooter after the turn has
  // passed to tank 2.
  EXPECT_EQ(p.SlotCount, 1);
  EXPECT_EQ(p.SelectedSlot, 1);
  EXPECT_EQ(CurrentPlayer, 2);
}

// ---- Turn order and wind ----

// A seed whose first draw of Random(n) gives the value.
std::uint64_t SeedFor(int n, int value) {
  // Tries seeds from 1 upwards, so the value must lie in 0 to n - 1 or the search never ends. The
  // generator is left one draw on, which is why callers seed it again with the result.
  for (std::uint64_t s = 1;; ++s) {
    SeedRandom(s);
    if (Random(n) == value) return s;
  }
}

TEST_F(ShotTest, TurnSkipsTheDeadAndTheWindChangesAtEachWrap) {
  Tanks(3);
  PlayerTable[1].MaxPower = 0;
  TanksAlive = 2;
  PlayerTable[2].Inventory[1] = {-1, 4};
  PlayerTable[3].Inventory[1] = {-1, 6};
  Wind = 3;
  CurrentPlayer = 2;

  // A draw of 0 would change the wind by -5, so an unwanted draw here would show as -2 instead of
  // 3.
  SeedRandom(SeedFor(11, 0));
  NextPlayer();
  EXPECT_EQ(CurrentPlayer, 3);
  EXPECT_EQ(CurrentWeapon, 6);
  EXPECT_EQ(Wind, 3);  // no wrap, no draw

  SeedRandom(SeedFor(11, 9));
  NextPlayer();
  EXPECT_EQ(CurrentPlayer, 2);
  EXPECT_EQ(CurrentWeapon, 4);
  // The change is the draw less 5: 9 gives +4, and 1 gives -4 further down. Passing the end of the
  // table is what triggers it, even though player 1 is dead and is skipped.
  EXPECT_EQ(Wind, 3 + 4);

  NextPlayer();
  EXPECT_EQ(CurrentPlayer, 3);
  SeedRandom(SeedFor(11, 1));
  NextPlayer();
  EXPECT_EQ(CurrentPlayer, 2);
  EXPECT_EQ(Wind, 7 - 4);
}

struct WindCase {
  int wind, draw, expected;
};

class WindTest : public ShotTest, public ::testing::WithParamInterface<WindCase> {};

// What goes past the limit is turned back by the same amount: 18 + 5 = 23 becomes 40 - 23 = 17,
// and -17 - 5 = -22 becomes -18. Exactly 20 is allowed, as 16 + 4 shows.
TEST_P(WindTest, WindPastTwentyIsReflected) {
  const WindCase c = GetParam();
  Tanks(2);
  Wind = static_cast<Int>(c.wind);
  CurrentPlayer = 2;
  SeedRandom(SeedFor(11, c.draw));
  NextPlayer();
  EXPECT_EQ(CurrentPlayer, 1);
  EXPECT_EQ(Wind, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Draws, WindTest,
                         ::testing::Values(WindCase{18, 10, 17},   // 23
                                           WindCase{-17, 0, -18},  // -22
                                           WindCase{20, 5, 20}, WindCase{20, 10, 15},
                                           WindCase{-20, 0, -15}, WindCase{0, 7, 2},
                                           WindCase{16, 9, 20}),
                         [](const auto& i) {
                           return CaseNameOf("Wind", i.param.wind, "Draw", i.param.draw);
                         });

TEST_F(ShotTest, NoWindKeepsTheWind) {
  Tanks(2);
  NoWind = 1;
  Wind = 0;
  // Twenty turns between two tanks wrap ten times, each a chance for the wind to change, and end
  // at player 1 again.
  for (int i = 0; i < 20; ++i) NextPlayer();
  EXPECT_EQ(Wind, 0);
  EXPECT_EQ(CurrentPlayer, 1);
}

TEST_F(ShotTest, WithOneTankLeftTheTurnStopsAtTheNextPlayer) {
  Tanks(3);
  PlayerTable[3].MaxPower = 0;
  PlayerTable[1].MaxPower = 0;
  TanksAlive = 1;
  CurrentPlayer = 2;
  NextPlayer();
  // Player 3 is dead. With a single tank left the dead are no longer skipped; otherwise the turn
  // would go past 3 and 1 and come back to 2.
  EXPECT_EQ(CurrentPlayer, 3);
}

}  // namespace
