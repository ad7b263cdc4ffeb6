// The winner and awards screen: who wins what, the award palette, the panels and the fireworks.
#include "match/winner_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/game_state.h"
#include "base/rect.h"
#include "e2e/png_read.h"
#include "screen/dac.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/keyscript.h"
#include "screen/palette.h"
#include "screen/timer.h"
#include "scripted_random.h"
#include "support.h"

namespace {

class AwardTest : public GameTest {
 protected:
  void Give(std::vector<StatsRecord> stats) {
    Players = static_cast<Int>(stats.size());
    for (int p = 1; p <= Players; ++p) PlayerTable[p].MatchStats = stats[p - 1];
  }
  std::vector<int> Winners(int award, Real* best = nullptr) {
    AwardResult r{};
    FindAwardWinners(award, r);
    if (best) *best = r.Best;
    return std::vector<int>(r.Winner + 1, r.Winner + 1 + r.Count);
  }
};

using V = std::vector<int>;

TEST_F(AwardTest, TiesAreListedInPlayerOrder) {
  //      Shots Hs Miss Damage Frags Place RP Money
  Give({{10, 0, 5, 300, -1, 1, 5, 0},
        {10, 0, 5, 900, -1, 1, 7, 0},
        {4, 0, 2, 900, -1, 1, 3, 0},
        {0, 0, 0, 100, -1, 1, 7, 0}});
  Real best = 0;
  EXPECT_EQ(Winners(0, &best), (V{2, 4}));
  EXPECT_EQ(best, 7);
  EXPECT_EQ(Winners(1), (V{2, 3}));
  EXPECT_EQ(Winners(2, &best), (V{1, 2, 3, 4}));  // everyone at -1 frags
  EXPECT_EQ(best, -1);
  EXPECT_EQ(Winners(3, &best), (V{1, 2, 3}));  // 50% each; no shots is 0
  EXPECT_EQ(best, 50);
}

TEST_F(AwardTest, WhenNobodyFiredEveryoneIsASniperWithNothing) {
  Give({{}, {}, {}});
  Real best = -1;
  EXPECT_EQ(Winners(3, &best), (V{1, 2, 3}));
  EXPECT_EQ(best, 0);
  EXPECT_EQ(AwardValueLine(3, best), "With a hit percentage of 0%:");
}

TEST_F(AwardTest, HitPercentagesRoundHalfToEven) {
  Give({{8, 0, 5, 0, 0, 1, 0, 0}});  // 3 of 8: 37.5%
  Real best = 0;
  Winners(3, &best);
  EXPECT_EQ(best, 37.5);
  EXPECT_EQ(AwardValueLine(3, best), "With a hit percentage of 38%:");
  Give({{200, 0, 127, 0, 0, 1, 0, 0}});  // 73 of 200: 36.5%
  Winners(3, &best);
  EXPECT_EQ(AwardValueLine(3, best), "With a hit percentage of 36%:");
}

TEST(AwardLines, NameTheirValue) {
  EXPECT_EQ(AwardValueLine(0, 12), "With a total of 12 points:");
  EXPECT_EQ(AwardValueLine(1, 4500), "With a total of 4500 damage:");
  EXPECT_EQ(AwardValueLine(2, -1), "With a total of -1 frags:");
}

// The palette file of the tests: entry i is (i, 255 - i, 4 x (i mod 64)).
std::string TestPalette() {
  std::string pal(24, '\0');
  for (int i = 0; i < 256; ++i)
    pal += std::string{static_cast<char>(i), static_cast<char>(255 - i),
                       static_cast<char>(4 * (i % 64)), 0};
  return pal;
}

class WinnerScreenTest : public AwardTest {
 protected:
  TempDir dir;
  static constexpr int CX = 319, CY = 239;

  void SetUp() override {
    AwardTest::SetUp();
    dir.Write("Gfx/game.pal", TestPalette());
    OpenScreen(2);
    //      Shots Hs Miss Damage Frags Place RP Money
    Give({{10, 2, 6, 800, 2, 1, 9, 0}, {10, 1, 2, 300, 0, 1, 9, 0}, {5, 0, 1, 200, 1, 1, 4, 0}});
    const char* names[] = {"", "Ann", "Bob", "Cy"};
    const int colors[] = {0, 5, 30, 180};
    for (int p = 1; p <= 3; ++p) {
      PlayerTable[p].Name = names[p];
      PlayerTable[p].Color = static_cast<Int>(colors[p]);
    }
  }

  void RunWith(const std::string& script) {
    std::vector<ScriptToken> tokens;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(script, tokens, error)) << error;
    StartKeyScript(std::move(tokens));
    ShowWinnerScreen();
  }

