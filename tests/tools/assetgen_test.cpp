// The asset generator: every file the game draws, at the size the screens need, in the palette
// layout the screens rely on, with the list files' icons.
#include "assetgen/assetgen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "assetgen/pictures.h"
#include "tools/pcx_test_decoder.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

struct PaletteColour {
  double r, g, b;
};

// Relative luminance and contrast ratio, as used for judging text on a background.
double Luminance(PaletteColour c) {
  auto lin = [](double v) {
    v /= 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double Contrast(PaletteColour a, PaletteColour b) {
  double la = Luminance(a), lb = Luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

class AssetGenerator : public ::testing::Test {
 protected:
  static inline fs::path root, out;

  static void SetUpTestSuite() {
    root = fs::temp_directory_path() / ("brunok-assetgen-" + std::to_string(::getpid()));
    out = root / "Gfx";
    fs::create_directories(root / "assets");
    // Lists written loosely: LF and CR LF, blank lines, a record without a picture, a record
    // named twice, a picture name with a folder in it (not ours to write).
    WriteFile(root / "assets" / "wep.txt",
              "1\r\nname=Pebble\r\nclass=missile\r\nimg=pebble.pcx\r\ndam=12\r\nshots="
              "1\r\nexponimp=true\r\n"
              "2\nname=Swarm\nclass=guiding\nimg=swarm.pcx\ndam=20\nshots=6\nexponimp=true\n\n"
              "3\r\nname=No Picture\r\nclass=roller\r\nexponimp=true\r\n"
              "4\r\nname=Hopper\r\nclass=leap\r\nimg=hopper.pcx\r\nleaps=4\r\ndam=oops\r\nexponimp="
              "true\r\n"
              "5\r\nname=Elsewhere\r\nimg=..\\evil.pcx\r\nexponimp=true\r\n"
              "4\r\nshots=3\r\n");
    WriteFile(root / "assets" / "item.txt",
              "1\r\nname=Plate\r\nclass=armour\r\narm=200\r\nimg=plate.pcx\r\ninfo1=x\r\n"
              "5\r\nname=Magnet\r\nclass=shield\r\nimg=magnet.pcx\r\ninfo1=x\r\n");
    std::string error;
    ok = GenerateAssets(out.string(), (root / "assets").string(), error);
    message = error;
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static inline bool ok = false;
  static inline std::string message;

  static pcx_test::Decoded Picture(const std::string& name) {
    return pcx_test::Decode(ReadFile(out / name));
  }
  static std::vector<PaletteColour> Palette(const std::string& name) {
    const std::vector<std::uint8_t> b = ReadFile(out / name);
    std::vector<PaletteColour> p;
    for (std::size_t i = 0; i < 256 && 24 + 4 * i + 3 < b.size(); ++i)
      p.push_back({static_cast<double>(b[24 + 4 * i]), static_cast<double>(b[25 + 4 * i]),
                   static_cast<double>(b[26 + 4 * i])});
    return p;
  }
  // The average colour of a picture's pixels in a palette, over a rectangle.
  static PaletteColour Average(const pcx_test::Decoded& d, const std::vector<PaletteColour>& pal,
                               int x0, int y0, int x1, int y1) {
    PaletteColour sum{0, 0, 0};
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const PaletteColour c = pal[d.At(x, y)];
        sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
        ++n;
      }
    return {sum.r / n, sum.g / n, sum.b / n};
  }
};

struct Size {
  const char* file;
  int width, height;
};

TEST_F(AssetGenerator, WritesEveryPictureAtTheSizeItsScreenDrawsIt) {
  ASSERT_TRUE(ok) << message;
  const Size sizes[] = {
      {"menutop.pcx", 640, 240}, {"menubot.pcx", 640, 240}, {"menuback.pcx", 301, 194},
      {"backtop.pcx", 640, 241}, {"backbot.pcx", 640, 241}, {"frame.pcx", 637, 236},
      {"bar.pcx", 1280, 17},     {"guibar.pcx", 142, 13},   {"weplist.pcx", 357, 140},
      {"l_arrow.pcx", 19, 19},   {"r_arrow.pcx", 19, 19},   {"pebble.pcx", 50, 50},
      {"swarm.pcx", 50, 50},     {"hopper.pcx", 50, 50},    {"plate.pcx", 50, 50},
      {"magnet.pcx", 50, 50}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(s.file);
    const pcx_test::Decoded d = Picture(s.file);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, s.width);
    EXPECT_EQ(d.height, s.height);
    EXPECT_EQ(d.version, 5);
    EXPECT_EQ(d.planes, 1);
    EXPECT_EQ(d.bitsPerPixel, 8);
    // Entry 255 of a palette is never loaded, so no picture may rely on it.
    for (std::uint8_t v : d.pixels) ASSERT_NE(v, 255);
  }
  for (const char* pal : {"game.pal", "menu.pal"})
    EXPECT_EQ(fs::file_size(out / pal), 24u + 1024u) << pal;
}

TEST_F(AssetGenerator, MakesIconsOnlyForListedPicturesInItsOwnFolder) {
  ASSERT_TRUE(ok) << message;
  std::set<std::string> icons;
  for (const auto& e : fs::directory_iterator(out)) icons.insert(e.path().filename().string());
  for (const char* f : {"pebble.pcx", "swarm.pcx", "hopper.pcx", "plate.pcx", "magnet.pcx"})
    EXPECT_TRUE(icons.count(f)) << f;
  EXPECT_FALSE(fs::exists(root / "evil.pcx"));
  EXPECT_EQ(icons.size(), 11u + 5u + 2u);  // the fixed pictures, the icons, the two palettes
}

TEST_F(AssetGenerator, PanelTexturesAvoidTheEntriesTheAwardsScreenRewrites) {
  ASSERT_TRUE(ok) << message;
  // The winner screen sets entries 1 ... 79 to its fireworks ramps and then draws panels.
  for (const char* f : {"backtop.pcx", "backbot.pcx"}) {
    const pcx_test::Decoded d = Picture(f);
    ASSERT_TRUE(d.ok) << f;
    for (std::uint8_t v : d.pixels) ASSERT_TRUE(v == 0 || v >= 80) << f << " uses " << int{v};
  }
}

TEST_F(AssetGenerator, GuidanceBarIsExactlyThePartOfTheStatusBarItCovers) {
  ASSERT_TRUE(ok) << message;
  const pcx_test::Decoded bar = Picture("bar.pcx"), gui = Picture("guibar.pcx");
  ASSERT_TRUE(bar.ok && gui.ok);
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 142; ++x) ASSERT_EQ(gui.At(x, y), bar.At(354 + x, 1 + y)) << x << "," << y;
}

TEST_F(AssetGenerator, GamePaletteIsTheColourCubeWithAFireRamp) {
  ASSERT_TRUE(ok) << message;
  const std::vector<PaletteColour> p = Palette("game.pal");
  ASSERT_EQ(p.size(), 256u);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) {
        const int i = 36 * r + 6 * g + b;
        if (i == 5) continue;  // player 1's blue is lighter than the cube's, so names in it read
        const PaletteColour c = p[static_cast<std::size_t>(i)];
        ASSERT_EQ(c.r, 51 * r);
        ASSERT_EQ(c.g, 51 * g);
        ASSERT_EQ(c.b, 51 * b);
      }
  // The explosion's rings run from 236 (outside, dull) to 245 (centre, brightest), all warm.
  for (int i = 236; i < 245; ++i) {
    EXPECT_LT(Luminance(p[static_cast<std::size_t>(i)]),
              Luminance(p[static_cast<std::size_t>(i + 1)]))
        << i;
    EXPECT_GE(p[static_cast<std::size_t>(i)].r, p[static_cast<std::size_t>(i)].b) << i;
  }
}

