// The setup screen and the name entry, driven by keys on the headless host.
#include "match/game_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/game_state.h"
#include "match/script_keys.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "support.h"

namespace {

// Drives the setup screen and the name entry with scripted keys, then checks the globals and
// pixels they leave. Each test queues its keys in a ScriptKeys, starts it, and calls
// GameSetupScreen or EnterPlayerNames, which read the queue until they return. GameSetupScreen
// goes on to the name entry when Enter accepts it, so a script that accepts must also type one
// name per player. The starting values set here are shared globals, which tests change before the
// call. A Probe in the script looks at the screen between two keys, before later keys redraw or
// clear it.
class MatchSetupTest : public GameTest {
 protected:
  TempDir dir;
  void SetUp() override {
    GameTest::SetUp();
    // 24 zero bytes, then four bytes for each of 256 colours. The braces build each entry from a
    // list of characters, so its closing zero byte is kept, where a string literal would end at
    // it.
    std::string pal(24, '\0');
    for (int i = 0; i < 256; ++i) pal += std::string{char(160), char(160), char(160), 0};
    dir.Write("Gfx/game.pal", pal);
    OpenScreen(2);
    Players = 2;
    Rounds = 10;
    WinCondit = 1;
  }
  void TearDown() override {
    ScriptKeys::Forget();
    GameTest::TearDown();
  }
  // One short name for each of n players.
  static void Names(ScriptKeys& keys, int n) {
    // For n = 3 this types "A", "B" and "C", each with its Enter. The letter is needed because
    // Enter on an empty name does nothing.
    for (int i = 0; i < n; ++i) keys.Text(std::string(1, char('A' + i)) + "\r");
  }
};

struct RowCase {
  const char* what;
  int players, rounds, winCondit;
  int downs;   // Down presses before the change (negative: Up presses)
  bool right;  // Right, else Left
  int expectPlayers, expectRounds, expectWinCondit;
};

class MatchSetupRowTest : public MatchSetupTest, public ::testing::WithParamInterface<RowCase> {};

// Only one of the two loops presses anything: downs = 2 gives two Downs, downs = -1 gives one Up.
// The change follows on the row reached, and Enter stores all three values.
TEST_P(MatchSetupRowTest, ValueStoredOnEnter) {
  const RowCase& c = GetParam();
  Players = static_cast<Int>(c.players);
  Rounds = static_cast<Int>(c.rounds);
  WinCondit = static_cast<Int>(c.winCondit);
  ScriptKeys keys;
  for (int i = 0; i < c.downs; ++i) keys.Ext(ScanDown);
  for (int i = 0; i < -c.downs; ++i) keys.Ext(ScanUp);
  keys.Ext(c.right ? ScanRight : ScanLeft).Text("\r");
  // One name for each player the screen will store. The cap matches the eight records, so a larger
  // expected count would not type names that nobody reads.
  Names(keys, std::min(c.expectPlayers, 8));
  keys.Start();
  EXPECT_TRUE(GameSetupScreen());
  EXPECT_EQ(Players, c.expectPlayers);
  EXPECT_EQ(Rounds, c.expectRounds);
  EXPECT_EQ(WinCondit, c.expectWinCondit);
  EXPECT_EQ(LastKey, 0);
}

// The rows are players 2 to 8, rounds 1 to 99 and win condition 1 to 6. Left at or below the
// minimum jumps to the maximum, otherwise it takes one off; Right at or above the maximum jumps to
// the minimum, otherwise it adds one. So 150 rounds become 149 with Left and 1 with Right, while 0
// players become 8 with Left and 1 with Right.
INSTANTIATE_TEST_SUITE_P(
    Rows, MatchSetupRowTest,
    ::testing::Values(
        RowCase{"PlayersLeftAtTwoGivesEight", 2, 10, 1, 0, false, 8, 10, 1},
        RowCase{"PlayersRightAtEightGivesTwo", 8, 10, 1, 0, true, 2, 10, 1},
        RowCase{"PlayersStepDown", 5, 10, 1, 0, false, 4, 10, 1},
        RowCase{"RoundsLeftAtOneGivesNinetyNine", 2, 1, 1, 1, false, 2, 99, 1},
        RowCase{"RoundsRightAtNinetyNineGivesOne", 2, 99, 1, 1, true, 2, 1, 1},
        RowCase{"WinConditLeftAtSurvivalGivesHeadshots", 2, 10, 1, 2, false, 2, 10, 6},
        RowCase{"WinConditRightAtHeadshotsGivesSurvival", 2, 10, 6, 2, true, 2, 10, 1},
        RowCase{"UpFromTheFirstRowReachesTheThird", 2, 10, 3, -1, true, 2, 10, 4},
        RowCase{"DownFromTheThirdRowReachesTheFirst", 3, 10, 1, 3, true, 4, 10, 1},
        // Values a hand-edited file left outside the range.
        RowCase{"LeftAtZeroPlayersGivesTheMaximum", 0, 10, 1, 0, false, 8, 10, 1},
        RowCase{"RightAtZeroPlayersCountsUp", 0, 10, 1, 0, true, 1, 10, 1},
        RowCase{"LeftAboveTheMaximumCountsDown", 2, 150, 1, 1, false, 2, 149, 1},
        RowCase{"RightAboveTheMaximumGivesTheMinimum", 2, 150, 1, 1, true, 2, 1, 1}),
    [](const auto& p) { return std::string(p.param.what); });

// A value is corrected only by moving its own row. Changing the players must not pull the 150
// rounds back into range.
TEST_F(MatchSetupTest, OutOfRangeValueIsStoredUnchangedWhenNotMoved) {
  Rounds = 150;
  ScriptKeys keys;
  keys.Ext(ScanRight).Text("\r");  // players 2 -> 3
  Names(keys, 3);
  keys.Start();
  EXPECT_TRUE(GameSetupScreen());
  EXPECT_EQ(Players, 3);
  EXPECT_EQ(Rounds, 150);
}

TEST_F(MatchSetupTest, NeverMorePlayersThanTheTableHolds) {
  // Shown as 12 and moved to 11, but a match has eight records to play with.
  Players = 12;
  ScriptKeys keys;
  keys.Ext(ScanLeft).Text("\r");
  Names(keys, 8);
  keys.Start();
  EXPECT_TRUE(GameSetupScreen());
  EXPECT_EQ(Players, 8);
  // No key is left over, so the entry asked for exactly the eight names and not for eleven.
  EXPECT_FALSE(KeyScriptActive());
}

TEST_F(MatchSetupTest, EscStoresNothingAndClearsTheScreen) {
  PlayerTable[1].Name = "Kept";
  PlayerTable[1].Color = 77;
  ScriptKeys keys;
  // Changes every row before Esc, so a value stored too early would show up in any of the three
  // checks.
  keys.Ext(ScanRight).Ext(ScanDown).Ext(ScanLeft).Ext(ScanDown).Ext(ScanRight).Char(27);
  keys.Start();
  EXPECT_FALSE(GameSetupScreen());
  EXPECT_EQ(Players, 2);
  EXPECT_EQ(Rounds, 10);
  EXPECT_EQ(WinCondit, 1);
  // The old name and colour also show that the name entry, which sets both, was not reached.
  EXPECT_EQ(PlayerTable[1].Name, "Kept");
  EXPECT_EQ(PlayerTable[1].Color, 77);
  EXPECT_EQ(LastKey, 0);
  // A grid of samples is enough to find leftover drawing, and ASSERT stops at the first bad pixel
  // instead of reporting thousands.
  for (int y = 0; y <= GetMaxY(); y += 7) {
    for (int x = 0; x <= GetMaxX(); x += 5) ASSERT_EQ(GetPixel(x, y), 0) << x << "," << y;
  }
}

// Letters, space, a digit, Tab and Backspace neither move a row nor end the screen; the Enter
// after them is still the one that accepts.
TEST_F(MatchSetupTest, OtherKeysAreIgnored) {
  ScriptKeys keys;
  keys.Text("xq 4").Char(9).Char(8).Text("\r");
  Names(keys, 2);
  keys.Start();
  EXPECT_TRUE(GameSetupScreen());
  EXPECT_EQ(Players, 2);
  EXPECT_EQ(Rounds, 10);
  EXPECT_EQ(WinCondit, 1);
}

TEST_F(MatchSetupTest, ScreenLayout) {
  // The panel is centred on a 640x480 screen: x runs from 139 to 499 and y from 184 to 294. Rows
  // lie 20 pixels apart, the first at y1 + 20.
  const int x1 = 319 - 180, y1 = 239 - 55, x2 = x1 + 360, y2 = y1 + 110;
  // No pixel has the colour -1, so a probe that never ran fails the checks.
  int selectedBar = -1, otherBar = -1, tip = -1, abovetip = -1, wide = -1, rightTip = -1,
      rightWide = -1, shadowBeyondTip = -1, promptBar = -1;
  ScriptKeys keys;
  // After Down the second row is selected, so its bar at y1 + 40 is lit and the first row's is
  // not. The pixels must be read here, since Esc clears the screen.
  keys.Ext(ScanDown).Probe([&] {
    selectedBar = GetPixel(x1 + 13, y1 + 40 + 15);
    otherBar = GetPixel(x1 + 13, y1 + 20 + 15);
    // Row 1's heads: one pixel at the tip, seven pixels three columns nearer the value.
    tip = GetPixel(x1 + 192, y1 + 20 + 20);
    abovetip = GetPixel(x1 + 192, y1 + 20 + 19);
    // Rows 17 and 23 lie three above and below the tip's row 20, so both ends being set gives the
    // height of seven.
    wide = GetPixel(x1 + 195, y1 + 20 + 17) == 215 && GetPixel(x1 + 195, y1 + 20 + 23) == 215;
    rightTip = GetPixel(x1 + 326, y1 + 20 + 20);
    rightWide = GetPixel(x1 + 323, y1 + 20 + 17) == 215 && GetPixel(x1 + 323, y1 + 20 + 23) == 215;
    shadowBeyondTip = GetPixel(x1 + 328, y1 + 20 + 22);
    // The bar under the prompt panel shows two pixels right of and below it.
    promptBar = GetPixel(x2 + 2, y2 + 23);
  });
  keys.Char(27);
  keys.Start();
  EXPECT_FALSE(GameSetupScreen());
  EXPECT_EQ(selectedBar, 72);
  EXPECT_EQ(otherBar, 0);
  EXPECT_EQ(tip, 215);
  EXPECT_EQ(abovetip, 0);
  EXPECT_EQ(wide, 1);
  EXPECT_EQ(rightTip, 215);
  EXPECT_EQ(rightWide, 1);
  EXPECT_EQ(shadowBeyondTip, 0);
  EXPECT_EQ(promptBar, 43);
}

// ---- Name entry ----

class MatchNameEntryTest : public MatchSetupTest {
 protected:
  // Calls the name entry directly, without the setup screen. The keys must end with an Enter that
  // finds a name, since nothing else ends the entry. Records are numbered from 1.
  std::string Typed(ScriptKeys& keys) {
    Players = 1;
    keys.Start();
    EnterPlayerNames();
    return PlayerTable[1].Name.str();
  }
};

struct NameCase {
  const char* what;
  std::string keys;  // ending in Enter
  std::string name;
};

class MatchNameCaseTest : public MatchNameEntryTest,
                          public ::testing::WithParamInterface<NameCase> {};

TEST_P(MatchNameCaseTest, TypedName) {
  ScriptKeys keys;
  keys.Text(GetParam().keys);
  EXPECT_EQ(Typed(keys), GetParam().name);
}

// The limit is 18 characters and a full field refuses more. In BackspaceMakesRoomAgain the S is
// the 19th and is refused, Backspace then removes R, X takes its place and Y is refused. The zero
// byte is added as a separate character because a literal would end there.
INSTANTIATE_TEST_SUITE_P(
    Names, MatchNameCaseTest,
    ::testing::Values(
        NameCase{"LettersDigitsSpaceStop", "Az 09.Zy\r", "Az 09.Zy"},
        NameCase{"DosLetters", "\x86\x8f\x91\x92\x9b\x9d\r", "\x86\x8f\x91\x92\x9b\x9d"},
        NameCase{"OtherCharactersRefused",
                 std::string("a!-_,/:@[`{~\x7f\x80\x87\x9c\xff\t\x1b") + '\0' + "b\r", "ab"},
        NameCase{"EighteenAtMost", "ABCDEFGHIJKLMNOPQRSTUV\r", "ABCDEFGHIJKLMNOPQR"},
        NameCase{"BackspaceRemovesTheLast", "abc\b\bd\r", "ad"},
        NameCase{"BackspaceOnEmptyDoesNothing", "\b\bq\r", "q"},
        NameCase{"BackspaceMakesRoomAgain", "ABCDEFGHIJKLMNOPQRS\bXY\r", "ABCDEFGHIJKLMNOPQX"},
        NameCase{"EscIgnored", "\x1bM\x1b\r", "M"}),
    [](const auto& p) { return std::string(p.param.what); });

TEST_F(MatchNameEntryTest, EnterNeedsAName) {
  // The two first Enters do nothing; had either ended the entry, "X" would be left unread and
  // the name empty. The script ends with the last Enter, so no further key is asked for.
  ScriptKeys keys;
  keys.Text("\r\rX\r");
  EXPECT_EQ(Typed(keys), "X");
  EXPECT_FALSE(KeyScriptActive());
}

// An extended key arrives as 0 and then its scan code. The 0 is refused, but the codes of Left and
// Up are the letters K and H, which a name accepts.
TEST_F(MatchNameEntryTest, AnArrowTypesItsScanCode) {
  ScriptKeys keys;
  keys.Text("a").Ext(ScanLeft).Ext(ScanUp).Text("\r");
  EXPECT_EQ(Typed(keys), "aKH");
}

TEST_F(MatchNameEntryTest, EveryPlayerGetsTheColoursOfTheirNumber) {
  Players = 8;
  // The entry must start from an empty field; if it kept the old text, the first name would come
  // out as "oldP1".
  for (int i = 1; i <= 8; ++i) PlayerTable[i].Name = "old";
  ScriptKeys keys;
  for (int i = 1; i <= 8; ++i) keys.Text("P" + std::to_string(i) + "\r");
  keys.Start();
  EnterPlayerNames();
  // Indexed by player number, so row 0 is only a filler. Each pair is the colour and its shade.
  const int colours[9][2] = {{0, 0},   {5, 2},    {30, 12},   {180, 108}, {210, 84},
                             {28, 14}, {185, 81}, {215, 129}, {129, 86}};
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(PlayerTable[i].Name, "P" + std::to_string(i));
    EXPECT_EQ(PlayerTable[i].Color, colours[i][0]) << i;
    EXPECT_EQ(PlayerTable[i].ShadeColor, colours[i][1]) << i;
  }
}

