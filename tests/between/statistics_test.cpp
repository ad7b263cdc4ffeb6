// The statistics screens: the texts of a row, the tables on the screen and the keys.
#include "between/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/game_state.h"
#include "between/scoring.h"
#include "e2e/png_read.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/keyscript.h"
#include "screen/palette.h"
#include "screen/timer.h"
#include "support.h"

namespace {

struct RowCase {
  StatsRecord stats;
  const char* text;
};

class RowTextTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowTextTest, PadsEveryColumn) {
  EXPECT_EQ(StatisticsRowText(GetParam().stats), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowTextTest,
    ::testing::Values(
        //            Shots Hs Miss Dam Frags Place RP Money
        RowCase{{10, 0, 3, 0, 2, 1, 3, 4225}, "  3      $4225     10    70%    30%     2"},
        RowCase{{0, 0, 0, 0, 0, 1, 0, -150}, "  0      $-150      0     0%     0%     0"},
        // 62.5 and 37.5 each rounded by itself, halves to even.
        RowCase{{8, 0, 3, 0, -1, 1, 12, 0}, " 12         $0      8    62%    38%    -1"},
        RowCase{{1, 0, 1, 0, 0, 1, 7, -2147483647 - 1},
                "  7  $-2147483648      1     0%   100%     0"}),
    [](const auto& i) {
      const StatsRecord& s = i.param.stats;
      return CaseNameOf("Shots", s.Shots, "Misses", s.Misses, "Money", s.Money);
    });

TEST(StatisticsTexts, DamagePerShot) {
  EXPECT_EQ(DamagePerShotText(0, 0), "   0.00");
  EXPECT_EQ(DamagePerShotText(500, 0), "   0.00");
  EXPECT_EQ(DamagePerShotText(100, 3), "  33.33");
  EXPECT_EQ(DamagePerShotText(1234567, 1), "1234567.00");
  // 3/40 = 0.075 is half-way between two hundredths; the 80-bit real nearest to it lies just
  // above it and shows as 0.08 (the nearest 64-bit double lies just below: 0.07).
  EXPECT_EQ(DamagePerShotText(3, 40), "   0.08");
  EXPECT_EQ(DamagePerShotText(9, 40), "   0.22");  // 0.225: below at 80 bits, above at 64
}

TEST(StatisticsTexts, BarsAndShares) {
  EXPECT_EQ(DamageBarLength(0, 0), 0);
  EXPECT_EQ(DamageBarLength(300, 300), 126);
  EXPECT_EQ(DamageBarLength(150, 300), 63);
  EXPECT_EQ(DamageBarLength(1, 252), 0);  // 0.5 pixels: halves to even
  EXPECT_EQ(DamageBarLength(3, 252), 2);  // 1.5 pixels
  EXPECT_EQ(SharePercent(0, 0, 0), 0);
  EXPECT_EQ(SharePercent(126, 100, 150), 67);
  EXPECT_EQ(SharePercent(63, 100, 150), 33);
  EXPECT_EQ(SharePercent(126, 100, 200), 50);
  EXPECT_EQ(SharePercent(126, 100, 100), 100);
}

// The pixels that a text drawn at (x, y) lights, found by drawing it on a cleared copy of the
// place and putting the screen back.
std::vector<std::pair<int, int>> Glyphs(int x, int y, const std::string& text) {
  const int x2 = x + TextWidth(text) - 1, y2 = y + 7;
  std::vector<unsigned char> saved(ImageSize(x, y, x2, y2));
  GetImage(x, y, x2, y2, saved.data());
  SetFillStyle(SolidFill, 0);
  Bar(x, y, x2, y2);
  SetColor(255);
  OutTextXY(x, y, text);
  std::vector<std::pair<int, int>> lit;
  for (int py = y; py <= y2; ++py)
    for (int px = x; px <= x2; ++px)
      if (GetPixel(px, py) == 255) lit.emplace_back(px, py);
  PutImage(x, y, saved.data(), NormalPut);
  return lit;
}

// The text stands at (x, y) in the colour: every pixel of its glyphs, and no other pixel of its
// box, has the colour.
::testing::AssertionResult TextAt(int x, int y, const std::string& text, int color) {
  const auto lit = Glyphs(x, y, text);
  int count = 0;
  for (int py = y; py < y + 8; ++py)
    for (int px = x; px < x + TextWidth(text); ++px)
      if (GetPixel(px, py) == color) ++count;
  for (auto [px, py] : lit)
    if (GetPixel(px, py) != color)
      return ::testing::AssertionFailure()
             << "\"" << text << "\" not drawn at (" << px << ", " << py << ")";
  if (count != static_cast<int>(lit.size()))
    return ::testing::AssertionFailure() << "more than \"" << text << "\" in its box";
  return ::testing::AssertionSuccess();
}

class StatisticsScreenTest : public GameTest {
 protected:
  // 640x480: W = 319, H = 239; the upper panel starts at (7, 23), the lower at (7, 245).
  static constexpr int X1 = 7, UpperY1 = 23, LowerY1 = 245, LowerY2 = 455;

