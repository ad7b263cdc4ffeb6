/*
 * Checks how frames of palette indices become 32-bit pixels: one to one, as whole-number blocks
 * within a rectangle, and smoothed to an arbitrary size, plus the choice of scale and place for a
 * room. The parameterised tests run over tables of cases, and Picture supplies the input for the
 * block and smoothing tests. Expected values come from slow per-pixel arithmetic in the tests,
 * with ReferenceSmooth standing against SmoothScaler and ByteDistance measuring the gap. A
 * SmoothScaler is prepared with a mode and layout before it is asked what a rectangle covers or
 * told to convert.
 */
#include "screen/host/frame_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A frame whose width is no multiple of four, written into rows wider than it.
TEST(ConvertFrame, MapsEveryIndexAndKeepsToThePitch) {
  // The pitch counts pixels, so each output row ends in 10 - 7 = 3 pixels of padding.
  constexpr int width = 7, height = 3, pitch = 10;
  std::uint32_t palette[256];
  // The product is taken before the XOR: entry 1 is 0x010203 ^ 0xA50000 = 0xA40203. No two entries
  // are equal, so a wrong index shows as a wrong colour.
  for (int i = 0; i < 256; ++i) palette[i] = 0x010203u * static_cast<std::uint32_t>(i) ^ 0xA50000u;
  std::vector<std::uint8_t> indices(width * height);
  // Starts at index 255 and wraps in the byte: 255, 36, 73 and so on. As 37 is odd, the 21 indices
  // all differ.
  for (std::size_t i = 0; i < indices.size(); ++i)
    indices[i] = static_cast<std::uint8_t>(i * 37 + 255);
  // The palette stays below 0x02000000, so no converted pixel can pass for this marker.
  constexpr std::uint32_t untouched = 0xDEADBEEF;
  std::vector<std::uint32_t> out(pitch * height, untouched);

  ConvertFrame(indices.data(), width, height, palette, out.data(), pitch);

  // Runs x to the pitch, not the width, so the padding is checked too. The two buffers step
  // differently: pixel (0, 1) is out[10] but indices[7].
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < pitch; ++x) {
      const std::uint32_t got = out[static_cast<std::size_t>(y * pitch + x)];
      if (x < width)
        EXPECT_EQ(got, palette[indices[static_cast<std::size_t>(y * width + x)]]) << x << "," << y;
      else
        EXPECT_EQ(got, untouched) << "padding " << x << "," << y;
    }
  }
}

