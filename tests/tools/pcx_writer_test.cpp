// The PCX writer: header fields, run-length coding, the palette at the end, and a round trip
// through the game's own reader.
#include "imagefile/pcx_writer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "screen/graphics.h"
#include "screen/pcx.h"
#include "support.h"
#include "tools/pcx_test_decoder.h"

namespace {

// The blue product wraps at a byte, so entry 37 holds 259 - 256 = 3. As 7 is odd, no two entries
// share a blue.
Rgb8Palette TestPalette() {
  Rgb8Palette p{};
  for (int i = 0; i < 256; ++i)
    p[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i),
                                      static_cast<std::uint8_t>(255 - i),
                                      static_cast<std::uint8_t>(i * 7)};
  return p;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The maker must return exactly w * h pixels.
struct PictureCase {
  const char* name;
  int width, height;
  std::vector<std::uint8_t> (*make)(int w, int h);
};

// A fixed seed gives the same bytes on every run. The top byte of the state is taken because the
// low bits of such a generator repeat after short periods.
std::vector<std::uint8_t> Noise(int w, int h) {
  std::vector<std::uint8_t> p(static_cast<std::size_t>(w * h));
  std::uint32_t s = 12345;
  for (auto& v : p) {
    s = s * 1103515245u + 12345u;
    v = static_cast<std::uint8_t>(s >> 24);
  }
  return p;
}
// 200 is above 191, so even a single pixel has to be coded as a run of two bytes.
std::vector<std::uint8_t> Flat(int w, int h) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), 200);
}
std::vector<std::uint8_t> Stripes(int w, int h) {
  // Runs of every length from 1 to 70 in values on both sides of the run marker.
  std::vector<std::uint8_t> p;
  // The lengths go 1, 2, up to 70 and back to 1, the values 180, 187, 194 and so on. Rows are
  // ignored, so runs flow over line ends and the writer has to split them there.
  int len = 1, value = 180;
  while (static_cast<int>(p.size()) < w * h) {
    p.insert(p.end(), static_cast<std::size_t>(len), static_cast<std::uint8_t>(value));
    len = len % 70 + 1;
    value = (value + 7) % 256;
  }
  // The last run may overshoot the picture; the surplus is cut off.
  p.resize(static_cast<std::size_t>(w * h));
  return p;
}

class PcxWriterRoundTrip : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PcxWriterRoundTrip, DecodesToThePixelsWithTheHeaderAndPaletteOurReaderTakes) {
  const PictureCase& c = GetParam();
  const std::vector<std::uint8_t> pixels = c.make(c.width, c.height);
  const Rgb8Palette palette = TestPalette();
  const pcx_test::Decoded d = pcx_test::Decode(EncodePcx(c.width, c.height, pixels, palette));
  // Decode returns early with ok false and its fields only partly filled, so nothing after this
  // would mean much.
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.manufacturer, 10);
  EXPECT_EQ(d.version, 5);
  EXPECT_EQ(d.encoding, 1);
  EXPECT_EQ(d.bitsPerPixel, 8);
  EXPECT_EQ(d.planes, 1);
  EXPECT_EQ(d.xmin, 0);
  EXPECT_EQ(d.ymin, 0);
  EXPECT_EQ(d.xmax, c.width - 1);
  EXPECT_EQ(d.ymax, c.height - 1);
  // Together these three checks allow only the width rounded up to even: 61 gives 62, 64 stays 64.
  EXPECT_GE(d.bytesPerLine, c.width);
  EXPECT_LE(d.bytesPerLine, c.width + 1);
  EXPECT_EQ(d.bytesPerLine % 2, 0);
  EXPECT_FALSE(d.runCrossesLine);
  EXPECT_EQ(d.pixels, pixels);
  EXPECT_TRUE(d.paletteMarker);
  ASSERT_EQ(d.palette.size(), 768u);
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(d.palette[static_cast<std::size_t>(3 * i + k)],
                palette[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]);
}

