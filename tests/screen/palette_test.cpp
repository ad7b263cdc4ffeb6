// Palette files and the fades, measured on the DAC and on the headless clock.
#include "screen/palette.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "base/game_state.h"
#include "screen/dac.h"
#include "screen/image_bytes.h"
#include "screen/timer.h"
#include "support.h"

using namespace image_bytes;

namespace {

// Gives one entry as an array, so that a whole colour is compared in a single check. The
// components are DAC values, 0 to 63.
Rgb Dac(int i) {
  Rgb c{};
  GetDacEntry(i, c[0], c[1], c[2]);
  return c;
}

void FillDac(Rgb (*color)(int)) {
  for (int i = 0; i < 256; ++i) {
    Rgb c = color(i);
    SetDacEntry(i, c[0], c[1], c[2]);
  }
}

Rgb Black(int) { return {0, 0, 0}; }
// Each component stays within six bits, so what is written can be read back unchanged. Entry 10 is
// {10, 6, 53}, since 70 % 64 is 6; the colours repeat every 64 entries.
Rgb Pattern(int i) {
  return {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>((i * 7) % 64),
          static_cast<std::uint8_t>(63 - i % 64)};
}

class PaletteTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    OpenScreen(2);
  }

  // Runs the statement and gives the game time it took.
  template <class F>
  std::uint32_t Elapsed(F&& f) {
    const std::uint32_t start = Milliseconds();
    f();
    return Milliseconds() - start;
  }

  TempDir dir;
};

TEST_F(PaletteTest, LoadTurnsFileColoursIntoSixBitsAndKeepsEntry255) {
  std::array<Rgb, 256> colours{};
  for (int i = 0; i < 256; ++i) {
    // The blue value wraps at a byte: for entry 100, 300 becomes 44 in the file and 11 in the DAC.
    // The expected value below casts before shifting for the same reason.
    colours[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                  static_cast<std::uint8_t>(i * 3)};
  }
  // Values on either side of a step show that the low two bits are cut off, not rounded: 3 becomes
  // 0, 4 becomes 1 and 255 becomes 63.
  colours[10] = {3, 255, 4};
  colours[255] = {255, 255, 255};
  std::string bytes = RiffPalette(colours, 0xFF);  // the flag byte is ignored
  for (int i = 0; i < 24; ++i) bytes[i] = 'z';     // and so is the whole header
  dir.Write("Gfx/test.pal", bytes);
  // Differs from the 63s that the file's last colour would give, so loading entry 255 by mistake
  // would show.
  SetDacEntry(255, 1, 2, 3);

  LoadPalette("Gfx\\test.pal");

  EXPECT_EQ(Dac(10), (Rgb{0, 63, 1}));
  EXPECT_EQ(Dac(255), (Rgb{1, 2, 3})) << "entry 255 is never loaded";
  for (int i = 0; i < 255; ++i) {
    if (i == 10) continue;
    ASSERT_EQ(Dac(i),
              (Rgb{static_cast<std::uint8_t>(i >> 2), static_cast<std::uint8_t>((255 - i) >> 2),
                   static_cast<std::uint8_t>(static_cast<std::uint8_t>(i * 3) >> 2)}))
        << "entry " << i;
  }
}

TEST_F(PaletteTest, LoadIgnoresBytesAfterThePalette) {
  std::array<Rgb, 256> colours{};
  colours[0] = {40, 80, 120};
  dir.Write("Gfx/test.pal", RiffPalette(colours) + "trailing bytes");
  LoadPalette("Gfx\\test.pal");
  EXPECT_EQ(Dac(0), (Rgb{10, 20, 30}));
}

TEST_F(PaletteTest, ShortOrMissingFileEndsThroughTheIoReport) {
  std::array<Rgb, 256> colours{};
  colours.fill({200, 200, 200});
  const std::string full = RiffPalette(colours);
  // An empty file, one that ends inside the header, the header alone, and one byte less than the
  // full 24 + 256 * 4 = 1048. The last lacks only a flag byte, which is ignored when present, yet
  // the file still counts as short.
  for (std::size_t size : {std::size_t{0}, std::size_t{20}, std::size_t{24}, full.size() - 1}) {
    SCOPED_TRACE(size);
    dir.Write("Gfx/short.pal", full.substr(0, size));
    // Refilled for each size, so that a partial load in one round cannot hide behind the colours
    // of another.
    FillDac(Pattern);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunToEnd([] { LoadPalette("Gfx\\short.pal"); }), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("I/O error: "), std::string::npos) << err;
    EXPECT_NE(err.find("short.pal"), std::string::npos) << err;
    for (int i = 0; i < 256; ++i) ASSERT_EQ(Dac(i), Pattern(i)) << "no garbage reaches the DAC";
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunToEnd([] { LoadPalette("Gfx\\missing.pal"); }), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.pal"), std::string::npos);
}

