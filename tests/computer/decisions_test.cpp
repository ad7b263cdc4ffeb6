// The computer players' decisions, each on a battlefield built for it: whom each rule shoots at,
// who it remembers hit it, the weight of harm to itself, the way a correction goes, the walk-in
// of the aiming error, the Novice's look at where its own shell lands, a weak tank that holds
// its fire, and a shot that missed twice never fired a third time on the same field.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "computer/aiming.h"
#include "computer/field.h"
#include "computer/plain_flight.h"
#include "computer/seat_memory.h"
#include "computer/shot_search.h"
#include "computer/targets.h"
#include "shot/prediction.h"

namespace {

// What a chosen shot does when the keys it would type fire it (a seed of the game's own).
struct Fired {
  int ownDamage = 0;
  int targetDamage = 0;
  bool ownDeath = false;
};

Fired Fly(const ShotChoice& c) {
  const PlayerRecord& me = PlayerTable[CurrentPlayer];
  ShotPlan plan;
  plan.slot = c.aim.slot;
  plan.angle = AngleAfterKeys(me.Angle, TurnKeys(me, c.aim));
  plan.power = c.aim.power;
  plan.seed = 11;
  const ShotPrediction p = PredictShot(plan);
  Fired f;
  f.ownDamage = p.Shooter().Damage();
  f.ownDeath = p.Shooter().destroyed;
  if (c.target >= 1) f.targetDamage = p.tanks[static_cast<std::size_t>(c.target)].Damage();
  return f;
}

// Three others round the shooter at column 100: a weak one near (200), a strong one in the
// middle (400), the leader in points far off (600).
class ThreeTanks : public ComputerField {
 protected:
  void SetUp() override {
    ComputerField::SetUp();
    Build(Flat, {100, 200, 400, 600}, {4, 1, 1, 1});
    PlayerTable[2].MaxPower = 300;
    PlayerTable[3].Armour = 400;
    PlayerTable[4].MatchStats.RankPoints = 9;
  }
};

TEST_F(ThreeTanks, EachRuleHasItsTarget) {
  SeatMemory none;
  SeatMemory grudge;
  grudge.hitMeLast = 4;  // player number 4, the leader
  struct Case {
    TargetRule rule;
    const SeatMemory* memory;
    int target;
  };
  const Case cases[] = {
      {TargetRule::Nearest, &none, 2},   {TargetRule::Strongest, &none, 3},
      {TargetRule::Leader, &none, 4},    {TargetRule::HitMeLast, &grudge, 4},
      {TargetRule::HitMeLast, &none, 2},  // nobody hit it: the nearest
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseTarget(1, c.rule, *c.memory), c.target) << static_cast<int>(c.rule);
  }
  // One who hit it and is gone since leaves the nearest.
  PlayerTable[4].MaxPower = 0;
  EXPECT_EQ(ChooseTarget(1, TargetRule::HitMeLast, grudge), 2);
}

TEST_F(ThreeTanks, TheTopLevelShootsAtWhoThreatensIt) {
  SeatMemory none;
  // Tank 2 has the shooter as its nearest neighbour; 3 and 4 are nearer each other.
  EXPECT_EQ(ThreatTarget(1, none), 2);
  // A grudge outweighs a neighbour.
  SeatMemory grudge;
  grudge.hitMeLast = 4;
  EXPECT_EQ(ThreatTarget(1, grudge), 4);
  // A tank too weak to reach it is the last it worries about.
  PlayerTable[2].MaxPower = 40;
  EXPECT_EQ(ThreatTarget(1, none), 3);
}

