// Start-up: the command line, the help text, the file check and the graphics result lines.
#include "shell/startup.h"

#include <gtest/gtest.h>

#include "base/game_state.h"
#include "screen/graphics.h"
#include "support.h"

namespace {

using StartupTest = GameTest;

// The digit after -m picks a mode number that is not the digit itself: 1, 2, 3 and 4 give 2, 3, 4
// and 6. An argument that is not understood, or that does not stand alone, leaves Resolution as it
// was.
TEST_F(StartupTest, ResolutionSwitch) {
  struct Case {
    std::vector<std::string> args;
    Int before, after;
  };
  // "-m22" gives 3 just as -m2 does, so what follows the first digit has no effect. "-m3" beside
  // "x" keeps 0, though alone it would give 4.
  const Case cases[] = {
      {{"-m1"}, 0, 2},  {{"-m2"}, 4, 3},       {{"-m3"}, 0, 4},      {{"-m4"}, 0, 6},
      {{"-m5"}, 2, 2},  {{"-M3"}, 2, 2},       {{"-m"}, 3, 3},       {{"-mx"}, 3, 3},
      {{"-m22"}, 0, 3}, {{"-m2", "-h"}, 4, 4}, {{"-m3", "x"}, 0, 0}, {{}, 6, 6},
  };
  for (const Case& c : cases) {
    Resolution = c.before;
    ParseCommandLine(c.args);
    EXPECT_EQ(Resolution, c.after) << (c.args.empty() ? "" : c.args[0]);
  }
  // Nothing in the loop clears output, so this one check holds for every case, the pair with -h
  // included.
  EXPECT_TRUE(output.empty());
}

TEST_F(StartupTest, HelpSwitchesPrintTheHelpAndEnd) {
  for (const char* a : {"-h", "/h", "-?", "/?"}) {
    output.clear();
    EXPECT_EQ(RunToEnd([&] { ParseCommandLine({a}); }), 0) << a;
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // output begins, not merely what it contains.
    EXPECT_EQ(output.rfind("Having trouble with the graphics driver?\n", 0), 0u) << a;
  }
  // These near misses are parsed without RunToEnd because the call has to return: letter case, the
  // leading sign and the length must all match exactly.
  for (const char* a : {"-H", "h", "-help", "--h"}) {
    output.clear();
    ParseCommandLine({a});
    EXPECT_TRUE(output.empty()) << a;
  }
  output.clear();
  ParseCommandLine({"-h", "-h"});  // two arguments: no switch at all
  EXPECT_TRUE(output.empty());
}

TEST_F(StartupTest, LongSwitchesPrintTheUsageOrTheVersionAndEnd) {
  // The version line prints this number with one decimal, so it is set here to make the expected
  // text certain.
  Version = 1.0f;
  output.clear();
  EXPECT_EQ(RunToEnd([] { ParseCommandLine({"--version"}); }), 0);
  EXPECT_EQ(output, "Brunok Gorvex 1.0\n");

  output.clear();
  EXPECT_EQ(RunToEnd([] { ParseCommandLine({"--help"}); }), 0);
  EXPECT_EQ(output.rfind("Usage: brunok", 0), 0u) << output;
  for (const char* word :
       {"-m1", "-m4", "-h", "--help", "--version", "BRUNOK_VIDEO", "BRUNOK_KEYS", "BRUNOK_SEED"}) {
    EXPECT_NE(output.find(word), std::string::npos) << word;
  }
  EXPECT_EQ(output.find("Having trouble"), std::string::npos) << "the game's own text stays -h's";

  // Like every switch, only when alone, and only as written.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help", "-m2"}, {"-m2", "--version"}, {"--HELP"}, {"--versions"}, {"-help"}}) {
    output.clear();
    // Resolution starts at 0 because -m2 alone would make it 3: a 0 afterwards shows that the pair
    // was ignored as a whole, not just its long switch.
    Resolution = 0;
    ParseCommandLine(args);
    EXPECT_TRUE(output.empty()) << args[0];
    EXPECT_EQ(Resolution, 0) << args[0];
  }
}

TEST_F(StartupTest, HelpTextLines) {
  WriteHelpText();
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < output.size()) {
    // Every line of the help, the last one too, has to end in a line break. The step past the last
    // break then lands on output.size() and stops the loop.
    std::size_t nl = output.find('\n', at);
    lines.push_back(output.substr(at, nl - at));
    at = nl + 1;
  }
  // This must stop the test when it fails, since the checks below index lines up to 19.
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[3], "use -m[1-4] to change resolution");
  EXPECT_EQ(lines[8], "4) 1280x1024");
  EXPECT_EQ(lines[10], "ex: Brunok.exe -m3");
  EXPECT_EQ(lines[12], "If you are having problems please take a look at readme.txt");
  EXPECT_EQ(lines[13], "If that does not help please e-mail:");
  for (int empty : {2, 4, 9, 11, 14, 17, 19}) EXPECT_EQ(lines[empty], "") << empty;
  // The contact line: two addresses around "  or  ", underlined by the character 238 (shown
  // on the console as its DOS letter) with blanks under the "  or  ".
  const std::string& contact = lines[15];
  std::size_t orAt = contact.find("  or  ");
  ASSERT_NE(orAt, std::string::npos);
  std::string under = lines[16];
  const std::string bar = "\xCE\xB5";  // code 238 in UTF-8
  std::string expect;
  // The underline has one bar for each character of the contact line, but a bar is two bytes: ten
  // characters need twenty bytes. Building the whole expected string avoids comparing byte lengths
  // that differ.
  for (std::size_t i = 0; i < orAt; ++i) expect += bar;
  expect += "      ";
  for (std::size_t i = orAt + 6; i < contact.size(); ++i) expect += bar;
  EXPECT_EQ(under, expect);
  EXPECT_EQ(lines[18].rfind("Official website at: ", 0), 0u);
}