  void ExpectDac(int index, int r, int g, int b) {
    std::uint8_t cr, cg, cb;
    GetDacEntry(index, cr, cg, cb);
    EXPECT_EQ(cr, r) << "entry " << index;
    EXPECT_EQ(cg, g) << "entry " << index;
    EXPECT_EQ(cb, b) << "entry " << index;
  }

  // The panel (x1, y1)-(x2, y2): light top and left edges, dark bottom and right ones.
  void ExpectPanel(int y1, int y2, int halfWidth = 150) {
    EXPECT_EQ(GetPixel(CX - 100, y1), 215) << y1;
    EXPECT_EQ(GetPixel(CX - halfWidth, (y1 + y2) / 2), 215) << y1;
    EXPECT_EQ(GetPixel(CX - 100, y2), 86) << y2;
    EXPECT_EQ(GetPixel(CX + halfWidth, (y1 + y2) / 2), 86) << y2;
    EXPECT_NE(GetPixel(CX - halfWidth - 1, (y1 + y2) / 2), 215) << y1;
  }

  // Colours of the text's pixels at (x, y), drawn on a cleared copy to find them.
  std::vector<int> TextColours(int x, int y, const std::string& text) {
    const int x2 = x + TextWidth(text) - 1, y2 = y + 7;
    std::vector<unsigned char> saved(ImageSize(x, y, x2, y2));
    GetImage(x, y, x2, y2, saved.data());
    std::vector<int> before;
    for (int py = y; py <= y2; ++py)
      for (int px = x; px <= x2; ++px) before.push_back(GetPixel(px, py));
    SetFillStyle(SolidFill, 0);
    Bar(x, y, x2, y2);
    SetColor(255);
    OutTextXY(x, y, text);
    std::vector<int> colours;
    std::size_t i = 0;
    for (int py = y; py <= y2; ++py)
      for (int px = x; px <= x2; ++px, ++i)
        if (GetPixel(px, py) == 255) colours.push_back(before[i]);
    PutImage(x, y, saved.data(), NormalPut);
    return colours;
  }
  void ExpectText(int x, int y, const std::string& text, int colour) {
    const auto colours = TextColours(x, y, text);
    ASSERT_FALSE(colours.empty());
    for (int c : colours) EXPECT_EQ(c, colour) << text;
  }
};

TEST_F(WinnerScreenTest, WritesTheAwardPalette) {
  TypeKeys("x");
  RunWith("");
  // Ramp p, shade j: 63, 57, 50, 44, 38, 32, 25, 19, 13, 6 in the hue's components.
  const int level[] = {0, 63, 57, 50, 44, 38, 32, 25, 19, 13, 6};
  const int mask[7][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0},
                          {1, 1, 1}, {1, 0, 1}, {0, 1, 1}};
  for (int p = 0; p < 7; ++p)
    for (int j = 1; j <= 10; ++j)
      ExpectDac(10 * p + j, mask[p][0] * level[j], mask[p][1] * level[j], mask[p][2] * level[j]);
  // The tank colours and the label colour as the palette file has them.
  const int tank[] = {5, 30, 180, 210, 28, 185, 215, 129};
  for (int i = 0; i < 8; ++i) ExpectDac(71 + i, tank[i] / 4, (255 - tank[i]) / 4, tank[i] % 64);
  ExpectDac(79, 43 / 4, (255 - 43) / 4, 43);
  ExpectDac(80, 0, 0, 0);
  ExpectDac(100, 25, 38, 36);  // the rest is the game palette
}

TEST_F(WinnerScreenTest, PanelsGrowTenPixelsPerWinner) {
  TypeKeys("x");
  RunWith("");
  // Winners: Ann and Bob (9 points), Ann (800 damage), Ann (2 frags), Bob and Cy (80% hits).
  const int top1 = CY - 5 - 54;
  ExpectPanel(top1, CY - 5);
  ExpectPanel(top1 - 10 - 64, top1 - 10);
  ExpectPanel(CY + 5, CY + 5 + 54);
  ExpectPanel(CY + 5 + 54 + 10, CY + 5 + 54 + 10 + 64);
  ExpectPanel(6, 24, 205);                      // the title panel, wider
  EXPECT_NE(GetPixel(CX - 100, top1 - 1), 86);  // the gap between the upper two

  const int y0 = top1 - 10 - 64;
  ExpectText(CX - TextWidth("The Winner") / 2, y0 + 6, "The Winner", 79);
  ExpectText(CX - 150 + 10, y0 + 22, "With a total of 9 points:", 77);
  ExpectText(CX - 150 + 12, y0 + 34, "Ann", 71);
  ExpectText(CX - 150 + 12, y0 + 44, "Bob", 72);
  const int y3 = CY + 5 + 54 + 10;
  ExpectText(CX - 150 + 10, y3 + 22, "With a hit percentage of 80%:", 77);
  ExpectText(CX - 150 + 12, y3 + 34, "Bob", 72);
  ExpectText(CX - 150 + 12, y3 + 44, "Cy", 73);
  const std::string title = "T H E   W I N N E R   A N D   T H E   A W A R D S";
  ExpectText(CX - TextWidth(title) / 2, 12, title, 79);
}

