// Whose read it is, by the moment the game reads the keyboard in: the seat whose machine types.
#include "base/seats.h"

#include <gtest/gtest.h>

#include "base/game_state.h"
#include "support.h"

namespace {

struct MomentCase {
  const char* name;
  KeyMoment moment;
  int seat;  // the reading seat while record 2, player 5 by its colour, has the turn
};

class ReadingSeats : public GameTest, public ::testing::WithParamInterface<MomentCase> {};

TEST_P(ReadingSeats, FollowTheMoment) {
  // The start order shuffles the records: record 2 holds the tank of player 5's colour.
  PlayerTable[2].Color = TankColors[5];
  CurrentPlayer = 2;
  const KeyMomentScope moment(GetParam().moment);
  EXPECT_EQ(ReadingSeat(), GetParam().seat);
}

INSTANTIATE_TEST_SUITE_P(Seats, ReadingSeats,
                         ::testing::Values(MomentCase{"Menus", KeyMoment::None, 0},
                                           MomentCase{"Aiming", KeyMoment::Turn, 5},
                                           MomentCase{"Flight", KeyMoment::Shot, 5},
                                           MomentCase{"RoundBanner", KeyMoment::Banner, 5},
                                           MomentCase{"Statistics", KeyMoment::Statistics, 5},
                                           MomentCase{"PauseMenu", KeyMoment::Pause, 5},
                                           MomentCase{"WinnerScreen", KeyMoment::Winner, 0}),
                         [](const auto& i) { return CaseNameOf(i.param.name); });

int Seven() { return 7; }

using SeatScopeTest = GameTest;

TEST_F(SeatScopeTest, AScopesSeatNamesTheReadUntilItEnds) {
  PlayerTable[1].Color = TankColors[3];
  CurrentPlayer = 1;
  const KeyMomentScope turn(KeyMoment::Turn);
  {
    const KeyMomentScope shop(KeyMoment::Shop, Seven);
    EXPECT_EQ(ReadingSeat(), 7);
    {
      const KeyMomentScope pause(KeyMoment::Pause);  // a moment inside without a seat of its own
      EXPECT_EQ(ReadingSeat(), 3);
    }
    EXPECT_EQ(ReadingSeat(), 7);
  }
  EXPECT_EQ(ReadingSeat(), 3);
}

}  // namespace
