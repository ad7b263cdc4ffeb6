// The main menu's keys and layout, and the about box, on the headless screen.
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "screen/dac.h"
#include "screen/graphics.h"
#include "screen/image_bytes.h"
#include "screen/keyboard.h"
#include "screen/timer.h"
#include "support.h"

using namespace image_bytes;

namespace {

// Differs from the box colours these tests expect (242 to 252), so a pixel still at 77 has not
// been drawn over.
constexpr int Untouched = 77;

// Menu palette entries: every entry its own colour, so a fade can be checked entry by entry.
std::array<Rgb, 256> MenuColours() {
  std::array<Rgb, 256> c{};
  for (int i = 0; i < 256; ++i) {
    // Entry 60, for instance, is red 60, green 195 and blue 300 & 255 = 44.
    c[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
            static_cast<std::uint8_t>((i * 5) & 255)};
  }
  return c;
}

const Keystroke Up{ScanUp, true}, Down{ScanDown, true}, Enter{13, false}, Esc{27, false};
Keystroke Char(char c) { return {static_cast<std::uint8_t>(c), false}; }

class MenuTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    dir.Write("Gfx/menu.pal", RiffPalette(MenuColours()));
    Version = 1.0f;
    OpenScreen(2);
    // In mode 2, 640 x 480, this gives cx 319 and cy 239, and a box of 160 by 194 pixels from
    // (239, 169) to (398, 362), both corners included.
    cx = GetMaxX() / 2;
    cy = GetMaxY() / 2;
    x1 = cx - 80;
    y1 = cy - 70;
    x2 = x1 + 159;
    y2 = y1 + 193;
  }

  static void Type(const std::vector<Keystroke>& keys) {
    for (const Keystroke& k : keys) ASSERT_TRUE(PushKeystroke(k));
  }

  // Runs the menu until it waits for a key that is not there; the screen is then as the player
  // sees it.
  void MenuWaitingFor(Int choice, const std::vector<Keystroke>& keys = {}) {
    MenuChoice = choice;
    Type(keys);
    // Once the given keys are used up, the menu's next read finds the queue empty and the run ends
    // with code 3.
    EXPECT_EQ(RunToEnd([] { RunMainMenu(MenuChoice); }), 3);
  }

  // Entries count from 1 and sit 30 rows apart: entry 1 is sampled at y1 + 53, entry 4 at y1 +
  // 143.
  int EntryBackground(int i) const { return GetPixel(x1 + 19, y1 + 30 * i + 23); }

  int CountColour(int left, int top, int right, int bottom, int colour) const {
    int n = 0;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) n += GetPixel(x, y) == colour;
    }
    return n;
  }

  TempDir dir;
  int cx = 0, cy = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct MenuKeys {
  const char* what;
  // The entries are numbered Start Game 1, Options 2, about box 3 and Quit 4.
  Int start;
  std::vector<Keystroke> keys;
  Int chosen;
};

TEST_F(MenuTest, KeysMoveTheHighlightAndChoose) {
  const MenuKeys cases[] = {
      {"Up on Start Game wraps to Quit", 1, {Up, Enter}, 4},
      {"Down on Quit wraps to Start Game", 4, {Down, Enter}, 1},
      {"Down twice", 1, {Down, Down, Enter}, 3},
      {"Up from Options", 2, {Up, Enter}, 1},
      {"round the whole menu", 2, {Down, Down, Down, Down, Enter}, 2},
      {"Enter keeps the entry", 2, {Enter}, 2},
      {"Esc is Quit", 2, {Esc}, 4},
      {"Esc after moving", 1, {Down, Esc}, 4},
      {"capital P acts as Down", 1, {Char('P'), Enter}, 2},
      {"capital H acts as Up", 1, {Char('H'), Enter}, 4},
      {"other keys do nothing",
       2,
       {Char('p'), Char('h'), Char('8'), Char('2'), Char(' '), Enter},
       2},
      {"back from the about box", 3, {Down, Enter}, 4},
  };
  for (const MenuKeys& c : cases) {
    SCOPED_TRACE(c.what);
    // Keys left over from a case that failed must not drive the next one.
    ClearKeyboard();
    MenuChoice = c.start;
    Type(c.keys);
    TypeKeys("z");
    RunMainMenu(MenuChoice);
    EXPECT_EQ(MenuChoice, c.chosen);
    EXPECT_EQ(LastKey, 0);
    EXPECT_EQ(ReadKey(), 'z') << "the menu reads no key after the one that chose";
  }
}

