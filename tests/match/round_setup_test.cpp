// Tank placement, the shuffle and the resets of a match and of a round.
#include "match/round_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "base/game_state.h"
#include "screen/graphics.h"
#include "screen/random.h"
#include "screen/timer.h"
#include "scripted_random.h"
#include "support.h"

namespace {

// Hands out the numbers of a list (each already in 0 ... n-1) and checks the n asked for.
class ListedRandom {
 public:
  ListedRandom(int n, std::vector<int> values) : n_(n), values_(std::move(values)) {}
  RandomSource Source() {
    return [this](int n) {
      EXPECT_EQ(n, n_);
      // Thrown, so that a placement that would go on for ever ends the test.
      if (used_ >= values_.size()) throw std::runtime_error("more numbers drawn than listed");
      return values_[used_++];
    };
  }
  std::size_t used() const { return used_; }

 private:
  int n_;
  std::vector<int> values_;
  std::size_t used_ = 0;
};

class TankPlacementTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    OpenScreen(2);  // W = 639
  }
};

class TankDistanceTest : public TankPlacementTest, public ::testing::WithParamInterface<int> {};

TEST_P(TankDistanceTest, TanksKeepTheDistanceAndTheEdges) {
  Players = static_cast<Int>(GetParam());
  const int d = 639 / (2 * Players);
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    SeedRandom(seed);
    PlaceTanks();
    for (int i = 1; i <= Players; ++i) {
      ASSERT_GE(PlayerTable[i].X, 10);
      ASSERT_LE(PlayerTable[i].X, 639 - 11);
      for (int j = 1; j < i; ++j) {
        ASSERT_GE(std::abs(PlayerTable[i].X - PlayerTable[j].X), d)
            << "seed " << seed << " players " << j << " and " << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Players, TankDistanceTest, ::testing::Values(2, 3, 8),
                         [](const auto& i) { return CaseNameOf(i.param, "Players"); });

TEST_F(TankPlacementTest, DistanceForTwoAndEightPlayers) {
  // d = 159 with two players: 159 apart is enough, 158 is not.
  Players = 2;
  ListedRandom twoRandom(619, {0, 158, 159});  // X 10, then 168 (too close), then 169
  PlaceTanksWith(twoRandom.Source());
  EXPECT_EQ(PlayerTable[2].X, 169);
  EXPECT_EQ(twoRandom.used(), 3u);

  // d = 39 with eight players.
  Players = 8;
  std::vector<int> draws;
  for (int i = 0; i < 8; ++i) {
    draws.push_back(39 * i - 1);  // one column too close to the previous tank ...
    draws.push_back(39 * i);      // ... then exactly 39 apart
  }
  draws.erase(draws.begin());  // player 1 has nothing to be close to
  ListedRandom eightRandom(619, draws);
  PlaceTanksWith(eightRandom.Source());
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(PlayerTable[i].X, 10 + 39 * (i - 1));
  EXPECT_EQ(eightRandom.used(), draws.size());
}

TEST_F(TankPlacementTest, LastPlayerSucceedingOnTheHundredthTryStartsAgain) {
  Players = 2;
  std::vector<int> draws = {300};                     // player 1 at 310
  for (int i = 0; i < 99; ++i) draws.push_back(300);  // 99 failures
  draws.push_back(0);                                 // the hundredth try is far enough: 10
  draws.push_back(100);                               // again: player 1 at 110
  draws.push_back(500);                               // player 2 at 510, first try
  ListedRandom random(619, draws);
  PlaceTanksWith(random.Source());
  EXPECT_EQ(random.used(), draws.size());
  EXPECT_EQ(PlayerTable[1].X, 110);
  EXPECT_EQ(PlayerTable[2].X, 510);
}

TEST_F(TankPlacementTest, LastPlayerFailingEveryTryStartsAgain) {
  Players = 2;
  std::vector<int> draws = {300};
  for (int i = 0; i < 100; ++i) draws.push_back(301 + i % 5);
  draws.push_back(0);
  draws.push_back(600);
  ListedRandom random(619, draws);
  PlaceTanksWith(random.Source());
  EXPECT_EQ(random.used(), draws.size());
  EXPECT_EQ(PlayerTable[1].X, 10);
  EXPECT_EQ(PlayerTable[2].X, 610);
}

TEST_F(TankPlacementTest, EarlierPlayerFailingKeepsItsLastTry) {
  Players = 3;  // d = 106
  std::vector<int> draws = {300};
  for (int i = 0; i < 99; ++i) draws.push_back(250);
  draws.push_back(320);  // player 2's hundredth try, also too close: kept
  draws.push_back(0);    // player 3 at 10, far from both
  ListedRandom random(619, draws);
  PlaceTanksWith(random.Source());
  EXPECT_EQ(random.used(), draws.size());
  EXPECT_EQ(PlayerTable[2].X, 330);
  EXPECT_EQ(PlayerTable[3].X, 10);
}

// ---- The shuffle ----

class PlayerShuffleTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    for (int i = 1; i <= 8; ++i) {
      PlayerTable[i].Name = std::string(1, char('A' + i - 1));
      PlayerTable[i].Color = static_cast<Int>(i);
      PlayerTable[i].X = static_cast<Int>(100 * i);
    }
  }
  static std::string Order() {
    std::string s;
    for (int i = 1; i <= 8; ++i) s += PlayerTable[i].Name.str();
    return s;
  }
};