// The indices run backwards, so pixel 0 must show entry 255, 0xFF00FF00, and pixel 255 entry 0,
// 0xFF000000. Output that merely follows the pixel's position would fail.
TEST(ConvertFrame, UsesTheWholeTable) {
  std::uint32_t palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = 0xFF000000u | static_cast<std::uint32_t>(i) << 8;
  std::vector<std::uint8_t> indices(256);
  for (int i = 0; i < 256; ++i)
    indices[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
  std::vector<std::uint32_t> out(256);
  // Here the pitch equals the width, so the 256 pixels lie without gaps.
  ConvertFrame(indices.data(), 16, 16, palette, out.data(), 16);
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(out[static_cast<std::size_t>(i)], 0xFF000000u | static_cast<std::uint32_t>(255 - i)
                                                                  << 8);
}

// A frame of every index in a scrambled order and a palette whose colours differ in all bytes.
struct Picture {
  int width, height;
  std::vector<std::uint8_t> indices;
  std::uint32_t palette[256];
  Picture(int w, int h) : width(w), height(h), indices(static_cast<std::size_t>(w * h)) {
    // The sum wraps in the byte: i = 3 gives 291 - 256 = 35, and i = 7 gives 680 - 512 = 168.
    for (std::size_t i = 0; i < indices.size(); ++i)
      indices[i] = static_cast<std::uint8_t>(i * 97 + i / 7);
    // Entry 1 is 0xFF01FE05. The lowest byte wraps after 51, entry 52 giving 260 & 255 = 4, yet
    // stays unique because 5 is odd.
    for (int i = 0; i < 256; ++i)
      palette[i] = 0xFF000000u | static_cast<std::uint32_t>(i) << 16 |
                   static_cast<std::uint32_t>(255 - i) << 8 |
                   static_cast<std::uint32_t>(i * 5 & 255);
  }
  // Rows of indices are packed at the width. Nothing checks the bounds, so x and y must lie inside
  // the frame.
  std::uint32_t At(int x, int y) const {
    return palette[indices[static_cast<std::size_t>(y * width + x)]];
  }
};

struct ScaledCase {
  const char* name;
  int scale;
  // In frame pixels, before scaling.
  PixelRect r;
};

class ConvertScaledTest : public ::testing::TestWithParam<ScaledCase> {};

// Against the plainest reading: every shown pixel is the colour of the frame pixel it lies in,
// inside the rectangle's blocks, and nothing else is written.
TEST_P(ConvertScaledTest, MatchesThePlainBlockPicture) {
  const ScaledCase& c = GetParam();
  const Picture pic(13, 7);
  // Five pixels of padding: at scale 2 a row shows 26 pixels and the pitch is 31.
  const int pitch = pic.width * c.scale + 5;
  // Picture's colours all have 0xFF as their top byte, so none equals this marker.
  constexpr std::uint32_t untouched = 0xDEADBEEF;
  // The buffer holds the whole scaled picture even for a small rectangle, so a block written at
  // the wrong place is seen.
  std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch * pic.height * c.scale), untouched);
  ConvertScaled(pic.indices.data(), pic.width, c.r, pic.palette, c.scale, out.data(), pitch);
  for (int y = 0; y < pic.height * c.scale; ++y) {
    for (int x = 0; x < pitch; ++x) {
      // Integer division finds the block: at scale 2, x = 24 and x = 25 both belong to column 12.
      const int fx = x / c.scale, fy = y / c.scale;
      // The right and bottom edges are exclusive, so a rectangle of width 0 has no inside and the
      // whole buffer must stay untouched.
      const bool inside = x < pic.width * c.scale && fx >= c.r.x && fx < c.r.x + c.r.w &&
                          fy >= c.r.y && fy < c.r.y + c.r.h;
      const std::uint32_t want = inside ? pic.At(fx, fy) : untouched;
      // ASSERT stops at the first wrong pixel, as one misplaced block would otherwise report many.
      ASSERT_EQ(out[static_cast<std::size_t>(y * pitch + x)], want) << x << "," << y;
    }
  }
}

// The rectangles must fit the 13 by 7 frame. Scale3OnePixel takes the bottom row: frame pixel (6,
// 6) becomes x and y 18 to 20.
const ScaledCase scaledCases[] = {
    {"Scale1Whole", 1, {0, 0, 13, 7}},      {"Scale2Whole", 2, {0, 0, 13, 7}},
    {"Scale3Whole", 3, {0, 0, 13, 7}},      {"Scale1Inner", 1, {3, 2, 5, 3}},
    {"Scale2Inner", 2, {3, 2, 5, 3}},       {"Scale3Inner", 3, {3, 2, 5, 3}},
    {"Scale2LastColumn", 2, {12, 0, 1, 7}}, {"Scale3OnePixel", 3, {6, 6, 1, 1}},
    {"Scale2Empty", 2, {4, 4, 0, 3}},
};

INSTANTIATE_TEST_SUITE_P(Rectangles, ConvertScaledTest, ::testing::ValuesIn(scaledCases),
                         [](const ::testing::TestParamInfo<ScaledCase>& p) {
                           return std::string(p.param.name);
                         });

struct LayoutCase {
  const char* name;
  int roomW, roomH, modeW, modeH;
  // Written as scale, then x, y, width and height in the room, then whether it is smoothed.
  PictureLayout want;
};

class ChooseLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ChooseLayoutTest, PicksTheScaleAndPlace) {
  const LayoutCase& c = GetParam();
  const PictureLayout got = ChooseLayout(c.roomW, c.roomH, c.modeW, c.modeH);
  EXPECT_EQ(got.scale, c.want.scale);
  EXPECT_EQ(got.smooth, c.want.smooth);
  EXPECT_EQ(got.at.x, c.want.at.x);
  EXPECT_EQ(got.at.y, c.want.at.y);
  EXPECT_EQ(got.at.w, c.want.at.w);
  EXPECT_EQ(got.at.h, c.want.at.h);
}

