// Through the real program: the overlay's switch (F2) changes nothing a match records, and every
// player's name reads where the game writes it, measured from the program's own pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "contrast.h"
#include "e2e/match_script.h"
#include "e2e/png_read.h"
#include "e2e/program_runner.h"

namespace {

using e2e::Json;

// The recording without its "started" line, the one line two runs may differ in, and without
// the digests that close some of its lines (each covers the text before it, the "started" line
// included).
std::string WithoutStart(const std::string& replay) {
  std::istringstream in(replay);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("started ", 0) == 0) continue;
    if (const auto digest = line.rfind(" !"); digest != std::string::npos) line.erase(digest);
    out += line + "\n";
  }
  return out;
}

TextContrast Measure(const IndexedImage& image, int x, int y, const std::string& text, int colour) {
  return MeasureText([&](int px, int py) { return image.At(px, py); },
                     [&](int i) { return image.palette[static_cast<std::size_t>(i)]; }, x, y, text,
                     colour);
}

// Ann against the computer (a Gunner), one round. Ann aims, fires, and the computer answers; the
// switch is thrown while Ann aims, while her shell flies and while the computer has the keys. The
// last keys end the match either way: at Ann's turn Esc, Up, Enter is the pause menu's End game;
// if the computer has won the round they go through the statistics and the winner screen.
std::string MatchKeys(bool toggles) {
  const std::string f2 = toggles ? "F2 " : "";
  return "Enter Enter \"Ann\" Enter Tab Tab Enter \"x\" " + f2 + "shot:aim.png Left " + f2 +
         "Up Up Space " + f2 + "wait:20000 " + f2 + "shot:next.png Home Space wait:500 " + f2 +
         "wait:20000 Esc Up Enter wait:3000";
}

TEST(OverlayProgram, ThrownMidRoundItChangesNothingTheReplayHolds) {
  GameFolder plain, toggled;
  for (const GameFolder* g : {&plain, &toggled})
    g->Write("brunok.cfg", e2e::SettingsText({{"Players", "2"}, {"Rounds", "1"}}));
  const RunResult a = plain.Run(MatchKeys(false), {}, "BRUNOK_SEED=5");
  const RunResult b = toggled.Run(MatchKeys(true), {}, "BRUNOK_SEED=5");
  EXPECT_EQ(a.status, 3) << a.err;
  EXPECT_EQ(b.status, 3) << b.err;
  const std::string recorded = toggled.Read("replays/last.bgr");
  ASSERT_NE(recorded.find("\nc "), std::string::npos) << "shots were fired";
  EXPECT_EQ(WithoutStart(recorded), WithoutStart(plain.Read("replays/last.bgr")));

  // Checked with the overlay off, as every check is.
  const RunResult checked = toggled.Run("", {"--replay", "replays/last.bgr", "--check"});
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_NE(checked.out.find("replay matches: "), std::string::npos) << checked.out;

  // On while Ann first aims (one F2): the picture has it. Off again by her next turn (an even
  // number of F2): the picture is the one never switched on.
  EXPECT_NE(toggled.Read("aim.png"), plain.Read("aim.png"));
  EXPECT_EQ(toggled.Read("next.png"), plain.Read("next.png"));
}

// Eight players, each name written in its tank's colour on the name entry's panel and, on that
// player's turn, on the top bar's picture: every pixel around its letters stands at 3:1 or more.
TEST(ReadableNames, EveryPlayersNameOnTheNameEntryAndTheTopBar) {
  GameFolder game;
  game.Write("brunok.cfg", e2e::SettingsText({{"Players", "8"}, {"PBut", "0"}}));
  const std::vector<std::string> names = {"Ann", "Bob", "Cyd", "Dee", "Eve", "Fay", "Gus", "Hal"};
  std::string keys = "Enter Enter ";
  for (int i = 1; i <= 8; ++i)
    keys += "shot:name" + std::to_string(i) + ".png \"" + names[i - 1] + "\" Enter ";
  keys += "\"x\" ";
  for (int turn = 1; turn <= 8; ++turn) {
    const std::string n = std::to_string(turn);
    keys += "shot:bar" + n + ".png state:bar" + n + ".json \"p\" ";
  }
  const RunResult r = game.Run(keys);
  ASSERT_EQ(r.status, 3) << r.err;

  for (int i = 1; i <= 8; ++i) {
    IndexedImage image;
    ASSERT_TRUE(ReadIndexedPng(game.File("name" + std::to_string(i) + ".png").string(), image));
    const std::string caption = "Name for Player " + std::to_string(i);
    const int colour = std::vector<int>{5, 30, 180, 210, 28, 185, 215, 129}[i - 1];
    const TextContrast c = Measure(image, (image.width - 1) / 2 - 91 + 3,
                                   (image.height - 1) / 2 - 16 + 3, caption, colour);
    EXPECT_TRUE(c.drawn) << caption;
    EXPECT_GE(c.lowest, 3.0) << caption;
    std::printf("setup panel, player %d: %.2f\n", i, c.lowest);
  }
  std::set<int> seen;
  for (int turn = 1; turn <= 8; ++turn) {
    const std::string n = std::to_string(turn);
    Json state;
    ASSERT_TRUE(e2e::ParseJson(game.Read("bar" + n + ".json"), state));
    const Json& p =
        state["PlayerTable"][static_cast<std::size_t>(state["CurrentPlayer"].Int() - 1)];
    const std::string name = p["Name"].text;
    IndexedImage image;
    ASSERT_TRUE(ReadIndexedPng(game.File("bar" + n + ".png").string(), image));
    const int x = (image.width - 1) / 2 - 4 * static_cast<int>(name.size()) - 12;
    const TextContrast c = Measure(image, x, 4, name, p["Color"].Int());
    EXPECT_TRUE(c.drawn) << name;
    EXPECT_GE(c.lowest, 3.0) << name;
    std::printf("top bar, %s (colour %d): %.2f\n", name.c_str(), p["Color"].Int(), c.lowest);
    seen.insert(p["Color"].Int());
  }
  EXPECT_EQ(seen.size(), 8u) << "every player had a turn";
}

}  // namespace
