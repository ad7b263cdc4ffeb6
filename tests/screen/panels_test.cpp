// The panels every screen is built from and the small shared helpers.
#include "screen/panels.h"

#include <gtest/gtest.h>

#include <string>

#include "base/game_state.h"
#include "screen/graphics.h"
#include "screen/image_bytes.h"
#include "screen/keyboard.h"
#include "screen/keyscript.h"
#include "screen/timer.h"
#include "support.h"

using namespace image_bytes;

namespace {

// Differs from the edge colours 215 and 86, the plain fill 129 and the black of a sunken box, so a
// pixel that still has it was drawn by none of them.
constexpr int Untouched = 77;

// Texture rows carry their row number: top picture rows 1 + r % 100, bottom rows 150 + r % 100.
int TopTexture(int, int r) { return 1 + r % 100; }
// The values 150 to 249 never meet the top picture's 1 to 100, so one pixel tells which picture it
// came from. Within a picture they repeat every 100 rows: top row 239 is 40, the same as row 39.
int BottomTexture(int, int r) { return 150 + r % 100; }

class PanelTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    OpenScreen(2);
    SetFillStyle(SolidFill, Untouched);
    Bar(0, 0, GetMaxX(), GetMaxY());
  }

  // Writes only the pictures asked for. It has to come before DrawPanel, which takes the plain
  // fill when either is absent.
  void WriteTextures(bool top, bool bottom) {
    if (top) dir.Write("Gfx/backtop.pcx", PcxOf(640, 241, TopTexture));
    if (bottom) dir.Write("Gfx/backbot.pcx", PcxOf(640, 241, BottomTexture));
  }

  // The edges every panel has: light left and top, dark right and bottom (drawn last).
  static void ExpectPanelEdges(int x1, int y1, int x2, int y2) {
    EXPECT_EQ(GetPixel(x1, y1), 215);
    EXPECT_EQ(GetPixel(x1, (y1 + y2) / 2), 215);
    EXPECT_EQ(GetPixel((x1 + x2) / 2, y1), 215);
    // The corners where light and dark edges meet, top right and bottom left, are dark because the
    // dark edges are drawn over the light ones.
    EXPECT_EQ(GetPixel(x2, y1), 86);
    EXPECT_EQ(GetPixel(x1, y2), 86);
    EXPECT_EQ(GetPixel(x2, (y1 + y2) / 2), 86);
    EXPECT_EQ(GetPixel((x1 + x2) / 2, y2), 86);
    EXPECT_EQ(GetPixel(x2, y2), 86);
    // Nothing outside the rectangle.
    EXPECT_EQ(GetPixel(x1 - 1, y1), Untouched);
    EXPECT_EQ(GetPixel(x2 + 1, y2), Untouched);
    EXPECT_EQ(GetPixel(x1, y1 - 1), Untouched);
    EXPECT_EQ(GetPixel(x2, y2 + 1), Untouched);
  }

  TempDir dir;
};

TEST_F(PanelTest, Height240UsesOnlyTheTopPicture) {
  WriteTextures(true, true);
  const int x1 = 20, y1 = 10, x2 = 300, y2 = y1 + 240;
  DrawPanel(x1, y1, x2, y2);
  // Picture row 0 lies under the top edge, so the visible rows are 1 to 239, all from the top
  // picture although the bottom one is there too.
  for (int y = y1 + 1; y < y2; ++y) {
    ASSERT_EQ(GetPixel(x1 + 1, y), TopTexture(0, y - y1)) << y;
    ASSERT_EQ(GetPixel(x2 - 1, y), TopTexture(0, y - y1)) << y;
  }
  ExpectPanelEdges(x1, y1, x2, y2);
}

TEST_F(PanelTest, Height241GoesOnWithTheBottomPicture) {
  WriteTextures(true, true);
  const int x1 = 5, y1 = 3, x2 = 400, y2 = y1 + 241;
  DrawPanel(x1, y1, x2, y2);
  for (int y = y1 + 1; y < y1 + 240; ++y)
    ASSERT_EQ(GetPixel(x1 + 7, y), TopTexture(0, y - y1)) << y;
  // One row more than above, and the switch shows: the row at offset 240 is the bottom picture's
  // row 0, value 150. The top picture does have a row 240, which would have given 41.
  EXPECT_EQ(GetPixel(x1 + 7, y1 + 240), BottomTexture(0, 0));
  ExpectPanelEdges(x1, y1, x2, y2);
}