// A turn's outcome is remembered by the ones it hurt, never by the shooter of itself.
TEST(SeatsSeeATurn, WhoHitItLastAndWhomItWatched) {
  SeatMemory memory[MaxPlayers + 1];
  int loss[MaxPlayers + 1] = {};
  loss[2] = 50;
  loss[3] = 10;  // the shooter's own blast
  SeatsSeeTurn(memory, 3, loss, 1);
  EXPECT_EQ(memory[2].hitMeLast, 3);
  EXPECT_TRUE(memory[2].watched[3]);
  EXPECT_EQ(memory[3].hitMeLast, 0);
  EXPECT_EQ(memory[1].hitMeLast, 0);
  // Later in the round another hits it: the last one counts.
  int again[MaxPlayers + 1] = {};
  again[2] = 5;
  SeatsSeeTurn(memory, 1, again, 1);
  EXPECT_EQ(memory[2].hitMeLast, 1);
  EXPECT_TRUE(memory[2].watched[3]);
  // A new round forgets whom it watched, not who hit it.
  SeatsSeeTurn(memory, 4, loss, 2);
  EXPECT_FALSE(memory[2].watched[3]);
  EXPECT_TRUE(memory[2].watched[4]);
}

TEST(TargetRuleOf, TheRulesGoRoundThePlayerNumbers) {
  const TargetRule expected[] = {TargetRule::Nearest, TargetRule::HitMeLast, TargetRule::Leader,
                                 TargetRule::Strongest};
  for (int n = 1; n <= MaxPlayers; ++n) EXPECT_EQ(TargetRuleOf(n), expected[(n - 1) % 4]) << n;
}

// The target 22 columns away on a plain: a shell into its box bursts on the shooter too, one a
// little past it does not. Every level that predicts finds that one.
TEST_F(ComputerField, ATargetAtTheShootersSideIsNotBoughtWithItsOwnStrength) {
  Build(Flat, {300, 322});
  ShellsOnly();
  for (int level = 2; level <= TopLevel; ++level) {
    SCOPED_TRACE(SeatLabel(static_cast<SeatKind>(level)));
    SeatMemory memory;
    ComputerStream stream(0xC105E);
    const ShotChoice c = ChooseShot(1, level, memory, stream);
    if (c.aim.pass) continue;
    const Fired f = Fly(c);
    EXPECT_EQ(f.ownDamage, 0) << "degrees " << c.aim.degrees << " power " << c.aim.power;
    EXPECT_GT(f.targetDamage, 0);
  }
}

// How a computer weighs what a shot does: its own strength is worth more to it than the same
// strength of its target, a kill is worth more than any wound, and its own death undoes any kill.
TEST_F(ThreeTanks, ItsOwnStrengthWeighsMoreThanItsTargets) {
  auto outcome = [](int target, int own, bool targetDies = false, bool ownDeath = false) {
    ShotPrediction p;
    p.fired = true;
    p.shooter = 1;
    for (int t = 1; t <= 4; ++t) p.tanks[static_cast<std::size_t>(t)].inPlay = true;
    p.tanks[3].strengthLost = target;
    p.tanks[3].destroyed = targetDies;
    p.tanks[1].strengthLost = own;
    p.tanks[1].destroyed = ownDeath;
    return ScoreOf(p, 1, 3, false);
  };
  // 300 to the target and 150 to itself is worse than 200 to the target alone.
  EXPECT_LT(outcome(300, 150), outcome(200, 0));
  EXPECT_GT(outcome(300, 50), outcome(200, 0));
  EXPECT_GT(outcome(1000, 0, true), outcome(999, 0));
  EXPECT_LT(outcome(1000, 900, true, true), outcome(0, 0));
  // A wound to another tank than the target counts, less.
  ShotPrediction other;
  other.fired = true;
  other.shooter = 1;
  for (int t = 1; t <= 4; ++t) other.tanks[static_cast<std::size_t>(t)].inPlay = true;
  other.tanks[2].strengthLost = 200;
  EXPECT_GT(ScoreOf(other, 1, 3, false), 0);
  EXPECT_LT(ScoreOf(other, 1, 3, false), outcome(200, 0));
}

