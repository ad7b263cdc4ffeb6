// Blast damage, falling, parachutes, armour and the end of a tank.
#include "shot/damage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/game_state.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/panels.h"
#include "screen/timer.h"
#include "shot/projectile.h"
#include "support.h"

namespace {

// A tank stands with its Y two rows above the surface, at Ground - 2. Tests set up a fall by
// lifting Y from there: Ground - 22 is a drop of 20 pixels, Ground - 12 one of 10.
constexpr int Ground = 400;  // surface row of the flat test field
constexpr int Sky = 1;

// Two tanks standing on flat ground at 640x480; player 1 shoots with a 20-pixel warhead.
class DamageTest : public GameTest {
 protected:
  // The order matters: the screen must be open before anything is drawn, and LandColor must be set
  // before SetGround, which paints with it. CommentDelay is 0 so that ApplyDamage does not wait,
  // and tests about the waiting set their own delay.
  void SetUp() override {
    GameTest::SetUp();
    OpenScreen(2);
    SetFillStyle(SolidFill, Sky);
    Bar(0, 0, GetMaxX(), GetMaxY());
    LandColor = 90;
    LandEdgeColor = 48;
    SetGround(0, GetMaxX(), Ground);
    Players = 2;
    TanksAlive = 2;
    CurrentPlayer = 1;
    CurrentWeapon = 1;
    WeaponTable[1].dam = 20;
    WeaponTable[1].class_ = ClassMissile;
    SetTank(1, "Anna", 100, 180, 181);
    SetTank(2, "Bob", 500, 185, 186);
    CommentDelay = 0;
  }

  // Repaints columns x1 to x2, both included, and records the same surface in LandHeight, so that
  // the pixels and the height table agree. The sky is painted first so that a later call can also
  // lower the ground. Rows below GetMaxY() - 19 are left alone.
  static void SetGround(int x1, int x2, int surface) {
    SetFillStyle(SolidFill, Sky);
    Bar(x1, 0, x2, GetMaxY() - 19);
    SetFillStyle(SolidFill, LandColor);
    Bar(x1, surface, x2, GetMaxY() - 19);
    for (int x = x1; x <= x2; ++x) LandHeight[x] = static_cast<Int>(surface);
  }

  // Y is set for the flat field whatever the ground at x is. Armour, shield and parachutes are not
  // touched here, so a test that needs them sets them itself.
  static void SetTank(int t, const char* name, int x, int colour, int shade) {
    PlayerRecord& p = PlayerTable[t];
    p.Name = name;
    p.MaxPower = 1000;
    p.Power = 500;
    p.X = static_cast<Int>(x);
    p.Y = Ground - 2;
    p.Color = static_cast<Int>(colour);
    p.ShadeColor = static_cast<Int>(shade);
  }

  // Copies rows 20 to 36 over the full width, the band where comments appear, as raw bytes. Two
  // snapshots can then be compared with ==. The buffer is sized for the same rectangle that
  // GetImage reads.
  static std::vector<std::uint8_t> Strip() {
    std::vector<std::uint8_t> s(ImageSize(0, 20, GetMaxX(), 36));
    GetImage(0, 20, GetMaxX(), 36, s.data());
    return s;
  }

  static int CountColour(int colour) {
    int n = 0;
    for (int y = 0; y <= GetMaxY(); ++y)
      for (int x = 0; x <= GetMaxX(); ++x) n += GetPixel(x, y) == colour;
    return n;
  }

  // Counts by reading, so the queue is empty afterwards and a second call returns 0.
  static int KeysWaiting() {
    int n = 0;
    while (KeyWaiting()) {
      ReadKey();
      ++n;
    }
    return n;
  }