TEST_F(PanelTest, TallPanelShowsTheTopRowsOfTheBottomPicture) {
  WriteTextures(true, true);
  const int x1 = 0, y1 = 0, x2 = 639, y2 = 479;
  // The panel covers the whole screen, so ExpectPanelEdges is not used: the pixels it reads
  // outside the panel would lie off the screen.
  DrawPanel(x1, y1, x2, y2);
  EXPECT_EQ(GetPixel(320, 239), TopTexture(0, 239));
  for (int y = 240; y < y2; ++y) ASSERT_EQ(GetPixel(320, y), BottomTexture(0, y - 240)) << y;
  EXPECT_EQ(GetPixel(x1, y1), 215);
  EXPECT_EQ(GetPixel(x2, y2), 86);
}

TEST_F(PanelTest, OneTextureMissingGivesPlainFill) {
  const struct { bool top, bottom; } cases[] = {{true, false}, {false, true}, {false, false}};
  for (auto c : cases) {
    SCOPED_TRACE(testing::Message() << "top " << c.top << " bottom " << c.bottom);
    // A new folder for each case, so that a picture written for the case before is not found
    // again.
    TempDir fresh;
    if (c.top) fresh.Write("Gfx/backtop.pcx", PcxOf(640, 241, TopTexture));
    if (c.bottom) fresh.Write("Gfx/backbot.pcx", PcxOf(640, 241, BottomTexture));
    SetFillStyle(SolidFill, Untouched);
    Bar(0, 0, GetMaxX(), GetMaxY());
    // The panel is 340 rows high and so reaches past offset 240: the fill must replace both
    // pictures, even when just one of them is missing. The loops below sample every 7th row and
    // 5th column.
    const int x1 = 50, y1 = 60, x2 = 250, y2 = 400;
    DrawPanel(x1, y1, x2, y2);
    for (int y = y1 + 1; y < y2; y += 7) {
      for (int x = x1 + 1; x < x2; x += 5) ASSERT_EQ(GetPixel(x, y), 129) << x << "," << y;
    }
    ExpectPanelEdges(x1, y1, x2, y2);
  }
}

TEST_F(PanelTest, SunkenBoxIsBlackWithLightEdgesBottomRight) {
  const int x1 = 100, y1 = 100, x2 = 160, y2 = 130;
  // The panel's colours change sides here: dark 86 at the left and top, light 215 at the right and
  // bottom. The checks on the corners fix which edge wins where two meet.
  SunkenBox(x1, y1, x2, y2);
  for (int y = y1 + 1; y < y2; ++y) {
    for (int x = x1 + 1; x < x2; ++x) ASSERT_EQ(GetPixel(x, y), 0);
  }
  EXPECT_EQ(GetPixel(x1, y1), 86);
  EXPECT_EQ(GetPixel(x2 - 1, y1), 86);
  EXPECT_EQ(GetPixel(x2, y1), 215);  // the right edge runs the full height
  EXPECT_EQ(GetPixel(x1, y2), 86);   // the left edge too
  EXPECT_EQ(GetPixel(x1 + 1, y2), 215);
  EXPECT_EQ(GetPixel(x2, y2), 215);
  EXPECT_EQ(GetPixel(x1 - 1, y1 - 1), Untouched);
  EXPECT_EQ(GetPixel(x2 + 1, y2 + 1), Untouched);
}

class HelperTest : public GameTest {};

TEST_F(HelperTest, DiscardKeyForgetsOneCharacter) {
  // An extended key waits as two characters, a zero and then the scan code, and DiscardKey takes
  // just the zero. LastKey is set beforehand so that its clearing can be seen.
  TypeExtended(ScanUp);
  LastKey = 'x';
  DiscardKey();
  EXPECT_EQ(LastKey, 0);
  ASSERT_TRUE(KeyPressed()) << "the scan code of the extended key is still waiting";
  EXPECT_EQ(ReadKey(), ScanUp);

  TypeKeys("ab");
  DiscardKey();
  EXPECT_EQ(ReadKey(), 'b');
}