TEST_F(AssetGenerator, TextsStayReadableOnTheirBackgrounds) {
  ASSERT_TRUE(ok) << message;
  const std::vector<PaletteColour> game = Palette("game.pal"), menu = Palette("menu.pal");
  ASSERT_EQ(game.size(), 256u);
  ASSERT_EQ(menu.size(), 256u);
  // Menu entries in 244 on the plain and the highlighted entry background.
  EXPECT_GE(Contrast(menu[244], menu[245]), 4.5);
  EXPECT_GE(Contrast(menu[244], menu[246]), 3.0);
  // The title in 251 on the box picture, where it is drawn.
  const pcx_test::Decoded plate = Picture("menuback.pcx");
  ASSERT_TRUE(plate.ok);
  EXPECT_GE(Contrast(menu[251], Average(plate, menu, 12, 10, 147, 17)), 4.5);
  // The version in 251 at the bottom right of the menu picture.
  const pcx_test::Decoded bottom = Picture("menubot.pcx");
  ASSERT_TRUE(bottom.ok);
  EXPECT_GE(Contrast(menu[251], Average(bottom, menu, 605, 230, 636, 237)), 4.5);
  // Labels in 43 and the white 215 on the panel, status bar and weapon list textures, whose
  // light (215) and dark (86) bevels must both stand out too.
  for (const char* f : {"backtop.pcx", "backbot.pcx", "bar.pcx", "weplist.pcx"}) {
    SCOPED_TRACE(f);
    const pcx_test::Decoded d = Picture(f);
    ASSERT_TRUE(d.ok);
    const PaletteColour texture = Average(d, game, 0, 0, d.width - 1, d.height - 1);
    EXPECT_GE(Contrast(game[43], texture), 4.5);
    EXPECT_GE(Contrast(game[215], texture), 1.6);
    EXPECT_GE(Contrast(game[86], texture), 2.0);
  }
}

