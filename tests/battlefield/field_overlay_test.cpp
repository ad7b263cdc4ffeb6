// The battlefield's overlay on a fixture of tanks against the sky, against the ground and against
// each other: what it lays where, that it reads on everything behind it, and that the framebuffer
// (the terrain) never keeps any of it.
#include "battlefield/field_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/game_state.h"
#include "base/seats.h"
#include "battlefield/screen_text.h"
#include "contrast.h"
#include "screen/dac.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/overlay.h"
#include "screen/palette.h"
#include "support.h"

namespace {

constexpr int Sky = Colour::Sky;
constexpr int Ground = Colour::Land;

class FieldOverlayTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    dir.Write("Gfx/game.pal", ReadWholeFile(BRUNOK_GAME_DIR "/Gfx/game.pal"));
    OpenScreen(2);
    LoadPalette("Gfx\\game.pal");
    const int w = GetMaxX(), h = GetMaxY();
    SetFillStyle(SolidFill, Sky);
    Bar(0, 0, w, h);
    // Flat ground at row 200, a narrow pit down to row 300 around x = 400, and a plain at row
    // 300 on the left.
    SetFillStyle(SolidFill, Ground);
    Bar(0, 301, 300, h - 19);
    Bar(300, 201, w, h - 19);
    SetFillStyle(SolidFill, Sky);
    Bar(392, 201, 408, 300);
    Players = 4;
    Rounds = 5;
    CurrentRound = 2;
    Wind = -7;
    Place(1, "Ann", 100, 300);          // the sky behind its label
    Place(2, "Bob Steel", 400, 300);    // down the pit: ground behind its label
    Place(3, "Marla Quint", 520, 200);  // these two side by side
    Place(4, "Osric Vell", 532, 200);
    PlayerTable[2].Armour = 40;
    CurrentPlayer = 1;
    InstallFieldOverlay();
    SetFieldShown(true);
  }
  void TearDown() override {
    SetFieldShown(false);
    ResetSeats();
    GameTest::TearDown();
  }
  static void Place(int record, const char* name, int x, int y) {
    PlayerRecord& p = PlayerTable[record];
    p.Name = name;
    p.Color = TankColors[record];
    p.ShadeColor = TankShadeColors[record];
    p.X = static_cast<Int>(x);
    p.Y = static_cast<Int>(y);
    p.MaxPower = 1000;
  }
  // The picture as a host shows it: the framebuffer with the overlay laid on.
  static std::vector<std::uint8_t> Shown() {
    std::vector<std::uint8_t> picture = Screen().pixels;
    for (const OverlayPixel& p : OverlayPixelsNow())
      picture[static_cast<std::size_t>(p.y) * Screen().width + p.x] = p.colour;
    return picture;
  }
  static TextContrast Measure(const std::vector<std::uint8_t>& picture, int x, int y,
                              const std::string& text, int colour) {
    const int width = Screen().width;
    return MeasureText(
        [&](int px, int py) { return picture[static_cast<std::size_t>(py) * width + px]; },
        [](int i) {
          const std::uint32_t c = DacColor(i);
          return Rgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                     static_cast<std::uint8_t>(c)};
        },
        x, y, text, colour);
  }
  static bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  }
  TempDir dir;
};

TEST_F(FieldOverlayTest, LaysNothingUntilItIsSwitchedOn) {
  EXPECT_FALSE(OverlayOn());
  EXPECT_TRUE(OverlayPixelsNow().empty());
  ToggleOverlay();
  EXPECT_FALSE(OverlayPixelsNow().empty());
  ToggleOverlay();
  EXPECT_TRUE(OverlayPixelsNow().empty());
}

