/*
 * Checks how brunok.cfg is read into the global settings and written back from them. Tests put a
 * file in a temporary folder that is also the current folder, load or save by relative name, then
 * compare globals, program output, exit status and the folder's contents. Parsing rules are also
 * tried on plain strings through ParseSettingsText, with no file involved. The globals are shared
 * state: tests count on them being zero at the start, and the value of Resolution on entry decides
 * whether the file's own Resolution line is used. A test that makes a second temporary folder must
 * switch back to the first before loading or saving.
 */
#include "data/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "support.h"

namespace {

// The exact bytes a save must give for the values set in
// SavedFileHoldsTheSeventeenLinesInOrderWithoutPadding. FastShot, TraceColAsTank and PBut are not
// set there, so their "false" comes from the zeroed starting state. The read-only test reuses the
// text as file content with Players at 3.
const char* const kSavedOrder =
    "NoWind=true\r\n"
    "FastShot=false\r\n"
    "Tracers=true\r\n"
    "TraceColAsTank=false\r\n"
    "SoundOn=true\r\n"
    "Players=3\r\n"
    "Rounds=12\r\n"
    "LandComplex=35\r\n"
    "LandSmooth=16\r\n"
    "Resolution=6\r\n"
    "CommentDelay=-100\r\n"
    "StartOrder=4\r\n"
    "FStartOrder=true\r\n"
    "Economy=3\r\n"
    "WinCondit=5\r\n"
    "PBut=false\r\n"
    "Fading=true\r\n";

class SettingsFileTest : public GameTest {
 protected:
  // Becomes the current folder when constructed, which is why the loader and saver find brunok.cfg
  // here without a path.
  TempDir dir;
};

TEST_F(SettingsFileTest, OneLineFileSetsOnlyThatSetting) {
  dir.Write("brunok.cfg", "Players=4\r\n");
  LoadSettings(Resolution);
  EXPECT_EQ(output, "done.\n");
  EXPECT_EQ(Players, 4);
  // Settings the file does not mention keep the value they had, here the zero of the starting
  // state; no defaults are filled in.
  EXPECT_EQ(Rounds, 0);
  EXPECT_EQ(Resolution, 0);
  EXPECT_EQ(Fading, 0);
  EXPECT_EQ(SoundOn, 0);
}

TEST_F(SettingsFileTest, ResolutionIsReadOnlyWithoutACommandLineChoice) {
  dir.Write("brunok.cfg", "Resolution=abc\r\nRounds=7\r\n");
  // A non-zero value on entry means the choice is already made. The file's Resolution line is then
  // not even parsed as a number, so "abc" does no harm and Rounds is still read.
  Resolution = 4;  // "-m3" on the command line
  LoadSettings(Resolution);
  EXPECT_EQ(output, "done.\n");
  EXPECT_EQ(Resolution, 4);
  EXPECT_EQ(Rounds, 7);

  // A valid number is passed over in the same way: Resolution is still 4 from above, so the 3 is
  // not taken.
  dir.Write("brunok.cfg", "Resolution=3\r\n");
  LoadSettings(Resolution);
  EXPECT_EQ(Resolution, 4);
}

TEST_F(SettingsFileTest, ResolutionFromTheFileWhenNoneWasChosen) {
  // Resolution is 0 here, so the line counts: this is the counterpart to the test above.
  dir.Write("brunok.cfg", "Resolution=3\r\n");
  LoadSettings(Resolution);
  EXPECT_EQ(Resolution, 3);
}

TEST_F(SettingsFileTest, ABadResolutionWithoutTheSwitchFailsTheFile) {
  // The bad line comes first, so Players reaching 4 shows that reading goes on after an error and
  // that a failed load does not undo what it has set.
  dir.Write("brunok.cfg", "Resolution=abc\r\nPlayers=4\r\n");
  EXPECT_EQ(RunToEnd([] { LoadSettings(Resolution); }), 1);
  EXPECT_EQ(output, "failed.\nError reading file: tank.cfg\n");
  EXPECT_EQ(Players, 4);  // the whole file was read before it was judged
}

// One text and the verdict expected for it. The description serves as failure message and, through
// CamelName, as the test's name, so descriptions must stay distinct after that conversion:
// GoogleTest rejects duplicate names.
struct SettingsCase {
  const char* what;
  std::string text;
  bool good;
};

class SettingsTextTest : public GameTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsTextTest, JudgesTheFile) {
  // Starting from 0 means no resolution has been chosen, so a Resolution line added to a case
  // would be judged too.
  Int resolution = 0;
  EXPECT_EQ(ParseSettingsText(GetParam().text, resolution), GetParam().good) << GetParam().what;
}