TEST_F(MenuTest, HighlightFollowsTheChoice) {
  MenuWaitingFor(1, {Down});
  EXPECT_EQ(EntryBackground(1), 245);
  EXPECT_EQ(EntryBackground(2), 246);
  EXPECT_EQ(EntryBackground(3), 245);
  EXPECT_EQ(EntryBackground(4), 245);
  // Entry texts in 244; the shadow copy in 245 shows only on the highlighted bar.
  for (int i = 1; i <= 4; ++i) {
    const int top = y1 + 30 * i + 23;
    EXPECT_GT(CountColour(x1 + 19, top, x2 - 20, top + 12, 244), 0) << i;
  }
  // The highlighted bar is filled with 246, so 245 found there can only come from the text's
  // shadow. The other bars are themselves filled with 245, which hides it.
  const int top2 = y1 + 30 * 2 + 23;
  EXPECT_GT(CountColour(x1 + 19, top2, x2 - 20, top2 + 12, 245), 0);
  // This is the strip of entry 1, highlighted before the Down key. No 246 may remain, so the old
  // bar must be repainted when the highlight moves.
  EXPECT_EQ(CountColour(x1 + 19, top2 - 30, x2 - 20, top2 - 18, 246), 0);
}

TEST_F(MenuTest, LayoutWithoutPictures) {
  MenuWaitingFor(1);
  EXPECT_EQ(GetPixel(10, 10), 0) << "no background pictures: black";
  // The border of the 640 x 480 area.
  EXPECT_EQ(GetPixel(100, cy + 240), 251);
  // With cx 319 and cy 239 these points lie on the screen's own edges: column 639 and row 479 in
  // 251, column 0 and row 0 in 252. Where the two colours meet, at (639, 0) and (0, 479), 252
  // wins.
  EXPECT_EQ(GetPixel(cx + 320, 100), 251);
  EXPECT_EQ(GetPixel(cx + 320, cy + 240), 251);
  EXPECT_EQ(GetPixel(100, cy - 239), 252);
  EXPECT_EQ(GetPixel(cx + 320, cy - 239), 252);
  EXPECT_EQ(GetPixel(cx - 319, 100), 252);
  EXPECT_EQ(GetPixel(cx - 319, cy + 240), 252);
  // The box: plain fill, light top and left, dark bottom and right, and its shadow.
  EXPECT_EQ(GetPixel(x1 + 3, y1 + 3), 242);
  EXPECT_EQ(GetPixel(x1 + 50, y1), 243);
  EXPECT_EQ(GetPixel(x1, y1 + 50), 243);
  EXPECT_EQ(GetPixel(x1 + 50, y2), 252);
  EXPECT_EQ(GetPixel(x2, y1 + 50), 252);
  // The shadow reaches two pixels past the box: x2 + 2 has it and x2 + 3 is black again. It also
  // starts below the top of the box, so the pixel beside y1 + 1 is still black.
  EXPECT_EQ(GetPixel(x2 + 2, y2 + 2), 251);
  EXPECT_EQ(GetPixel(x2 + 1, y1 + 50), 251);
  EXPECT_EQ(GetPixel(x2 + 1, y1 + 1), 0);
  EXPECT_EQ(GetPixel(x2 + 3, y2 + 2), 0);
  // The inset panel.
  const int ix1 = x1 + 16, iy1 = y1 + 32, ix2 = x2 - 16, iy2 = y2 - 16;
  EXPECT_EQ(GetPixel(ix1, iy1), 252);
  // The corners fix which edge owns them: the dark left edge keeps the bottom left one, while the
  // light right edge takes the top right one.
  EXPECT_EQ(GetPixel(ix1, iy2), 252);
  EXPECT_EQ(GetPixel(ix2 - 1, iy1), 252);
  EXPECT_EQ(GetPixel(ix2, iy1), 244);
  EXPECT_EQ(GetPixel(ix1 + 1, iy2), 244);
  EXPECT_EQ(GetPixel(ix1 + 1, iy1 + 1), 245);
  // The title in 251 on the box.
  EXPECT_GT(CountColour(cx - 68, y1 + 10, cx + 68, y1 + 17, 251), 0);
}