TEST_F(PlayerShuffleTest, ExactlyPlayersSwapsOfWholeRecords) {
  Players = 3;
  // Swap 1-2, then a = 3 and b drawn as 3, 3, 1 (swap 3-1), then 2-3.
  ListedRandom random(3, {0, 1, 2, 2, 2, 0, 1, 2});
  ShufflePlayersWith(random.Source());
  EXPECT_EQ(random.used(), 8u);
  // ABC -> BAC -> CAB -> CBA; the records beyond Players stay.
  EXPECT_EQ(Order(), "CBADEFGH");
  EXPECT_EQ(PlayerTable[1].Color, 3);
  EXPECT_EQ(PlayerTable[1].X, 300);
}

TEST_F(PlayerShuffleTest, SwapsEvenWhenTheyUndoEachOther) {
  Players = 2;
  ListedRandom random(2, {0, 1, 1, 0});
  ShufflePlayersWith(random.Source());
  EXPECT_EQ(random.used(), 4u);
  EXPECT_EQ(Order(), "ABCDEFGH");
}

TEST_F(PlayerShuffleTest, NothingToShuffleBelowTwoPlayers) {
  for (Int players : {Int{0}, Int{1}}) {
    Players = players;
    ListedRandom random(1, {});
    ShufflePlayersWith(random.Source());
    EXPECT_EQ(random.used(), 0u);
    EXPECT_EQ(Order(), "ABCDEFGH");
  }
}

// ---- The resets ----

class MatchResetTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    OpenScreen(2);  // H = 479
    Players = 3;
    for (int x = 0; x < MaxColumns; ++x) LandHeight[x] = 300;
    for (int i = 1; i <= 8; ++i) {
      PlayerRecord& p = PlayerTable[i];
      p.Name = std::string(1, char('A' + i - 1));
      p.X = static_cast<Int>(50 * i);
      p.Y = 7;
      p.Power = 123;
      p.MaxPower = 456;
      p.Angle = 2.5;
      p.Armour = 300;
      p.Parachutes = 4;
      p.MagShield = 1;
      p.ArmourItem = 3;
      p.SelectedSlot = 5;
      p.SlotCount = 6;
      for (int s = 1; s <= 6; ++s)
        p.Inventory[s] = {static_cast<Int>(9 + s), static_cast<Int>(20 + s)};
      p.RoundStats = {1, 2, 3, 4, 5, 6, 7, 8};
      p.MatchStats = {11, 12, 13, 14, 15, 16, 17, 18};
    }
    for (auto& f : SettleFlags) f = 1;
  }
};

