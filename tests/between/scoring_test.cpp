// Scoring a round: match totals, the round and match rankings, rank points, income and the
// start order of the next round.
#include "between/scoring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "base/game_state.h"
#include "screen/random.h"
#include "support.h"

namespace {

class ScoringTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Economy 2 pays the base amount as it is; 1 halves it, 3 doubles it and 4 multiplies it by
    // four.
    Economy = 2;
  }

  // A match of n players at the end of a round: every tank alive, nothing done yet.
  void StartPlayers(int n, int winCondit) {
    Players = static_cast<Int>(n);
    WinCondit = static_cast<Int>(winCondit);
    for (int p = 1; p <= n; ++p) {
      PlayerTable[p].Name = std::string(1, static_cast<char>('A' + p - 1));
      PlayerTable[p].RoundStats.Place = 1;
      PlayerTable[p].MatchStats.Place = 1;
    }
  }
  StatsRecord& Round(int p) { return PlayerTable[p].RoundStats; }
  StatsRecord& Match(int p) { return PlayerTable[p].MatchStats; }

  std::vector<int> Rows(const Int table[]) const {
    // The tables count from 1, so element 0 is skipped. Their rows are in rank order, while
    // RoundPoints and Income go by record.
    return std::vector<int>(table + 1, table + 1 + Players);
  }
  std::vector<int> RoundPoints() {
    std::vector<int> v;
    for (int p = 1; p <= Players; ++p) v.push_back(Round(p).RankPoints);
    return v;
  }
  std::vector<long> Income() {
    std::vector<long> v;
    for (int p = 1; p <= Players; ++p) v.push_back(Round(p).Money);
    return v;
  }
};

using V = std::vector<int>;
using L = std::vector<long>;

TEST_F(ScoringTest, NobodyFiredUnderMostHitsIsATieForLastPlace) {
  StartPlayers(2, 2);
  ScoreRound();
  EXPECT_EQ(RoundPoints(), (V{0, 0}));
  EXPECT_EQ(Rows(RoundRankNo), (V{1, 1}));
  EXPECT_EQ(Rows(RoundOrder), (V{2, 1}));  // equals: the higher record first
  // A tie takes the lower place for money as well: nobody beat anyone, so both have 0 points and
  // are paid as second of two.
  EXPECT_EQ(Income(), (L{2500, 2500}));
  EXPECT_EQ(Match(1).Money, 2500);
}

TEST_F(ScoringTest, TheSurvivorOfTwoGetsThePointAndTheFirstBonus) {
  StartPlayers(2, 1);
  Round(2).Place = 2;
  ScoreRound();
  EXPECT_EQ(Rows(RoundOrder), (V{1, 2}));
  EXPECT_EQ(RoundPoints(), (V{1, 0}));
  EXPECT_EQ(Income(), (L{3000, 2500}));
  EXPECT_EQ(Match(1).RankPoints, 1);
  EXPECT_EQ(Match(2).RankPoints, 0);
}

TEST_F(ScoringTest, TwoTanksDestroyedByOneShotTieUnderSurvival) {
  StartPlayers(2, 1);
  Round(1).Place = 2;
  Round(2).Place = 2;
  ScoreRound();
  EXPECT_EQ(RoundPoints(), (V{0, 0}));
  EXPECT_EQ(Rows(RoundRankNo), (V{1, 1}));
  EXPECT_EQ(Income(), (L{2500, 2500}));
}

TEST_F(ScoringTest, ASelfKillRanksBelowNoFragsAndCostsFiveHundred) {
  StartPlayers(3, 3);
  Round(1).Frags = -1;
  ScoreRound();
  EXPECT_EQ(Rows(RoundOrder), (V{3, 2, 1}));
  EXPECT_EQ(Rows(RoundRankNo), (V{1, 1, 3}));
  // Points are the number of players beaten: records 2 and 3 each beat record 1 but not each
  // other. Pay goes by place, which is players minus points, so they get the 2500 of place 2 and
  // record 1 the 2000 of place 3, less 500 for its frag of -1.
  EXPECT_EQ(RoundPoints(), (V{0, 1, 1}));
  EXPECT_EQ(Income(), (L{2000 - 500, 2500, 2500}));
}

TEST_F(ScoringTest, RunsOfEqualKeysShareTheLowerPointsAndTheFirstNumber) {
  // Keys 5, 10, 0, 5 by record: sorted 10, 5, 5, 0 with record 4 in front of record 1.
  StartPlayers(4, 4);
  Round(1).DamageGiven = 5;
  Round(2).DamageGiven = 10;
  Round(3).DamageGiven = 0;
  Round(4).DamageGiven = 5;
  ScoreRound();
  EXPECT_EQ(Rows(RoundOrder), (V{2, 4, 1, 3}));
  EXPECT_EQ(Rows(RoundRankNo), (V{1, 2, 2, 4}));
  EXPECT_EQ(RoundPoints(), (V{1, 3, 0, 1}));
  // Places 3, 1, 4, 3, and each an eighth of its damage, rounded half to even (0.625 is 1).
  EXPECT_EQ(Income(), (L{2000 + 1, 3000 + 1, 1750, 2000 + 1}));
}