TEST_F(MatchNameEntryTest, RecordsBeyondPlayersAreLeftAlone) {
  Players = 2;
  PlayerTable[3].Name = "Three";
  PlayerTable[3].Color = 99;
  ScriptKeys keys;
  keys.Text("a\rb\r");
  keys.Start();
  EnterPlayerNames();
  EXPECT_EQ(PlayerTable[3].Name, "Three");
  EXPECT_EQ(PlayerTable[3].Color, 99);
}

// Text cells are 8 pixels wide, so the letter covers x from bx1 + 7 to bx1 + 14 and the cursor the
// next eight. Only some ink is asked for in each, which leaves the shape of the font free.
TEST_F(MatchNameEntryTest, FieldShowsTheNameWithACursor) {
  const int bx1 = 319 - 91, by1 = 239 - 16;
  int fieldLeft = -1, nameInk = 0, cursorInk = 0;
  ScriptKeys keys;
  keys.Text("I").Probe([&] {
    fieldLeft = GetPixel(bx1 + 5, by1 + 15);
    // "I_": the letter in the first cell, the cursor in the second.
    for (int y = by1 + 17; y < by1 + 25; ++y) {
      for (int x = bx1 + 7; x < bx1 + 15; ++x) nameInk += GetPixel(x, y) == 215;
      for (int x = bx1 + 15; x < bx1 + 23; ++x) cursorInk += GetPixel(x, y) == 215;
    }
  });
  keys.Text("\r");
  Players = 1;
  keys.Start();
  EnterPlayerNames();
  EXPECT_EQ(fieldLeft, 43);
  EXPECT_GT(nameInk, 0);
  EXPECT_GT(cursorInk, 0);
}

TEST(NameCharacters, ExactlyTheGameSet) {
  std::string accepted;
  // An int counter, because an 8-bit one would wrap at 255 and never end the loop. Characters are
  // collected in code order, so the expected string must be in that order too.
  for (int c = 0; c < 256; ++c) {
    if (NameCharacter(static_cast<std::uint8_t>(c))) accepted += static_cast<char>(c);
  }
  EXPECT_EQ(accepted,
            std::string(" .0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") +
                "\x86\x8f\x91\x92\x9b\x9d");
}

}  // namespace
