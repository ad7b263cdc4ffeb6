// A round that only computers are left in always ends: the rule that makes a draw of ten turns
// each without a hit, and the two kinds of battlefield on which rounds went on for ever, built
// from the state and played by the computer seats through the real turn loop.
#include "match/stand_off.h"

#include <gtest/gtest.h>

#include "base/seats.h"
#include "computer/computer_seats.h"
#include "computer/field.h"
#include "match/match_driver.h"
#include "screen/typist.h"
#include "shot/shot_sequence.h"

namespace {

class StandOff : public ComputerField {
 protected:
  void TearDown() override {
    ResetSeats();
    UseRealMatchCalls();
    ComputerField::TearDown();
  }

  // Plays the round with the computer seats at the keyboard; a guard ends the match after
  // `limit` turns so that a round that would never end fails instead of hanging.
  struct Played {
    long turns = 0;
    bool guardStopped = false;
  };
  Played PlayTheRound(long limit) {
    InstallComputerSeats();
    ComputerSeatsMatchBegins();
    KeyMomentScope moment(KeyMoment::Turn);
    Played played;
    MatchDriverCalls.fireShot = [&] {
      FireShot();
      if (++played.turns >= limit) MatchOver = 1;
    };
    MatchDriverCalls.nextPlayer = [&] {
      NextPlayer();
      if (++played.turns >= limit) MatchOver = 1;
    };
    PlayRound();
    played.guardStopped = MatchOver != 0;
    ClearTypist();
    return played;
  }
};

TEST_F(StandOff, TenQuietTurnsEachEndTheRoundOnlyWhenComputersAreLeft) {
  Build(Flat, {100, 300, 500}, {2, 3, 4});
  StandOffWatch watch;
  watch.RoundBegins();
  for (int turn = 1; turn < 30; ++turn) {
    watch.TurnEnded();
    EXPECT_FALSE(watch.StandOff()) << turn;
  }
  watch.TurnEnded();
  EXPECT_TRUE(watch.StandOff());

  // A hit starts the count again; armour lost counts as much as strength.
  PlayerTable[2].Armour = 100;
  watch.RoundBegins();
  for (int turn = 1; turn < 29; ++turn) watch.TurnEnded();
  PlayerTable[2].Armour = 60;
  watch.TurnEnded();
  watch.TurnEnded();
  EXPECT_FALSE(watch.StandOff());

  // With a person still in the round it never ends this way; once the person is gone, the two
  // computers left need ten quiet turns each.
  SeatTable[1] = SeatKind::Human;
  watch.RoundBegins();
  for (int turn = 1; turn <= 100; ++turn) watch.TurnEnded();
  EXPECT_FALSE(watch.StandOff());
  PlayerTable[1].MaxPower = 0;
  watch.RoundBegins();
  for (int turn = 1; turn <= 20; ++turn) watch.TurnEnded();
  EXPECT_TRUE(watch.StandOff());
}

// Two full-strength tanks on land just under the ceiling at 1280x1024, 1200 columns apart, in
// the wind: every shell turns off the ceiling and comes down within a few hundred columns. No
// shot reaches; the computers pass, and after ten turns each the round is a draw.
TEST_F(StandOff, TanksUnderTheCeilingThatNoShotReachesDraw) {
  Build([](int) { return 34; }, {40, 1240}, {4, 3}, 6);
  Wind = 20;
  const Played p = PlayTheRound(400);
  EXPECT_FALSE(p.guardStopped) << "still playing after " << p.turns << " turns";
  EXPECT_EQ(TanksAlive, 0);
  EXPECT_LE(p.turns, 2 * 10 + 1);
  for (int t = 1; t <= 2; ++t) EXPECT_EQ(PlayerTable[t].RoundStats.Place, 2) << "a shared place";
}

// Two Marksmen, one in a pocket behind a cliff that only a shell off the right-hand wall
// reaches, no wind: the Marksman does not find that shot at first, and when its shots have come
// to nothing it looks wider and finds it. The round ends, with damage done.
TEST_F(StandOff, MarksmenThatCannotFindTheShotAtFirstFindItOrDraw) {
  Build([](int x) { return x >= 470 && x <= 500 ? 100 : 440; }, {150, 560}, {3, 3});
  ShellsOnly();
  const Played p = PlayTheRound(400);
  EXPECT_FALSE(p.guardStopped) << "still playing after " << p.turns << " turns";
  EXPECT_LT(TanksAlive, 2);
  EXPECT_GT(PlayerTable[1].RoundStats.DamageGiven + PlayerTable[2].RoundStats.DamageGiven, 0);
}

}  // namespace