TEST_F(FieldOverlayTest, EveryTankCarriesItsNameAndStrengthReadableOnWhatIsBehind) {
  ToggleOverlay();
  const std::vector<std::uint8_t> before = Screen().pixels;
  const std::vector<std::uint8_t> picture = Shown();
  const std::vector<TankLabel> labels = TankLabels();
  ASSERT_EQ(labels.size(), 4u);
  int groundBehind = 0, skyBehind = 0;
  for (const TankLabel& l : labels) {
    const int colour = PlayerTable[l.record].Color;
    const int cx = l.area.x + l.area.w / 2;
    const int nx = cx - 4 * static_cast<int>(l.name.size());
    const int sx = cx - 4 * static_cast<int>(l.strength.size());
    for (const auto& [x, y, text] :
         {std::tuple{nx, l.area.y + 1, l.name}, std::tuple{sx, l.area.y + 11, l.strength}}) {
      const TextContrast c = Measure(picture, x, y, text, colour);
      EXPECT_TRUE(c.drawn) << text;
      EXPECT_GE(c.lowest, 3.0) << text;
      EXPECT_GT(c.around, 20) << text;
    }
    for (int y = l.area.y; y < l.area.y + l.area.h; ++y) {
      for (int x = l.area.x; x < l.area.x + l.area.w; ++x) {
        const int under = before[static_cast<std::size_t>(y) * Screen().width + x];
        groundBehind += under == Ground;
        skyBehind += under == Sky;
      }
    }
  }
  EXPECT_GT(groundBehind, 200);  // the fixture puts labels on both
  EXPECT_GT(skyBehind, 200);
  EXPECT_EQ(labels[1].strength, "1000+40");  // Bob, left to right the second
  EXPECT_EQ(Screen().pixels, before);        // nothing of it went into the framebuffer
}

TEST_F(FieldOverlayTest, LabelsOfNeighboursAreShortenedOrLiftedAndHideNoTank) {
  const std::vector<TankLabel> labels = TankLabels();
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const PlayerRecord& p = PlayerTable[labels[i].record];
    EXPECT_EQ(p.Name.view().substr(0, labels[i].name.size()), labels[i].name);
    for (std::size_t j = i + 1; j < labels.size(); ++j)
      EXPECT_FALSE(Overlap(labels[i].area, labels[j].area)) << i << " " << j;
    for (int t = 1; t <= 4; ++t) {
      const PlayerRecord& tank = PlayerTable[t];
      EXPECT_FALSE(Overlap(labels[i].area, PixelRect{tank.X - 3, tank.Y - 8, 7, 10}))
          << labels[i].name << " over tank " << t;
    }
  }
  // Marla and Osric stand 12 pixels apart: neither keeps a name wider than that gap allows
  // without one label going above the other.
  const TankLabel& marla = labels[2];
  const TankLabel& osric = labels[3];
  EXPECT_TRUE(marla.name.size() < 11 || osric.area.y + osric.area.h <= marla.area.y ||
              marla.area.y + marla.area.h <= osric.area.y);
  EXPECT_EQ(labels[0].name, "Ann");  // a lone tank keeps its whole name
}

TEST_F(FieldOverlayTest, ShowsTheWindSignedAndTheRound) {
  EXPECT_EQ(WindText(-7), "-7");
  EXPECT_EQ(WindText(0), "0");
  EXPECT_EQ(WindText(12), "+12");
  EXPECT_EQ(RoundText(), "Round 2/5");
  ToggleOverlay();
  const std::vector<std::uint8_t> picture = Shown();
  const int w = Screen().width;
  auto at = [&](int x, int y) { return picture[static_cast<std::size_t>(y) * w + x]; };
  EXPECT_TRUE(ShowsTextIn(at, 6, 22, "Round 2/5", Colour::Light) ||
              Measure(picture, 6, 22, "Round 2/5", Colour::Light).drawn);
  // Centred over the gauge's centre tick (column W - 49), just above the bottom bar.
  const TextContrast wind =
      Measure(picture, GetMaxX() - 49 - 8, GetMaxY() - 28, "-7", Colour::Light);
  EXPECT_TRUE(wind.drawn);
  EXPECT_GE(wind.lowest, 3.0);
}

