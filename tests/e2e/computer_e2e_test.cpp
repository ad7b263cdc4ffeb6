// Computer seats through the real program, headless: matches of computers only play themselves
// from the name entry to the winner screen at every resolution with two to eight seats; the same
// seed plays the same match twice; a person and a computer share a match, and the person's keys
// are not taken while the computer types.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "e2e/match_script.h"
#include "e2e/program_runner.h"

namespace {

using e2e::Json;
using e2e::Repeat;

// The name entry of `seats` computer seats, seat i at level 1 + (i + offset) % 4; an empty
// name gives each a name of ours.
std::string ComputerSeatKeys(int seats, int offset = 0) {
  std::string keys;
  for (int i = 1; i <= seats; ++i) keys += Repeat("Tab", 1 + (i + offset) % 4) + "Enter ";
  return keys;
}

struct Seating {
  int resolution, width, height, seats;
};

class ComputersOnly : public ::testing::TestWithParam<Seating> {};

TEST_P(ComputersOnly, PlaysItselfToTheWinnerScreen) {
  const Seating s = GetParam();
  GameFolder game;
  game.Write("brunok.cfg", e2e::SettingsText({{"Players", std::to_string(s.seats)},
                                              {"Rounds", "3"},
                                              {"Economy", "4"},
                                              {"Resolution", std::to_string(s.resolution)}}));
  const RunResult r =
      game.Run("Enter Enter " + ComputerSeatKeys(s.seats) + "state:end.json shot:end.png");
  // The script ends at the winner screen, which waits for a key the computers leave alone.
  ASSERT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("key script ended"), std::string::npos);
  Json state;
  ASSERT_TRUE(e2e::ParseJson(game.Read("end.json"), state));
  EXPECT_EQ(state["screen"]["width"].Int(), s.width);
  EXPECT_EQ(state["CurrentRound"].Int(), 4) << "three rounds played, the winner screen shown";
  EXPECT_GT(state["ComputerTurns"].Int(), 0);
  EXPECT_LE(state["LongestComputerTurnMs"].Int(), 30000);
  std::set<std::string> names;
  for (int i = 0; i < s.seats; ++i) {
    const Json& p = state["PlayerTable"][static_cast<std::size_t>(i)];
    EXPECT_EQ(p["Seat"].text, "computer");
    EXPECT_GE(p["Level"].Int(), 1);
    EXPECT_LE(p["Level"].Int(), 4);
    EXPECT_GE(p["MatchStats"]["Money"].Int(), 0) << p["Name"].text << " paid more than it had";
    EXPECT_GT(p["MatchStats"]["Shots"].Int(), 0) << p["Name"].text << " never fired";
    names.insert(p["Name"].text);
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(s.seats))
      << "every computer has a name of its own";
}

// Every resolution, and every number of seats from two to eight.
INSTANTIATE_TEST_SUITE_P(Seats, ComputersOnly,
                         ::testing::Values(Seating{2, 640, 480, 2}, Seating{3, 800, 600, 3},
                                           Seating{4, 1024, 768, 4}, Seating{6, 1280, 1024, 5},
                                           Seating{2, 640, 480, 6}, Seating{3, 800, 600, 7},
                                           Seating{4, 1024, 768, 8}, Seating{6, 1280, 1024, 8}),
                         [](const ::testing::TestParamInfo<Seating>& p) {
                           return std::to_string(p.param.width) + "x" +
                                  std::to_string(p.param.height) + "_" +
                                  std::to_string(p.param.seats) + "seats";
                         });

// Four seats of one level, every level, in the wind at 1280x1024: each match reaches the winner
// screen, and no round takes more than 250 turns (shots and passes). A round that nobody can
// win any more ends as a draw after ten turns each without a hit, and every turn that hits takes
// strength away, so a round has an end; 250 is far above any seen in the tournament bench.
TEST(ComputersOnly, EveryLevelEndsItsRoundsWithinABoundOfTurns) {
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    GameFolder game;
    game.Write("brunok.cfg",
               e2e::SettingsText(
                   {{"Players", "4"}, {"Rounds", "3"}, {"NoWind", "false"}, {"Resolution", "6"}}));
    const std::string seats = Repeat(Repeat("Tab", level) + " Enter ", 4);
    const RunResult r = game.Run("Enter Enter " + seats + "state:end.json", {},
                                 "BRUNOK_SEED=" + std::to_string(4000 + level));
    ASSERT_EQ(r.status, 3) << r.err;
    Json state;
    ASSERT_TRUE(e2e::ParseJson(game.Read("end.json"), state));
    EXPECT_EQ(state["CurrentRound"].Int(), 4) << "three rounds played, the winner screen shown";
    int turns[5] = {};
    const Json& shots = state["ComputerShots"];
    ASSERT_GT(shots.Size(), 0u);
    for (std::size_t i = 0; i < shots.Size(); ++i) {
      const int round = shots[i][0].Int();
      ASSERT_GE(round, 1);
      ASSERT_LE(round, 3);
      ++turns[round];
      EXPECT_EQ(shots[i][2].Int(), level);
    }
    for (int round = 1; round <= 3; ++round) {
      EXPECT_GT(turns[round], 0) << "round " << round;
      EXPECT_LE(turns[round], 250) << "round " << round;
    }
  }
}

