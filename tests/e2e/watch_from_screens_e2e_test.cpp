// Recorded matches watched from the game's own screens: R on the game setup lists replays/, the
// newest first; a watched match ends back at the list, whatever its verdict, and the game goes on
// as it was (its settings, its recording).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e/program_runner.h"

namespace {

// Two players, one round, ended at once by the pause menu's Mass kill; then the statistics, the
// winner screen, and the menu again.
const std::string ShortMatch =
    "Enter Enter \"Ann\" Enter \"Bob\" Enter \"x\" Esc Down Enter wait:30000 Space Esc wait:3000 "
    "\"x\" wait:3000 ";

std::string Line(const std::string& text, const std::string& start) {
  const std::size_t at = text.find(start);
  return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(WatchFromScreens, TheLastMatchThenAnEarlierOneThenTheGameRecordsAgain) {
  GameFolder game;
  std::string cfg = game.Read("brunok.cfg");
  const std::size_t rounds = cfg.find("Rounds=");
  cfg.replace(rounds, cfg.find('\r', rounds) - rounds, "Rounds=1");
  game.Write("brunok.cfg", cfg);
  // A match is played and recorded; the list shows it first and Enter watches it; Down and Enter
  // then watch the older file (a match of three players at 800x600); Esc goes back to the menu,
  // and the next match is recorded as ever.
  std::filesystem::create_directories(game.File("replays"));
  const std::string older = "replays/2026-12-21_10-00-00.bgr";
  std::filesystem::copy_file(std::string(BRUNOK_GOLDEN_DIR) + "/800x600_3players.bgr",
                             game.File(older));
  const RunResult r =
      game.Run(ShortMatch + "Enter \"r\" Enter Down Enter Esc " + ShortMatch + "Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Count(r.out, "replay matches: "), 2) << r.out;
  EXPECT_NE(r.out.find("replay matches: 1 round, "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("replay matches: 2 rounds, 8 shots"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Thank you for playing"), std::string::npos);
  // Two matches recorded (watching records nothing), and the second checks alone at the
  // resolution of the settings file, not of the match watched before it.
  int recorded = 0;
  for (const auto& item : std::filesystem::directory_iterator(game.File("replays"))) {
    const std::string name = item.path().filename().string();
    if (name != "last.bgr" && "replays/" + name != older) ++recorded;
  }
  EXPECT_EQ(recorded, 2);
  const std::string last = game.Read("replays/last.bgr");
  EXPECT_NE(last.find("screen 640 480"), std::string::npos);
  const RunResult check = game.Run("", {"--replay", "replays/last.bgr", "--check"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_NE(Line(check.out, "replay matches"), "");
}

TEST(WatchFromScreens, AFileThatDiffersOrIsCutSaysSoAndTheListComesBack) {
  GameFolder game;
  std::filesystem::create_directories(game.File("replays"));
  std::string text;
  {
    std::FILE* f =
        std::fopen((std::string(BRUNOK_GOLDEN_DIR) + "/640x480_2players.bgr").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
  }
  // Cut after its first checksum line: said to be cut off.
  const std::size_t first = text.find("\nc ");
  game.Write("replays/2026-12-22_12-00-00.bgr", text.substr(0, text.find('\n', first + 1) + 1));
  // Not a replay at all: refused with the reason.
  game.Write("replays/2026-12-23_12-00-00.bgr", "BRUNOK-REPLAY 1\ngarbage\n");
  const RunResult r = game.Run("Enter \"r\" Enter Down Enter Esc Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE((r.out + r.err).find("replays/2026-12-23_12-00-00.bgr: "), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("replay cut off after shot 1 of round 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Thank you for playing"), std::string::npos);
}

}  // namespace
