// The options rows: their values from the settings, stepping, the row that follows row 1, and
// the settings they give back.
#include <gtest/gtest.h>

#include "base/game_state.h"
#include "options/options_screen.h"
#include "support.h"

namespace {

// Starts each test from settings inside their rows' ranges. The tests share the global
// OptionTable, so each calls BuildOptionTable before it reads, and again once it has changed a
// setting.
class OptionRowsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    StartOrder = 1;
    Economy = 2;
    LandComplex = 20;
    LandSmooth = 8;
    Resolution = 2;
    CommentDelay = 500;
  }
  static std::string Shown(int row) {
    // Looks up the text by the row's current Value, so it also shows what StepValue or
    // FollowFirstRow has just changed.
    const OptionRow& r = OptionTable[row];
    return r.ValueText[r.Value].str();
  }
};

TEST_F(OptionRowsTest, LabelsAndRanges) {
  BuildOptionTable();
  struct Case {
    int row;
    const char* label;
    int min, max;
  };
  const Case cases[] = {
      {1, "Start order", 1, 4},
      {2, "1.Round start order", 0, 1},
      {3, "Economy", 1, 4},
      {4, "Wind", 0, 1},
      {5, "Tracers", 0, 2},
      {6, "Fast shot", 0, 1},
      {7, "Comment delay", 0, 20},
      {8, "\"Pass turn\" button", 0, 1},
      {9, "Land Complexity", 1, 10},
      {10, "Land Smoothness", 1, 4},
      {11, "Sound", 0, 1},
      {12, "Fading screens", 0, 1},
      {13, "Video Resolution", 2, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OptionTable[c.row].Label.str(), c.label);
    EXPECT_EQ(OptionTable[c.row].Min, c.min) << c.label;
    EXPECT_EQ(OptionTable[c.row].Max, c.max) << c.label;
    // ValueText is indexed by the value itself, not by its distance from Min: row 13 uses entries
    // 2 to 5.
    for (int v = c.min; v <= c.max; ++v) {
      EXPECT_FALSE(OptionTable[c.row].ValueText[v].empty()) << c.label << " " << v;
    }
  }
}

TEST_F(OptionRowsTest, ValueTexts) {
  BuildOptionTable();
  struct Case {
    int row, value;
    const char* text;
  };
  const Case cases[] = {
      {7, 0, "Off"},        {7, 1, "0.1 sec."},        {7, 20, "2.0 sec."},  {7, 15, "1.5 sec."},
      {9, 1, "5 segments"}, {9, 10, "50 segments"},    {10, 1, "Alpine"},    {10, 4, "Dunes"},
      {13, 5, "1280x1024"}, {1, 4, "By Playernumber"}, {5, 2, "Tank color"}, {8, 1, "Off"},
      {4, 0, "On"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OptionTable[c.row].ValueText[c.value].str(), c.text) << c.row << "/" << c.value;
  }
}

TEST_F(OptionRowsTest, ValuesComeFromTheSettings) {
  // Row 5 folds two flags into one value: Tracers with TraceColAsTank gives 2, Tracers alone gives
  // 1.
  Tracers = 1;
  TraceColAsTank = 1;
  Resolution = 6;
  CommentDelay = 2000;
  FStartOrder = 7;  // any non-zero flag is true
  BuildOptionTable();
  EXPECT_EQ(OptionTable[5].Value, 2);
  EXPECT_EQ(Shown(5), "Tank color");
  EXPECT_EQ(OptionTable[13].Value, 5);
  EXPECT_EQ(Shown(13), "1280x1024");
  EXPECT_EQ(Shown(7), "2.0 sec.");
  // Row 2 counts the other way from its flag: a true FStartOrder is value 0, "Random".
  EXPECT_EQ(OptionTable[2].Value, 0);
  Tracers = 1;
  TraceColAsTank = 0;
  BuildOptionTable();
  EXPECT_EQ(Shown(5), "Gray");
}

TEST_F(OptionRowsTest, OutOfRangeSettingsAreClampedIntoTheirRows) {
  // Each setting misses its range on one side. Scaled settings are clamped as row values: a
  // CommentDelay of 32000 is 320 steps of 100 ms, cut to 20.
  Resolution = 0;
  StartOrder = 9;
  Economy = -3;
  LandComplex = 0;
  LandSmooth = 400;
  CommentDelay = 32000;
  BuildOptionTable();
  EXPECT_EQ(OptionTable[13].Value, 2);
  EXPECT_EQ(OptionTable[1].Value, 4);
  EXPECT_EQ(OptionTable[3].Value, 1);
  EXPECT_EQ(OptionTable[9].Value, 1);
  EXPECT_EQ(OptionTable[10].Value, 4);
  EXPECT_EQ(OptionTable[7].Value, 20);
}