TEST_F(ScoringTest, KeysAreComparedAsRealsSoEqualFractionsTie) {
  StartPlayers(3, 2);
  // The fields are shots, headshots, misses, damage, frags, place, rank points and money; hits are
  // shots less misses.
  Round(1) = {3, 0, 2, 0, 0, 1, 0, 0};  // 1 hit of 3
  Round(2) = {6, 0, 4, 0, 0, 1, 0, 0};  // 2 hits of 6
  Round(3) = {2, 0, 1, 0, 0, 1, 0, 0};  // 1 of 2 beats both
  ScoreRound();
  EXPECT_EQ(Rows(RoundOrder), (V{3, 2, 1}));
  // Only the rank numbers show that the division is real: with whole numbers all three keys would
  // be 0, and the order of equals, higher record first, would also be 3, 2, 1.
  EXPECT_EQ(Rows(RoundRankNo), (V{1, 2, 2}));
}

TEST_F(ScoringTest, BestDamagePerShotDividesAsReals) {
  StartPlayers(2, 5);
  Round(1) = {3, 0, 0, 100, 0, 1, 0, 0};  // 33.3 a shot
  Round(2) = {1, 0, 0, 34, 0, 1, 0, 0};   // 34 a shot
  ScoreRound();
  EXPECT_EQ(Rows(RoundOrder), (V{2, 1}));
}

TEST_F(ScoringTest, RoundValuesAreAddedIntoTheMatch) {
  StartPlayers(2, 4);
  Round(1) = {4, 1, 2, 300, 1, 2, 0, 0};
  // These totals overflow when the round is added: the damage passes 2147483647 and wraps to
  // -2147483396, and 255 + 2 in Place becomes 1. The expected damage is summed unsigned, which
  // keeps the test's own addition well defined.
  Match(1) = {10, 2, 3, 2147483600, -2, 255, 7, -50};
  ScoreRound();
  const StatsRecord& m = Match(1);
  EXPECT_EQ(m.Shots, 14);
  EXPECT_EQ(m.Headshots, 3);
  EXPECT_EQ(m.Misses, 5);
  EXPECT_EQ(m.DamageGiven, static_cast<Long>(2147483600u + 300u));  // 32 bits wrap
  EXPECT_EQ(m.Frags, -1);
  EXPECT_EQ(m.Place, 1);  // 255 + 2, modulo 256
  EXPECT_EQ(m.RankPoints, 7 + 1);
  // Place 1, one headshot, one frag, 300 / 4 = 75.
  EXPECT_EQ(Round(1).Money, 3000 + 300 + 500 + 75);
  // Record 1 is paid as first although its Place was 2, since under this win condition the damage
  // decides the ranking.
  EXPECT_EQ(m.Money, -50 + 3875);
}

TEST_F(ScoringTest, TheMatchRanksByPointsThenByKeyThenHigherRecordFirst) {
  StartPlayers(3, 4);  // nothing done this round: everyone gets 0 points
  Match(1).RankPoints = 2;
  Match(2).RankPoints = 3;
  Match(3).RankPoints = 3;
  Match(2).DamageGiven = 100;
  Match(3).DamageGiven = 50;
  ScoreRound();
  // Record 1 has the fewest points and comes last. Records 2 and 3 have 3 each, so the match
  // damage of 100 against 50 parts them and no rank is shared.
  EXPECT_EQ(Rows(MatchOrder), (V{2, 3, 1}));
  EXPECT_EQ(Rows(MatchRankNo), (V{1, 2, 3}));
}

TEST_F(ScoringTest, PlayersEqualInPointsAndKeyShareAMatchRank) {
  StartPlayers(3, 1);  // Survival: the match key is the rank points
  Round(1).Place = 3;
  ScoreRound();  // players 2 and 3 survive: 1 point each, player 1 none
  EXPECT_EQ(Rows(MatchOrder), (V{3, 2, 1}));
  EXPECT_EQ(Rows(MatchRankNo), (V{1, 1, 3}));
}

struct IncomeCase {
  const char* what;
  int players, economy, rankPoints, headshots, frags;
  Long damage;
  Long money;
  friend void PrintTo(const IncomeCase& c, std::ostream* os) { *os << c.what; }
};

class IncomeTest : public ScoringTest, public ::testing::WithParamInterface<IncomeCase> {};

TEST_P(IncomeTest, PaysTheBaseScaledByTheEconomy) {
  const IncomeCase& c = GetParam();
  StartPlayers(c.players, 4);
  Economy = static_cast<Int>(c.economy);
  // PayIncome is called without a ranking, so the points are set by hand. They decide the place: 4
  // players and 3 points give place 1.
  Round(1).RankPoints = static_cast<Int>(c.rankPoints);
  Round(1).Headshots = static_cast<Int>(c.headshots);
  Round(1).Frags = static_cast<Int>(c.frags);
  Round(1).DamageGiven = c.damage;
  Match(1).Money = 1000;
  PayIncome();
  EXPECT_EQ(Round(1).Money, c.money) << c.what;
  EXPECT_EQ(Match(1).Money, 1000 + c.money) << c.what;
}