  void SetUp() override {
    GameTest::SetUp();
    OpenScreen(2);
    Players = 2;
    WinCondit = 4;
    Economy = 2;
    StartOrder = 4;
    CurrentRound = 3;
    const char* names[] = {"", "Ann", "Bob"};
    for (int p = 1; p <= 2; ++p) {
      PlayerTable[p].Name = names[p];
      PlayerTable[p].Color = p == 1 ? 5 : 30;
      PlayerTable[p].ShadeColor = p == 1 ? 2 : 12;
      PlayerTable[p].RoundStats.Place = 1;
      PlayerTable[p].MatchStats.Place = 1;
    }
    // Bob did twice Ann's damage: he heads both tables.
    PlayerTable[1].RoundStats = {4, 0, 2, 50, 0, 1, 0, 0};
    PlayerTable[2].RoundStats = {5, 1, 1, 100, 1, 1, 0, 0};
  }

  void Run(const std::string& script) {
    std::vector<ScriptToken> tokens;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(script, tokens, error)) << error;
    StartKeyScript(std::move(tokens));
    ShowRoundStatistics();
  }

  int BarPixel(int y1, int row, int k) const { return GetPixel(X1 + 207 + k, y1 + 20 * row + 26); }
};

TEST_F(StatisticsScreenTest, EscOnPageOneLeavesWithoutPageTwo) {
  const std::uint32_t start = Milliseconds();
  Run("wait:1 \"x\" Esc");
  EXPECT_EQ(LastKey, 27);
  EXPECT_EQ(Milliseconds() - start, 1u);  // no bars grew
  EXPECT_TRUE(TextAt(X1 + 253, UpperY1 + 43, StatisticsRowText(PlayerTable[2].RoundStats), 215));
  EXPECT_EQ(BarPixel(UpperY1, 1, 10), 43);
  // Scored once: the round went into the match.
  EXPECT_EQ(PlayerTable[2].MatchStats.DamageGiven, 100);
  EXPECT_EQ(PlayerTable[2].MatchStats.RankPoints, 1);
}

TEST_F(StatisticsScreenTest, PageOneShowsRanksNamesAndRows) {
  Run("wait:1 Esc");
  const auto& bob = PlayerTable[2].RoundStats;
  EXPECT_EQ(StatisticsRowText(bob), "  1      $3825      5    80%    20%     1");
  for (int y1 : {UpperY1, LowerY1}) {
    EXPECT_TRUE(TextAt(X1 + 23, y1 + 43, "1.", 215));
    EXPECT_TRUE(TextAt(X1 + 23, y1 + 63, "2.", 215));
    EXPECT_TRUE(TextAt(X1 + 56, y1 + 43, "Bob", 30));
    EXPECT_TRUE(TextAt(X1 + 56, y1 + 63, "Ann", 5));
    // The stripes of rows 3 to 8 are there and empty.
    for (int r = 3; r <= 8; ++r) EXPECT_EQ(GetPixel(X1 + 60, y1 + 20 * r + 26), 43);
  }
  // The shadow one pixel right and down of a name.
  const auto glyphs = Glyphs(X1 + 57, UpperY1 + 44, "Bob");
  bool shadowed = false;
  for (auto [x, y] : glyphs) shadowed |= GetPixel(x, y) == 0;
  EXPECT_TRUE(shadowed);
  // The round table shows the income, the match table the balance (the same after one round).
  EXPECT_TRUE(TextAt(X1 + 253, LowerY1 + 43, StatisticsRowText(PlayerTable[2].MatchStats), 215));
  EXPECT_TRUE(TextAt(X1 + 56, UpperY1 + 24, "Name", 215));
  const std::string upper = "S T A T I S T I C S   F O R   R O U N D   3";
  for (auto [x, y] : Glyphs(319 - TextWidth(upper) / 2, UpperY1 + 6, upper))
    EXPECT_EQ(GetPixel(x, y), 43);
  const std::string lower = "O V E R A L L   S T A T I S T I C S";
  for (auto [x, y] : Glyphs(319 - TextWidth(lower) / 2, LowerY1 + 6, lower))
    EXPECT_EQ(GetPixel(x, y), 43);
  const std::string hint = "Press space for next statistics or ESC to continue game.";
  for (auto [x, y] : Glyphs(319 - TextWidth(hint) / 2, LowerY2 + 8, hint))
    EXPECT_EQ(GetPixel(x, y), 43);
}