TEST_F(MenuTest, VersionTextInTheCorner) {
  MenuWaitingFor(1);
  const int vx = cx + 286, vy = cy + 230;
  // The block is four characters of 8 by 8 pixels, columns 605 to 636 and rows 469 to 476. That
  // stays clear of the screen border, which is also 251 and would spoil the comparison.
  std::vector<bool> shown;
  for (int y = vy; y < vy + 8; ++y) {
    for (int x = vx; x < vx + 32; ++x) shown.push_back(GetPixel(x, y) == 251);
  }
  // The reference is the same text drawn alone on a reopened screen. Only the pixels in 251 are
  // compared, so the background does not matter.
  OpenScreen(2);
  SetColor(251);
  OutTextXY(vx, vy, "v1.0");
  std::vector<bool> expected;
  for (int y = vy; y < vy + 8; ++y) {
    for (int x = vx; x < vx + 32; ++x) expected.push_back(GetPixel(x, y) == 251);
  }
  EXPECT_EQ(shown, expected);
}

TEST_F(MenuTest, BackgroundPicturesAndBoxPicture) {
  // Each half colours its rows by number, so a pixel tells which picture row landed there. Screen
  // row cy - 1 = 238 must show row 239 of the top half, and 1 + 239 % 100 = 40.
  dir.Write("Gfx/menutop.pcx", PcxOf(640, 240, [](int, int r) { return 1 + r % 100; }));
  dir.Write("Gfx/menubot.pcx", PcxOf(640, 240, [](int, int r) { return 101 + r % 100; }));
  dir.Write("Gfx/menuback.pcx", PcxOf(301, 194, [](int, int) { return 60; }));
  MenuWaitingFor(1);
  // The top half starts one row above the screen, the bottom half at the centre row.
  EXPECT_EQ(GetPixel(5, 1), 1 + 2);
  EXPECT_EQ(GetPixel(5, cy - 1), 1 + 39);
  EXPECT_EQ(GetPixel(5, cy), 101);
  EXPECT_EQ(GetPixel(5, cy + 239), 101 + 39);
  EXPECT_EQ(GetPixel(x1 + 3, y1 + 3), 60);
  EXPECT_EQ(GetPixel(x2 - 3, y2 - 3), 60);
  // The box edges are drawn over the picture, which alone would give 60 here.
  EXPECT_EQ(GetPixel(x1, y1 + 50), 243);
}

TEST_F(MenuTest, OneBackgroundPictureMissingLeavesBlack) {
  for (const char* present : {"Gfx/menutop.pcx", "Gfx/menubot.pcx"}) {
    SCOPED_TRACE(present);
    // A new directory for each pass keeps the picture of the pass before out of this one, so it
    // needs its own palette file too.
    TempDir fresh;
    fresh.Write("Gfx/menu.pal", RiffPalette(MenuColours()));
    fresh.Write(present, PcxOf(640, 240, [](int, int) { return 9; }));
    OpenScreen(2);
    MenuWaitingFor(1);
    EXPECT_EQ(GetPixel(5, 5), 0);
    // Both halves are sampled, because the one picture that is present must not be shown on its
    // own either.
    EXPECT_EQ(GetPixel(5, cy + 100), 0);
  }
}

TEST_F(MenuTest, FadesInUnlessBackFromTheAboutBox) {
  Fading = 1;
  const auto colours = MenuColours();
  for (Int start : {Int{1}, Int{2}, Int{4}, Int{3}}) {
    SCOPED_TRACE(start);
    OpenScreen(2);
    // A marker that hiding the palette would overwrite. It is read back only for start 3, where no
    // fade may run.
    FadePalette[9][1] = -17;
    MenuChoice = start;
    TypeKeys("\r");
    const std::uint32_t before = Milliseconds();
    RunMainMenu(MenuChoice);
    // The virtual clock measures the fade: 252 ms when it runs, and no time at all on the way back
    // from the about box.
    EXPECT_EQ(Milliseconds() - before, start == 3 ? 0u : 63u * 4u);
    if (start == 3) {
      EXPECT_EQ(FadePalette[9][1], -17) << "no HidePalette without a fade";
    }
    for (int i = 0; i < 255; ++i) {
      std::uint8_t r, g, b;
      GetDacEntry(i, r, g, b);
      // The DAC holds 6 bits per colour part, so the palette's 8-bit values lose their two low
      // bits. Entry 200 is (200, 55, 232) and must read (50, 13, 58), whether the menu faded in or
      // not.
      ASSERT_EQ(r, colours[i][0] >> 2) << i;
      ASSERT_EQ(g, colours[i][1] >> 2) << i;
      ASSERT_EQ(b, colours[i][2] >> 2) << i;
    }
  }
}