  // References into the global table, so a change made through them is what the damage functions
  // work on.
  PlayerRecord& bob = PlayerTable[2];
  PlayerRecord& anna = PlayerTable[1];
};

// ---- BlastDamage ----

struct BlastCase {
  // dx and dy are the offset of the blast from the tank's X and Y. An expected value of -1 marks a
  // direct hit, not an amount of damage.
  int dam, dx, dy, expected;
};

class BlastDamageTest : public DamageTest, public ::testing::WithParamInterface<BlastCase> {};

TEST_P(BlastDamageTest, FallsOffWithTheSquareOfTheDistance) {
  const BlastCase c = GetParam();
  WeaponTable[1].dam = static_cast<Int>(c.dam);
  // With g = dx² + dy², the values for a radius of 20 follow 800 * (400 - g) / 400: g = 100 gives
  // 600 and g = 361 gives 78. The direct hit takes precedence over the range: with dam 1, an
  // offset of 2 still gives -1, while 3 gives 0.
  EXPECT_EQ(BlastDamage(2, bob.X + c.dx, bob.Y + c.dy), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Distances, BlastDamageTest,
    ::testing::Values(
        // Closer than about 2.8 pixels is a direct hit, whatever the radius.
        BlastCase{20, 0, 0, -1}, BlastCase{20, 2, 0, -1}, BlastCase{20, 0, -2, -1},
        BlastCase{1, 2, 0, -1}, BlastCase{20, -1, 2, -1},
        // g = 8 is no longer direct: 20/50 * 2000 * 392/400.
        BlastCase{20, 2, 2, 784}, BlastCase{20, 10, 0, 600}, BlastCase{20, 0, 19, 78},
        // At the radius and beyond nothing.
        BlastCase{20, 20, 0, 0}, BlastCase{20, 0, -30, 0}, BlastCase{1, 3, 0, 0},
        // A wide blast hits harder: 1500 * 8091/8100 rounds to 1498.
        BlastCase{90, 3, 0, 1498}, BlastCase{90, 0, 90, 0}),
    [](const auto& i) {
      // GoogleTest needs unique names within a suite, so all three inputs go into the name.
      return CaseNameOf("Dam", i.param.dam, "Dx", i.param.dx, "Dy", i.param.dy);
    });

TEST_F(DamageTest, DirectHitAtTwoPixelsCostsTheWarheadDamage) {
  WeaponTable[1].dam = 20;
  ASSERT_EQ(BlastDamage(2, bob.X + 2, bob.Y), -1);  // g = 4
  // This is one and a half times the 800 from which a near miss with the same warhead falls off.
  EXPECT_EQ(DirectHitDamage(), 1200);
}

// ---- ApplyDamage: armour, piercing, power, frags ----

TEST_F(DamageTest, ArmourTakesTheDamageFirstAndTakesTheShieldWithIt) {
  bob.Armour = 300;
  bob.ArmourItem = 2;
  bob.MagShield = 1;
  // The arguments after the tank are blast damage, fall damage and the direct hit flag. Blast and
  // fall add up against the armour: 300 - (200 + 50) leaves 50.
  ApplyDamage(2, 200, 50, 0);
  EXPECT_EQ(bob.MaxPower, 1000);
  EXPECT_EQ(bob.Armour, 50);
  EXPECT_EQ(bob.ArmourItem, 2);
  EXPECT_NE(bob.MagShield, 0);

  // Only 50 armour is left against 100 damage, so the other 50 comes off MaxPower. Damage beyond
  // the armour also clears ArmourItem, unlike damage that exactly equals it.
  ApplyDamage(2, 100, 0, 0);
  EXPECT_EQ(bob.MaxPower, 950);
  EXPECT_EQ(bob.Armour, 0);
  EXPECT_EQ(bob.ArmourItem, 0);
  EXPECT_EQ(bob.MagShield, 0);
}

TEST_F(DamageTest, DamageEqualToTheArmourUsesItUpWithoutTouchingStrength) {
  bob.Armour = 150;
  bob.ArmourItem = 1;
  bob.MagShield = 1;
  ApplyDamage(2, 100, 50, 0);
  EXPECT_EQ(bob.MaxPower, 1000);
  EXPECT_EQ(bob.Armour, 0);
  EXPECT_EQ(bob.ArmourItem, 1);  // not destroyed, only used up
  EXPECT_EQ(bob.MagShield, 0);   // but no armour means no shield
}

TEST_F(DamageTest, AnUnarmouredTankLosesItsShieldEvenWhenNotHit) {
  bob.MagShield = 1;
  anna.Armour = 10;
  anna.MagShield = 1;
  const auto before = Strip();
  ApplyDamage(2, 0, 0, 0);
  ApplyDamage(1, 0, 0, 0);
  EXPECT_EQ(bob.MagShield, 0);
  EXPECT_NE(anna.MagShield, 0);
  EXPECT_EQ(bob.MaxPower, 1000);
  EXPECT_EQ(Strip(), before);  // no comment for a tank nothing happened to
}

TEST_F(DamageTest, PiercingBlastGoesPastTheArmour) {
  WeaponTable[1].class_ = ClassPiercing;
  bob.Armour = 300;
  bob.ArmourItem = 3;
  bob.MaxPower = 500;
  // The class of the current weapon decides this: all 400 comes off MaxPower, although 300 armour
  // could have taken most of it.
  ApplyDamage(2, 400, 0, 0);
  EXPECT_EQ(bob.MaxPower, 100);
  EXPECT_EQ(bob.Armour, 300);
  EXPECT_EQ(bob.ArmourItem, 3);
}

TEST_F(DamageTest, PiercingLeavesTheFallToTheArmour) {
  WeaponTable[1].class_ = ClassPiercing;
  bob.Armour = 300;
  // The two kinds of damage are booked separately here: the blast takes 1000 to 600 and the fall
  // takes the armour from 300 to 250.
  ApplyDamage(2, 400, 50, 0);
  EXPECT_EQ(bob.MaxPower, 600);
  EXPECT_EQ(bob.Armour, 250);
}

struct PowerCase {
  int maxPower, power, blast, maxAfter, powerAfter;
};

class PowerCutTest : public DamageTest, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(PowerCutTest, PowerNeverExceedsStrengthAfterAHit) {
  const PowerCase c = GetParam();
  bob.MaxPower = static_cast<Int>(c.maxPower);
  bob.Power = static_cast<Int>(c.power);
  ApplyDamage(2, c.blast, 0, 0);
  EXPECT_EQ(bob.MaxPower, c.maxAfter);
  EXPECT_EQ(bob.Power, c.powerAfter);
}

// Power is cut only when it exceeds the new strength. 600 - 300 leaves 300, so 500 drops to 300;
// 800 - 300 leaves exactly 500, which stays. The last case starts with Power already above
// MaxPower and still ends at the new strength.
INSTANTIATE_TEST_SUITE_P(
    Hits, PowerCutTest,
    ::testing::Values(PowerCase{600, 500, 300, 300, 300}, PowerCase{1000, 500, 300, 700, 500},
                      PowerCase{800, 500, 300, 500, 500}, PowerCase{400, 500, 100, 300, 300}),
    [](const auto& i) {
      const PowerCase& c = i.param;
      return CaseNameOf("MaxPower", c.maxPower, "Power", c.power, "Blast", c.blast);
    });

struct FragCase {
  int shooter, victim, blast, frags, alive;
};

class FragTest : public DamageTest, public ::testing::WithParamInterface<FragCase> {};

TEST_P(FragTest, ADestroyedTankCountsForTheShooter) {
  const FragCase c = GetParam();
  CurrentPlayer = static_cast<Int>(c.shooter);
  // Starting from 3 makes a frag gained (4), one lost (2) and no change (3) all distinguishable.
  PlayerTable[c.shooter].RoundStats.Frags = 3;
  ApplyDamage(c.victim, c.blast, 0, 0);
  EXPECT_EQ(PlayerTable[c.shooter].RoundStats.Frags, c.frags);
  EXPECT_EQ(TanksAlive, c.alive);
  // When a tank destroys itself, this is the bystander, who must not be credited with a frag.
  const int other = c.victim == 1 ? 2 : 1;
  EXPECT_EQ(PlayerTable[other].RoundStats.Frags, other == c.shooter ? c.frags : 0);
}

INSTANTIATE_TEST_SUITE_P(Kills, FragTest,
                         ::testing::Values(FragCase{1, 2, 1000, 4, 1},   // another tank: a frag
                                           FragCase{1, 1, 1000, 2, 1},   // itself: one lost
                                           FragCase{1, 2, 999, 3, 2},    // left with 1: alive
                                           FragCase{2, 1, 1500, 4, 1}),  // strength below 0
                         [](const auto& i) {
                           const FragCase& c = i.param;
                           return CaseNameOf("Player", c.shooter, "Hits", c.victim, "By", c.blast);
                         });

TEST_F(DamageTest, TheCommentStripIsPutBackAfterTheComment) {
  // The slanted pattern puts pixels in each of the 17 rows of the strip, so a row restored wrongly
  // or shifted would show up in the comparison.
  for (int x = 0; x <= GetMaxX(); ++x) PutPixel(x, 20 + x % 17, 7);
  const auto before = Strip();
  ApplyDamage(2, 300, 0, 0);
  EXPECT_EQ(Strip(), before);
  ApplyDamage(2, 0, 0, 1);  // a direct hit for no damage is still commented
  EXPECT_EQ(Strip(), before);
  ApplyDamage(2, 5000, 0, 0);  // and after the debris of a destroyed tank
  EXPECT_EQ(Strip(), before);
}

TEST_F(DamageTest, TheCommentWaitsDiscardingOneKeyEachMillisecond) {
  CommentDelay = 5;
  TypeKeys("abcdefgh");
  const auto start = Milliseconds();
  ApplyDamage(2, 100, 0, 0);
  EXPECT_GE(Milliseconds() - start, 5u);
  // Eight keys less one for each of the five milliseconds.
  EXPECT_EQ(KeysWaiting(), 3);
}

TEST_F(DamageTest, NoWaitWithoutAComment) {
  CommentDelay = 500;
  TypeKeys("abc");
  const auto start = Milliseconds();
  ApplyDamage(2, 0, 0, 0);
  EXPECT_EQ(Milliseconds() - start, 0u);
  EXPECT_EQ(KeysWaiting(), 3);
}

TEST_F(DamageTest, ADestroyedTanksDebrisTakesThePlaceOfTheWait) {
  CommentDelay = 5;
  TypeKeys("abcdefgh");
  ApplyDamage(2, 2000, 0, 0);
  EXPECT_LT(bob.MaxPower, 1);
  // All eight keys are still there: a comment wait of 5 ms would have discarded five of them.
  EXPECT_EQ(KeysWaiting(), 8);
}

// ---- TankFall ----

TEST_F(DamageTest, StandingTankDoesNotFall) {
  // The second argument is the blast damage the tank is about to take, and the result is the
  // damage from the fall.
  EXPECT_EQ(TankFall(2, 0), 0);
  EXPECT_EQ(bob.X, 500);
  EXPECT_EQ(bob.Y, Ground - 2);
  bob.Y = Ground;  // sunk into the ground: still standing
  EXPECT_EQ(TankFall(2, 0), 0);
  EXPECT_EQ(bob.Y, Ground);
}

TEST_F(DamageTest, FreeFallCostsFivePointsPerPixel) {
  bob.Y = Ground - 22;  // 20 pixels above its resting row
  Wind = 20;            // no drift without a parachute
  const auto start = Milliseconds();
  EXPECT_EQ(TankFall(2, 0), 100);
  EXPECT_EQ(bob.X, 500);
  EXPECT_GE(bob.Y, Ground - 2);
  EXPECT_LE(bob.Y, Ground - 1);  // the last step may overshoot by one step's speed
  EXPECT_EQ(bob.Parachutes, 0);
  // About sqrt(2 * 20 / 0.01) steps of 4 ms.
  EXPECT_GE(Milliseconds() - start, 4u * 60);
  // The root is about 63 steps, or some 253 ms; the bounds of 60 and 66 steps leave room for
  // rounding.
  EXPECT_LE(Milliseconds() - start, 4u * 66);
}

TEST_F(DamageTest, ParachuteGlidesDownWithTheWind) {
  bob.Y = Ground - 22;
  bob.Parachutes = 2;
  Wind = 10;  // 0.05 pixels a step to the right, 0.2 down: 100 steps
  const auto start = Milliseconds();
  EXPECT_EQ(TankFall(2, 0), 0);
  EXPECT_EQ(bob.Parachutes, 1);
  EXPECT_EQ(bob.X, 505);
  EXPECT_EQ(bob.Y, Ground - 2);
  EXPECT_GE(Milliseconds() - start, 4u * 100);
  EXPECT_LE(Milliseconds() - start, 4u * 101);
  // These are the top of the canopy and the left end of its straight row, at the offsets that
  // ParachuteCanopyAndCords checks.
  EXPECT_EQ(GetPixel(505, Ground - 2 - 15), Sky);  // the canopy is packed away on landing
  EXPECT_EQ(GetPixel(503, Ground - 2 - 14), Sky);
}

TEST_F(DamageTest, DriftStopsSixPixelsFromTheScreenEdge) {
  bob.X = 8;
  bob.Y = Ground - 22;
  bob.Parachutes = 1;
  Wind = -20;
  // At 0.1 pixels a step, 100 steps would carry the tank 10 columns left, past the edge. The limit
  // holds X at 6 while the descent goes on to the ground.
  EXPECT_EQ(TankFall(2, 0), 0);
  EXPECT_EQ(bob.X, 6);
  EXPECT_EQ(bob.Y, Ground - 2);
}

TEST_F(DamageTest, DriftingParachuteLandsOnTheGroundUnderItsNewColumn) {
  SetGround(104, 200, Ground - 10);  // a ledge to the right
  bob.X = 100;
  bob.Y = Ground - 22;
  bob.Parachutes = 1;
  Wind = 20;  // 0.1 a step: over the ledge after 35 steps, on it 15 steps later
  // After 35 steps X is 103.5, which rounds to the ledge's first column, and Y is 385. The ledge's
  // resting row is 388, so 15 more steps of 0.2 finish the descent, with X at 105.
  EXPECT_EQ(TankFall(2, 0), 0);
  EXPECT_EQ(bob.X, 105);
  EXPECT_EQ(bob.Y, Ground - 12);
}

struct ParachuteCase {
  int armour, maxPower, blast;
  bool opens;
};

class ParachuteTest : public DamageTest, public ::testing::WithParamInterface<ParachuteCase> {};

TEST_P(ParachuteTest, OnlyATankThatSurvivesTheBlastOpensItsParachute) {
  const ParachuteCase c = GetParam();
  bob.Armour = static_cast<Int>(c.armour);
  bob.MaxPower = static_cast<Int>(c.maxPower);
  bob.Parachutes = 1;
  bob.Y = Ground - 22;
  // The blast has not been taken off yet, so TankFall has to weigh it against armour and strength
  // together. With 100 + 200, a blast of 299 opens the parachute and 300 does not; the tank then
  // falls 20 pixels at five points each.
  EXPECT_EQ(TankFall(2, c.blast), c.opens ? 0 : 100);
  EXPECT_EQ(bob.Parachutes, c.opens ? 0 : 1);
  EXPECT_EQ(bob.X, 500);  // no wind
}

INSTANTIATE_TEST_SUITE_P(
    Blasts, ParachuteTest,
    ::testing::Values(ParachuteCase{0, 1000, 0, true}, ParachuteCase{0, 1000, 999, true},
                      ParachuteCase{0, 1000, 1000, false}, ParachuteCase{100, 200, 299, true},
                      ParachuteCase{100, 200, 300, false}, ParachuteCase{0, 500, 1200, false}),
    [](const auto& i) {
      const ParachuteCase& c = i.param;
      return CaseNameOf("Armour", c.armour, "MaxPower", c.maxPower, "Blast", c.blast);
    });

TEST_F(DamageTest, NoParachuteLeftMeansAFreeFall) {
  bob.Y = Ground - 12;
  EXPECT_EQ(TankFall(2, 0), 50);
  // The count stays at 0 and does not go negative.
  EXPECT_EQ(bob.Parachutes, 0);
}

// ---- DrawParachute ----

TEST_F(DamageTest, ParachuteCanopyAndCords) {
  DrawParachute(2, 215);
  const int b = bob.X, c = bob.Y;
  for (int x = b - 2; x <= b + 2; ++x) EXPECT_EQ(GetPixel(x, c - 14), 215);
  for (int dx : {-3, 3}) {
    EXPECT_EQ(GetPixel(b + dx, c - 12), 215);
    EXPECT_EQ(GetPixel(b + dx, c - 13), 215);
    EXPECT_EQ(GetPixel(b + dx, c - 11), 86);  // the cords start under the canopy's rim
  }
  EXPECT_EQ(GetPixel(b - 2, c - 13), 215);
  EXPECT_EQ(GetPixel(b + 2, c - 13), 215);
  EXPECT_EQ(GetPixel(b, c - 15), 215);
  EXPECT_EQ(GetPixel(b - 2, c - 3), 86);
  EXPECT_EQ(GetPixel(b + 2, c - 3), 86);
  EXPECT_EQ(GetPixel(b, c - 13), Sky);  // under the canopy is open
  // The sum is the pixels checked above: five in the straight row, four at the sides, and the two
  // inner corners with the top. Equality means that no other pixel has the canopy's colour.
  EXPECT_EQ(CountColour(215), 5 + 4 + 3);

  // Drawing in the sky colour erases the parachute, and the cords must then drop their own colour
  // 86 as well.
  DrawParachute(2, 1);
  EXPECT_EQ(CountColour(215), 0);
  EXPECT_EQ(CountColour(86), 0);
}

// ---- TankDeath ----

TEST_F(DamageTest, DebrisVanishesAndLeavesTheLandAlone) {
  // Counted before the debris flies, so that land wiped out or added by drawing and erasing the
  // pieces changes the total.
  const int ground = CountColour(LandColor);
  bob.MaxPower = 0;
  Wind = -20;
  TankDeath(2);
  EXPECT_EQ(CountColour(bob.Color), 0);
  EXPECT_EQ(CountColour(LandColor), ground);
}

TEST_F(DamageTest, DebrisOfATankAtTheScreenEdgeBouncesOffIt) {
  // Only three columns from the left edge, so pieces thrown that way reach it almost at once. A
  // piece not erased there would leave the tank's colour on the screen.
  bob.X = 3;
  bob.MaxPower = 0;
  NoWind = 1;
  Wind = 20;
  TankDeath(2);
  EXPECT_EQ(CountColour(bob.Color), 0);
}

}  // namespace