TEST(ComputersOnly, TheSameSeedPlaysTheSameMatch) {
  auto play = [](const std::string& seed) {
    GameFolder game;
    game.Write("brunok.cfg", e2e::SettingsText({{"Players", "4"}, {"Rounds", "2"}}));
    const RunResult r = game.Run("Enter Enter " + ComputerSeatKeys(4) + "state:end.json", {},
                                 "BRUNOK_SEED=" + seed);
    EXPECT_EQ(r.status, 3) << r.err;
    return game.Read("end.json");
  };
  const std::string first = play("77");
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, play("77"));
  EXPECT_NE(first, play("78")) << "another seed, another match";
}

// A computers-only match is recorded like any other: each seat's kind in the header (and the
// kind its setup opened with), every key the computers typed among the events. Checked, it plays
// back exactly: the seats do not type while the replay feeds the match, or its keys would
// arrive twice.
TEST(ComputersOnly, ARecordedMatchChecks) {
  GameFolder game;
  game.Write("brunok.cfg", e2e::SettingsText({{"Players", "3"}, {"Rounds", "2"}}));
  const RunResult r =
      game.Run("Enter Enter " + ComputerSeatKeys(3) + "state:end.json", {}, "BRUNOK_SEED=31");
  ASSERT_EQ(r.status, 3) << r.err;
  const std::string replay = game.Read("replays/last.bgr");
  ASSERT_FALSE(replay.empty());
  const auto seat1 = replay.find("seat 1 computer:2 from:human \"");
  const auto seat2 = replay.find("seat 2 computer:3 from:human \"");
  const auto seat3 = replay.find("seat 3 computer:4 from:human \"");
  EXPECT_NE(seat1, std::string::npos) << replay.substr(0, 900);
  EXPECT_NE(seat2, std::string::npos);
  EXPECT_NE(seat3, std::string::npos);
  EXPECT_NE(game.Run("", {"--replay", "replays/last.bgr", "--lines"}).out.find("\nk "),
            std::string::npos);
  EXPECT_NE(replay.find("\nc "), std::string::npos);

  // The script ran out on the winner screen, before the match's end line: every shot checks,
  // and the file is said to be cut off after the last one.
  const RunResult checked = game.Run("", {"--replay", "replays/last.bgr", "--check"});
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.err.rfind("replay cut off after shot ", 0), 0u) << checked.err;
  EXPECT_NE(checked.err.find(" of round 2\n"), std::string::npos) << checked.err;
}

// A person (Ann) dismisses the banner and fires once at the start aim; the script then waits
// 20 s of game time, in which the computer takes its own turn: the next token finds Ann's turn
// back and one shot of the computer's between.
TEST(MixedSeats, TheComputerTakesItsTurnBetweenThePersonsKeys) {
  GameFolder game;
  game.Write("brunok.cfg", e2e::SettingsText({{"Players", "2"}, {"Rounds", "1"}}));
  const RunResult r = game.Run(
      "Enter Enter \"Ann\" Enter Tab Tab Tab Tab Enter Space Space wait:20000 state:turn.json");
  ASSERT_EQ(r.status, 3) << r.err;
  Json state;
  ASSERT_TRUE(e2e::ParseJson(game.Read("turn.json"), state));
  const int annRecord = e2e::RecordOf(state, "Ann", 2);
  ASSERT_GE(annRecord, 0);
  const Json& ann = state["PlayerTable"][static_cast<std::size_t>(annRecord)];
  EXPECT_EQ(ann["Seat"].text, "human");
  EXPECT_EQ(ann["Level"].Int(), 0);
  EXPECT_EQ(ann["RoundStats"]["Shots"].Int(), 1);
  const Json& cpu = state["PlayerTable"][static_cast<std::size_t>(1 - annRecord)];
  EXPECT_EQ(cpu["Seat"].text, "computer");
  EXPECT_EQ(cpu["Level"].Int(), 4);
  if (state["TanksAlive"].Int() == 2) {
    EXPECT_EQ(state["CurrentPlayer"].Int(), annRecord + 1);
    EXPECT_EQ(cpu["RoundStats"]["Shots"].Int(), 1);
  }
}

// Tab cycles the seat through the four levels and back to a person, whose empty name is still
// refused; a computer seat's empty name is filled in.
TEST(SeatChoice, TabCyclesBackToAPersonWhoMustTypeAName) {
  GameFolder game;
  game.Write("brunok.cfg", e2e::SettingsText({{"Players", "2"}}));
  const RunResult r = game.Run("Enter Enter " + Repeat("Tab", 5) +
                               "Enter \"Bo\" Enter Tab Tab Enter state:names.json");
  ASSERT_EQ(r.status, 3) << r.err;
  Json state;
  ASSERT_TRUE(e2e::ParseJson(game.Read("names.json"), state));
  const Json& bo = e2e::PlayerNamed(state, "Bo", 2);
  ASSERT_FALSE(bo.IsNull());
  EXPECT_EQ(bo["Seat"].text, "human");
  const Json& other =
      state["PlayerTable"][static_cast<std::size_t>(1 - e2e::RecordOf(state, "Bo", 2))];
  EXPECT_EQ(other["Seat"].text, "computer");
  EXPECT_EQ(other["Level"].Int(), 2);
  EXPECT_FALSE(other["Name"].text.empty());
}

}  // namespace