// An unknown key is skipped without its value being judged, so "players=x" passes while
// "Rounds=5x" fails. Blanks are accepted before a number but not after it. 40000 lies above 32767,
// the largest signed 16-bit value. A line end closes a line rather than opening an empty one, so a
// final CR LF is harmless while two line ends in a row fail the file.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsTextTest,
    ::testing::Values(SettingsCase{"an empty file", "", true},
                      SettingsCase{"keys of others are ignored", "Colour=red\r\nplayers=x\r\n",
                                   true},
                      SettingsCase{"an empty line", "Players=2\r\n\r\nRounds=3\r\n", false},
                      SettingsCase{"no =", "Players 2\r\n", false},
                      SettingsCase{"= last", "Players=\r\n", false},
                      SettingsCase{"= first", "=2\r\n", false},
                      SettingsCase{"a number with letters", "Rounds=5x\r\n", false},
                      SettingsCase{"a number with a trailing blank", "Rounds=5 \r\n", false},
                      SettingsCase{"a number out of range", "Rounds=40000\r\n", false},
                      SettingsCase{"leading blanks and sign", "Rounds=  +5\r\nWind=-1\r\n", true},
                      SettingsCase{"an odd flag value is no error", "Fading=yes\r\n", true},
                      SettingsCase{"a last line without end", "Players=2\r\nRounds=3", true},
                      SettingsCase{"LF line ends", "Players=2\nRounds=3\n", true},
                      SettingsCase{"a lone LF is an empty line", "Players=2\n\nRounds=3\n", false}),
    [](const auto& i) { return CamelName(i.param.what); });

TEST_F(SettingsFileTest, LowerCaseKeysAreIgnored) {
  dir.Write("brunok.cfg", "players=4\r\n");
  LoadSettings(Resolution);
  EXPECT_EQ(output, "done.\n");
  EXPECT_EQ(Players, 0);
}

TEST_F(SettingsFileTest, FlagsTakeTrueAndFalseAndKeepTheirValueOtherwise) {
  // The starting values are chosen so that a wrong reading shows: Fading would drop to 0 if "True"
  // were taken as false, while SoundOn and NoWind must each change.
  Fading = 1;
  SoundOn = 1;
  NoWind = 0;
  Int resolution = 0;
  ASSERT_TRUE(
      ParseSettingsText("Fading=True\r\nSoundOn=false\r\nNoWind=true\r\nNoWind=true \r\n"
                        "FastShot=false\r\nFastShot=1\r\n",
                        resolution));
  EXPECT_NE(Fading, 0);
  EXPECT_EQ(SoundOn, 0);
  // The second NoWind line ends in a blank, so it is not the word "true" and leaves the value set
  // by the first. FastShot=1 likewise leaves the earlier false in place.
  EXPECT_NE(NoWind, 0);
  EXPECT_EQ(FastShot, 0);
}

