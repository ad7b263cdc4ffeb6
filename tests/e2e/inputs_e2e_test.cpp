// The real program against hostile inputs: planted and linked settings files, a read-only file,
// FIFOs in the place of data files, and key scripts and seeds that are not what they should be.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "e2e/program_runner.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

const std::string Banner = "BRUNOK GORVEX v1.0\nUse -h for help.\n\n";

// Options from the menu, then Enter confirms (and saves) and Esc quits.
const std::string SaveKeys = "Down Enter Enter Esc";

// In another order than the saved one, so that a save shows.
const std::string Scrambled =
    "Fading=false\r\nPlayers=3\r\nResolution=2\r\nNoWind=false\r\nFastShot=false\r\n"
    "Tracers=false\r\nTraceColAsTank=false\r\nSoundOn=true\r\nRounds=4\r\nLandComplex=20\r\n"
    "LandSmooth=8\r\nCommentDelay=1000\r\nStartOrder=1\r\nFStartOrder=true\r\nEconomy=2\r\n"
    "WinCondit=1\r\nPBut=false\r\n";
const std::string Saved =
    "NoWind=false\r\nFastShot=false\r\nTracers=false\r\nTraceColAsTank=false\r\nSoundOn=true\r\n"
    "Players=3\r\nRounds=4\r\nLandComplex=20\r\nLandSmooth=8\r\nResolution=2\r\n"
    "CommentDelay=1000\r\nStartOrder=1\r\nFStartOrder=true\r\nEconomy=2\r\nWinCondit=1\r\n"
    "PBut=false\r\nFading=false\r\n";

fs::perms Mode(const fs::path& p) { return fs::status(p).permissions(); }

// The save, run as a player without root.
class SavingAsAPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!PlayerWrapper(wrapper, why)) BRUNOK_CANNOT_RUN(why);
    game.Write("brunok.cfg", Scrambled);
  }
  RunResult Save() const {
    GiveToPlayer(game.path());
    return game.Run(SaveKeys, {}, "", wrapper);
  }
  GameFolder game;
  PlayerFolder outside;  // a folder of the player's, outside the game folder
  std::string wrapper;
};

TEST_F(SavingAsAPlayer, ALinkPlantedUnderATemporaryNameIsNeverFollowed) {
  // The player's own file outside the game folder, which a save through the link would overwrite.
  const fs::path victim = outside.path() / "victim";
  { std::ofstream(victim) << "keep me\n"; }
  GiveToPlayer(victim);
  fs::create_symlink(victim, game.File("brunok.cfg.new"));
  RunResult r = Save();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadWholeFile(victim), "keep me\n");
  EXPECT_TRUE(fs::is_symlink(game.File("brunok.cfg.new")));
  EXPECT_FALSE(fs::is_symlink(game.File("brunok.cfg")));
  EXPECT_EQ(game.Read("brunok.cfg"), Saved);
}

TEST_F(SavingAsAPlayer, ALinkIsWrittenThroughToItsTargetWhichKeepsItsMode) {
  const fs::path mine = outside.path() / "mine.cfg";
  { std::ofstream(mine, std::ios::binary) << Scrambled; }
  fs::permissions(mine, fs::perms(0640));
  GiveToPlayer(mine);
  game.Remove("brunok.cfg");
  fs::create_symlink(mine, game.File("brunok.cfg"));
  RunResult r = Save();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(game.File("brunok.cfg")));
  EXPECT_EQ(ReadWholeFile(mine), Saved);
  EXPECT_EQ(Mode(mine), fs::perms(0640));
  EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), fs::directory_iterator()), 1);
}

TEST_F(SavingAsAPlayer, AFileThePlayerMayNotWriteIsAnIoErrorAndStaysAsItWas) {
  struct Case {
    const char* what;
    int mode;
    bool playersOwn;
  };
  const Case cases[] = {
      {"the player's own file made read-only", 0444, true},
      {"someone else's file the player may only read", 0644, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.playersOwn && wrapper.empty()) {
      // Not root: there is nobody else to own the file.
      if (UnderCi()) ADD_FAILURE() << c.what << " cannot be tried: the tests do not run as root";
      std::printf("skipped: %s (the tests do not run as root)\n", c.what);
      continue;
    }
    game.Write("brunok.cfg", Scrambled);
    GiveToPlayer(game.path());
    if (!c.playersOwn) {
      ASSERT_EQ(::chown(game.File("brunok.cfg").c_str(), 0, 0), 0);
    }
    fs::permissions(game.File("brunok.cfg"), fs::perms(c.mode));
    RunResult r = game.Run(SaveKeys, {}, "", wrapper);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "I/O error: brunok.cfg: Permission denied\n");
    EXPECT_EQ(game.Read("brunok.cfg"), Scrambled);
    EXPECT_EQ(Mode(game.File("brunok.cfg")), fs::perms(c.mode));
    EXPECT_FALSE(fs::is_symlink(game.File("brunok.cfg")));
    fs::permissions(game.File("brunok.cfg"), fs::perms(0644));
  }
}