TEST_F(PaletteTest, WithoutFadingOnlyTheLoadChangesColours) {
  Fading = 0;
  std::array<Rgb, 256> colours{};
  colours[5] = {100, 100, 100};
  dir.Write("Gfx/test.pal", RiffPalette(colours));
  LoadPalette("Gfx\\test.pal");
  EXPECT_EQ(Dac(5), (Rgb{25, 25, 25}));

  FillDac(Pattern);
  // Zeroed first, so that anything HidePalette stored would be seen below; with fading off it must
  // leave the array alone.
  std::memset(FadePalette, 0, sizeof FadePalette);
  EXPECT_EQ(Elapsed([] {
              HidePalette(FadePalette);
              FadeIn(1, FadePalette);
              FadeOut(1);
            }),
            0u);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(Dac(i), Pattern(i));
    for (int c = 0; c < 3; ++c) ASSERT_EQ(FadePalette[i][c], 0);
  }
}

TEST_F(PaletteTest, HideRemembersColoursAndFadeInBringsThemBack) {
  Fading = 1;
  FillDac(Pattern);
  HidePalette(FadePalette);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(Dac(i), (Rgb{0, 0, 0}));
    // The colours are kept lowered by 63, so they lie between -63 and 0. A red of 10 is stored as
    // -53, and 63 steps of one bring it back to 10.
    for (int c = 0; c < 3; ++c) ASSERT_EQ(FadePalette[i][c], Pattern(i)[c] - 63) << i;
  }

  Int before[256][3];
  std::memcpy(before, FadePalette, sizeof before);
  // 63 steps of 4 ms at factor 1, 252 ms in all, whatever the colours are.
  EXPECT_EQ(Elapsed([] { FadeIn(1, FadePalette); }), 63u * 4u);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Dac(i), Pattern(i)) << i;
  EXPECT_EQ(std::memcmp(before, FadePalette, sizeof before), 0) << "the fade works on a copy";

  // The delay factor scales every step.
  HidePalette(FadePalette);
  EXPECT_EQ(Elapsed([] { FadeIn(2, FadePalette); }), 63u * 8u);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Dac(i), Pattern(i)) << i;
}

struct FadeOutCase {
  Rgb brightest;  // entry 7; every other entry is black
  int factor;
  std::uint32_t ms;
};

class FadeOutTest : public PaletteTest, public testing::WithParamInterface<FadeOutCase> {};

// A pass lowers each component above zero by one, and the fade ends after the first pass that
// finds none. The brightest component n therefore costs n + 1 passes of 3 ms times the factor:
// {10, 0, 5} takes 11 passes, 33 ms.
TEST_P(FadeOutTest, PassesUntilOneLowersNothing) {
  Fading = 1;
  FillDac(Black);
  const Rgb c = GetParam().brightest;
  SetDacEntry(7, c[0], c[1], c[2]);
  const int factor = GetParam().factor;
  EXPECT_EQ(Elapsed([factor] { FadeOut(factor); }), GetParam().ms);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Dac(i), (Rgb{0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Passes, FadeOutTest,
                         testing::Values(FadeOutCase{{10, 0, 63}, 1, 64 * 3},  // 63 passes + 1
                                         FadeOutCase{{63, 63, 63}, 1, 64 * 3},
                                         FadeOutCase{{10, 0, 63}, 2, 64 * 6},
                                         FadeOutCase{{10, 0, 5}, 1, 11 * 3},
                                         FadeOutCase{{0, 1, 0}, 1, 2 * 3},
                                         FadeOutCase{{0, 0, 0}, 1, 3}),  // all black: one pass
                         [](const auto& i) {
                           // The factor belongs in the name because two cases share the colour
                           // {10, 0, 63}, and test names within a suite must be unique.
                           const FadeOutCase& c = i.param;
                           return CaseNameOf("Red", c.brightest[0], "Green", c.brightest[1], "Blue",
                                             c.brightest[2], "Factor", c.factor);
                         });

}  // namespace