TEST_F(StatisticsScreenTest, PageTwoGrowsTheBarsOncePerVisit) {
  const std::uint32_t start = Milliseconds();
  // Page 2, page 1, page 2 again, Esc.
  Run("wait:1 Space \"a\" Space Space Esc");
  EXPECT_EQ(LastKey, 27);
  // Bars of 126 and 63 pixels, one step a millisecond, in both tables, only the first time.
  EXPECT_EQ(Milliseconds() - start, 1u + 2u * (127u + 64u));
  for (int y1 : {UpperY1, LowerY1}) {
    EXPECT_EQ(BarPixel(y1, 1, 0), 30);
    EXPECT_EQ(BarPixel(y1, 1, 125), 30);
    EXPECT_EQ(BarPixel(y1, 1, 126), 12);  // the right end in the shade colour
    EXPECT_EQ(BarPixel(y1, 1, 127), 43);
    EXPECT_EQ(GetPixel(X1 + 207 + 50, y1 + 20 + 24), 172);  // top edge
    EXPECT_EQ(GetPixel(X1 + 207 + 50, y1 + 20 + 29), 12);   // bottom edge
    EXPECT_EQ(BarPixel(y1, 2, 62), 5);
    EXPECT_EQ(BarPixel(y1, 2, 63), 2);
    EXPECT_TRUE(TextAt(X1 + 214 + 126, y1 + 43, "67%", 215));
    EXPECT_TRUE(TextAt(X1 + 214 + 63, y1 + 63, "33%", 215));
    EXPECT_TRUE(TextAt(X1 + 380, y1 + 43, "   100", 215));
    EXPECT_TRUE(TextAt(X1 + 452, y1 + 43, "  20.00", 215));
    EXPECT_TRUE(TextAt(X1 + 532, y1 + 43, "     1", 215));
    EXPECT_TRUE(TextAt(X1 + 452, y1 + 63, "  12.50", 215));
  }
  const std::string hint = "Press space for previous statistics or ESC to continue game.";
  for (auto [x, y] : Glyphs(319 - TextWidth(hint) / 2, LowerY2 + 8, hint))
    EXPECT_EQ(GetPixel(x, y), 43);
}

TEST_F(StatisticsScreenTest, NoDamageGivesOnePixelBarsAndNoShare) {
  PlayerTable[1].RoundStats = {0, 0, 0, 0, 0, 1, 0, 0};
  PlayerTable[2].RoundStats = {0, 0, 0, 0, 0, 1, 0, 0};
  Run("wait:1 Space Esc");
  EXPECT_EQ(BarPixel(UpperY1, 1, 0), 12);
  EXPECT_EQ(BarPixel(UpperY1, 1, 1), 43);
  EXPECT_TRUE(TextAt(X1 + 214, UpperY1 + 43, "0%", 215));
  EXPECT_TRUE(TextAt(X1 + 452, UpperY1 + 43, "   0.00", 215));
}

TEST_F(StatisticsScreenTest, KeysTypedDuringTheRoundAreThrownAway) {
  TypeKeys("\x1b\x1b\x1b");
  const std::uint32_t start = Milliseconds();
  Run("wait:1 Space Esc");
  EXPECT_GT(Milliseconds() - start, 100u);  // page 2 was reached
}

TEST_F(StatisticsScreenTest, TheStartOrderIsAppliedOnLeaving) {
  StartOrder = 1;  // Losers first: Ann moves first
  PlayerTable[1].Name = "Bob";
  PlayerTable[2].Name = "Ann";
  PlayerTable[1].RoundStats.DamageGiven = 500;
  Run("wait:1 Esc");
  EXPECT_EQ(PlayerTable[1].Name, "Ann");
  EXPECT_EQ(PlayerTable[2].Name, "Bob");
}

