// The battlefield surface: the random polyline, its columns, and the painted ground.
#include "battlefield/land.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/arithmetic.h"
#include "base/game_state.h"
#include "screen/graphics.h"
#include "screen/random.h"
#include "screen/timer.h"
#include "scripted_random.h"
#include "shot/projectile.h"
#include "support.h"

namespace {

constexpr int Sky = 1;
constexpr int Ground = 90;
constexpr int Edge = 48;
constexpr Int NotWritten = -7;

class LandGeneratorTest : public GameTest {
 protected:
  void Open(int mode) {
    OpenScreen(mode);
    W = GetMaxX();
    H = GetMaxY();
  }
  // A new surface on a fresh seed: the virtual clock moves on between generations.
  void Generate() {
    std::fill(std::begin(LandHeight), std::end(LandHeight), NotWritten);
    Delay(13);
    GenerateLand();
  }
  int W = 0, H = 0;
};

struct Setting {
  int mode, complexity, smooth;
};

// Mode640x480Complex5Smooth4: the screen, then LandComplex and LandSmooth.
std::string SettingName(const ::testing::TestParamInfo<Setting>& i) {
  const char* const size[] = {"", "", "640x480", "800x600", "1024x768", "", "1280x1024"};
  const Setting& s = i.param;
  return CaseNameOf("Mode", size[s.mode], "Complex", s.complexity, "Smooth", s.smooth);
}

class LandShapeTest : public LandGeneratorTest, public ::testing::WithParamInterface<Setting> {};

TEST_P(LandShapeTest, PolylineSpansTheScreenWithinItsLimits) {
  const Setting s = GetParam();
  Open(s.mode);
  LandComplex = static_cast<Int>(s.complexity);
  LandSmooth = static_cast<Int>(s.smooth);
  for (int run = 0; run < 40; ++run) {
    Generate();
    const int n = LandPointCount();
    ASSERT_GE(n, 2);
    EXPECT_EQ(LandPointAt(1).x, 0);
    EXPECT_EQ(LandPointAt(n).x, W - 2);
    const int y0 = LandPointAt(1).y;
    EXPECT_GE(y0, H / 3 + 10);
    EXPECT_LE(y0, H / 3 + H / 2 + 9);
    for (int i = 2; i <= n; ++i) {
      const int step = LandPointAt(i).x - LandPointAt(i - 1).x;
      EXPECT_LE(step, std::max(10, 9 + W / s.complexity));
      if (i < n) {
        EXPECT_GE(step, 10) << "step " << i;
      }
      EXPECT_GT(step, 0);
    }
    for (int x = 0; x <= W - 2; ++x) {
      ASSERT_GE(LandHeight[x], 75) << "column " << x;
      ASSERT_LE(LandHeight[x], H - 18) << "column " << x;
    }
    // The generator writes columns 0 ... W-2 and leaves the last two alone.
    EXPECT_EQ(LandHeight[W - 1], NotWritten);
    EXPECT_EQ(LandHeight[W], NotWritten);
    for (int i = 1; i <= n; ++i) EXPECT_EQ(LandHeight[LandPointAt(i).x], LandPointAt(i).y);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, LandShapeTest,
                         ::testing::Values(Setting{2, 5, 4}, Setting{2, 50, 16}, Setting{3, 25, 8},
                                           Setting{4, 50, 12}, Setting{6, 50, 4}, Setting{6, 5, 16},
                                           // Beyond the offered range: every step is 10 pixels.
                                           Setting{6, 5000, 4}),
                         SettingName);

TEST_F(LandGeneratorTest, WidestScreenWithShortestStepsNeedsAllItsPoints) {
  Open(6);
  LandComplex = 32000;  // W div LandComplex is 0: every step is exactly 10 pixels
  LandSmooth = 8;
  Generate();
  // 0, 10, ..., 1270, then the cut step to 1277: 129 points.
  EXPECT_EQ(LandPointCount(), 129);
  EXPECT_EQ(LandPointAt(128).x, 1270);
  EXPECT_EQ(LandPointAt(129).x, 1277);
}

// Vertical steps are at most H div (2s): s is 2 or 3 for the roughest land, 8 ... 15 for the
// smoothest, so at 640x480 a step of the roughest land can exceed 79 pixels but never 119, and one
// of the smoothest can reach 27 ... 29 pixels only with s = 8.
TEST_F(LandGeneratorTest, SmoothnessSetsTheVerticalScale) {
  Open(2);
  LandComplex = 50;
  struct Case {
    int smooth, widestAllowed, widestOfNextScale;
  };
  for (const Case c : {Case{4, 119, 79}, Case{16, 29, 26}}) {
    LandSmooth = static_cast<Int>(c.smooth);
    int widest = 0;
    for (int run = 0; run < 200; ++run) {
      Generate();
      for (int i = 2; i <= LandPointCount(); ++i) {
        widest = std::max(widest, std::abs(LandPointAt(i).y - LandPointAt(i - 1).y));
      }
    }
    EXPECT_LE(widest, c.widestAllowed) << "LandSmooth " << c.smooth;
    EXPECT_GT(widest, c.widestOfNextScale) << "LandSmooth " << c.smooth;
  }
}

TEST_F(LandGeneratorTest, SegmentMeetsItsEndsAndRoundsHalvesToEven) {
  Open(2);
  // 0 ... 5 over 4 columns: 1.25, 2.5, 3.75 give 1, 2, 4.
  FillLandSegment(10, 100, 14, 105);
  EXPECT_EQ(LandHeight[10], 100);
  EXPECT_EQ(LandHeight[11], 101);
  EXPECT_EQ(LandHeight[12], 102);  // 2.5
  EXPECT_EQ(LandHeight[13], 104);
  EXPECT_EQ(LandHeight[14], 105);
  // 0 ... 7 over 2 columns: 3.5 gives 4.
  FillLandSegment(20, 200, 22, 207);
  EXPECT_EQ(LandHeight[21], 204);
  // Going up: -2.5 gives -2, -3.5 gives -4.
  FillLandSegment(30, 200, 32, 195);
  EXPECT_EQ(LandHeight[31], 198);
  FillLandSegment(40, 200, 42, 193);
  EXPECT_EQ(LandHeight[41], 196);
  EXPECT_EQ(LandHeight[42], 193);
}

class LandPaintTest : public LandGeneratorTest {
 protected:
  void SetUp() override {
    LandGeneratorTest::SetUp();
    Open(2);
    LandColor = Ground;
    LandEdgeColor = Edge;
    SetFillStyle(SolidFill, Sky);
    Bar(0, 0, W, H);
  }
  static bool IsGround(int c) { return c == Ground || c == Edge; }
};

TEST_F(LandPaintTest, PaintsColumnsTwoToWMinusTwoDownToTheFrameRow) {
  for (int x = 0; x <= W; ++x) LandHeight[x] = static_cast<Int>(200 + x % 50);
  LandHeight[300] = static_cast<Int>(H - 18);  // a column without ground
  DrawLand();
  for (int x : {0, 1, W - 1, W}) {
    for (int y = 0; y <= H; ++y) ASSERT_EQ(GetPixel(x, y), Sky) << x << "," << y;
  }
  for (int x = 2; x <= W - 2; ++x) {
    const int top = std::min({LandHeight[x - 1], LandHeight[x], LandHeight[x + 1]});
    for (int y = 0; y < top; ++y) {
      ASSERT_EQ(GetPixel(x, y), Sky) << x << "," << y;
    }
    for (int y = LandHeight[x] + 1; y <= H - 18; ++y) {
      ASSERT_TRUE(IsGround(GetPixel(x, y))) << x << "," << y;
    }
    for (int y = H - 17; y <= H; ++y) ASSERT_EQ(GetPixel(x, y), Sky) << x << "," << y;
    // The outline passes through the surface row.
    if (x >= 3) {
      EXPECT_EQ(GetPixel(x, LandHeight[x]), Edge) << x;
    }
  }
  EXPECT_EQ(GetPixel(300, H - 18), Edge);
}

TEST_F(LandPaintTest, SpeckleThickensWithDepth) {
  // Flat land at the highest row: near the surface one pixel in round(478 / 70) = 7 is speckled;
  // at the bottom (depths 375 ... 386) round(d) is 1, so d = 2 and half of them are.
  for (int x = 0; x <= W; ++x) LandHeight[x] = 75;
  DrawLand();
  auto share = [&](int fromDepth, int toDepth) {
    int edge = 0, all = 0;
    for (int x = 3; x <= W - 2; ++x) {
      for (int d = fromDepth; d <= toDepth; ++d) {
        edge += GetPixel(x, 75 + d) == Edge;
        ++all;
      }
    }
    return static_cast<double>(edge) / all;
  };
  EXPECT_NEAR(share(1, 10), 1.0 / 7, 0.03);
  EXPECT_NEAR(share(375, 386), 0.5, 0.04);
}

TEST_F(LandPaintTest, EveryGroundPixelIsOneDrawInColumnOrder) {
  // DrawLand seeds from the clock and takes one draw a ground pixel, column by column from the
  // top, 1 in round(d) giving the edge colour, and leaves every other pixel as it was (here a
  // pattern instead of the plain sky). Surfaces of every kind: ordinary ones with steep steps,
  // one above the screen (its rows off the top still take their draws, and its deepest rows lie
  // more than H below the surface), one at the frame row (no ground) and one below it; at every
  // screen width.
  for (int mode : {2, 3, 4, 6}) {
    SCOPED_TRACE(mode);
    Open(mode);
    auto background = [&] {
      for (int y = 0; y <= H; ++y)
        for (int x = 0; x <= W; ++x) PutPixel(x, y, (3 * x + y) % 40 + 100);
    };
    for (int x = 0; x <= W; ++x) LandHeight[x] = static_cast<Int>(120 + (x * 37) % 300);
    LandHeight[10] = -40;
    LandHeight[11] = -1;
    LandHeight[12] = static_cast<Int>(H - 18);
    LandHeight[13] = static_cast<Int>(H - 5);
    LandHeight[14] = 0;
    LandHeight[W - 2] = static_cast<Int>(H - 30);
    background();
    Delay(77);
    const std::uint32_t seed = Milliseconds();
    DrawLand();
    std::vector<int> drawn;
    for (int y = 0; y <= H; ++y)
      for (int x = 0; x <= W; ++x) drawn.push_back(GetPixel(x, y));

    // The same picture made pixel by pixel from the rules, then the outline over it.
    background();
    SeedRandom(seed);
    for (int x = 2; x <= W - 2; ++x) {
      const int surface = LandHeight[x];
      for (int y = surface + 1; y <= H - 18; ++y) {
        Real d = static_cast<Real>(H - (y - surface)) / 70;
        if (d < 1) d = d > 0 ? 1 / d : 2;
        const int odds = RoundHalfEven(d) <= 1 ? 2 : RoundHalfEven(d);
        PutPixel(x, y, Random(odds) == 0 ? Edge : Ground);
      }
    }
    DrawLandOutline();
    int differences = 0;
    for (int y = 0; y <= H; ++y)
      for (int x = 0; x <= W; ++x)
        differences += GetPixel(x, y) != drawn[static_cast<std::size_t>(y * (W + 1) + x)];
    EXPECT_EQ(differences, 0);
  }
}

TEST_F(LandPaintTest, OutlineAloneFollowsTheCurrentSurface) {
  for (int x = 0; x <= W; ++x) LandHeight[x] = 300;
  LandHeight[100] = 310;
  DrawLandOutline();
  EXPECT_EQ(GetPixel(100, 310), Edge);
  EXPECT_EQ(GetPixel(99, 300), Edge);
  EXPECT_EQ(GetPixel(101, 300), Edge);
  EXPECT_EQ(GetPixel(100, 311), Sky);  // nothing painted under it
  EXPECT_EQ(GetPixel(2, 300), Edge);   // the first line starts at column 2
  EXPECT_EQ(GetPixel(1, 300), Sky);
  EXPECT_EQ(GetPixel(W - 1, 300), Sky);
}

// The land starts at x = 0 at the height H div 3 + Random(H div 2) + 10, the first draw after
// the re-seed; nothing clamps this first point.
TEST_F(LandGeneratorTest, FirstHeightIsAThirdDownPlusADrawOfHalfTheScreenPlusTen) {
  struct Case {
    int mode, draw, height;
  };
  const Case cases[] = {
      {2, 0, 159 + 10},  // H = 479: 479 div 3 = 159, Random(239)
      {2, 238, 159 + 238 + 10}, {2, 100, 159 + 100 + 10},
      {6, 0, 341 + 10},  // H = 1023: 1023 div 3 = 341, Random(511)
      {6, 510, 341 + 510 + 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", draw " << c.draw);
    Open(c.mode);
    LandComplex = 10;
    LandSmooth = 8;
    ClockGiving({{H / 2, c.draw}});
    GenerateLand();
    EXPECT_EQ(LandPointAt(1).x, 0);
    EXPECT_EQ(LandPointAt(1).y, c.height);
    EXPECT_EQ(LandHeight[0], c.height);
    CloseGraph();
  }
}

}  // namespace