// A predicted burst short of the target raises the power, one past it lowers it, and either
// comes nearer.
TEST_F(ComputerField, ACorrectionGoesTheWayOfTheMiss) {
  Build(Flat, {100, 420});
  ShellsOnly();
  const int degrees = 45;
  long flights = 0;
  const int fitted = FitPower(1, 2, degrees, false, false, flights).power;
  for (int sign : {-1, 1}) {
    SCOPED_TRACE(sign < 0 ? "short" : "long");
    Search search(1, TraitsOf(3), 5);
    Candidate c;
    c.degrees = degrees;
    c.power = fitted + sign * 60;
    search.Predict(c, 2);
    ASSERT_FALSE(c.hitsTarget);
    EXPECT_EQ(c.miss > 0, sign > 0) << "the fixture's shell lands " << c.miss;
    const double before = std::abs(c.miss);
    const int power = c.power;
    ASSERT_TRUE(search.Correct(c, 2));
    EXPECT_EQ(c.power<power, sign> 0) << power << " to " << c.power;
    EXPECT_LT(std::abs(c.miss), before);
  }
}

// The aiming error over a round's shots at one target: the first carries the most, every one
// after less, and the levels walk in at their own pace, the top one fastest.
TEST_F(ComputerField, TheAimingErrorWalksInOverTheShotsAtOneTarget) {
  Build(Flat, {100, 470});
  ShellsOnly();
  // The aim with no error left: a memory that has fired many shots at the target.
  auto aimAfter = [](int level, int shots, std::uint64_t seed) {
    SeatMemory memory;
    memory.RoundIs(CurrentRound);
    memory.shotsAt[2] = shots;
    ComputerStream stream(seed);
    return ChooseShot(1, level, memory, stream).aim;
  };
  double firstSpread[TopLevel + 1] = {}, laterSpread[TopLevel + 1] = {};
  for (int level = 1; level <= TopLevel; ++level) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
      const TurnAim exact = aimAfter(level, 60, seed);
      const TurnAim first = aimAfter(level, 0, seed);
      const TurnAim third = aimAfter(level, 2, seed);
      firstSpread[level] +=
          std::abs(first.power - exact.power) + 10 * std::abs(first.degrees - exact.degrees);
      laterSpread[level] +=
          std::abs(third.power - exact.power) + 10 * std::abs(third.degrees - exact.degrees);
    }
  }
  for (int level = 1; level <= TopLevel; ++level) {
    SCOPED_TRACE(SeatLabel(static_cast<SeatKind>(level)));
    EXPECT_GT(firstSpread[level], 0) << "a first shot is never exact";
    EXPECT_LT(laterSpread[level], firstSpread[level]);
  }
  // By the third shot the top level has kept the least of its error, the Novice the most.
  EXPECT_LT(laterSpread[TopLevel] / firstSpread[TopLevel], 0.1);
  EXPECT_GT(laterSpread[1] / firstSpread[1], 0.5);
  for (int level = 1; level < TopLevel; ++level) {
    EXPECT_GT(ErrorLeft(TraitsOf(level), 1), ErrorLeft(TraitsOf(level + 1), 1)) << level;
  }
}

// The Novice trusts its plain path, but not so far as to drop its shell on itself: with the
// target close by, whatever it fires comes down clear of its own tank, or it passes.
TEST_F(ComputerField, TheNoviceKeepsItsShellOffItself) {
  Build(Flat, {300, 318});
  ShellsOnly();
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    SeatMemory memory;
    ComputerStream stream(seed);
    const ShotChoice c = ChooseShot(1, 1, memory, stream);
    if (c.aim.pass) continue;
    long flights = 0;
    const PlainEnd e =
        PlainFlight(1, AngleOfDegrees(c.aim.degrees), c.aim.power, false, false, flights);
    EXPECT_GT(std::abs(static_cast<double>(e.x) - 300), 30) << "seed " << seed;
  }
}

// A tank of 30 strength throws a shell a few pixels: every shot it has comes down on itself. It
// passes where passing is allowed, at every level.
TEST_F(ComputerField, AWeakTankPassesRatherThanKillItself) {
  Build(Flat, {200, 500});
  PlayerTable[1].MaxPower = 30;
  PlayerTable[1].Power = 30;
  for (int level = 1; level <= TopLevel; ++level) {
    SeatMemory memory;
    ComputerStream stream(77);
    EXPECT_TRUE(ChooseShot(1, level, memory, stream).aim.pass)
        << SeatLabel(static_cast<SeatKind>(level));
  }
}

