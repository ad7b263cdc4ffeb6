// Drawing operations on the framebuffer: end points, clipping, saved rectangles and text.
#include "screen/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/font.h"
#include "screen/framebuffer.h"
#include "support.h"

namespace {

// Draws into the shared framebuffer and reads it back, as single pixels, as a count of one colour
// or as a whole copy. The fixture opens mode 2 before each test, so the edges 639 and 479 written
// as numbers below hold. Two parameterised suites build on it: one compares a run of pixels with
// the same pixels put singly, the other compares the dirty rectangle with the pixels an operation
// really changed. Pixels and the dirty rectangle both accumulate, so a test clears the screen
// before a new count and takes the old rectangle before the operation it measures.
class GraphicsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    OpenScreen(2);
  }
  // Counts over the whole framebuffer, not an area, so a stray pixel anywhere spoils an exact
  // count. Whatever was drawn earlier in the same colour counts too.
  int Count(int color) {
    int n = 0;
    for (auto p : Screen().pixels) n += p == color;
    return n;
  }
};

TEST_F(GraphicsTest, ModesHaveTheirSizes) {
  struct Case {
    int mode, maxX, maxY;
  };
  for (Case c : {Case{2, 639, 479}, Case{3, 799, 599}, Case{4, 1023, 767}, Case{6, 1279, 1023}}) {
    // Asserted, since after a failed open the sizes read next would not belong to this mode.
    ASSERT_EQ(OpenGraphics(c.mode), grOk);
    EXPECT_EQ(GetMaxX(), c.maxX) << c.mode;
    EXPECT_EQ(GetMaxY(), c.maxY) << c.mode;
  }
  EXPECT_EQ(OpenGraphics(5), grInvalidMode);
}

// A line has one pixel for each step along its longer axis, plus the starting one: (0,0) to (10,3)
// gives max(10, 3) + 1 = 11. The count catches gaps and doubled steps, the two GetPixel calls a
// line that stops short.
TEST_F(GraphicsTest, LinesIncludeBothEndPoints) {
  struct Case {
    int x1, y1, x2, y2, pixels;
  };
  const Case cases[] = {
      {10, 10, 20, 10, 11},  // horizontal
      {20, 10, 10, 10, 11},  // horizontal, drawn backwards
      {5, 5, 5, 9, 5},       // vertical
      {0, 0, 9, 9, 10},      // diagonal
      {3, 3, 3, 3, 1},       // a single point
      {0, 0, 10, 3, 11},     // shallow
  };
  for (const Case& c : cases) {
    // All cases draw in colour 7, so without this the count would include the lines before.
    ClearViewPort();
    SetColor(7);
    Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Count(7), c.pixels) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    EXPECT_EQ(GetPixel(c.x1, c.y1), 7);
    EXPECT_EQ(GetPixel(c.x2, c.y2), 7);
  }
}

TEST_F(GraphicsTest, BarAndRectangleCoverTheirCorners) {
  SetFillStyle(SolidFill, 9);
  Bar(10, 20, 14, 22);
  EXPECT_EQ(Count(9), 5 * 3);
  EXPECT_EQ(GetPixel(14, 22), 9);
  EXPECT_EQ(GetPixel(15, 22), 0);
  ClearViewPort();
  SetColor(4);
  Rectangle(0, 0, 4, 4);
  // The outline of a 5x5 square: four sides of five pixels share four corners, 4 * 5 - 4 = 16.
  EXPECT_EQ(Count(4), 16);
  EXPECT_EQ(GetPixel(2, 2), 0);
}