TEST_F(SettingsFileTest, TheLastLineOfAKeyWinsAndNumbersAreNotRangeChecked) {
  // $A is hexadecimal, giving 10. 500 rounds and -3 players are accepted because the reader checks
  // that a number parses, not that it makes sense for the game.
  dir.Write("brunok.cfg", "Rounds=5\r\nRounds=500\r\nEconomy=$A\r\nPlayers=-3\r\n");
  LoadSettings(Resolution);
  EXPECT_EQ(Rounds, 500);
  EXPECT_EQ(Economy, 10);
  EXPECT_EQ(Players, -3);
}

TEST_F(SettingsFileTest, SavedFileHoldsTheSeventeenLinesInOrderWithoutPadding) {
  // The old file had another order and other keys; all of that goes.
  dir.Write("brunok.cfg", "Fading=false\r\nExtra=1\r\nNoWind=false\r\n");
  NoWind = 1;
  Tracers = 1;
  SoundOn = 7;  // any non-zero flag is written "true"
  Players = 3;
  Rounds = 12;
  LandComplex = 35;
  LandSmooth = 16;
  Resolution = 6;
  CommentDelay = -100;
  StartOrder = 4;
  FStartOrder = 1;
  Economy = 3;
  WinCondit = 5;
  Fading = 1;
  SaveSettings();
  EXPECT_EQ(dir.Read("brunok.cfg"), kSavedOrder);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "brunok.cfg.new"));
  EXPECT_EQ(SettingsText(), kSavedOrder);
}

TEST_F(SettingsFileTest, WhatIsSavedLoadsBackTheSame) {
  Players = 8;
  Rounds = 99;
  CommentDelay = 2000;
  Resolution = 4;
  PBut = 1;
  SaveSettings();
  // Taken before the reset, so that the last check can compare all seventeen settings and not just
  // the five set above.
  const std::string saved = dir.Read("brunok.cfg");
  // Without the reset the old globals would satisfy the checks by themselves. It also has to bring
  // Resolution back to 0, or the loader would skip the saved line.
  ResetGameState();
  LoadSettings(Resolution);
  EXPECT_EQ(Players, 8);
  EXPECT_EQ(Rounds, 99);
  EXPECT_EQ(CommentDelay, 2000);
  EXPECT_EQ(Resolution, 4);
  EXPECT_NE(PBut, 0);
  EXPECT_EQ(SettingsText(), saved);
}

// The names in the folder other than the ones given: a save leaves no file of its own behind.
std::vector<std::string> OtherNames(const std::filesystem::path& folder,
                                    std::initializer_list<const char*> known) {
  // Links and folders count as well as files. A known name that is absent is not reported, so an
  // empty result does not prove that the known files exist.
  std::vector<std::string> others;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
  }
  return others;
}

TEST_F(SettingsFileTest, NothingPlantedBesideTheFileIsWrittenTo) {
  // Under the old temporary name: a link to a file outside the game folder, and a folder.
  TempDir outside;  // made current; the game folder is made current again below
  outside.Write("victim", "keep me\n");
  std::filesystem::current_path(dir.path());
  dir.Write("brunok.cfg", "Players=2\r\n");
  // If the save opened this name for writing, the text would go through the link and overwrite
  // "victim".
  std::filesystem::create_symlink(outside.path() / "victim", dir.path() / "brunok.cfg.new");
  std::filesystem::create_directory(dir.path() / "brunok.cfg.tmp");
  Players = 3;
  SaveSettings();
  EXPECT_EQ(outside.Read("victim"), "keep me\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "brunok.cfg.new"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "brunok.cfg.tmp"));
  EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "brunok.cfg"));
  EXPECT_EQ(dir.Read("brunok.cfg"), SettingsText());
  EXPECT_TRUE(OtherNames(dir.path(), {"brunok.cfg", "brunok.cfg.new", "brunok.cfg.tmp"}).empty());
}