// A cliff up to the ceiling between the two: no shell gets across. The top level has walked its
// error in; each missed shot is remembered as missed on the unchanged field, and the third turn
// is never the same weapon, angle and power as the two before it.
TEST_F(ComputerField, AShotThatMissedTwiceIsNotFiredAThirdTime) {
  Build([](int x) { return x >= 300 && x <= 340 ? 20 : 440; }, {150, 500});
  PBut = 1;  // no pass: it has to fire something
  ShellsOnly();
  for (int level = 1; level <= TopLevel; ++level) {
    SCOPED_TRACE(SeatLabel(static_cast<SeatKind>(level)));
    SeatMemory memory;
    memory.RoundIs(CurrentRound);
    memory.shotsAt[2] = 60;  // no error left to vary the shots
    FiredShot fired[3];
    for (int turn = 0; turn < 3; ++turn) {
      ComputerStream stream(9);  // the same stream every turn: only the memory differs
      const ShotChoice c = ChooseShot(1, level, memory, stream);
      ASSERT_FALSE(c.aim.pass);
      fired[turn] = memory.last;
      memory.Outcome(false);  // it missed, and the field is as it was
    }
    EXPECT_FALSE(fired[2] == fired[0] && fired[2] == fired[1]);
    EXPECT_LT(memory.TimesMissed(fired[2]), 2 + 1);
    for (const SeatMemory::Missed& m : memory.missed) EXPECT_LE(m.times, 2);
  }
}

}  // namespace

namespace {

// Twelve set-ups on rolling hills, the target 120 to 450 columns away either side: the share of
// each level's later shots (one shot at the target already fired, its error walked in once) that
// damage the target, against a loose floor per level, and the share of first shots of the top
// level that kill (a first shot is off: at most half).
TEST_F(ComputerField, LaterShotsFindTheirTargetAsWellAsTheLevelAims) {
  const double floor[TopLevel + 1] = {0, 0.0, 0.25, 0.5, 0.8};
  int hits[TopLevel + 1] = {}, kills = 0, setups = 0;
  for (int s = 0; s < 12; ++s) {
    const int from = 60 + 37 * s % 100, distance = 120 + 30 * s;
    const bool right = s % 2 == 0;
    const int to = right ? from + distance : std::min(620, from + distance);
    const int shooter = right ? from : to, target = right ? to : from;
    Build([s](int x) { return 330 + static_cast<int>(60 * std::sin((x + 40 * s) / 45.0)); },
          {shooter, target});
    ShellsOnly();
    ++setups;
    for (int level = 1; level <= TopLevel; ++level) {
      SeatMemory memory;
      memory.RoundIs(CurrentRound);
      memory.shotsAt[2] = 1;
      ComputerStream stream(static_cast<std::uint64_t>(s) * 31 + level);
      const ShotChoice c = ChooseShot(1, level, memory, stream);
      if (!c.aim.pass && c.target == 2 && Fly(c).targetDamage > 0) ++hits[level];
    }
    SeatMemory fresh;
    ComputerStream stream(static_cast<std::uint64_t>(s) * 17);
    const ShotChoice first = ChooseShot(1, TopLevel, fresh, stream);
    if (!first.aim.pass && first.target == 2) {
      const PlayerRecord& me = PlayerTable[1];
      ShotPlan plan;
      plan.slot = first.aim.slot;
      plan.angle = AngleAfterKeys(me.Angle, TurnKeys(me, first.aim));
      plan.power = first.aim.power;
      plan.seed = 11;
      kills += PredictShot(plan).tanks[2].destroyed ? 1 : 0;
    }
  }
  for (int level = 1; level <= TopLevel; ++level) {
    EXPECT_GE(hits[level], floor[level] * setups) << SeatLabel(static_cast<SeatKind>(level));
  }
  EXPECT_GE(hits[TopLevel], hits[1]);
  EXPECT_LE(kills, setups / 2);
}

}  // namespace