TEST_F(OptionRowsTest, LeftAndRightWrap) {
  BuildOptionTable();
  StepValue(1, false);  // Losers first -> By Playernumber
  EXPECT_EQ(Shown(1), "By Playernumber");
  StepValue(1, true);
  EXPECT_EQ(Shown(1), "Losers first");
  OptionTable[7].Value = 20;
  StepValue(7, true);  // 2.0 sec. -> Off
  EXPECT_EQ(Shown(7), "Off");
  StepValue(7, false);
  EXPECT_EQ(Shown(7), "2.0 sec.");
  // Row 13 starts at 2, so a step left from there must land on Max, 5, and not on 1.
  OptionTable[13].Value = 2;
  StepValue(13, false);
  EXPECT_EQ(Shown(13), "1280x1024");
}

TEST_F(OptionRowsTest, SecondRowFollowsRandomAndByPlayernumber) {
  BuildOptionTable();
  struct Case {
    int first;
    bool follows;
    int downFrom1, upFrom3;
  };
  // With row 1 at 3 or 4, row 2 is not selectable: down from row 1 gives 3, and up from row 3
  // gives 1.
  const Case cases[] = {{1, false, 2, 2}, {2, false, 2, 2}, {3, true, 3, 1}, {4, true, 3, 1}};
  for (const Case& c : cases) {
    OptionTable[1].Value = static_cast<Int>(c.first);
    EXPECT_EQ(SecondRowFollowsFirst(), c.follows) << c.first;
    EXPECT_EQ(MoveSelection(1, false), c.downFrom1) << c.first;
    EXPECT_EQ(MoveSelection(3, true), c.upFrom3) << c.first;
    EXPECT_EQ(MoveSelection(1, true), 13);
    EXPECT_EQ(MoveSelection(13, false), 1);
    // Row 2 can still be left downwards, even while it follows row 1.
    EXPECT_EQ(MoveSelection(2, false), 3);
  }
  // Starts row 2 at "By Playernumber", so the "Random" below can only come from FollowFirstRow.
  OptionTable[2].Value = 1;
  OptionTable[1].Value = 3;
  FollowFirstRow();
  EXPECT_EQ(Shown(2), "Random");
  OptionTable[1].Value = 4;
  FollowFirstRow();
  EXPECT_EQ(Shown(2), "By Playernumber");
}

TEST_F(OptionRowsTest, TracersRowSetsTwoFlags) {
  struct Case {
    int value;
    bool tracers, tankColour;
  };
  // Value 0 must clear both flags, 1 sets Tracers alone, and 2 sets both.
  for (Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}}) {
    TempDir dir;  // applying saves the settings file
    BuildOptionTable();
    OptionTable[5].Value = static_cast<Int>(c.value);
    ApplyOptions();
    EXPECT_EQ(Tracers != 0, c.tracers) << c.value;
    EXPECT_EQ(TraceColAsTank != 0, c.tankColour) << c.value;
  }
}

TEST_F(OptionRowsTest, ApplyingStoresEverySetting) {
  TempDir dir;
  BuildOptionTable();
  // The index is the row number, so entry 0 is a filler. Row 1 is 2, a value row 2 does not
  // follow, so row 2 keeps its own 1.
  const Int values[OptionRows + 1] = {0, 2, 1, 4, 1, 0, 1, 7, 1, 3, 1, 0, 0, 2};
  for (int r = 1; r <= OptionRows; ++r) OptionTable[r].Value = values[r];
  ApplyOptions();
  EXPECT_EQ(StartOrder, 2);
  EXPECT_FALSE(FStartOrder);
  EXPECT_EQ(Economy, 4);
  EXPECT_TRUE(NoWind);
  EXPECT_FALSE(Tracers);
  EXPECT_TRUE(FastShot);
  // Scaled rows are multiplied back: 7 gives 700 ms here, 3 in row 9 gives 15 segments, and 1 in
  // row 10 gives a LandSmooth of 4.
  EXPECT_EQ(CommentDelay, 700);
  EXPECT_TRUE(PBut);
  EXPECT_EQ(LandComplex, 15);
  EXPECT_EQ(LandSmooth, 4);
  EXPECT_FALSE(SoundOn);
  EXPECT_FALSE(Fading);
  EXPECT_EQ(Resolution, 2);  // the mode in force: no box was shown
  // Shows that applying also wrote the file, with the flag as a word and a CRLF line end.
  EXPECT_NE(dir.Read("brunok.cfg").find("FStartOrder=false\r\n"), std::string::npos);
}

}  // namespace