TEST_F(FieldOverlayTest, TheWindsNumberMakesWayForATankStandingUnderIt) {
  const int w = GetMaxX(), h = GetMaxY();
  SetFillStyle(SolidFill, Sky);
  Bar(w - 80, 201, w - 20, h - 19);  // a valley down to the frame under the wind gauge
  Place(4, "Osric Vell", w - 49, h - 19);
  ToggleOverlay();
  const std::vector<std::uint8_t> picture = Shown();
  const PlayerRecord& tank = PlayerTable[4];
  for (const OverlayPixel& p : OverlayPixelsNow()) {
    EXPECT_FALSE(p.x >= tank.X - 4 && p.x <= tank.X + 4 && p.y >= tank.Y - 9 && p.y <= tank.Y + 1)
        << "over the tank at " << p.x << "," << p.y;
  }
  int drawnAt = 0;
  for (int y = h - 28; y > 40; y -= 10) {
    if (Measure(picture, w - 49 - 8, y, "-7", Colour::Light).drawn) drawnAt = y;
  }
  EXPECT_GT(drawnAt, 0) << "the wind is shown";
  EXPECT_LT(drawnAt, h - 28) << "above where it would stand";
}

TEST_F(FieldOverlayTest, StaysOffThePopUpsAndOffEveryOtherScreen) {
  ToggleOverlay();
  const TankLabel ann = TankLabels()[0];
  auto inAnn = [&] {
    int n = 0;
    for (const OverlayPixel& p : OverlayPixelsNow())
      n += p.x >= ann.area.x && p.x < ann.area.x + ann.area.w && p.y >= ann.area.y &&
           p.y < ann.area.y + ann.area.h;
    return n;
  };
  ASSERT_GT(inAnn(), 0);
  std::vector<std::uint8_t> saved(ImageSize(60, 250, 140, 300));
  GetImage(60, 250, 140, 300, saved.data());  // a pop-up opens over Ann's label
  EXPECT_EQ(inAnn(), 0);
  PutImage(60, 250, saved.data(), NormalPut);
  EXPECT_GT(inAnn(), 0);
  SetFieldShown(false);  // the statistics
  EXPECT_TRUE(OverlayPixelsNow().empty());
}

TEST_F(FieldOverlayTest, IsLaidOnlyWhileTheHostShowsThePicture) {
  ToggleOverlay();
  Framebuffer& fb = Screen();
  const std::vector<std::uint8_t> before = fb.pixels;
  fb.TakeDirty();
  {
    const OverlayStamp stamp(fb);
    EXPECT_NE(fb.pixels, before);
    // Where it lies now is shown again; a label's place is within what was touched.
    const TankLabel ann = TankLabels()[0];
    EXPECT_LE(fb.dirty.x, ann.area.x);
    EXPECT_GE(fb.dirty.x + fb.dirty.w, ann.area.x + ann.area.w);
  }
  EXPECT_EQ(fb.pixels, before);
  fb.TakeDirty();
  { const OverlayStamp again(fb); }
  EXPECT_TRUE(fb.dirty.Empty());  // nothing changed: nothing to show again
  ToggleOverlay();
  { const OverlayStamp off(fb); }
  EXPECT_FALSE(fb.dirty.Empty());  // the labels' places, to take them off the window
  EXPECT_EQ(fb.pixels, before);
}

TEST_F(FieldOverlayTest, AComputersTurnSaysSoWithItsLevelWhateverTheSwitch) {
  EXPECT_EQ(ComputerTurnText(), "");  // people only: nothing
  SeatTable[1] = SeatKind::Gunner;
  EXPECT_EQ(ComputerTurnText(), "");  // not while it waits for no turn's keys
  {
    const KeyMomentScope turn(KeyMoment::Turn);
    EXPECT_EQ(ComputerTurnText(), "Computer: Gunner is aiming");
    const std::string text = ComputerTurnText();
    const std::vector<std::uint8_t> picture = Shown();
    const TextContrast c = Measure(picture, GetMaxX() / 2 - 12 - 4 * static_cast<int>(text.size()),
                                   21, text, PlayerTable[1].Color);
    EXPECT_TRUE(c.drawn);
    EXPECT_GE(c.lowest, 3.0);
    CurrentPlayer = 2;  // a person's turn
    EXPECT_EQ(ComputerTurnText(), "");
    EXPECT_TRUE(OverlayPixelsNow().empty());
  }
  {
    const KeyMomentScope shot(KeyMoment::Shot);
    CurrentPlayer = 1;
    EXPECT_EQ(ComputerTurnText(), "");
  }
}

}  // namespace
