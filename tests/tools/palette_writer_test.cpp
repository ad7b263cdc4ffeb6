// The palette writer: the RIFF layout byte by byte, and the colours the game loads from it.
#include "imagefile/palette_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "screen/dac.h"
#include "screen/palette.h"
#include "support.h"

namespace {

// Each channel runs through all 256 values once, and red and green differ in every entry, so a
// shifted entry or swapped channels shows up. Entry 0 is 0, 85, 255.
Rgb8Palette Ramp() {
  Rgb8Palette p{};
  for (int i = 0; i < 256; ++i)
    p[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i),
                                      static_cast<std::uint8_t>(i ^ 0x55),
                                      static_cast<std::uint8_t>(255 - i)};
  return p;
}

// Puts four bytes together lowest first: 04 04 00 00 reads as 1028. The caller must know that at +
// 3 lies inside the vector.
std::uint32_t Long(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                    (b[at + 3] << 24));
}

TEST(PaletteWriter, WritesTheRiffPaletteLayout) {
  const std::vector<std::uint8_t> b = EncodePalette(Ramp());
  // Fatal on a wrong size, because the checks below index fixed offsets up to byte 1047.
  ASSERT_EQ(b.size(), 24u + 1024u);
  EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
  // The RIFF length leaves out the tag and itself: 1048 - 8 = 1040.
  EXPECT_EQ(Long(b, 4), b.size() - 8);
  EXPECT_EQ(std::memcmp(b.data() + 8, "PAL data", 8), 0);
  // The chunk length covers the version and count words, 4 bytes, plus 256 entries of 4 bytes.
  EXPECT_EQ(Long(b, 16), 4u + 1024u);
  EXPECT_EQ(b[20] | (b[21] << 8), 0x0300);
  EXPECT_EQ(b[22] | (b[23] << 8), 256);
  const Rgb8Palette p = Ramp();
  for (std::size_t i = 0; i < 256; ++i) {
    EXPECT_EQ(b[24 + 4 * i], p[i][0]);
    EXPECT_EQ(b[25 + 4 * i], p[i][1]);
    EXPECT_EQ(b[26 + 4 * i], p[i][2]);
    EXPECT_EQ(b[27 + 4 * i], 0);
  }
}

class PaletteWriterWithLoader : public GameTest {};

TEST_F(PaletteWriterWithLoader, TheGameLoadsTheWrittenColours) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "Gfx");
  ASSERT_TRUE(WritePalette((dir.path() / "Gfx" / "test.pal").string(), Ramp()));
  LoadPalette("Gfx\\test.pal");
  const Rgb8Palette p = Ramp();
  for (int i = 0; i < 255; ++i) {
    std::uint8_t r, g, b;
    GetDacEntry(i, r, g, b);
    // The DAC keeps the upper six bits of a byte, so entry 1's green, 84, comes back as 21.
    ASSERT_EQ(r, p[static_cast<std::size_t>(i)][0] >> 2) << i;
    ASSERT_EQ(g, p[static_cast<std::size_t>(i)][1] >> 2) << i;
    ASSERT_EQ(b, p[static_cast<std::size_t>(i)][2] >> 2) << i;
  }
}

}  // namespace
