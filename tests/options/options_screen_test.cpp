// The options screen as a whole, on the headless host: what it draws and how it fades.
#include "options/options_screen.h"

#include <gtest/gtest.h>

#include "base/game_state.h"
#include "screen/dac.h"
#include "screen/graphics.h"
#include "screen/timer.h"
#include "support.h"

namespace {

class OptionsScreenTest : public GameTest {
 protected:
  TempDir dir;
  void SetUp() override {
    GameTest::SetUp();
    // A palette with every component at 40: a fade-out takes 41 passes of 3 ms.
    std::string pal(24, '\0');
    for (int i = 0; i < 256; ++i) pal += std::string{char(160), char(160), char(160), 0};
    dir.Write("Gfx/game.pal", pal);
    OpenScreen(2);
    StartOrder = 1;
    Economy = 2;
    LandComplex = 20;
    LandSmooth = 8;
    Resolution = 2;
    Fading = 1;
  }
};

TEST_F(OptionsScreenTest, SwitchingFadingOffLeavesWithoutAFade) {
  // Up twice from row 1: row 12, "Fading screens"; Left: Off; Enter.
  TypeExtended('H');
  TypeExtended('H');
  TypeExtended('K');
  TypeKeys("\r");
  std::uint32_t start = Milliseconds();
  RunOptions();
  // The opening fade-out finds the screen black (one pass), the fade-in takes 63 steps of 4 ms,
  // and nothing more.
  EXPECT_EQ(Milliseconds() - start, 3u + 63u * 4u);
  EXPECT_FALSE(Fading);
}

TEST_F(OptionsScreenTest, EscFadesOutAndChangesNothing) {
  TypeExtended('M');
  TypeKeys("\x1b");
  std::uint32_t start = Milliseconds();
  RunOptions();
  EXPECT_EQ(Milliseconds() - start, 3u + 63u * 4u + 41u * 3u);
  EXPECT_EQ(StartOrder, 1);
  EXPECT_TRUE(Fading);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "brunok.cfg"));
}

TEST_F(OptionsScreenTest, RowsAreDrawnInTheirSlots) {
  Fading = 0;
  TypeExtended('P');  // row 2 selected
  TypeKeys("\x1b");
  RunOptions();
  const int x1 = 319 - 180, y1 = 239 - 176;
  // The selected row's bar in colour 72, the others in 0; headers in colour 2 in the gaps.
  EXPECT_EQ(GetPixel(x1 + 13, y1 + 20 * 2 + 25), 72);
  EXPECT_EQ(GetPixel(x1 + 13, y1 + 20 * 1 + 25), 0);
  EXPECT_EQ(GetPixel(x1 + 13, y1 + 204 + 1), 2);       // "Land generator" header, slot 9
  EXPECT_EQ(GetPixel(x1 + 13, y1 + 264 + 1), 2);       // "Audio/Video", slot 12
  EXPECT_EQ(GetPixel(x1 + 13, y1 + 20 * 10 + 25), 0);  // row 9 in slot 10
  // Arrows: the tips at x1 + 192 and x1 + 326, one pixel; 7 pixels three columns behind.
  const int cy = y1 + 20 * 1 + 30;
  EXPECT_EQ(GetPixel(x1 + 192, cy), 215);
  EXPECT_EQ(GetPixel(x1 + 192, cy - 1), 0);
  EXPECT_EQ(GetPixel(x1 + 195, cy - 3), 215);
  EXPECT_EQ(GetPixel(x1 + 326, cy), 215);
  EXPECT_EQ(GetPixel(x1 + 323, cy + 3), 215);
  EXPECT_EQ(GetPixel(x1 + 191, cy), 0);
}

TEST_F(OptionsScreenTest, GreyRowFollowsRandom) {
  Fading = 0;
  StartOrder = 3;
  FStartOrder = 0;    // "By Playernumber" on its own, but row 1 says "Random"
  TypeExtended('P');  // from row 1 straight to row 3
  TypeExtended('M');  // Economy + 1
  TypeKeys("\r");
  RunOptions();
  EXPECT_EQ(Economy, 3);
  EXPECT_TRUE(FStartOrder);  // row 2 followed row 1: "Random"
  const int x1 = 319 - 180, y1 = 239 - 176;
  EXPECT_EQ(GetPixel(x1 + 192, y1 + 20 * 2 + 30), 86);  // row 2's arrow in grey
  EXPECT_EQ(GetPixel(x1 + 192, y1 + 20 * 3 + 30), 215);
}

}  // namespace