// Both pages as their pictures show them, over a battlefield with the game's own pictures and
// palette (kept in BRUNOK_SHOT_DIR for a person to look at when it is set): the battlefield
// stays around the panels, each panel's header stripe is fill 2 and its empty row stripes fill
// 43, and each panel has its two-pixel drop shadow in 43.
TEST_F(StatisticsScreenTest, PicturesOfBothPagesShowTheTablesOverTheField) {
  TempDir dir;
  std::filesystem::copy(std::filesystem::path(BRUNOK_GAME_DIR) / "Gfx", dir.path() / "Gfx");
  const char* wanted = std::getenv("BRUNOK_SHOT_DIR");
  const std::filesystem::path out = wanted ? std::filesystem::path(wanted) : dir.path();
  LoadPalette("Gfx\\game.pal");
  SetFillStyle(SolidFill, 1);
  Bar(0, 0, 639, 479);
  for (int x = 0; x <= 639; ++x) {
    const int top = 380 + static_cast<int>(40 * std::sin(x / 70.0));
    SetColor(90);
    Line(x, top, x, 479);
    PutPixel(x, top, 48);
  }
  Players = 4;
  WinCondit = 1;
  const char* names[] = {"", "Ann", "Bob", "Cyrano de Bergerac", "Dot"};
  const int colors[][2] = {{0, 0}, {5, 2}, {30, 12}, {180, 108}, {210, 84}};
  //                      Shots Hs Miss Damage Frags Place RP Money
  const StatsRecord round[] = {{},
                               {7, 1, 4, 1830, 1, 1, 0, 0},
                               {5, 0, 5, 0, -1, 4, 0, 0},
                               {0, 0, 0, 0, 0, 3, 0, 0},
                               {9, 2, 3, 2410, 2, 2, 0, 0}};
  const StatsRecord match[] = {{},
                               {11, 1, 6, 2900, 1, 3, 2, 1200},
                               {8, 1, 5, 1100, 0, 2, 3, -400},
                               {3, 0, 1, 700, 1, 4, 1, 5300},
                               {6, 0, 4, 300, 0, 3, 0, 0}};
  for (int p = 1; p <= 4; ++p) {
    PlayerTable[p].Name = names[p];
    PlayerTable[p].Color = static_cast<Int>(colors[p][0]);
    PlayerTable[p].ShadeColor = static_cast<Int>(colors[p][1]);
    PlayerTable[p].RoundStats = round[p];
    PlayerTable[p].MatchStats = match[p];
  }
  CurrentRound = 2;
  const std::string page1 = (out / "statistics-page1.png").string();
  const std::string page2 = (out / "statistics-page2.png").string();
  Run("wait:1 shot:" + page1 + " Space shot:" + page2 + " Esc");
  // 640x480: W 319 and H 239, so the panels run from x 7 to 631, y 23 to 233 and 245 to 455.
  for (const std::string& page : {page1, page2}) {
    SCOPED_TRACE(page);
    IndexedImage image;
    ASSERT_TRUE(ReadIndexedPng(page, image));
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    EXPECT_EQ(image.At(0, 0), 1);       // the sky left by the round
    EXPECT_EQ(image.At(639, 479), 90);  // and its ground
    for (const int y1 : {23, 245}) {
      const int x1 = 7, x2 = 631, y2 = y1 + 210;
      EXPECT_EQ(image.At(x1 + 11, y1 + 21), 2) << "header stripe of the panel at " << y1;
      EXPECT_EQ(image.At(x2 - 11, y1 + 33), 2) << "header stripe of the panel at " << y1;
      int offStripe = 0;
      for (int r = 5; r <= 8; ++r) {  // four players: rows 5 to 8 are empty stripes
        for (int y = y1 + 20 * r + 20; y <= y1 + 20 * r + 32; ++y) {
          for (int x = x1 + 11; x <= x2 - 11; ++x) offStripe += image.At(x, y) != 43;
        }
      }
      EXPECT_EQ(offStripe, 0) << "empty rows of the panel at " << y1;
      int offShadow = 0;
      for (int x = x1 + 2; x <= x2 + 2; ++x) {
        offShadow += (image.At(x, y2 + 1) != 43) + (image.At(x, y2 + 2) != 43);
      }
      for (int y = y1 + 2; y <= y2 + 2; ++y) {
        offShadow += (image.At(x2 + 1, y) != 43) + (image.At(x2 + 2, y) != 43);
      }
      EXPECT_EQ(offShadow, 0) << "drop shadow of the panel at " << y1;
    }
  }
}

}  // namespace
