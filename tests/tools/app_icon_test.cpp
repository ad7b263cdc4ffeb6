// The desktop icon: a square PNG with transparent rounded corners, drawn only in the colours of
// the game palette.
#include "assetgen/app_icon.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "assetgen/pictures.h"
#include "case_name.h"

namespace fs = std::filesystem;

namespace {

class AppIconSizes : public ::testing::TestWithParam<int> {};

TEST_P(AppIconSizes, IsAnOpaqueTileWithClearCornersInTheGamePalette) {
  const int size = GetParam();
  const std::vector<std::uint8_t> rgba = art::PaintAppIcon(size);
  ASSERT_EQ(rgba.size(), static_cast<std::size_t>(size * size * 4));
  // Four bytes per pixel, row by row, with alpha last: at size 32, pixel (1, 2) has its alpha at
  // (2 * 32 + 1) * 4 + 3 = 263.
  auto alpha = [&](int x, int y) { return rgba[static_cast<std::size_t>((y * size + x) * 4 + 3)]; };
  for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
    EXPECT_EQ(alpha(x, y), 0) << "corner " << x << "," << y;
  EXPECT_EQ(alpha(size / 2, size / 2), 255);
  EXPECT_EQ(alpha(size / 2, size / 8), 255);  // the tile reaches close to its edges

  std::set<std::array<std::uint8_t, 3>> palette;
  const Rgb8Palette game = art::GamePalette();
  // Stops at entry 254, so a colour found only in entry 255 doesn't count as a game colour.
  for (int i = 0; i < 255; ++i) palette.insert(game[static_cast<std::size_t>(i)]);
  std::set<std::array<std::uint8_t, 3>> used;
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    // A fully clear pixel shows no colour, so its RGB bytes may hold anything. Partly transparent
    // pixels are still checked, so edge blending can't bring in colours from outside the palette.
    if (rgba[i + 3] == 0) continue;
    const std::array<std::uint8_t, 3> c{rgba[i], rgba[i + 1], rgba[i + 2]};
    // ASSERT ends the test at the first stray pixel instead of reporting thousands. Dividing by 4
    // turns the byte offset into a pixel number, so offset 400 is pixel 100.
    ASSERT_TRUE(palette.count(c)) << "pixel " << i / 4 << " is not a game colour";
    used.insert(c);
  }
  // The land greens of the game are there, as on the battlefield.
  EXPECT_TRUE(used.count({102, 153, 0})) << "no light land green";
  EXPECT_TRUE(used.count({51, 102, 0})) << "no dark land green";
}

INSTANTIATE_TEST_SUITE_P(Installed, AppIconSizes, ::testing::Values(32, 48, 64, 128, 256),
                         [](const auto& i) { return CaseNameOf("Size", i.param); });

std::vector<std::uint8_t> ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(AppIconFile, IsAnRgbaPngOfTheSizeAskedFor) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("brunok-icon-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string error;
  ASSERT_TRUE(art::WriteAppIcon((dir / "icon.png").string(), 48, error)) << error;
  const std::vector<std::uint8_t> png = ReadFile(dir / "icon.png");
  // 33 bytes are the 8-byte signature plus the whole IHDR chunk: length 4, type 4, data 13,
  // checksum 4. The fixed offsets read below, up to 25, depend on this check.
  ASSERT_GE(png.size(), 33u);
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, png.begin()));
  // PNG stores its integers with the high byte first, so the bytes 0, 0, 0, 48 give 48.
  auto word = [&](std::size_t at) {
    return static_cast<std::uint32_t>(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 |
                                      png[at + 3]);
  };
  EXPECT_EQ(word(16), 48u);  // IHDR width
  EXPECT_EQ(word(20), 48u);  // and height
  EXPECT_EQ(png[24], 8);     // 8 bits per component
  EXPECT_EQ(png[25], 6);     // red, green, blue and alpha

  // The path was writable a moment ago, so this failure comes from the size 8. The message
  // examined below belongs to the later call, whose folder doesn't exist.
  EXPECT_FALSE(art::WriteAppIcon((dir / "icon.png").string(), 8, error));
  EXPECT_FALSE(art::WriteAppIcon((dir / "no such folder" / "icon.png").string(), 48, error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  fs::remove_all(dir);
}

}  // namespace
