// How the computer levels aim where no straight shot will do: a target in a pocket behind a tall
// cliff that a shell only reaches off the right-hand wall of the screen. The top level looks at
// the whole fan of shots, walls and ceiling included, and finds it; the levels below fit their
// powers along their own few angles and do not, until their shots have come to nothing twice.
#include "computer/aiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "base/game_state.h"
#include "base/seats.h"
#include "battlefield/land.h"
#include "battlefield/tanks.h"
#include "computer/field.h"
#include "computer/stream.h"
#include "computer/turn_keys.h"
#include "data/list_files.h"
#include "match/round_setup.h"
#include "screen/graphics.h"
#include "shot/prediction.h"
#include "support.h"

namespace {

// The battlefield at 640x480: a plain whose surface is row 440; a cliff in columns 470 ... 500
// rising to row 100; the shooter at column 150 before it, the target at column 560 in the
// pocket between the cliff and the right-hand wall.
constexpr int Plain = 440;
constexpr int CliffLeft = 470, CliffRight = 500, CliffTop = 100;
constexpr int ShooterX = 150, TargetX = 560;

// A plain shell as the game flies it: each step gravity 0.001 downwards, then the side walls
// (the horizontal speed turned back at nine tenths), the floor (half) and the ceiling (nine
// tenths), then the move; it stops in the ground or in a tank's box (9 columns, rows Y-2 ... Y+1).
struct Flight {
  double x = 0, y = 0;
  bool wall = false;     // it turned off a side wall
  bool ceiling = false;  // it turned off the ceiling
  bool inTarget = false;
};

Flight FlyPlain(int degrees, int power) {
  const int w = GetMaxX(), h = GetMaxY();
  const double a = degrees * std::numbers::pi / 180;
  const PlayerRecord& me = PlayerTable[1];
  const PlayerRecord& target = PlayerTable[2];
  Flight f;
  f.x = me.X + std::round(6 * std::cos(a));
  f.y = me.Y - std::round(6 * std::sin(a)) - 3;
  double vx = std::cos(a) * power / 650, vy = -std::sin(a) * power / 650;
  for (int step = 0; step < 40000; ++step) {
    vy += 0.001;
    if (f.x + vx > w - 2 || f.x + vx < 2) {
      vx = -vx * 0.9;
      f.wall = true;
    }
    f.x += vx;
    if (f.y + vy > h - 19) vy = -vy * 0.5;
    if (f.y + vy < 19) {
      vy = -vy * 0.9;
      f.ceiling = true;
    }
    f.y += vy;
    const long px = std::lround(f.x), py = std::lround(f.y);
    f.inTarget = std::abs(px - target.X) <= 4 && py >= target.Y - 2 && py <= target.Y + 1;
    const bool inMe = step > 3 && std::abs(px - me.X) <= 4 && py >= me.Y - 2 && py <= me.Y + 1;
    if (f.inTarget || inMe || py >= LandHeight[std::clamp<long>(px, 0, MaxColumns - 1)]) break;
  }
  return f;
}

class PocketBehindACliffTest : public ComputerField {
 protected:
  void SetUp() override {
    ComputerField::SetUp();
    Build([](int x) { return x >= CliffLeft && x <= CliffRight ? CliffTop : Plain; },
          {ShooterX, TargetX});
    ShellsOnly();
  }

  // The shot a level chooses, and what it does when the keys it would type fire it.
  struct Outcome {
    TurnAim aim;
    int target = 0;
    int targetDamage = 0;
    int ownDamage = 0;
  };
  // A fresh memory is its first shot at the target; one that has fired a dozen at it has its
  // aiming error walked in.
  static Outcome Play(int level, SeatMemory memory = WalkedIn()) {
    ComputerStream stream(0x5EED);
    const ShotChoice choice = ChooseShot(1, level, memory, stream);
    ShotPlan plan;
    plan.slot = choice.aim.slot;
    plan.angle = AngleAfterKeys(PlayerTable[1].Angle, TurnKeys(PlayerTable[1], choice.aim));
    plan.power = choice.aim.power;
    plan.seed = 7;
    const ShotPrediction p = PredictShot(plan);
    return {choice.aim, choice.target, p.tanks[2].Damage(), p.tanks[1].Damage()};
  }
  static SeatMemory WalkedIn() {
    SeatMemory m;
    m.RoundIs(CurrentRound);
    m.shotsAt[2] = 12;
    return m;
  }
};

// The fixture is what it claims: with the game's flight rules, no shell that keeps off the walls
// comes down within 60 pixels of the target, at any angle or power, ceiling or not; some that
// turn off the right-hand wall land in its box.
TEST_F(PocketBehindACliffTest, OnlyAShellOffTheWallReachesTheTarget) {
  ASSERT_EQ(PlayerTable[1].Y, Plain - 1);
  ASSERT_EQ(PlayerTable[2].Y, Plain - 1);
  double nearestOffNoWall = 1e9;
  int wallHits = 0;
  for (int degrees = 0; degrees <= 180; ++degrees) {
    for (int power = 10; power <= 1000; power += 5) {
      const Flight f = FlyPlain(degrees, power);
      const double miss = f.inTarget ? 0 : std::hypot(f.x - TargetX, f.y - (Plain - 1));
      if (f.wall) {
        wallHits += f.inTarget ? 1 : 0;
      } else {
        nearestOffNoWall = std::min(nearestOffNoWall, miss);
      }
    }
  }
  EXPECT_GT(nearestOffNoWall, 60);
  EXPECT_GT(wallHits, 0);
}

// The top level's shot goes off the wall and damages the target without harming itself; the
// level below it, which looks at no fan on its own, leaves it unharmed at first; neither shoots
// itself.
TEST_F(PocketBehindACliffTest, TheTopLevelBanksItsShotOffTheWallAndTheLevelBelowDoesNot) {
  const Outcome top = Play(TopLevel);
  EXPECT_EQ(top.target, 2);
  EXPECT_GT(top.targetDamage, 0) << "degrees " << top.aim.degrees << " power " << top.aim.power;
  EXPECT_EQ(top.ownDamage, 0);
  EXPECT_TRUE(FlyPlain(top.aim.degrees, top.aim.power).wall);

  const Outcome below = Play(TopLevel - 1);
  EXPECT_EQ(below.targetDamage, 0)
      << "degrees " << below.aim.degrees << " power " << below.aim.power;
  EXPECT_EQ(below.ownDamage, 0);
}

// After two turns that came to nothing the levels that predict look wider, as a person tries
// something else: the Gunner and the Marksman find the shot off the wall too.
TEST_F(PocketBehindACliffTest, AfterTwoFutileTurnsTheLowerLevelsLookWiderAndFindTheWall) {
  for (int level = 2; level < TopLevel; ++level) {
    SCOPED_TRACE(SeatLabel(static_cast<SeatKind>(level)));
    SeatMemory memory = WalkedIn();
    memory.futile = 2;
    const Outcome o = Play(level, memory);
    EXPECT_GT(o.targetDamage, 0) << "degrees " << o.aim.degrees << " power " << o.aim.power;
    EXPECT_EQ(o.ownDamage, 0);
    EXPECT_TRUE(FlyPlain(o.aim.degrees, o.aim.power).wall);
  }
}

}  // namespace
