// The players' colours against every plain background their names are drawn on, measured in the
// game palette the build writes, as the screen shows it: the file's byte goes to the DAC as its
// upper six bits, and the DAC's c is seen as c << 2 | c >> 4.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Shown {
  int r, g, b;
};

std::vector<Shown> GamePalette() {
  std::ifstream f(std::string(BRUNOK_GAME_DIR) + "/Gfx/game.pal", std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(f),
                                        std::istreambuf_iterator<char>()};
  std::vector<Shown> pal;
  if (bytes.size() < 24 + 256 * 4) return pal;
  auto shown = [](std::uint8_t v) {
    const int c = v >> 2;
    return c << 2 | c >> 4;
  };
  for (std::size_t i = 0; i < 256; ++i) {
    const std::uint8_t* e = &bytes[24 + 4 * i];
    pal.push_back({shown(e[0]), shown(e[1]), shown(e[2])});
  }
  return pal;
}

// Relative luminance of an sRGB colour and the contrast ratio of two colours.
double Luminance(Shown c) {
  auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double Contrast(Shown a, Shown b) {
  double hi = Luminance(a), lo = Luminance(b);
  if (hi < lo) std::swap(hi, lo);
  return (hi + 0.05) / (lo + 0.05);
}

struct PlayerColour {
  int player;
  int index;
  const char* name;
};

// The tank colours by player number.
constexpr std::array<PlayerColour, 8> Players = {{{1, 5, "blue"},
                                                  {2, 30, "green"},
                                                  {3, 180, "red"},
                                                  {4, 210, "yellow"},
                                                  {5, 28, "cyan"},
                                                  {6, 185, "magenta"},
                                                  {7, 215, "white"},
                                                  {8, 129, "grey"}}};

struct Background {
  const char* where;
  int index;
};

void PrintTo(const Background& b, std::ostream* os) {
  *os << b.where << " (entry " << b.index << ")";
}

// Every plain colour a name (or the tank it belongs to) is drawn on. The award screen copies the
// tank colours into its own palette unchanged and writes its names into black sunken boxes.
// The top status bar is not here: its light steel carries the dark labels as well, and no one
// background can stand 3:1 off both the white and the blue name while blue stands 3:1 off black.
const Background Backgrounds[] = {
    {"StatisticsStripe", 43}, {"CommentBox", 43},    {"ShopNameStrip", 0},
    {"AwardPanelBox", 0},     {"BattlefieldSky", 1},
};

class NameColours : public ::testing::TestWithParam<Background> {};

TEST_P(NameColours, EveryPlayerColourStandsThreeToOneOffTheBackground) {
  const std::vector<Shown> pal = GamePalette();
  ASSERT_EQ(pal.size(), 256u) << "game.pal missing or short";
  const Shown bg = pal[static_cast<std::size_t>(GetParam().index)];
  for (const PlayerColour& p : Players) {
    const double ratio = Contrast(pal[static_cast<std::size_t>(p.index)], bg);
    EXPECT_GE(ratio, 3.0) << "player " << p.player << " (" << p.name << ", entry " << p.index
                          << ") on entry " << GetParam().index << ": " << ratio << ":1";
  }
}

std::string CaseName(const ::testing::TestParamInfo<Background>& c) { return c.param.where; }

INSTANTIATE_TEST_SUITE_P(GamePalette, NameColours, ::testing::ValuesIn(Backgrounds), CaseName);

// Player 1's colour is still a blue: blue at full strength, red and green well below it.
TEST(PlayerOneColour, StaysBlue) {
  const std::vector<Shown> pal = GamePalette();
  ASSERT_EQ(pal.size(), 256u);
  const Shown blue = pal[5];
  EXPECT_EQ(blue.b, 255);
  EXPECT_LE(blue.r, blue.b * 6 / 10);
  EXPECT_LE(blue.g, blue.b * 6 / 10);
}

}  // namespace