class AboutTest : public MenuTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first: it opens the screen and works out cx and cy, which the
    // fill and the box corners use.
    MenuTest::SetUp();
    SetFillStyle(SolidFill, Untouched);
    Bar(0, 0, GetMaxX(), GetMaxY());
    // The about box is 301 by 141 pixels, from (169, 169) to (469, 309), both corners included.
    ax1 = cx - 150;
    ay1 = cy - 70;
    ax2 = ax1 + 300;
    ay2 = cy + 70;
  }
  int ax1 = 0, ay1 = 0, ax2 = 0, ay2 = 0;
};

TEST_F(AboutTest, BoxOverTheScreenWaitsForOneKey) {
  TypeKeys("ab");
  ShowAbout();
  EXPECT_EQ(ReadKey(), 'b') << "one key closes the box";

  EXPECT_EQ(GetPixel(ax1 - 1, ay1), Untouched);
  EXPECT_EQ(GetPixel(ax2 + 1, ay2), Untouched);
  EXPECT_EQ(GetPixel(ax1, ay2 + 1), Untouched);
  EXPECT_EQ(GetPixel(ax1 + 50, ay1), 243);
  EXPECT_EQ(GetPixel(ax1, ay1 + 50), 243);
  EXPECT_EQ(GetPixel(ax1 + 50, ay2), 252);
  EXPECT_EQ(GetPixel(ax2, ay1 + 50), 252);
  EXPECT_EQ(GetPixel(ax1 + 3, ay1 + 3), 242);
  // The inner panel starts 8 pixels in from the box edge and looks sunken, dark at its top left
  // and light at its bottom right.
  EXPECT_EQ(GetPixel(ax1 + 8, ay1 + 8), 252);
  EXPECT_EQ(GetPixel(ax2 - 8, ay2 - 8), 244);
  // Title, authors and dedication lines, each in 244.
  for (int y : {10, 30, 40, 60, 70, 80, 100, 110}) {
    // The count stops one pixel short of the panel's edges, since its light edge is also 244 and
    // would pass for text.
    EXPECT_GT(CountColour(ax1 + 9, ay1 + y, ax2 - 9, ay1 + y + 7, 244), 0) << "line at " << y;
  }
}

TEST_F(AboutTest, TextsStayInsideTheInnerPanel) {
  TypeKeys(" ");
  ShowAbout();
  // Between the box edge and the inner panel only the box fill; just inside the panel's edges
  // only the panel colour.
  for (int y = ay1 + 1; y < ay2; ++y) {
    // Offset 0 is the box edge and 8 the panel edge, so 1 to 7 are the columns between them. A
    // text line too wide for the panel would leave its colour here.
    for (int d = 1; d <= 7; ++d) {
      ASSERT_EQ(GetPixel(ax1 + d, y), 242) << y;
      ASSERT_EQ(GetPixel(ax2 - d, y), 242) << y;
    }
  }
  for (int y = ay1 + 9; y < ay2 - 8; ++y) {
    ASSERT_EQ(GetPixel(ax1 + 9, y), 245) << y;
    ASSERT_EQ(GetPixel(ax2 - 9, y), 245) << y;
  }
}

TEST_F(AboutTest, BoxPictureWhenPresent) {
  // The colour tells the picture column modulo 3. Column 299 gives 30 + 299 % 3 = 32 at ax2 - 1,
  // so the picture must start exactly at ax1 and keep its width.
  dir.Write("Gfx/menuback.pcx", PcxOf(301, 194, [](int c, int) { return 30 + c % 3; }));
  TypeKeys(" ");
  ShowAbout();
  EXPECT_EQ(GetPixel(ax1 + 3, ay1 + 3), 30);
  EXPECT_EQ(GetPixel(ax2 - 1, ay2 - 1), 30 + 299 % 3);
  EXPECT_EQ(GetPixel(ax1, ay1 + 50), 243);
  EXPECT_EQ(GetPixel(ax2, ay1 + 50), 252);
}

}  // namespace