TEST_F(WinnerScreenTest, AKeyEndsTheFireworksAndIsForgotten) {
  TypeKeys("x");
  std::uint32_t start = Milliseconds();
  RunWith("");
  EXPECT_EQ(Milliseconds() - start, 5u);  // one frame
  EXPECT_EQ(LastKey, 0);

  TypeExtended('H');  // the 0 keeps them going one more frame, the scan code ends them
  start = Milliseconds();
  RunWith("");
  EXPECT_EQ(Milliseconds() - start, 10u);
  EXPECT_EQ(LastKey, 0);
}

TEST_F(WinnerScreenTest, FireworksNeverTouchThePanels) {
  TypeKeys("x");
  RunWith("");
  std::vector<int> still;
  for (int y = 0; y <= 479; ++y)
    for (int x = 0; x <= 639; ++x) still.push_back(GetPixel(x, y));

  // Twenty seconds and more of rockets rising, bursting and burning out, round the same panels.
  // What is left on the screen at the end depends on where the last rocket is, so the end is
  // taken at four moments a quarter of a second apart and the brightest of them counted.
  const int top1 = CY - 5 - 54;
  const Rect boxes[] = {{CX - 205, 6, CX + 205, 24},
                        {CX - 150, top1 - 74, CX + 150, top1 - 10},
                        {CX - 150, top1, CX + 150, CY - 5},
                        {CX - 150, CY + 5, CX + 150, CY + 59},
                        {CX - 150, CY + 69, CX + 150, CY + 133}};
  int mostSparks = 0;
  for (int wait : {20000, 20250, 20500, 20750}) {
    RunWith("wait:" + std::to_string(wait) + " \"x\"");
    int changedInPanels = 0, sparks = 0;
    for (int y = 0; y <= 479; ++y) {
      for (int x = 0; x <= 639; ++x) {
        bool inPanel = false;
        for (const Rect& b : boxes) inPanel |= x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2;
        const int now = GetPixel(x, y);
        if (inPanel)
          changedInPanels += now != still[static_cast<std::size_t>(y * 640 + x)];
        else
          sparks += now != 0 && now != 80;
      }
    }
    EXPECT_EQ(changedInPanels, 0) << "after " << wait << " ms";
    mostSparks = std::max(mostSparks, sparks);
  }
  EXPECT_GT(mostSparks, 50);
}

// The picture a second into the fireworks, just after the bursts, with the game's own pictures
// and palette (kept in BRUNOK_SHOT_DIR for a person to look at when it is set), holds the award
// palette: the seven ramps from full brightness down, the eight tank colours and the label colour
// of the game's palette at 71 ... 79, black at 80; and the title in 79 inside its panel.
TEST_F(WinnerScreenTest, PictureHoldsTheAwardPaletteAndTheTitle) {
  std::filesystem::remove_all(dir.path() / "Gfx");
  std::filesystem::copy(std::filesystem::path(BRUNOK_GAME_DIR) / "Gfx", dir.path() / "Gfx");
  const char* wanted = std::getenv("BRUNOK_SHOT_DIR");
  const std::filesystem::path out = wanted ? std::filesystem::path(wanted) : dir.path();
  Players = 4;
  PlayerTable[4].Name = "Dot";
  PlayerTable[4].Color = 210;
  PlayerTable[4].MatchStats = {12, 1, 4, 800, 2, 4, 9, 0};
  const std::string shot = (out / "winner.png").string();
  RunWith("wait:1150 shot:" + shot + " \"x\"");
  IndexedImage image;
  ASSERT_TRUE(ReadIndexedPng(shot, image));
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.palette.size(), 256u);

  using Rgb = std::array<std::uint8_t, 3>;
  auto wide = [](int c) { return static_cast<std::uint8_t>((c << 2) | (c >> 4)); };
  const int masks[7] = {0b100, 0b010, 0b001, 0b110, 0b111, 0b101, 0b011};  // red, green, blue
  const int shades[10] = {63, 57, 50, 44, 38, 32, 25, 19, 13, 6};
  for (int p = 0; p < 7; ++p) {
    for (int j = 1; j <= 10; ++j) {
      const std::uint8_t v = wide(shades[j - 1]);
      const Rgb expected = {masks[p] & 4 ? v : std::uint8_t{0}, masks[p] & 2 ? v : std::uint8_t{0},
                            masks[p] & 1 ? v : std::uint8_t{0}};
      EXPECT_EQ(image.palette[static_cast<std::size_t>(10 * p + j)], expected) << 10 * p + j;
    }
  }
  LoadPalette("Gfx\\game.pal");
  auto game = [&](int index) {
    std::uint8_t r = 0, g = 0, b = 0;
    GetDacEntry(index, r, g, b);
    return Rgb{wide(r), wide(g), wide(b)};
  };
  const int tankColours[8] = {5, 30, 180, 210, 28, 185, 215, 129};
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(image.palette[static_cast<std::size_t>(70 + i)], game(tankColours[i - 1])) << 70 + i;
  }
  EXPECT_EQ(image.palette[79], game(43));
  EXPECT_EQ(image.palette[80], (Rgb{0, 0, 0}));

  // The title's letters, from y 12 on and centred on x 319, in colour 79 within its panel.
  int title = 0;
  for (int y = 6; y <= 24; ++y) {
    for (int x = 319 - 205; x <= 319 + 205; ++x) title += image.At(x, y) == 79;
  }
  EXPECT_GT(title, 100);
}

