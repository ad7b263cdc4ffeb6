// The real program, run headless: start-up, the loading lines, the graphics errors and the end.
#include <gtest/gtest.h>

#include "e2e/program_runner.h"

namespace {

const std::string Banner = "BRUNOK GORVEX v1.0\nUse -h for help.\n\n";

TEST(StartupProgram, HelpWorksWithFilesMissing) {
  GameFolder game;
  for (const char* f : {"wep.etx", "svga256.bgi", "brunok.cfg"}) game.Remove(f);
  RunResult r = game.Run("", {"-h"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Having trouble with the graphics driver?\n", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("BRUNOK GORVEX v"), std::string::npos);
}

TEST(StartupProgram, MissingFilesAreAllNamed) {
  GameFolder game;
  game.Remove("wep.etx");
  game.Remove("Gfx/menu.pal");
  RunResult r = game.Run("Esc");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Banner +
                       "Detecting required files...failed.\n"
                       "File not found: wep.etx\n"
                       "File not found: Gfx\\menu.pal\n"
                       "Fatal error encountered.\n");
}

TEST(StartupProgram, LoadsEverythingAndQuitsFromTheMenu) {
  GameFolder game;
  RunResult r = game.Run("Esc");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Banner +
                       "Detecting required files...ok.\n"
                       "Reading and decrypting:\n"
                       "- weaponslist...done.\n"
                       "- typelist...done.\n"
                       "- itemlist...done.\n"
                       "Loading tank.cfg...done.\n"
                       "Initializing graphics driver svga256.bgi at 640x480.\n"
                       "Thank you for playing Brunok Gorvex v1.0\n"
                       "Official website: https://brunok.example.org\n");
}

TEST(StartupProgram, ResolutionSwitchBeatsTheSettingsFile) {
  GameFolder game;
  RunResult r = game.Run("state:s.json Esc", {"-m2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Initializing graphics driver svga256.bgi at 800x600.\n"),
            std::string::npos);
  std::string state = game.Read("s.json");
  EXPECT_NE(state.find("\"screen\":{\"width\":800,\"height\":600}"), std::string::npos);
  EXPECT_NE(state.find("\"Resolution\":3"), std::string::npos);
}

TEST(StartupProgram, DriverThatIsNotOursEndsWithItsLine) {
  // The file check already wants the driver file, so of the driver errors only a file that is
  // not ours can reach the graphics start (the missing file is covered by the unit tests).
  GameFolder game;
  game.Write("svga256.bgi", "MZ not our driver\n");
  RunResult r = game.Run("Esc");
  EXPECT_EQ(r.status, 0);
  const std::string tail =
      "Initializing graphics driver svga256.bgi at 640x480.\n"
      "Your graphics driver (svga256.bgi) is invalid.\n";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
}

TEST(StartupProgram, UnknownResolutionLeavesTheLineOpen) {
  GameFolder game;
  std::string cfg = game.Read("brunok.cfg");
  std::size_t at = cfg.find("Resolution=");
  ASSERT_NE(at, std::string::npos);
  cfg.replace(at, cfg.find('\r', at) - at, "Resolution=5");
  game.Write("brunok.cfg", cfg);
  RunResult r = game.Run("Esc");
  EXPECT_EQ(r.status, 0);
  const std::string tail = "Loading tank.cfg...done.\nInitializing graphics driver svga256.bgi at ";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

TEST(StartupProgram, KeyScriptErrorsAndEnd) {
  GameFolder game;
  RunResult bad = game.Run("Enter\nwait:x\n");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("line 2"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("wait:x"), std::string::npos) << bad.err;
  EXPECT_TRUE(bad.out.empty());  // refused before anything runs

  RunResult ended = game.Run("Down");
  EXPECT_EQ(ended.status, 3);
  EXPECT_NE(ended.err.find("key script ended"), std::string::npos);
}

}  // namespace