TEST_F(SettingsFileTest, ALinkIsWrittenThroughAndStaysALink) {
  TempDir elsewhere;
  elsewhere.Write("mine.cfg", "Players=2\r\n");
  // 0640 differs from the 0644 that a new file gets under the common umask of 022, so the final
  // mode check shows that the mode was carried over.
  std::filesystem::permissions(elsewhere.path() / "mine.cfg", std::filesystem::perms(0640));
  // Making "elsewhere" moved the current folder there, and SaveSettings must find the link in the
  // game folder.
  std::filesystem::current_path(dir.path());
  std::filesystem::create_symlink(elsewhere.path() / "mine.cfg", dir.path() / "brunok.cfg");
  Players = 5;
  SaveSettings();
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "brunok.cfg"));
  EXPECT_EQ(elsewhere.Read("mine.cfg"), SettingsText());
  EXPECT_EQ(std::filesystem::status(elsewhere.path() / "mine.cfg").permissions(),
            std::filesystem::perms(0640));
  // The new file was made beside the target and renamed there: nothing is left in either folder.
  EXPECT_TRUE(OtherNames(dir.path(), {"brunok.cfg"}).empty());
  EXPECT_TRUE(OtherNames(elsewhere.path(), {"mine.cfg"}).empty());
}

TEST_F(SettingsFileTest, TheFileKeepsItsMode) {
  // 0664 has a group write bit that a umask of 022 would strip from a new file, and 0600 is
  // tighter than the usual default, so neither mode would come about by chance.
  for (const auto mode : {0600, 0640, 0664}) {
    dir.Write("brunok.cfg", "Players=2\r\n");
    std::filesystem::permissions(dir.path() / "brunok.cfg", std::filesystem::perms(mode));
    SaveSettings();
    EXPECT_EQ(std::filesystem::status(dir.path() / "brunok.cfg").permissions(),
              std::filesystem::perms(mode))
        << std::oct << mode;
  }
}

TEST_F(SettingsFileTest, AReadOnlyFileIsAnIoErrorAndStaysAsItWas) {
  // No write permission for anyone: read-only even for root, as a DOS read-only file is.
  dir.Write("brunok.cfg", kSavedOrder);
  // A rename needs write permission on the folder, not on the file it replaces, so the save has to
  // look at the file's mode itself to refuse.
  std::filesystem::permissions(dir.path() / "brunok.cfg", std::filesystem::perms(0444));
  // Differs from the Players=3 in the stored text, so a write that went through would change the
  // file.
  Players = 2;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunToEnd(SaveSettings), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "I/O error: brunok.cfg: Permission denied\n");
  EXPECT_EQ(dir.Read("brunok.cfg"), kSavedOrder);
  EXPECT_EQ(std::filesystem::status(dir.path() / "brunok.cfg").permissions(),
            std::filesystem::perms(0444));
  EXPECT_TRUE(OtherNames(dir.path(), {"brunok.cfg"}).empty());
}

TEST_F(SettingsFileTest, WhatIsNotAPlainFileIsNotReplaced) {
  std::filesystem::create_directory(dir.path() / "brunok.cfg");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunToEnd(SaveSettings), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "I/O error: brunok.cfg: not a regular file\n");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "brunok.cfg"));
}

TEST_F(SettingsFileTest, AFileRemovedSinceTheStartIsMadeAnew) {
  // No brunok.cfg is written first, so the save has no old file to take a mode from or to replace.
  Players = 4;
  SaveSettings();
  EXPECT_EQ(dir.Read("brunok.cfg"), SettingsText());
  EXPECT_TRUE(OtherNames(dir.path(), {"brunok.cfg"}).empty());
}

