// The real program, run headless: start-up, the loading lines, the graphics errors and the end.
#include <gtest/gtest.h>

#include "data/list_cipher.h"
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
  EXPECT_EQ(r.status, 1);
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

// How each end of the program is told apart by its exit status: 0 for Quit and the help texts,
// 1 for every error the game reports on its way.
struct EndCase {
  const char* name;
  void (*prepare)(const GameFolder&);
  std::vector<std::string> args;
  int status;
  std::string tail;  // the end of standard output
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

std::string WithResolution(const GameFolder& game, const std::string& line) {
  std::string cfg = game.Read("brunok.cfg");
  const std::size_t at = cfg.find("Resolution=");
  EXPECT_NE(at, std::string::npos);
  return cfg.replace(at, cfg.find('\r', at) - at, line);
}

const std::string Loaded =
    "- itemlist...done.\n"
    "Loading tank.cfg...done.\n";
const std::string Farewell =
    "Thank you for playing Brunok Gorvex v1.0\n"
    "Official website: https://brunok.example.org\n";

const EndCase EndCases[] = {
    {"Quit",
     [](const GameFolder&) {},
     {},
     0,
     "Initializing graphics driver svga256.bgi at 640x480.\n" + Farewell},
    {"HelpText",
     [](const GameFolder&) {},
     {"-h"},
     0,
     "Official website at: https://brunok.example.org\n\n"},
    {"Usage",
     [](const GameFolder&) {},
     {"--help"},
     0,
     "See brunok(6) for the keys and the files.\n"},
    {"Version", [](const GameFolder&) {}, {"--version"}, 0, "Brunok Gorvex 1.0\n"},
    {"MissingDataFile",
     [](const GameFolder& g) { g.Remove("item.etx"); },
     {},
     1,
     "Detecting required files...failed.\nFile not found: item.etx\nFatal error encountered.\n"},
    {"BadList",
     [](const GameFolder& g) { g.Write("wep.etx", EncodeListText("name=A\r\n")); },  // no number
     {},
     1,
     "Error reading or decrypting file: wep.etx\n"},
    {"BadSettings",
     [](const GameFolder& g) { g.Write("brunok.cfg", "Rounds=abc\r\n"); },
     {},
     1,
     "Loading tank.cfg...failed.\nError reading file: tank.cfg\n"},
    // Two bytes are not even a header: the picture's read fails, and the game's own report of it
    // ends without a line end.
    {"BrokenPicture",
     [](const GameFolder& g) { g.Write("Gfx/menutop.pcx", "xx"); },
     {},
     1,
     "Initializing graphics driver svga256.bgi at 640x480.\n"
     "PCX ERROR: Error reading file - Gfx\\menutop.pcx"},
    // The file check already wants the driver file, so of the driver's own errors only a file
    // that is not ours reaches the graphics start (a missing one is covered by the unit tests).
    {"DriverThatIsNotOurs",
     [](const GameFolder& g) { g.Write("svga256.bgi", "MZ not ours\n"); },
     {},
     1,
     "Initializing graphics driver svga256.bgi at 640x480.\n"
     "Your graphics driver (svga256.bgi) is invalid.\n"},
    {"DriverWithoutTheMode",
     [](const GameFolder& g) {
       g.Write("svga256.bgi", "BRUNOK GORVEX SVGA256 GRAPHICS DRIVER 1.0\r\n2 640x480\r\n");
     },
     {"-m4"},
     1,
     "Initializing graphics driver svga256.bgi at 1280x1024.\n"
     "Your graphics driver (svga256.bgi) has no mode 6.\n"},
    {"EmptySettings",
     [](const GameFolder& g) { g.Write("brunok.cfg", ""); },
     {},
     1,
     Loaded + "Initializing graphics driver svga256.bgi at unknown mode 0 in brunok.cfg\n"},
    {"ModeFive",
     [](const GameFolder& g) { g.Write("brunok.cfg", WithResolution(g, "Resolution=5")); },
     {},
     1,
     Loaded + "Initializing graphics driver svga256.bgi at unknown mode 5 in brunok.cfg\n"},
    // A switch skips the file's Resolution line, so the same file starts well with one.
    {"ModeFiveUnderASwitch",
     [](const GameFolder& g) { g.Write("brunok.cfg", WithResolution(g, "Resolution=5")); },
     {"-m1"},
     0,
     "Initializing graphics driver svga256.bgi at 640x480.\n" + Farewell},
};

class ProgramEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProgramEnd, StatusAndLastWords) {
  const EndCase& c = GetParam();
  GameFolder game;
  c.prepare(game);
  RunResult r = game.Run("Esc", c.args);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  ASSERT_GE(r.out.size(), c.tail.size()) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - c.tail.size()), c.tail) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Ends, ProgramEnd, ::testing::ValuesIn(EndCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(StartupProgram, UsageAndVersionOpenNoWindow) {
  // The window's own host, with no display to open a window on: reaching the graphics start
  // would end with "Could not detect your graphics hardware." and status 1.
  GameFolder game;
  const std::string noDisplay = "BRUNOK_VIDEO= DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=x11";
  RunResult version = game.Run("", {"--version"}, noDisplay);
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, "Brunok Gorvex 1.0\n");
  RunResult usage = game.Run("", {"--help"}, noDisplay);
  EXPECT_EQ(usage.status, 0) << usage.err;
  EXPECT_EQ(usage.out.rfind("Usage: brunok", 0), 0u) << usage.out;
  EXPECT_EQ(usage.out.find("BRUNOK GORVEX v"), std::string::npos) << "ends before the banner";
  // The same host with the game started does try the screen, and fails: the check above means it.
  RunResult started = game.Run("", {}, noDisplay);
  EXPECT_EQ(started.status, 1);
  EXPECT_NE(started.out.find("Could not detect your graphics hardware.\n"), std::string::npos)
      << started.out;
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