// FullHd640 allows 3 across but only 2 down, so 1280x960 is centred at (1920 - 1280) / 2 = 320 and
// (1080 - 960) / 2 = 60. Portrait640 is smoothed to the full width: 1080 * 480 / 640 = 810 rows,
// starting at (1920 - 810) / 2 = 555. Smoothed cases still carry a whole scale.
const LayoutCase layoutCases[] = {
    // The window the host makes: the picture fills it exactly.
    {"Window640AtScale2", 1280, 960, 640, 480, {2, {0, 0, 1280, 960}, false}},
    {"Window1280AtScale1", 1280, 1024, 1280, 1024, {1, {0, 0, 1280, 1024}, false}},
    // Full HD: 640x480 at 2 fills 960 of 1080 rows, crisp; 1280x1024 at 1 fills 1024.
    {"FullHd640", 1920, 1080, 640, 480, {2, {320, 60, 1280, 960}, false}},
    {"FullHd1280", 1920, 1080, 1280, 1024, {1, {320, 28, 1280, 1024}, false}},
    // At 1 they would fill 600 and 768 of 1080 rows: smoothed to the full height, 4:3.
    {"FullHd800", 1920, 1080, 800, 600, {1, {240, 0, 1440, 1080}, true}},
    {"FullHd1024", 1920, 1080, 1024, 768, {1, {240, 0, 1440, 1080}, true}},
    // 1440p: 800x600 at 2 fills 1200 of 1440 rows, crisp.
    {"Qhd800", 2560, 1440, 800, 600, {2, {480, 120, 1600, 1200}, false}},
    {"Qhd640", 2560, 1440, 640, 480, {3, {320, 0, 1920, 1440}, false}},
    // A tall room: the width limits.
    {"Portrait640", 1080, 1920, 640, 480, {1, {0, 555, 1080, 810}, true}},
    // Exactly three quarters is still crisp.
    {"ThreeQuarters", 640, 640, 640, 480, {1, {0, 80, 640, 480}, false}},
    // A room smaller than the mode: shrunk to fit.
    {"SmallerThanTheMode", 1024, 768, 1280, 1024, {1, {32, 0, 960, 768}, true}},
};

INSTANTIATE_TEST_SUITE_P(Rooms, ChooseLayoutTest, ::testing::ValuesIn(layoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& p) {
                           return std::string(p.param.name);
                         });

// The smoothed picture against a plain bilinear resize of the whole-scaled picture, done in
// floating point, byte by byte.
std::uint32_t ReferenceSmooth(const Picture& pic, int scale, int shownW, int shownH, int x, int y) {
  const int sw = pic.width * scale, sh = pic.height * scale;
  // Finds the two scaled pixels i and j around shown pixel d, and the weight t of j. With 20
  // pixels shown as 36, d = 1 gives u = 1.5 * 20 / 36 - 0.5 = 0.33: pixels 0 and 1, a third of the
  // way.
  auto coord = [](int d, int scaled, int shown, int& i, int& j, double& t) {
    const double u = (d + 0.5) * scaled / shown - 0.5;
    // Needs floor, not a plain cast: u can be negative at the first pixel, and truncating to 0
    // would leave t negative.
    i = static_cast<int>(std::floor(u));
    t = u - i;
    if (i < 0) i = 0, t = 0;
    // Past the last pixel both neighbours are the same one, so the edge colour is held.
    j = std::min(i + 1, scaled - 1);
    i = std::min(i, scaled - 1);
  };
  int x0, x1, y0, y1;
  double tx, ty;
  coord(x, sw, shownW, x0, x1, tx);
  coord(y, sh, shownH, y0, y1, ty);
  // Reads the enlarged picture without building it, by dividing back to the frame pixel.
  auto big = [&](int px, int py) { return pic.At(px / scale, py / scale); };
  std::uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    auto byte = [&](std::uint32_t c) { return static_cast<double>(c >> shift & 255); };
    const double top = byte(big(x0, y0)) * (1 - tx) + byte(big(x1, y0)) * tx;
    const double bottom = byte(big(x0, y1)) * (1 - tx) + byte(big(x1, y1)) * tx;
    const auto v = static_cast<std::uint32_t>(std::lround(top * (1 - ty) + bottom * ty));
    result |= std::min(v, 255u) << shift;
  }
  return result;
}