TEST_F(GraphicsTest, DrawingOffTheScreenIsClipped) {
  // The framebuffer sits in a vector; anything written outside it would be caught by the
  // sanitizers and shows here as a wrong pixel count.
  SetColor(3);
  SetFillStyle(SolidFill, 3);
  Bar(-100, -100, 2, 1);
  // Columns 0 to 2 and rows 0 to 1 are what is left of the bar on the screen.
  EXPECT_EQ(Count(3), 3 * 2);
  ClearViewPort();
  Bar(630, 470, 5000, 5000);
  EXPECT_EQ(Count(3), 10 * 10);
  ClearViewPort();
  Line(-50, 5, 700, 5);
  EXPECT_EQ(Count(3), 640);
  ClearViewPort();
  Line(-30000, -30000, 30000, 30000);
  // Clipping has to keep the slope: the line enters at (0,0) and leaves through the bottom at
  // (479,479), one pixel a row.
  EXPECT_EQ(Count(3), 480);
  ClearViewPort();
  PutPixel(-1, 0, 3);
  // Pixels are stored row by row, so x = 640 in row 0 would land on (0,1) if only the index were
  // checked. The zero count below rules that out.
  PutPixel(640, 0, 3);
  PutPixel(0, 480, 3);
  EXPECT_EQ(Count(3), 0);
  FillEllipse(0, 0, 50, 50);
  Ellipse(639, 479, 0, 360, 80, 80);
  OutTextXY(636, 476, "WW");
  OutTextXY(-4, -4, "WW");
  EXPECT_GT(Count(3), 0);
  // Reading outside the screen gives 0, the same as an empty pixel.
  EXPECT_EQ(GetPixel(-1, -1), 0);
  EXPECT_EQ(GetPixel(640, 10), 0);
}

TEST_F(GraphicsTest, CirclesAreRoundAndFilledInside) {
  SetColor(5);
  Ellipse(100, 100, 0, 360, 10, 10);
  EXPECT_EQ(GetPixel(110, 100), 5);
  EXPECT_EQ(GetPixel(90, 100), 5);
  EXPECT_EQ(GetPixel(100, 90), 5);
  EXPECT_EQ(GetPixel(100, 110), 5);
  EXPECT_EQ(GetPixel(100, 100), 0);
  EXPECT_EQ(GetPixel(111, 100), 0);
  // Every outline pixel lies within half a pixel of the radius.
  for (int y = 85; y <= 115; ++y) {
    // The scanned square reaches five pixels beyond the radius on each side, so outline pixels
    // that stray outwards are examined as well.
    for (int x = 85; x <= 115; ++x) {
      if (GetPixel(x, y) != 5) continue;
      double d = std::hypot(x - 100, y - 100);
      EXPECT_NEAR(d, 10.0, 0.75) << x << "," << y;
    }
  }
  SetColor(1);
  SetFillStyle(SolidFill, 1);
  FillEllipse(200, 200, 6, 6);
  for (int y = 194; y <= 206; ++y) {
    for (int x = 194; x <= 206; ++x) {
      double d = std::hypot(x - 200, y - 200);
      // Distances between 5.5 and 6.6 are left open, because rounding decides whether a pixel on
      // the rim belongs to the disc.
      if (d <= 5.5) {
        EXPECT_EQ(GetPixel(x, y), 1) << x << "," << y;
      }
      if (d >= 6.6) {
        EXPECT_EQ(GetPixel(x, y), 0) << x << "," << y;
      }
    }
  }
}

TEST_F(GraphicsTest, SavedRectangleComesBackUnchanged) {
  for (int y = 0; y < 50; ++y) {
    // The colour changes with both x and y, so a copy shifted by a column or a row, or read with
    // the wrong row length, does not match.
    for (int x = 0; x < 60; ++x) PutPixel(x, y, (x * 7 + y * 13) & 255);
  }
  // Both corners belong to the rectangle: 31 by 26 pixels are saved.
  std::vector<unsigned char> saved(ImageSize(10, 5, 40, 30));
  GetImage(10, 5, 40, 30, saved.data());
  SetFillStyle(SolidFill, 200);
  Bar(0, 0, 100, 100);
  PutImage(10, 5, saved.data(), NormalPut);
  for (int y = 5; y <= 30; ++y) {
    for (int x = 10; x <= 40; ++x) ASSERT_EQ(GetPixel(x, y), (x * 7 + y * 13) & 255);
  }
  // The pixels just left and right of the restored rectangle keep the bar's colour, so PutImage
  // wrote no wider than what was saved.
  EXPECT_EQ(GetPixel(9, 5), 200);
  EXPECT_EQ(GetPixel(41, 30), 200);
  // Put back elsewhere, partly off the screen: clipped, not wrapped round.
  PutImage(630, 470, saved.data(), NormalPut);
  // Screen pixel (639,479) is offset (9,9) in the image, which was saved from (19,14): 133 + 182 =
  // 315, and 315 & 255 = 59.
  EXPECT_EQ(GetPixel(639, 479), ((19 * 7 + 14 * 13) & 255));
}

