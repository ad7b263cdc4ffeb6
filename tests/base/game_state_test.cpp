// The game state: texts keep their first characters, and the state dump names every field.
#include "base/game_state.h"

#include <gtest/gtest.h>

#include "shell/state_json.h"
#include "support.h"

namespace {

// A text too long is cut at its capacity: nine characters of "Sergeant " and nine of "Thunderbolt"
// make up the 18 that stay.
TEST(GameText, LongerTextsKeepTheirFirstCharacters) {
  Text<18> name;
  name = "Sergeant Thunderbolt the Third";
  EXPECT_EQ(name.size(), 18u);
  EXPECT_EQ(name.str(), "Sergeant Thunderbo");
  name = "";
  EXPECT_TRUE(name.empty());
  // Building from a std::string cuts just as assignment does, here from 300 characters to 255.
  Text<255> info(std::string(300, 'x'));
  EXPECT_EQ(info.size(), 255u);
}

using StateJsonTest = GameTest;

TEST_F(StateJsonTest, PlayersWithTheirInventoryAndLetters) {
  OpenScreen(2);
  PlayerRecord& p = PlayerTable[2];
  p.Name = "Bj\x9Brn \x86se";  // ø and å in the game's character set
  // Expected below with 17 significant digits, so the binary tail of the value shows.
  p.Angle = 0.785398;
  p.SlotCount = 2;
  p.Inventory[1] = {-1, 1};
  p.Inventory[2] = {5, 2};
  p.Inventory[3] = {9, 9};  // beyond SlotCount: not shown
  // Holds 3 but is expected as true: the dump treats it as a flag, not a number.
  p.MagShield = 3;
  p.MatchStats.Money = 123456;
  // Column 639 must be the last one dumped: the search below wants 400 directly before the closing
  // bracket and PlayerTable.
  LandHeight[639] = 400;
  const std::string j = GameStateJson();
  EXPECT_NE(j.find("\"Name\":\"Bjørn åse\""), std::string::npos);
  EXPECT_NE(j.find("\"Angle\":0.78539800000000004"), std::string::npos);
  EXPECT_NE(j.find("\"Inventory\":[{\"Count\":-1,\"Weapon\":1},{\"Count\":5,\"Weapon\":2}]"),
            std::string::npos);
  EXPECT_NE(j.find("\"MagShield\":true"), std::string::npos);
  EXPECT_NE(j.find("\"Money\":123456}"), std::string::npos);
  EXPECT_NE(j.find(",400],\"PlayerTable\""), std::string::npos);
}

TEST_F(StateJsonTest, SettingsUnderTheirKeysInTheFilesOrder) {
  OpenScreen(3);
  NoWind = 1;
  SoundOn = 9;  // any non-zero flag is true
  Players = 4;
  Rounds = 12;
  LandComplex = 35;
  LandSmooth = 16;
  Resolution = 3;
  CommentDelay = -100;  // a hand-edited file's value is shown as it is
  StartOrder = 2;
  Economy = 3;
  WinCondit = 6;
  Fading = 1;
  const std::string j = GameStateJson();
  // With position 0 rfind can match only at the very start, so the dump must begin with exactly
  // these keys, in this order and with nothing between them. The flags not set above must come out
  // false.
  EXPECT_EQ(j.rfind("{\"screen\":{\"width\":800,\"height\":600},"
                    "\"NoWind\":true,\"FastShot\":false,\"Tracers\":false,"
                    "\"TraceColAsTank\":false,\"SoundOn\":true,\"Players\":4,\"Rounds\":12,"
                    "\"LandComplex\":35,\"LandSmooth\":16,\"Resolution\":3,"
                    "\"CommentDelay\":-100,\"StartOrder\":2,\"FStartOrder\":false,"
                    "\"Economy\":3,\"WinCondit\":6,\"PBut\":false,\"Fading\":true,"
                    "\"CurrentPlayer\":",
                    0),
            0u)
      << j.substr(0, 400);
}

}  // namespace