TEST_F(SettingsFileTest, AFifoInThePlaceOfTheFileIsAnIoErrorNotAWait) {
  // Opening a FIFO for reading normally blocks until a writer appears. A loader that simply opened
  // the name would hang the test instead of ending with status 1.
  ASSERT_EQ(::mkfifo("brunok.cfg", 0644), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunToEnd([] { LoadSettings(Resolution); }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "I/O error: brunok.cfg: not a regular file\n");
}

TEST_F(SettingsFileTest, AMissingFileIsAnIoError) {
  EXPECT_EQ(RunToEnd([] { LoadSettings(Resolution); }), 1);
}

TEST_F(SettingsFileTest, AnEnormousFileFails) {
  // 3u << 20 is 3145728 characters, so the "=" lies far beyond the 255 that count in a line.
  dir.Write("brunok.cfg", std::string(3u << 20, 'a') + "=1\r\n");
  EXPECT_EQ(RunToEnd([] { LoadSettings(Resolution); }), 1);
  EXPECT_EQ(output, "failed.\nError reading file: tank.cfg\n");
}

TEST_F(SettingsFileTest, OnlyTheFirst255CharactersOfALineCount) {
  // The number lies beyond the cut, so the line reads as "Rounds=" followed by blanks only.
  dir.Write("brunok.cfg", "Rounds=" + std::string(260, ' ') + "5\r\n");
  EXPECT_EQ(RunToEnd([] { LoadSettings(Resolution); }), 1);
}

TEST_F(SettingsFileTest, TheShippedDefaultsAreAllSeventeenInTheGamesOrder) {
  const std::string shipped = ReadWholeFile(std::string(BRUNOK_ASSETS_DIR) + "/brunok.cfg");
  Int resolution = 0;
  ASSERT_TRUE(ParseSettingsText(shipped, resolution));
  // The parser put the number in the local variable, while SettingsText writes the global one, so
  // it must be copied before the comparison.
  Resolution = resolution;
  EXPECT_EQ(SettingsText(), shipped) << "the file as the options screen would write it";
  // Ties the shipped file to the table in the code: a default changed in one place and not the
  // other fails here with its key.
  for (const Setting& s : Settings) EXPECT_EQ(s.Value(), s.shipped) << s.key;
  EXPECT_EQ(Resolution, 2);
  EXPECT_EQ(Players, 2);
  EXPECT_GE(Rounds, 3);
  EXPECT_LE(Rounds, 10);
  EXPECT_NE(Fading, 0);
  EXPECT_NE(SoundOn, 0);
  EXPECT_EQ(LandComplex % 5, 0);
  EXPECT_TRUE(LandSmooth == 4 || LandSmooth == 8 || LandSmooth == 12 || LandSmooth == 16);
  // A negative delay such as -100 passes too, since its remainder is 0.
  EXPECT_EQ(CommentDelay % 100, 0);
  EXPECT_TRUE(StartOrder >= 1 && StartOrder <= 4);
  EXPECT_TRUE(Economy >= 1 && Economy <= 4);
  EXPECT_TRUE(WinCondit >= 1 && WinCondit <= 6);
}

// A line counts up to its 255th character and no further: "Rounds=" (7 characters), blanks, and
// the digits 1 2 as the 254th and 255th characters read as 12; one blank more pushes the 2 past
// the cut and leaves 1.
TEST_F(SettingsFileTest, TheTwoHundredFiftyFifthCharacterStillCounts) {
  const std::string at255 = "Rounds=" + std::string(246, ' ') + "12";
  ASSERT_EQ(at255.size(), 255u);
  Int resolution = 0;
  Rounds = 0;
  EXPECT_TRUE(ParseSettingsText(at255 + "\r\nPlayers=3\r\n", resolution));
  EXPECT_EQ(Rounds, 12);
  EXPECT_EQ(Players, 3);  // the next line is read as it comes

  const std::string at256 = "Rounds=" + std::string(247, ' ') + "12";
  // If the leftover "2" were read as a line of its own, it would have no "=" and the whole text
  // would be judged bad.
  EXPECT_TRUE(ParseSettingsText(at256 + "\r\nPlayers=4\r\n", resolution));
  EXPECT_EQ(Rounds, 1);
  EXPECT_EQ(Players, 4);  // what lies past the cut is dropped, not taken as a line of its own
}

}  // namespace