// Two of the seven files are left out, one early and one last, so the report has to go on after
// the first miss. Names are printed with a backslash although the files are made with a forward
// slash.
TEST_F(StartupTest, FileCheckReportsEveryMissingFileInOrder) {
  TempDir dir;
  dir.Write("svga256.bgi", "x");
  dir.Write("type.etx", "x");
  dir.Write("item.etx", "x");
  dir.Write("brunok.cfg", "x");
  dir.Write("Gfx/game.pal", "x");
  EXPECT_EQ(RunToEnd([] { CheckRequiredFiles(); }), 1);
  EXPECT_EQ(output,
            "failed.\n"
            "File not found: wep.etx\n"
            "File not found: Gfx\\menu.pal\n"
            "Fatal error encountered.\n");
}

TEST_F(StartupTest, FileCheckWithNothingThere) {
  TempDir dir;
  EXPECT_EQ(RunToEnd([] { CheckRequiredFiles(); }), 1);
  EXPECT_EQ(output,
            "failed.\n"
            "File not found: svga256.bgi\n"
            "File not found: wep.etx\n"
            "File not found: type.etx\n"
            "File not found: item.etx\n"
            "File not found: brunok.cfg\n"
            "File not found: Gfx\\game.pal\n"
            "File not found: Gfx\\menu.pal\n"
            "Fatal error encountered.\n");
}

// A successful check returns to its caller, so RunToEnd is not used. One letter in each file is
// enough, as only presence counts here.
TEST_F(StartupTest, FileCheckPasses) {
  TempDir dir;
  for (const char* f : {"svga256.bgi", "wep.etx", "type.etx", "item.etx", "brunok.cfg",
                        "Gfx/game.pal", "Gfx/menu.pal"}) {
    dir.Write(f, "x");
  }
  CheckRequiredFiles();
  EXPECT_EQ(output, "ok.\n");
}

// Codes with no line of their own, such as -6 and -10, print nothing, exactly like success.
// Reporting does not end the program for any code listed.
TEST_F(StartupTest, GraphicsResultLines) {
  struct Case {
    int code;
    const char* line;
  };
  const Case cases[] = {
      {-1, "Could not install graphics drivers.\n"},
      {-2, "Could not detect your graphics hardware.\n"},
      {-3, "Could not find the graphicsfile (svga256.bgi).\n"},
      {-4, "Your graphics driver (svga256.bgi) is invalid.\n"},
      {-5, "There was not enough free memory to load the graphics driver.\n"},
      {0, ""},
      {-10, ""},
      {-6, ""},
  };
  for (const Case& c : cases) {
    output.clear();
    ReportGraphResult(c.code);
    EXPECT_EQ(output, c.line) << c.code;
  }
}

TEST_F(StartupTest, DriverFileDecidesTheResult) {
  TempDir dir;
  const std::string good =
      "BRUNOK GORVEX SVGA256 GRAPHICS DRIVER 1.0\n2 640x480\n3 800x600\n4 1024x768\n6 1280x1024\n";
  struct Case {
    const char* contents;  // nullptr: no file
    int mode;
    int result;
  };
  // A bad file and a bad mode are told apart. A letter O in a size, or 800x600 given for mode 2,
  // spoils the file; a well-formed file that does not list the wanted mode, such as 5 here, gives
  // grInvalidMode instead.
  const Case cases[] = {
      {nullptr, 2, grFileNotFound},
      {"MZ\x90\x00 some other driver", 2, grInvalidDriver},
      {"", 2, grInvalidDriver},
      {"BRUNOK GORVEX SVGA256 GRAPHICS DRIVER 1.0\n2 640x48O\n", 2, grInvalidDriver},
      {"BRUNOK GORVEX SVGA256 GRAPHICS DRIVER 1.0\n2 800x600\n", 2, grInvalidDriver},
      {"BRUNOK GORVEX SVGA256 GRAPHICS DRIVER 1.0\n2 640x480\n", 3, grInvalidMode},
      {good.c_str(), 5, grInvalidMode},
      {good.c_str(), 0, grInvalidMode},
      {good.c_str(), 6, grOk},
  };
  for (const Case& c : cases) {
    // The folder serves all the cases, so the previous driver file has to go first. Removing a
    // file that is not there is no error.
    std::filesystem::remove(dir.path() / "svga256.bgi");
    if (c.contents) dir.Write("svga256.bgi", c.contents);
    int driver = InstallUserDriver("svga256", nullptr), mode = c.mode;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), c.result)
        << (c.contents ? c.contents : "(none)") << " mode " << c.mode;
    EXPECT_EQ(GraphResult(), grOk);  // reading the result resets it
    // Graphics may be active only after grOk. CloseGraph then runs after failures as well, so that
    // no case inherits an open screen.
    EXPECT_EQ(GraphicsActive(), c.result == grOk);
    CloseGraph();
  }
}

}  // namespace
