// Soak: whole matches driven by random key scripts with random settings. Every run must end the way the program decides (0) or because the script ran out
// (3); a crash, a hang, a sanitizer report or any other status is a failure; and every recording
// the run left must check alone. BRUNOK_SOAK_MATCHES sets how many (20 by default);
// scripts/soak.sh runs the long version.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.h"
#include "e2e/program_runner.h"

namespace {

int SoakMatches() {
  const char* n = std::getenv("BRUNOK_SOAK_MATCHES");
  const int count = n != nullptr ? std::atoi(n) : 20;
  return count > 0 ? count : 20;
}

struct SoakRun {
  std::string settings;
  std::string keys;
  int keyCount = 0;
  unsigned seed = 0;
};

template <class T>
const T& Pick(std::mt19937& rng, const std::vector<T>& from) {
  return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}

int Between(std::mt19937& rng, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(rng);
}

std::string Flag(std::mt19937& rng) { return Between(rng, 0, 1) ? "true" : "false"; }

SoakRun MakeRun(int index) {
  std::mt19937 rng(static_cast<unsigned>(index) * 7919u + 17u);
  SoakRun run;
  run.seed = static_cast<unsigned>(rng());
  static const std::vector<int> resolutions = {2, 3, 4, 6};
  std::ostringstream cfg;
  cfg << "NoWind=" << Flag(rng) << "\r\n"
      << "FastShot=" << Flag(rng) << "\r\n"
      << "Tracers=" << Flag(rng) << "\r\n"
      << "TraceColAsTank=" << Flag(rng) << "\r\n"
      << "SoundOn=" << Flag(rng) << "\r\n"
      << "Players=" << Between(rng, 2, 8) << "\r\n"
      << "Rounds=" << Between(rng, 1, 4) << "\r\n"
      << "LandComplex=" << 5 * Between(rng, 1, 10) << "\r\n"
      << "LandSmooth=" << 4 * Between(rng, 1, 4) << "\r\n"
      << "Resolution=" << Pick(rng, resolutions) << "\r\n"
      << "CommentDelay=" << 100 * Between(rng, 0, 20) << "\r\n"
      << "StartOrder=" << Between(rng, 1, 4) << "\r\n"
      << "FStartOrder=" << Flag(rng) << "\r\n"
      << "Economy=" << Between(rng, 1, 4) << "\r\n"
      << "WinCondit=" << Between(rng, 1, 6) << "\r\n"
      << "PBut=" << Flag(rng) << "\r\n"
      << "Fading=" << Flag(rng) << "\r\n";
  run.settings = cfg.str();

  // The keys come in phrases a player would type: aiming and firing, the weapon list, the
  // pause menu, the statistics and the shop, and now and then any key at all. Each phrase may
  // land on another screen than the one it suits; that is the point.
  static const std::vector<std::string> aim = {"Up", "Down", "Left", "Right", "Home", "End",
                                               "PgUp", "PgDn", "\"4\"", "\"6\"", "\"8\"",
                                               "\"2\"", "\"P\"", "\"p\""};
  static const std::vector<std::string> anyKey = {
      "Up",     "Down",  "Left",  "Right", "Home",  "End",  "PgUp", "PgDn",     "Tab",
      "Space",  "Enter", "Esc",   "\"p\"", "\"P\"", "\"4\"", "\"y\"", "\"n\"", "\"Y\"",
      "\"q\"", "#134",  "#155",  "Backspace"};
  static const std::vector<std::string> list = {"Up", "Down", "PgUp", "PgDn", "Home", "End"};
  static const std::vector<std::string> closeList = {"Enter", "Esc", "Tab", "Space"};
  static const std::vector<std::string> shop = {"Up",   "Down", "PgUp",  "PgDn", "Home",
                                                "End",  "Left", "Right", "Enter", "Enter"};
  std::ostringstream s;
  auto key = [&](const std::string& k) {
    s << k << "\n";
    ++run.keyCount;
  };
  auto wait = [&](int most) { s << "wait:" << Between(rng, 0, most) << "\n"; };
  key("Enter");  // Start Game
  for (int i = Between(rng, 0, 6); i > 0; --i) key(Pick(rng, aim));
  key("Enter");
  for (int i = 0; i < 8; ++i) {  // names; the surplus lands in the match as keys
    key("\"P" + std::to_string(i + 1) + "\"");
    key("Enter");
  }
  for (int phrase = Between(rng, 20, 120); phrase > 0; --phrase) {
    s << "state:state.json\n";  // the last one written tells how far the run got
    const int kind = Between(rng, 0, 99);
    if (kind < 45) {  // aim and fire
      for (int i = Between(rng, 0, 8); i > 0; --i) key(Pick(rng, aim));
      key("Space");
      wait(20000);
    } else if (kind < 55) {  // the weapon list
      key("Tab");
      for (int i = Between(rng, 0, 6); i > 0; --i) key(Pick(rng, list));
      key(Pick(rng, closeList));
    } else if (kind < 63) {  // the pause menu: continue, the controls, or a mass kill
      key("Esc");
      const int entry = Between(rng, 0, 2);
      if (entry == 1) {
        key("Down");
        key("Down");
        key("Enter");
        for (int i = Between(rng, 0, 10); i > 0; --i) key(Pick(rng, list));
        key("Esc");
      } else if (entry == 2) {
        key("Down");
      }
      key("Enter");
      wait(5000);
    } else if (kind < 70) {  // the statistics
      for (int i = Between(rng, 0, 3); i > 0; --i) key("Space");
      key("Esc");
    } else if (kind < 85) {  // a turn in the shop
      for (int i = Between(rng, 0, 12); i > 0; --i) key(Pick(rng, shop));
      key(Between(rng, 0, 2) == 0 ? "Space" : "Esc");
      key(Between(rng, 0, 3) == 0 ? "\"n\"" : "\"y\"");
      wait(1000);
    } else {  // anything
      for (int i = Between(rng, 1, 10); i > 0; --i) key(Pick(rng, anyKey));
    }
  }
  // A way back from wherever the keys have left the game: Esc "y" Up Enter ends a match from
  // the battlefield (the pause menu's "End game"), finishes a shop ("y" to the question) and
  // leaves the statistics; on the main menu Esc quits.
  for (int i = 0; i < 8; ++i) {
    key("Esc");
    key("\"y\"");
    key("Up");
    key("Enter");
  }
  key("Esc");
  key("Esc");
  run.keys = s.str();
  return run;
}

class Soak : public ::testing::TestWithParam<int> {};

TEST_P(Soak, RandomMatchEndsCleanly) {
  const SoakRun run = MakeRun(GetParam());
  GameFolder game;
  game.Write("brunok.cfg", run.settings);
  const RunResult r = game.Run(run.keys, {}, "BRUNOK_SEED=" + std::to_string(run.seed));
  EXPECT_TRUE(r.status == 0 || r.status == 3)
      << "status " << r.status << "\nsettings:\n" << run.settings << "\nstderr:\n" << r.err
      << "\nkeys:\n" << run.keys;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
  // Every match the run played is its whole match: each recording checks alone, whatever the
  // program played before it. The match the script ran out in is cut off, which --check says.
  int recordings = 0;
  std::error_code none;
  for (const auto& e : std::filesystem::directory_iterator(game.File("replays"), none)) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".bgr" || name == "last.bgr") continue;
    ++recordings;
    const bool whole = game.Read("replays/" + name).find("\ne ") != std::string::npos;
    const RunResult c = game.Run("", {"--replay", "replays/" + name, "--check"});
    if (whole) {
      EXPECT_EQ(c.status, 0) << name << ": " << c.err << "\nsettings:\n" << run.settings
                             << "\nkeys:\n" << run.keys;
    } else {
      EXPECT_EQ(c.err.find("differs"), std::string::npos) << name << ": " << c.err;
    }
  }
  // How far the match got, from the last state written.
  const std::string state = game.Read("state.json");
  const std::size_t at = state.find("\"CurrentRound\":");
  const int round = at == std::string::npos ? 0 : std::atoi(state.c_str() + at + 15);
  RecordProperty("keys", run.keyCount);
  std::cout << "[ soak ] match " << GetParam() << ": " << run.keyCount << " keys, status "
            << r.status << ", round " << round << ", "
            << recordings << " recordings\n";
}

INSTANTIATE_TEST_SUITE_P(Matches, Soak, ::testing::Range(0, SoakMatches()),
                         [](const auto& i) { return CaseNameOf("Match", i.param); });

}  // namespace