// A frag is worth 500, a headshot 300, and the damage is divided by twice the number of players.
// First case: 3000 + 600 + 500 + 1000 / 8 = 4225, which Poor halves to 2112. Two players and -5
// frags: 2500 - 2500 + 1204 / 4 = 301, halved to 150. With -6 frags: 2500 - 3000 + 796 / 4 = -301,
// which becomes -150.
INSTANTIATE_TEST_SUITE_P(
    Cases, IncomeTest,
    ::testing::Values(IncomeCase{"four players, place 1, Normal", 4, 2, 3, 2, 1, 1000, 4225},
                      IncomeCase{"the same under Poor", 4, 1, 3, 2, 1, 1000, 2112},
                      IncomeCase{"the same under Rich", 4, 3, 3, 2, 1, 1000, 8450},
                      IncomeCase{"the same under Wealth", 4, 4, 3, 2, 1, 1000, 16900},
                      IncomeCase{"Poor, a base of 301", 2, 1, 0, 0, -5, 1204, 150},
                      IncomeCase{"Poor, a base of -301 rounds toward zero", 2, 1, 0, 0, -6, 796,
                                 -150},
                      IncomeCase{"damage share 2.5 rounds to 2", 4, 2, 0, 0, 0, 20, 1750 + 2},
                      IncomeCase{"damage share 3.5 rounds to 4", 4, 2, 0, 0, 0, 28, 1750 + 4},
                      IncomeCase{"eighth place", 8, 2, 0, 0, 0, 0, 800}),
    [](const auto& i) { return CamelName(i.param.what); });

class StartOrderTest : public ScoringTest {
 protected:
  void SetUp() override {
    ScoringTest::SetUp();
    StartPlayers(3, 4);
    for (int p = 1; p <= 3; ++p) {
      PlayerTable[p].MatchStats.Money = 100 * p;
      PlayerTable[p].Inventory[1] = {static_cast<Int>(p), static_cast<Int>(10 + p)};
      PlayerTable[p].Color = static_cast<Int>(p);
    }
    // The ranking is written by hand, best first: B, then C, then A. Money, inventory and colour
    // differ from record to record, so a swap that leaves a part behind is noticed.
    RoundOrder[1] = 2;
    RoundOrder[2] = 3;
    RoundOrder[3] = 1;
  }
  std::string Names() const {
    std::string s;
    for (int p = 1; p <= Players; ++p) s += PlayerTable[p].Name.str();
    return s;
  }
  // Every part of a record travels with its name.
  void ExpectWholeRecords() const {
    for (int p = 1; p <= Players; ++p) {
      // The name gives the record's first number, with A as 1, and the other parts must belong to
      // that number.
      const int was = PlayerTable[p].Name.chars[0] - 'A' + 1;
      EXPECT_EQ(PlayerTable[p].MatchStats.Money, 100 * was);
      EXPECT_EQ(PlayerTable[p].Inventory[1].Weapon, 10 + was);
      EXPECT_EQ(PlayerTable[p].Color, was);
    }
  }
};

TEST_F(StartOrderTest, LosersFirstPutsTheLastRowInRecordOne) {
  StartOrder = 1;
  ApplyStartOrder();
  EXPECT_EQ(Names(), "ACB");
  ExpectWholeRecords();
}

TEST_F(StartOrderTest, WinnersFirstFollowsTheRoundRanking) {
  StartOrder = 2;
  ApplyStartOrder();
  EXPECT_EQ(Names(), "BCA");
  ExpectWholeRecords();
}

TEST_F(StartOrderTest, RandomSwapsWholeRecords) {
  StartOrder = 3;
  ApplyStartOrder();
  std::string names = Names();
  // The drawn order is not fixed, so the sorted names are compared: a lost or doubled record would
  // show.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, "ABC");
  ExpectWholeRecords();
}

TEST_F(StartOrderTest, ByPlayernumberKeepsTheOrderButStillReseeds) {
  StartOrder = 4;
  // Starts from a known seed so that a missing reseed would show: the numbers drawn would then be
  // the ones that follow 12345.
  SeedRandom(12345);
  ApplyStartOrder();
  std::vector<int> after;
  for (int i = 0; i < 8; ++i) after.push_back(Random(1000000));
  Randomize();  // the same clock: the same seed
  std::vector<int> reseeded;
  for (int i = 0; i < 8; ++i) reseeded.push_back(Random(1000000));
  SeedRandom(12345);
  std::vector<int> unseeded;
  for (int i = 0; i < 8; ++i) unseeded.push_back(Random(1000000));
  EXPECT_EQ(after, reseeded);
  EXPECT_NE(after, unseeded);
  EXPECT_EQ(Names(), "ABC");
}

}  // namespace