// The 333 x 20 picture has 6660 pixels, enough for the 2485-pixel cycle of stripe lengths to pass
// more than twice. The 1280-pixel rows need many full runs of 63 each.
INSTANTIATE_TEST_SUITE_P(Pictures, PcxWriterRoundTrip,
                         ::testing::Values(PictureCase{"OnePixel", 1, 1, Flat},
                                           PictureCase{"OddWidthNoise", 61, 37, Noise},
                                           PictureCase{"EvenWidthNoise", 64, 9, Noise},
                                           PictureCase{"LongFlatRows", 1280, 3, Flat},
                                           PictureCase{"RunsOfEveryLength", 333, 20, Stripes}),
                         [](const auto& param) { return std::string(param.param.name); });

// Drops the 128-byte header and the last 769 bytes, the palette marker and 768 colour bytes. The
// file must be at least 897 bytes long, so an empty result from a refused picture must not come
// here.
std::vector<std::uint8_t> ImageData(const std::vector<std::uint8_t>& file) {
  return {file.begin() + 128, file.end() - 769};
}

// A run byte has its top two bits set and the count in the lower six: 0xFF is 63, 0xC1 is 1. Both
// widths are even, so no padding gets into the expected bytes.
TEST(PcxWriter, CodesLongRunsInPiecesOf63AndMarkerValuesAsRunsOfOne) {
  // 64 sevens: a full run of 63, then a lone 7 written as itself.
  EXPECT_EQ(ImageData(EncodePcx(64, 1, std::vector<std::uint8_t>(64, 7), {})),
            (std::vector<std::uint8_t>{0xFF, 7, 7}));
  // A lone value of 192 or more cannot be a literal; a lone 191 can.
  EXPECT_EQ(ImageData(EncodePcx(4, 1, {200, 191, 5, 5}, {})),
            (std::vector<std::uint8_t>{0xC1, 200, 191, 0xC2, 5}));
}

// In the second line the padding joins the two 5s already there, which makes a run of three, 0xC3.
TEST(PcxWriter, PadsAnOddLineWithItsLastPixel) {
  // Width 3 is stored as 4 bytes a line; the extra byte repeats the last pixel, within the line.
  EXPECT_EQ(ImageData(EncodePcx(3, 2, {1, 2, 3, 4, 5, 5}, {})),
            (std::vector<std::uint8_t>{1, 2, 0xC2, 3, 4, 0xC3, 5}));
}

TEST(PcxWriter, RefusesPixelsThatDoNotFitTheSize) {
  EXPECT_TRUE(EncodePcx(4, 4, std::vector<std::uint8_t>(15), {}).empty());
  // No pixels do match a size of 0 x 4, so this is refused for the width itself.
  EXPECT_TRUE(EncodePcx(0, 4, {}, {}).empty());
  // The one pixel fits its size here; the failure comes from the path.
  EXPECT_FALSE(WritePcx("/nonexistent-dir/x.pcx", 1, 1, {0}, {}));
}

class PcxWriterWithReader : public GameTest {};

TEST_F(PcxWriterWithReader, TheGameDrawsAWrittenPictureExactly) {
  TempDir dir;
  constexpr int W = 77, H = 41;
  std::vector<std::uint8_t> pixels = Stripes(W, H);
  // Every fifth pixel is overwritten, which breaks the long stripes into short runs and lone
  // values on both sides of the run marker.
  for (int i = 0; i < W * H; i += 5)
    pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 31);
  std::filesystem::create_directories(dir.path() / "Gfx");
  ASSERT_TRUE(WritePcx((dir.path() / "Gfx" / "pic.pcx").string(), W, H, pixels, TestPalette()));
  OpenScreen(2);
  DrawPicture("Gfx\\pic.pcx", 10, 20, W - 1, H - 1);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      ASSERT_EQ(GetPixel(10 + x, 20 + y), pixels[static_cast<std::size_t>(y * W + x)])
          << x << "," << y;
  // The first row ends in value 1, so its padding byte, if drawn, would show here as 1.
  EXPECT_EQ(GetPixel(10 + W, 20), 0);  // nothing drawn beyond the last column asked for
}

}  // namespace
