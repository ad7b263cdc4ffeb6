// Soak: whole matches driven by random key scripts with random settings. Every run must end the
// way the program decides (0) or because the script ran out (3); a crash, a hang, a sanitizer
// report or any other status is a failure. BRUNOK_SOAK_MATCHES sets how many (20 by default);
// scripts/soak.sh runs the long version.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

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

  // Keys a player would press, weighted towards aiming and firing.
  static const std::vector<std::string> keys = {
      "Up",    "Down", "Left",  "Right", "Home", "End", "PgUp", "PgDn", "Tab",  "Space",
      "Space", "Space", "Enter", "Esc",  "\"p\"", "\"P\"", "\"4\"", "\"6\"", "\"8\"", "\"2\"",
      "\"y\"", "\"n\"", "\"Y\"", "Backspace", "\"q\"", "#134", "Up", "Left", "Space", "Enter"};
  std::ostringstream s;
  auto key = [&](const std::string& k) {
    s << k << "\n";
    ++run.keyCount;
  };
  key("Enter");  // Start Game
  for (int i = Between(rng, 0, 6); i > 0; --i) key(Pick(rng, keys));
  key("Enter");
  for (int i = 0; i < 8; ++i) {  // names; the surplus lands in the match as keys
    key("\"P" + std::to_string(i + 1) + "\"");
    key("Enter");
  }
  for (int i = Between(rng, 150, 900); i > 0; --i) {
    if (Between(rng, 0, 9) == 0) s << "wait:" << Between(rng, 1, 3000) << "\n";
    key(Pick(rng, keys));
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
  RecordProperty("keys", run.keyCount);
  std::cout << "[ soak ] match " << GetParam() << ": " << run.keyCount << " keys, status "
            << r.status << "\n";
}

INSTANTIATE_TEST_SUITE_P(Matches, Soak, ::testing::Range(0, SoakMatches()));

}  // namespace