TEST_F(MatchResetTest, NewMatchGivesEveryPlayerAFreshStart) {
  LandHeight[100] = 479 - 18;  // player 2's column has no ground
  LandHeight[150] = 200;
  ResetMatchState();
  EXPECT_EQ(LandColor, 90);
  EXPECT_EQ(LandEdgeColor, 48);
  EXPECT_EQ(TanksAlive, 3);
  EXPECT_EQ(CurrentRound, 1);
  for (int x = 2; x <= MaxColumns; ++x) ASSERT_EQ(SettleFlags[x], 0) << x;
  for (int i = 1; i <= 3; ++i) {
    const PlayerRecord& p = PlayerTable[i];
    EXPECT_EQ(p.X, 50 * i);
    EXPECT_EQ(p.Power, 500);
    EXPECT_EQ(p.MaxPower, 1000);
    EXPECT_DOUBLE_EQ(p.Angle, std::numbers::pi / 4);
    EXPECT_EQ(p.Armour, 0);
    EXPECT_EQ(p.Parachutes, 0);
    EXPECT_EQ(p.MagShield, 0);
    EXPECT_EQ(p.ArmourItem, 0);
    EXPECT_EQ(p.SelectedSlot, 1);
    EXPECT_EQ(p.SlotCount, 3);
    EXPECT_EQ(p.Inventory[1].Count, -1);
    EXPECT_EQ(p.Inventory[1].Weapon, 1);
    EXPECT_EQ(p.Inventory[2].Count, 5);
    EXPECT_EQ(p.Inventory[2].Weapon, 2);
    EXPECT_EQ(p.Inventory[3].Count, 1);
    EXPECT_EQ(p.Inventory[3].Weapon, 3);
    for (const StatsRecord* s : {&p.RoundStats, &p.MatchStats}) {
      EXPECT_EQ(s->Shots, 0);
      EXPECT_EQ(s->Headshots, 0);
      EXPECT_EQ(s->Misses, 0);
      EXPECT_EQ(s->DamageGiven, 0);
      EXPECT_EQ(s->Frags, 0);
      EXPECT_EQ(s->Place, 1);
      EXPECT_EQ(s->RankPoints, 0);
      EXPECT_EQ(s->Money, 0);
    }
  }
  EXPECT_EQ(PlayerTable[1].Y, 299);
  EXPECT_EQ(PlayerTable[2].Y, 479 - 19);
  EXPECT_EQ(PlayerTable[3].Y, 199);
  // The fourth record is not in use and keeps what it had.
  EXPECT_EQ(PlayerTable[4].Power, 123);
  EXPECT_EQ(PlayerTable[4].SlotCount, 6);
  EXPECT_EQ(PlayerTable[4].MatchStats.Money, 18);
}

TEST_F(MatchResetTest, WindIsZeroWithNoWindAndWithinTwentyOtherwise) {
  NoWind = 1;
  ResetMatchState();
  EXPECT_EQ(Wind, 0);
  NoWind = 0;
  bool seen[41] = {};
  for (int run = 0; run < 2000; ++run) {
    Wind = 99;
    ResetMatchState();  // re-seeds from the clock, which the Delay below moves on
    ASSERT_GE(Wind, -20);
    ASSERT_LE(Wind, 20);
    seen[Wind + 20] = true;
    Delay(run % 97 + 1);
  }
  int values = 0;
  for (bool s : seen) values += s;
  EXPECT_GT(values, 30);  // many of the 41 values come up, not a fixed one
}

