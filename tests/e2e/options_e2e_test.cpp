// The options screen and the video mode change, run through the real program.
#include <gtest/gtest.h>

#include "e2e/program_runner.h"

namespace {

const char* const Keys[] = {
    "NoWind",      "FastShot",    "Tracers",    "TraceColAsTank", "SoundOn",      "Players",
    "Rounds",      "LandComplex", "LandSmooth", "Resolution",     "CommentDelay", "StartOrder",
    "FStartOrder", "Economy",     "WinCondit",  "PBut",           "Fading"};

// The seventeen lines in their order; fails the test when the file has another shape.
std::vector<std::string> SettingsLines(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < file.size()) {
    std::size_t end = file.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "line without CR LF: " << file.substr(at);
      break;
    }
    lines.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  EXPECT_EQ(lines.size(), 17u);
  for (std::size_t i = 0; i < lines.size() && i < 17; ++i) {
    EXPECT_EQ(lines[i].rfind(std::string(Keys[i]) + "=", 0), 0u) << lines[i];
  }
  return lines;
}

std::string Value(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& l : lines) {
    if (l.rfind(key + "=", 0) == 0) return l.substr(key.size() + 1);
  }
  return "(missing)";
}

// A settings file in a scrambled order, so that the saved order shows.
const std::string Scrambled =
    "Fading=true\r\nPlayers=3\r\nResolution=2\r\nNoWind=false\r\nFastShot=false\r\n"
    "Tracers=false\r\nTraceColAsTank=false\r\nSoundOn=true\r\nRounds=4\r\nLandComplex=20\r\n"
    "LandSmooth=8\r\nCommentDelay=1000\r\nStartOrder=1\r\nFStartOrder=true\r\nEconomy=2\r\n"
    "WinCondit=1\r\nPBut=false\r\n";

// From the menu: Down to "Options", Enter.
const std::string OpenOptions = "Down Enter\n";

TEST(OptionsProgram, ConfirmedChangesAreSavedInOrder) {
  GameFolder game;
  game.Write("brunok.cfg", Scrambled);
  // Start order -> Winners first; row 2 "By Playernumber"; Economy -> Rich; Tracers -> Tank
  // color (two steps); Comment delay 1.0 -> 0.9 sec.; then Enter, and Esc in the menu.
  RunResult r = game.Run(OpenOptions +
                         "Right Down Right Down Right Down Down Right Right Down Down Left "
                         "Enter state:s.json Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = SettingsLines(game.Read("brunok.cfg"));
  EXPECT_EQ(Value(lines, "StartOrder"), "2");
  EXPECT_EQ(Value(lines, "FStartOrder"), "false");
  EXPECT_EQ(Value(lines, "Economy"), "3");
  EXPECT_EQ(Value(lines, "Tracers"), "true");
  EXPECT_EQ(Value(lines, "TraceColAsTank"), "true");
  EXPECT_EQ(Value(lines, "CommentDelay"), "900");
  EXPECT_EQ(Value(lines, "Players"), "3");  // not on this screen: kept as it was
  EXPECT_EQ(Value(lines, "Rounds"), "4");
  EXPECT_NE(game.Read("s.json").find("\"MenuChoice\":2"), std::string::npos);
}

TEST(OptionsProgram, EscLeavesTheFileByteForByte) {
  GameFolder game;
  game.Write("brunok.cfg", Scrambled);
  RunResult r = game.Run(OpenOptions + "Right Down Down Right Up Up Left Left Esc Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(game.Read("brunok.cfg"), Scrambled);
}

TEST(OptionsProgram, TheSameResolutionShowsNoBox) {
  GameFolder game;
  // A box would wait for y or n and swallow the Esc; without one, Enter goes back to the menu.
  RunResult r = game.Run(OpenOptions + "Enter Esc");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Value(SettingsLines(game.Read("brunok.cfg")), "Resolution"), "2");
}

TEST(OptionsProgram, NoToTheWarningKeepsTheModeButSavesTheRest) {
  GameFolder game;
  // Up from row 1 reaches row 13 (Video Resolution): 800x600; Up to row 12: Fading off.
  RunResult r = game.Run(OpenOptions + "Up Right Up Left Enter \"xn\" state:s.json Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = SettingsLines(game.Read("brunok.cfg"));
  EXPECT_EQ(Value(lines, "Resolution"), "2");
  EXPECT_EQ(Value(lines, "Fading"), "false");
  EXPECT_NE(game.Read("s.json").find("\"screen\":{\"width\":640,\"height\":480}"),
            std::string::npos);
}

TEST(OptionsProgram, YesAndYesKeepsTheNewMode) {
  GameFolder game;
  RunResult r = game.Run(OpenOptions +
                         "Up Right Right Enter shot:warn.png \"y\" shot:keep.png "
                         "\"Y\" state:s.json Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Value(SettingsLines(game.Read("brunok.cfg")), "Resolution"), "4");
  std::string state = game.Read("s.json");
  EXPECT_NE(state.find("\"screen\":{\"width\":1024,\"height\":768}"), std::string::npos);
  EXPECT_NE(state.find("\"Resolution\":4"), std::string::npos);
}

TEST(OptionsProgram, NoAnswerReturnsToTheOldMode) {
  GameFolder game;
  RunResult r = game.Run(OpenOptions + "Up Left Enter \"y\" wait:6000 state:s.json Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Value(SettingsLines(game.Read("brunok.cfg")), "Resolution"), "2");
  std::string state = game.Read("s.json");
  EXPECT_NE(state.find("\"screen\":{\"width\":640,\"height\":480}"), std::string::npos);
  EXPECT_NE(state.find("\"Resolution\":2"), std::string::npos);
}

TEST(OptionsProgram, OtherKeysDoNotStopTheCount) {
  GameFolder game;
  // Keys other than y and n are read and ignored; the count still runs out.
  RunResult r =
      game.Run(OpenOptions + "Up Left Enter \"y\" \"abc\" Enter wait:6000 state:s.json Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(game.Read("s.json").find("\"screen\":{\"width\":640,\"height\":480}"),
            std::string::npos);
}

}  // namespace