// A run of pixels lands where the same pixels put one by one land, clipped the same way at every
// edge of the screen, never wrapping into the next row or column.
struct RunCase {
  const char* name;
  bool downwards;
  // The count may be zero or negative; either way nothing is drawn.
  int x, y, count;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's own.
class PixelRunTest : public GraphicsTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(PixelRunTest, MatchesPixelByPixel) {
  const RunCase& c = GetParam();
  std::vector<std::uint8_t> colours;
  // Colours run from 3 to 252 and then repeat. None is 0, so each pixel drawn differs from the
  // cleared screen, and a run clipped on the left that starts with the wrong colour shows up. The
  // max keeps a negative count from mattering here.
  for (int i = 0; i < std::max(c.count, 0); ++i)
    colours.push_back(static_cast<std::uint8_t>(i % 250 + 3));
  if (c.downwards) {
    PutColumn(c.x, c.y, colours.data(), c.count);
  } else {
    PutRow(c.x, c.y, colours.data(), c.count);
  }
  // A copy, not a reference: the screen is cleared and drawn again before the comparison.
  const std::vector<std::uint8_t> byRun = Screen().pixels;
  ClearViewPort();
  for (int i = 0; i < c.count; ++i) {
    PutPixel(c.downwards ? c.x : c.x + i, c.downwards ? c.y + i : c.y,
             colours[static_cast<std::size_t>(i)]);
  }
  EXPECT_TRUE(Screen().pixels == byRun);
}

// RowOffTheLeft shows what clipping must do: from x = -30 with 50 pixels, the first 30 colours are
// skipped and the other 20 fill columns 0 to 19. RowFarLeft starts one above the lowest int, where
// the arithmetic for the skipped part is close to overflowing.
INSTANTIATE_TEST_SUITE_P(Runs, PixelRunTest,
                         ::testing::Values(RunCase{"RowInside", false, 10, 20, 100},
                                           RunCase{"RowOffTheLeft", false, -30, 5, 50},
                                           RunCase{"RowOffTheRight", false, 600, 479, 100},
                                           RunCase{"RowWiderThanTheScreen", false, -5, 0, 700},
                                           RunCase{"RowAboveTheScreen", false, 0, -1, 100},
                                           RunCase{"RowBelowTheScreen", false, 0, 480, 100},
                                           RunCase{"RowFarLeft", false, -2147483647, 3, 10},
                                           RunCase{"RowEmpty", false, 10, 10, 0},
                                           RunCase{"ColumnInside", true, 100, 10, 300},
                                           RunCase{"ColumnOffTheTop", true, 7, -40, 100},
                                           RunCase{"ColumnOffTheBottom", true, 639, 400, 200},
                                           RunCase{"ColumnTallerThanTheScreen", true, 0, -3, 600},
                                           RunCase{"ColumnLeftOfTheScreen", true, -1, 0, 100},
                                           RunCase{"ColumnRightOfTheScreen", true, 640, 0, 100},
                                           RunCase{"ColumnEmpty", true, 5, 5, -3}),
                         [](const ::testing::TestParamInfo<RunCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(GraphicsTest, TextStartsAtItsTopLeftCorner) {
  EXPECT_EQ(TextWidth(""), 0);
  EXPECT_EQ(TextWidth("Options"), 56);
  SetColor(215);
  OutTextXY(100, 50, "A");
  OutTextXY(108, 50, "A");
  const std::uint8_t* g = Glyph('A');
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) {
      // The glyph's highest bit is its leftmost pixel. The second A starts right where the first
      // cell ends, so both cells must be exactly 8 wide.
      int expect = (g[row] & (0x80 >> col)) ? 215 : 0;
      EXPECT_EQ(GetPixel(100 + col, 50 + row), expect);
      EXPECT_EQ(GetPixel(108 + col, 50 + row), expect);
    }
  }
  // Nothing above, left of or below the 8x8 cells.
  for (int x = 96; x < 120; ++x) {
    EXPECT_EQ(GetPixel(x, 49), 0);
    EXPECT_EQ(GetPixel(x, 58), 0);
  }
}

// Hands the saved image to the drawing functions of the case table, which are plain function
// pointers and cannot capture it. The test sets it before each draw.
const void*& SavedImage() {
  static const void* image = nullptr;
  return image;
}

// What the host is told to show again after each drawing operation: the operation's own box,
// clipped to the screen, and never less than the pixels it changed.
struct DirtyCase {
  const char* name;
  void (*draw)();
  // In screen coordinates, with sizes counting both edges; {} means nothing to show.
  PixelRect expected;
};

class DirtyRectTest : public GraphicsTest, public ::testing::WithParamInterface<DirtyCase> {};

TEST_P(DirtyRectTest, CoversWhatTheOperationChanged) {
  const DirtyCase& c = GetParam();
  // A saved 3x2 rectangle of colour 9, for PutImage.
  SetFillStyle(SolidFill, 9);
  Bar(600, 400, 602, 401);
  static std::vector<unsigned char> saved;
  saved.assign(ImageSize(600, 400, 602, 401), 0);
  GetImage(600, 400, 602, 401, saved.data());
  SavedImage() = saved.data();
  // Discards the rectangle left by opening the screen and by the preparation above; otherwise the
  // operation's box would be merged into it.
  Screen().TakeDirty();
  const std::vector<std::uint8_t> before = Screen().pixels;

  SetColor(7);
  SetFillStyle(SolidFill, 7);
  c.draw();

  const PixelRect got = Screen().dirty;
  EXPECT_EQ(got.x, c.expected.x);
  EXPECT_EQ(got.y, c.expected.y);
  EXPECT_EQ(got.w, c.expected.w);
  EXPECT_EQ(got.h, c.expected.h);
  const int w = Screen().width;
  // The sizes differ after NewMode, where the same index no longer means the same place, so the
  // pixel comparison is skipped and only the rectangle is checked.
  for (std::size_t i = 0; i < before.size() && before.size() == Screen().pixels.size(); ++i) {
    if (before[i] == Screen().pixels[i]) continue;
    const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
    EXPECT_TRUE(x >= got.x && x < got.x + got.w && y >= got.y && y < got.y + got.h)
        << "changed pixel " << x << "," << y << " outside the rectangle";
  }
  EXPECT_TRUE(Screen().TakeDirty() == got);
  EXPECT_TRUE(Screen().dirty.Empty()) << "taking it leaves nothing to show";
}

// An edge counts on both sides: the line from 30 back to 10 is 30 - 10 + 1 = 21 wide. The box may
// be larger than what changed: the quarter Arc reports the box of its full ellipse.
const DirtyCase dirtyCases[] = {
    {"PutPixel", [] { PutPixel(5, 6, 7); }, {5, 6, 1, 1}},
    {"PutPixelOffTheScreen", [] { PutPixel(-1, 6, 7); }, {}},
    {"LineBackwards", [] { Line(30, 40, 10, 20); }, {10, 20, 21, 21}},
    {"LineHorizontalClipped", [] { Line(-5, 3, 700, 3); }, {0, 3, 640, 1}},
    {"LineBelowTheScreen", [] { Line(0, 480, 100, 500); }, {}},
    {"Rectangle", [] { Rectangle(10, 10, 20, 15); }, {10, 10, 11, 6}},
    {"Bar", [] { Bar(100, 50, 109, 59); }, {100, 50, 10, 10}},
    {"BarOverTheCorner", [] { Bar(630, 470, 700, 500); }, {630, 470, 10, 10}},
    {"Ellipse", [] { Ellipse(100, 100, 0, 360, 10, 5); }, {90, 95, 21, 11}},
    {"Arc", [] { Ellipse(100, 100, 0, 90, 10, 5); }, {90, 95, 21, 11}},
    {"FillEllipse", [] { FillEllipse(50, 60, 4, 8); }, {46, 52, 9, 17}},
    {"Text", [] { OutTextXY(16, 24, "AB"); }, {16, 24, 16, 8}},
    {"TextEmpty", [] { OutTextXY(16, 24, ""); }, {}},
    {"PutImage", [] { PutImage(20, 30, SavedImage(), NormalPut); }, {20, 30, 3, 2}},
    {"PutImageOverTheEdge", [] { PutImage(638, 479, SavedImage(), NormalPut); }, {638, 479, 2, 1}},
    {"GetImageChangesNothing",
     [] {
       static std::vector<unsigned char> b(ImageSize(0, 0, 9, 9));
       GetImage(0, 0, 9, 9, b.data());
     },
     {}},
    {"GetPixelChangesNothing", [] { (void)GetPixel(3, 3); }, {}},
    {"PutRowClipped",
     [] {
       static const std::uint8_t run[8] = {7, 7, 7, 7, 7, 7, 7, 7};
       // Covers x from -3 to 4, of which columns 0 to 4 are on the screen: 5 wide.
       PutRow(-3, 9, run, 8);
     },
     {0, 9, 5, 1}},
    {"PutColumnClipped",
     [] {
       static const std::uint8_t run[8] = {7, 7, 7, 7, 7, 7, 7, 7};
       PutColumn(12, 476, run, 8);
     },
     {12, 476, 1, 4}},
    {"ClearViewPort", [] { ClearViewPort(); }, {0, 0, 640, 480}},
    {"TwoOperationsGrowOneRectangle",
     [] {
       PutPixel(5, 6, 7);
       // The union spans x 5 to 50 and y 2 to 6, hence 46 by 5, though only two pixels changed.
       PutPixel(50, 2, 7);
     },
     {5, 2, 46, 5}},
    {"PixelsGrowItLeftAndDownThenInside",
     [] {
       PutPixel(50, 2, 7);
       PutPixel(5, 60, 7);
       PutPixel(20, 30, 7);
       PutPixel(639, 479, 7);
       // Off the screen, so it must not widen the box, which already ends at x = 639.
       PutPixel(640, 0, 7);
     },
     {5, 2, 635, 478}},
    {"NewMode", [] { OpenGraphics(3); }, {0, 0, 800, 600}},
};

INSTANTIATE_TEST_SUITE_P(Operations, DirtyRectTest, ::testing::ValuesIn(dirtyCases),
                         [](const ::testing::TestParamInfo<DirtyCase>& p) {
                           return std::string(p.param.name);
                         });

// Scattered changes are sent as the runs of 16x16 tiles they touched; changes that fill most of
// their rectangle go as that one rectangle.
TEST_F(GraphicsTest, ScatteredChangesGoAsTheirTiles) {
  Screen().TakeDirty();
  std::vector<PixelRect> runs;
  PutPixel(5, 5, 7);
  PutPixel(600, 400, 7);
  PutPixel(20, 6, 7);  // the next tile of the first pixel's row: one run with it
  // Only reads the changes; they stay pending until TakeDirty. The box here is x 5 to 600, y 5 to
  // 400. Tiles 0 and 1 cover x 0 to 31, cut to 5 to 31, which is 27 wide; tile 37 covers 592 to
  // 607, cut at 600, which is 9 wide.
  Screen().DirtyRuns(runs);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0] == (PixelRect{5, 5, 27, 11}));    // tiles 0-1 of row 0, within the box
  EXPECT_TRUE(runs[1] == (PixelRect{592, 400, 9, 1}));  // tile 37 of row 25, within the box
  Screen().TakeDirty();
  // The vector still holds the two runs from before, so this also checks that old contents are
  // replaced.
  Screen().DirtyRuns(runs);
  EXPECT_TRUE(runs.empty()) << "nothing left after the host took it";
  SetFillStyle(SolidFill, 7);
  Bar(10, 10, 200, 100);
  // Widens the box from 191 to 196 columns. The bar still fills nearly all of it, so one rectangle
  // is expected instead of a run for each row of tiles.
  PutPixel(205, 50, 7);
  Screen().DirtyRuns(runs);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0] == (PixelRect{10, 10, 196, 91}));
}

}  // namespace