TEST_F(HelperTest, DiscardKeyWithNothingWaitingLeavesLastKey) {
  // A lone wait leaves no key to be had while the script is not yet used up. With an empty script,
  // looking for a key would end the run instead of finding none.
  ScriptToken wait;
  wait.kind = ScriptToken::Wait;
  wait.ms = 1000;
  StartKeyScript({wait});
  LastKey = 'q';
  DiscardKey();
  EXPECT_EQ(LastKey, 'q');
}

TEST_F(HelperTest, BeepWaitsOnlyWithSound) {
  SoundOn = 0;
  std::uint32_t start = Milliseconds();
  Beep(1000, 50);
  // Without sound the call costs no game time at all; with it, the full length of the tone passes
  // on the game clock.
  EXPECT_EQ(Milliseconds() - start, 0u);
  SoundOn = 1;
  start = Milliseconds();
  Beep(1000, 50);
  EXPECT_EQ(Milliseconds() - start, 50u);
}

TEST(NumberText, IntToText) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(-7), "-7");
  EXPECT_EQ(IntToText(32767), "32767");
  EXPECT_EQ(IntToText(2147483647), "2147483647");
  // Written as a subtraction because 2147483648 does not fit an int, so the lowest value cannot be
  // written as one negated int literal.
  EXPECT_EQ(IntToText(-2147483647 - 1), "-2147483648");  // all 11 characters
}

TEST(NumberText, RealToText) {
  // The width is a minimum, filled with blanks on the left, and 0 asks for none. 12.346 with two
  // decimals is "12.35", five characters, so width 6 adds one blank. In the last case the cut
  // falls inside the number's 13 digits and changes its value.
  const struct {
    double value;
    int width, decimals;
    const char* text;
  } cases[] = {
      {1.0, 0, 1, "1.0"},          {0.1, 0, 1, "0.1"},     {2.0, 0, 1, "2.0"},
      {12.346, 6, 2, " 12.35"},    {0.0, 7, 2, "   0.00"}, {-3.6, 0, 0, "-4"},
      {-1.26, 8, 1, "    -1.3"},   {5.0, 3, 0, "  5"},     {123456.0, 0, 3, "123456.000"},
      {1e12, 0, 2, "10000000000"},  // kept to its first 11 characters
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RealToText(c.value, c.width, c.decimals), c.text)
        << c.value << " width " << c.width << " decimals " << c.decimals;
  }
}

TEST(PadLeft, PadsToTheWidthAndKeepsLongerTexts) {
  EXPECT_EQ(PadLeft("7", 4), "   7");
  EXPECT_EQ(PadLeft("123456789", 4), "123456789");
  EXPECT_EQ(PadLeft("abcd", 4), "abcd");
  EXPECT_EQ(PadLeft("", 2), "  ");
  EXPECT_EQ(PadLeft("x", 0), "x");
  // The width has to be compared as a signed number; taken as unsigned, -3 would ask for an
  // enormous amount of padding.
  EXPECT_EQ(PadLeft("x", -3), "x");
}

TEST(FileExists, FindsFilesByTheirDosNames) {
  TempDir dir;
  dir.Write("Gfx/game.pal", "x");
  dir.Write("wep.etx", "");
  // The backslash name finds the file written under Gfx/, so the separator is translated before
  // the lookup.
  EXPECT_TRUE(FileExists("Gfx\\game.pal"));
  EXPECT_TRUE(FileExists("wep.etx")) << "an empty file exists too";
  EXPECT_FALSE(FileExists("Gfx\\menu.pal"));
  EXPECT_FALSE(FileExists("Gfx")) << "a directory is not a file";
  EXPECT_FALSE(FileExists(""));
}

TEST_F(HelperTest, DirectHitDamageOfTheCurrentWeapon) {
  // The function takes no argument and works from CurrentWeapon and its table entry, so both are
  // set first. The results fit 1000 + 10 * dam: 45 gives 1450 and 1 gives 1010.
  WeaponTable[3].dam = 45;
  WeaponTable[4].dam = 1;
  CurrentWeapon = 3;
  EXPECT_EQ(DirectHitDamage(), 1450);
  CurrentWeapon = 4;
  EXPECT_EQ(DirectHitDamage(), 1010);
}

}  // namespace
