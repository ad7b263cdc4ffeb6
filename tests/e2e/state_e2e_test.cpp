// The state dump of a headless run shows the tables and settings as the game folder gives them.
#include <gtest/gtest.h>

#include "e2e/program_runner.h"

namespace {

TEST(StateProgram, TablesAndSettingsAsLoaded) {
  GameFolder game;
  game.Write("brunok.cfg",
             "Players=5\r\nRounds=12\r\nFading=false\r\nResolution=3\r\nSoundOn=true\r\n");
  RunResult r = game.Run("state:s.json Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string s = game.Read("s.json");
  for (const char* expect : {
           "\"screen\":{\"width\":800,\"height\":600}",
           "\"Players\":5",
           "\"Rounds\":12",
           "\"Fading\":false",
           "\"SoundOn\":true",
           "\"NoWind\":false",
           "\"Economy\":0",  // keys the file lacks stay zero
           "\"MenuChoice\":1",
           "\"WeaponTable\":[{\"cost\":0,\"name\":\"Pebbler\"",
           "\"img\":\"Gfx\\\\w01.pcx\"",
           "\"TypeTable\":[{\"Title\":\"Ballistic shell\"",
           "\"ItemTable\":[{\"cost\":",
           "\"name\":\"Tin Plating\",\"lname\":\"Tin Plating Armour\"",
       }) {
    EXPECT_NE(s.find(expect), std::string::npos) << expect;
  }
  // Eight player records, 800 land columns.
  std::size_t players = 0;
  for (std::size_t at = s.find("\"Power\":"); at != std::string::npos;
       at = s.find("\"Power\":", at + 1)) {
    ++players;
  }
  EXPECT_EQ(players, 8u);
  std::size_t land = s.find("\"LandHeight\":[");
  ASSERT_NE(land, std::string::npos);
  std::size_t close = s.find(']', land);
  std::string columns = s.substr(land, close - land);
  EXPECT_EQ(std::count(columns.begin(), columns.end(), ','), 799);
}

}  // namespace