TEST_F(MatchResetTest, FirstRoundOrderIsShuffledOnlyWithFStartOrder) {
  FStartOrder = 0;
  ResetMatchState();
  EXPECT_EQ(PlayerTable[1].Name, "A");
  EXPECT_EQ(PlayerTable[2].Name, "B");
  EXPECT_EQ(PlayerTable[3].Name, "C");

  FStartOrder = 1;
  bool moved = false;
  for (int run = 0; run < 20 && !moved; ++run) {
    Delay(13);
    ResetMatchState();
    moved =
        !(PlayerTable[1].Name == "A" && PlayerTable[2].Name == "B" && PlayerTable[3].Name == "C");
    // Whatever the order, the records travel whole and the fourth stays.
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(PlayerTable[i].X, 50 * (PlayerTable[i].Name.chars[0] - 'A' + 1));
    EXPECT_EQ(PlayerTable[4].Name, "D");
  }
  EXPECT_TRUE(moved);
}

TEST_F(MatchResetTest, TanksAliveCountsOnlyTanksThatExist) {
  // A hand-edited player count must not leave a round that can never end: a negative one
  // would wrap to 255 living tanks, one above the table to tanks without records.
  struct {
    Int players;
    int alive;
  } cases[] = {{Int{-1}, 0}, {Int{12}, 8}};
  for (const auto& c : cases) {
    Players = c.players;
    TanksAlive = 99;
    ResetMatchState();
    EXPECT_EQ(TanksAlive, c.alive) << c.players;
    TanksAlive = 99;
    ResetRoundState();
    EXPECT_EQ(TanksAlive, c.alive) << c.players;
  }
}

TEST_F(MatchResetTest, NextRoundKeepsTheShopsAndTheMatchsFields) {
  LandHeight[100] = 479 - 18;
  TanksAlive = 1;
  ResetRoundState();
  EXPECT_EQ(TanksAlive, 3);
  for (int i = 1; i <= 3; ++i) {
    const PlayerRecord& p = PlayerTable[i];
    EXPECT_EQ(p.Power, 500);
    EXPECT_EQ(p.MaxPower, 1000);
    EXPECT_DOUBLE_EQ(p.Angle, std::numbers::pi / 4);
    EXPECT_EQ(p.SelectedSlot, 1);
    EXPECT_EQ(p.Armour, 300);
    EXPECT_EQ(p.Parachutes, 4);
    EXPECT_EQ(p.MagShield, 1);
    EXPECT_EQ(p.ArmourItem, 3);
    EXPECT_EQ(p.SlotCount, 6);
    EXPECT_EQ(p.Inventory[6].Count, 15);
    EXPECT_EQ(p.RoundStats.Shots, 0);
    EXPECT_EQ(p.RoundStats.Headshots, 0);
    EXPECT_EQ(p.RoundStats.Misses, 0);
    EXPECT_EQ(p.RoundStats.DamageGiven, 0);
    EXPECT_EQ(p.RoundStats.Frags, 0);
    EXPECT_EQ(p.RoundStats.Place, 1);
    EXPECT_EQ(p.RoundStats.RankPoints, 7);
    EXPECT_EQ(p.RoundStats.Money, 0);
    EXPECT_EQ(p.MatchStats.Shots, 11);
    EXPECT_EQ(p.MatchStats.Money, 18);
  }
  EXPECT_EQ(PlayerTable[1].Y, 299);
  EXPECT_EQ(PlayerTable[2].Y, 479 - 20);  // a column without ground, in a later round
  EXPECT_EQ(PlayerTable[4].Power, 123);
}

// The first round's wind is the match's first draw after the re-seed, Random(41) - 20: each of
// the 41 draws gives its own wind, from -20 for 0 to +20 for 40.
TEST_F(MatchResetTest, FirstWindIsTheDrawOfFortyOneLessTwenty) {
  NoWind = 0;
  for (int draw = 0; draw <= 40; ++draw) {
    Wind = 99;
    ClockGiving({{41, draw}});
    ResetMatchState();
    EXPECT_EQ(Wind, draw - 20) << "draw " << draw;
    Delay(1);
  }
}

}  // namespace
