// Shots fired straight up over the shooter's own magnetic shield, played through the real
// program: after a first round and a shop in which both players buy armour and the shield, the
// shot of the second round comes back down and the game goes on.
#include <gtest/gtest.h>

#include <string>

#include "e2e/match_script.h"
#include "e2e/program_runner.h"

namespace {

using e2e::AimKeys;
using e2e::Json;
using e2e::MatchRun;
using e2e::Repeat;

// A for-sale row of the shop from the top: items 1 ... 7 are rows 40 ... 46.
std::string BuyItemKeys(int item) { return "Home " + Repeat("Down", 38 + item) + "Enter "; }

const Json& Record(const Json& state, int index) {
  return state["PlayerTable"][static_cast<std::size_t>(index)];
}

TEST(ShieldProgram, ShotsStraightUpOverTheirOwnShieldComeBackDown) {
  GameFolder game;
  // No wind, so nothing carries the shot aside; wealth pays 10000 for the shared place of the
  // mass kill, enough for tin plating (1500) and the shield (5000).
  game.Write("brunok.cfg",
             e2e::SettingsText({{"NoWind", "true"}, {"Economy", "4"}, {"CommentDelay", "300"}}));
  MatchRun run(game, 3);
  run.Add("Enter Enter \"Ann\" Enter \"Bob\" Enter \"x\" ");
  // Round 1 ends at once; the statistics, then a shop turn each: armour and the shield.
  const std::string kit = BuyItemKeys(1) + BuyItemKeys(5);
  run.Add("Esc Down Enter wait:30000 Esc wait:3000 " + kit + "Space " + kit +
          "Esc \"y\" wait:3000 \"x\" ");
  const Json start = run.Probe();
  ASSERT_FALSE(start.IsNull());
  ASSERT_EQ(start["CurrentRound"].Int(), 2);
  const int cp = start["CurrentPlayer"].Int();
  const Json& shooter = Record(start, cp - 1);
  ASSERT_TRUE(shooter["MagShield"].flag);
  ASSERT_EQ(shooter["Armour"].Int(), 200);
  ASSERT_EQ(start["Wind"].Int(), 0);

  struct Case {
    const char* how;
    std::string aim;
  };
  // Forty-five fine steps from 45 degrees leave the angle a hair past a quarter turn; the
  // rough steps and a fine one reach it from below.
  const Case cases[] = {
      {"power 0 by fine steps", Repeat("\"4\"", 45) + "End "},
      {"power 100", AimKeys(shooter, 90, 100)},
      {"power 300", AimKeys(shooter, 90, 300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // The flight reads every key, so the state is dumped only after a long wait: a shot that
    // has not ended by then shows no shot counted yet.
    const Json after = run.Probe(c.aim + "Space wait:60000 ");
    ASSERT_FALSE(after.IsNull());
    const Json& me = Record(after, cp - 1);
    EXPECT_EQ(me["RoundStats"]["Shots"].Int(), 1);
    // It came down on the shooter's own tank.
    EXPECT_LT(me["MaxPower"].Int() + me["Armour"].Int(), 1200);
    // The turn went on, or the shooter's own shell ended the round.
    EXPECT_TRUE(after["CurrentPlayer"].Int() != cp || after["TanksAlive"].Int() < 2);
  }
}

}  // namespace