// The first rocket rises from x0 = round(0.45 W) + Random(W div 10) at the bottom row with the
// speed (10 s cos A, -10 s sin B), s = H / 2000 + 0.2, A and B each Random(90) + 45 degrees; every
// frame it moves by a 1.5th of its speed after gravity has added 0.02 downwards, and it bursts in
// the frame that finds its vertical speed rounding to 0. Scripted at the two ends of the angles,
// it is the rocket furthest right (45, 45 degrees, from the last column of the launch strip) or
// furthest left (134, 134 degrees, from the first), so no other rocket covers its white head.
TEST_F(WinnerScreenTest, FirstRocketRisesAtItsLaunchAnglesAndFallsBackToItsBurst) {
  struct Case {
    int x0Draw, aDraw, bDraw;
  };
  const int w = 639, h = 479;
  for (const Case c : {Case{62, 0, 0}, Case{0, 89, 89}}) {
    SCOPED_TRACE(testing::Message() << "A " << c.aDraw + 45 << ", B " << c.bDraw + 45);
    const double pi = 3.14159265358979323846;
    const double sx = h / 2000.0 + 0.2;
    double x = 288 + c.x0Draw;  // round(0.45 * 639) = round(287.55)
    double y = h;
    const double vx = 10 * sx * std::cos((c.aDraw + 45) * pi / 180);
    double vy = -10 * sx * std::sin((c.bDraw + 45) * pi / 180);
    // The frame of the burst: the first whose starting speed rounds to 0 (-0.5 does, halves to
    // even), and where the head would be in every frame before it and in that one.
    int burst = 0;
    std::vector<std::pair<int, int>> head;
    for (int frame = 1; burst == 0; ++frame) {
      if (std::nearbyint(vy) == 0) burst = frame;
      x += vx / 1.5;
      vy += 0.02;
      y += vy / 1.5;
      head.emplace_back(static_cast<int>(std::nearbyint(x)), static_cast<int>(std::nearbyint(y)));
    }
    ASSERT_GT(burst, 100);
    ASSERT_LT(burst, 200);

    std::vector<int> seen;  // the colour at the head's place after each frame
    SetStateWriter([&] {
      const auto [px, py] = head[std::min(seen.size(), head.size() - 1)];
      seen.push_back(px >= 0 && px <= w && py >= 0 && py <= h ? GetPixel(px, py) : -1);
      return std::string();
    });
    std::string script;
    for (int frame = 1; frame <= burst; ++frame) script += "state:/dev/null wait:5 ";
    script += "\"x\"";
    SeedGiving({{w / 10, c.x0Draw}, {90, c.aDraw}, {90, c.bDraw}});
    RunWith(script);
    SetStateWriter(nullptr);

    ASSERT_EQ(seen.size(), static_cast<std::size_t>(burst));
    for (int frame = 1; frame < burst; ++frame) {
      EXPECT_EQ(seen[static_cast<std::size_t>(frame - 1)], 41)
          << "frame " << frame << " at " << head[static_cast<std::size_t>(frame - 1)].first << ","
          << head[static_cast<std::size_t>(frame - 1)].second;
    }
    // Burst: the sparks fly apart round the top and no white head goes on rising.
    EXPECT_NE(seen.back(), 41) << "frame " << burst;
  }
}

}  // namespace