TEST(IconList, ReadsRecordsTolerantly) {
  const std::vector<art::IconRecord> list = art::ReadIconList(
      "junk before any record\r\n"
      "  7\r\nname=Seven\r\nclass=nitro\r\nimg=seven.pcx\r\ndam=$1E\r\nshots=3\r\nleaps=x\r\n"
      "0\nimg=never.pcx\n"
      "8\nname=Eight\nimg=eight.pcx\n\n"
      "7\nleaps=2\n"
      "9\nname=Nine\n9\nimg=nine.pcx\n",
      art::IconKind::Weapon);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].number, 7);
  EXPECT_EQ(list[0].name, "Seven");
  EXPECT_EQ(list[0].className, "nitro");
  EXPECT_EQ(list[0].file, "seven.pcx");
  EXPECT_EQ(list[0].dam, 30);
  EXPECT_EQ(list[0].shots, 3);
  EXPECT_EQ(list[0].leaps, 2);  // the record given again adds to it
  EXPECT_EQ(list[1].number, 8);
  EXPECT_EQ(list[1].file, "eight.pcx");
  EXPECT_EQ(list[2].name, "Nine");  // its picture given when the record is taken up again
  EXPECT_EQ(list[2].file, "nine.pcx");
  EXPECT_TRUE(art::ReadIconList("1\r\nname=Nothing to draw\r\n", art::IconKind::Item).empty());
}

TEST(Icons, WeaponsOfOneClassDifferWithTheirNumbers) {
  // Two shells alike but for the number of shots, and two but for the blast, look different.
  auto paint = [](int dam, int shots) {
    art::IconRecord s;
    s.name = "Same";
    s.className = "missile";
    s.dam = dam;
    s.shots = shots;
    return art::PaintIcon(s).pixels;
  };
  auto differs = [](const std::vector<art::Rgb>& a, const std::vector<art::Rgb>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b) > 30)
        ++n;
    return n;
  };
  EXPECT_GT(differs(paint(20, 1), paint(20, 5)), 100);
  EXPECT_GT(differs(paint(15, 1), paint(100, 1)), 100);
}

}  // namespace