// A FIFO where a required file should be: the start-up does not wait on it, it finds no file.
struct FifoCase {
  const char* file;     // in the game folder
  const char* dosName;  // as the check names it
};

class FifoInPlaceOfAFile : public ::testing::TestWithParam<FifoCase> {};

TEST_P(FifoInPlaceOfAFile, IsAFileThatIsNotThere) {
  GameFolder game;
  game.Remove(GetParam().file);
  ASSERT_EQ(::mkfifo(game.File(GetParam().file).c_str(), 0644), 0);
  // A start-up that waits on the FIFO is cut off after 20 s (status 124).
  RunResult r = game.Run("Esc", {}, "", "timeout 20");
  EXPECT_NE(r.status, 124) << "the start-up waited on the FIFO";
  EXPECT_EQ(r.out, Banner + "Detecting required files...failed.\n" +
                       "File not found: " + GetParam().dosName + "\nFatal error encountered.\n");
}

INSTANTIATE_TEST_SUITE_P(Files, FifoInPlaceOfAFile,
                         ::testing::Values(FifoCase{"wep.etx", "wep.etx"},
                                           FifoCase{"brunok.cfg", "brunok.cfg"},
                                           FifoCase{"Gfx/game.pal", "Gfx\\game.pal"}),
                         [](const auto& p) {
                           std::string name;
                           for (const char* c = p.param.file; *c; ++c)
                             name += std::isalnum(*c) ? *c : '_';
                           return name;
                         });

TEST(FifoInPlaceOfAPicture, IsDrawnAsAMissingPicture) {
  GameFolder game;
  game.Remove("Gfx/menutop.pcx");
  ASSERT_EQ(::mkfifo(game.File("Gfx/menutop.pcx").c_str(), 0644), 0);
  RunResult r = game.Run("Esc", {}, "", "timeout 20");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Thank you for playing"), std::string::npos) << r.out;
}

// Scripts and seeds the program refuses before anything runs: status 2 and one line.
struct RefusedCase {
  const char* what;
  std::string keys;  // the script file's text, "" for none
  std::string env;
  std::string line;  // standard error
};

class RefusedInput : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedInput, EndsWithStatus2AndOneLine) {
  GameFolder game;
  fs::create_directory(game.File("scripts"));
  RunResult r = game.Run(GetParam().keys, {}, GetParam().env);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, GetParam().line + "\n");
  EXPECT_TRUE(r.out.empty()) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, RefusedInput,
    ::testing::Values(
        RefusedCase{"EndlessDevice", "", "BRUNOK_KEYS=/dev/zero",
                    "key script /dev/zero is larger than 16 MiB"},
        RefusedCase{"Folder", "", "BRUNOK_KEYS=scripts", "key script scripts is a folder"},
        RefusedCase{"MissingFile", "", "BRUNOK_KEYS=nothing.txt",
                    "key script nothing.txt cannot be read: No such file or directory"},
        RefusedCase{"SeedOfLetters", "Esc", "BRUNOK_SEED=abc",
                    "BRUNOK_SEED=abc is not a number from 0 to 4294967295"},
        RefusedCase{"SeedWithATail", "Esc", "BRUNOK_SEED=12x",
                    "BRUNOK_SEED=12x is not a number from 0 to 4294967295"},
        RefusedCase{"NegativeSeed", "Esc", "BRUNOK_SEED=-1",
                    "BRUNOK_SEED=-1 is not a number from 0 to 4294967295"},
        RefusedCase{"SeedTooLarge", "Esc", "BRUNOK_SEED=4294967296",
                    "BRUNOK_SEED=4294967296 is not a number from 0 to 4294967295"},
        RefusedCase{"LetterWithoutAKey", "Esc\n\"S\xC3\xB6ren\"", "",
                    "key script line 2 column 3: the game has no key for \xC3\xB6 (a text holds "
                    "ASCII and \xC3\xA5 \xC3\x85 \xC3\xA6 \xC3\x86 \xC3\xB8 \xC3\x98)"}),
    [](const auto& p) { return std::string(p.param.what); });

TEST(ScriptInputs, TheLargestSeedAndTheNordicLettersAreTaken) {
  GameFolder game;
  // The menu reads and ignores the letters; what matters is that the script is not refused.
  RunResult r = game.Run("Esc", {}, "BRUNOK_SEED=4294967295");
  EXPECT_EQ(r.status, 0) << r.err;
  RunResult typed = game.Run("\"\xC3\xA5\xC3\x85\xC3\xA6\xC3\x86\xC3\xB8\xC3\x98\" Esc");
  EXPECT_EQ(typed.status, 0) << typed.err;
}

}  // namespace