// The largest difference among the four bytes: 0xFF01FE05 and 0xFF03FD05 are 2 apart. The bytes
// become int before subtracting, since an unsigned difference would wrap.
int ByteDistance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8)
    worst = std::max(
        worst, std::abs(static_cast<int>(a >> shift & 255) - static_cast<int>(b >> shift & 255)));
  return worst;
}

struct SmoothCase {
  const char* name;
  int modeW, modeH, scale, shownW, shownH;
};

class SmoothScalerTest : public ::testing::TestWithParam<SmoothCase> {};

TEST_P(SmoothScalerTest, MatchesABilinearResize) {
  const SmoothCase& c = GetParam();
  const Picture pic(c.modeW, c.modeH);
  SmoothScaler s;
  // The layout lies at (0, 0), so shown coordinates are also buffer coordinates.
  s.Prepare(c.modeW, c.modeH, PictureLayout{c.scale, {0, 0, c.shownW, c.shownH}, true});
  std::vector<std::uint32_t> out(static_cast<std::size_t>(c.shownW * c.shownH), 0);
  const PixelRect all = s.Covering({0, 0, c.modeW, c.modeH});
  // The whole frame must cover the whole shown picture, or the comparison below would meet
  // unconverted pixels. The inner parentheses keep the macro from splitting at the commas.
  ASSERT_TRUE(all == (PixelRect{0, 0, c.shownW, c.shownH}));
  s.Convert(pic.indices.data(), pic.width, pic.palette, all, out.data(), c.shownW);
  // Up to 2 steps per byte are allowed against the floating-point reference.
  for (int y = 0; y < c.shownH; ++y)
    for (int x = 0; x < c.shownW; ++x)
      ASSERT_LE(ByteDistance(out[static_cast<std::size_t>(y * c.shownW + x)],
                             ReferenceSmooth(pic, c.scale, c.shownW, c.shownH, x, y)),
                2)
          << x << "," << y;
}

// A change in a small rectangle: converting only what it covers gives the same picture as
// converting everything again.
TEST_P(SmoothScalerTest, ACoveredRectangleIsAllThatChanges) {
  const SmoothCase& c = GetParam();
  Picture pic(c.modeW, c.modeH);
  SmoothScaler s;
  s.Prepare(c.modeW, c.modeH, PictureLayout{c.scale, {0, 0, c.shownW, c.shownH}, true});
  const PixelRect whole{0, 0, c.shownW, c.shownH};
  std::vector<std::uint32_t> part(static_cast<std::size_t>(c.shownW * c.shownH));
  s.Convert(pic.indices.data(), pic.width, pic.palette, whole, part.data(), c.shownW);
  const PixelRect changed{c.modeW / 3, c.modeH / 2, 2, 1};
  // XOR with a nonzero value changes the index for certain, and so the colour.
  for (int x = changed.x; x < changed.x + changed.w; ++x)
    pic.indices[static_cast<std::size_t>(changed.y * pic.width + x)] ^= 0x55;
  // Goes over the earlier picture in the same buffer: if Covering left out a pixel the change
  // reaches, its old colour would remain.
  s.Convert(pic.indices.data(), pic.width, pic.palette, s.Covering(changed), part.data(), c.shownW);
  std::vector<std::uint32_t> full(part.size());
  s.Convert(pic.indices.data(), pic.width, pic.palette, whole, full.data(), c.shownW);
  // Exact equality, with no tolerance, because both pictures come from the same scaler.
  EXPECT_EQ(part, full);
}

const SmoothCase smoothCases[] = {
    {"Up1To1Point8", 20, 15, 1, 36, 27},  // 800x600 on 1080 rows
    {"Up1To1Point4", 32, 24, 1, 45, 34},  // 1024x768 on 1080 rows
    {"Up2To2Point5", 16, 12, 2, 40, 30},  // sharp: only block edges mix
    {"Down", 40, 32, 1, 30, 24},          // a room smaller than the mode
};

INSTANTIATE_TEST_SUITE_P(Sizes, SmoothScalerTest, ::testing::ValuesIn(smoothCases),
                         [](const ::testing::TestParamInfo<SmoothCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
