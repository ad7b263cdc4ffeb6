// Tanks, the marker, the frame and the status bars, checked on the framebuffer.
#include "battlefield/tanks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "base/game_state.h"
#include "battlefield/screen_text.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/image_bytes.h"
#include "screen/keyboard.h"
#include "screen/keyscript.h"
#include "screen/timer.h"
#include "support.h"

namespace {

constexpr int Sky = 1;
constexpr double Pi = std::numbers::pi;

// Fixture for drawing on a 640x480 screen, so W is 639 and H is 479. The pixel positions in the
// tests follow from player 1 standing at (100, 300); moving the player here means recomputing
// them. Player() returns a reference, so a test edits the record and then calls the draw routine,
// which picks up the change.
class TankDisplayTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The screen must be open before GetMaxX and GetMaxY are read, and Fill needs both limits, so
    // the order of these steps matters.
    OpenScreen(2);
    W = GetMaxX();
    H = GetMaxY();
    Fill(Sky);
    CurrentPlayer = 1;
    CurrentWeapon = 4;
    WeaponTable[4].name = "Pebble";
    PlayerRecord& p = PlayerTable[1];
    p.Name = "Alice";
    // The two colours differ so that a pixel tells which of them was used.
    p.Color = 180;
    p.ShadeColor = 174;
    p.X = 100;
    p.Y = 300;
    // Angles are in radians, counted from pointing right: 0 is right, Pi / 2 straight up, Pi left.
    // This one reads as "45 R".
    p.Angle = Pi / 4;
    p.Power = 500;
    p.MaxPower = 1000;
    p.SlotCount = 1;
    p.SelectedSlot = 1;
    // Slot 1, the selected one, holds weapon 4 with a count of -1, which the status bar shows as
    // 99.
    p.Inventory[1] = {-1, 4};
  }
  void Fill(int colour) {
    SetFillStyle(SolidFill, colour);
    Bar(0, 0, W, H);
  }
  static PlayerRecord& Player() { return PlayerTable[1]; }
  TempDir dir;  // no pictures unless a test writes them
  int W = 0, H = 0;
};

// ---- Tanks and marker ----

TEST_F(TankDisplayTest, TankBodyHasShadedTopCorners) {
  // The body covers columns X - 3 to X + 3 and rows Y - 2 to Y + 1. The corner colour comes from
  // the player's ShadeColor, not from the argument.
  DrawTankBody(1, 180);
  EXPECT_EQ(GetPixel(97, 298), 174);
  EXPECT_EQ(GetPixel(103, 298), 174);
  EXPECT_EQ(GetPixel(98, 298), 180);
  EXPECT_EQ(GetPixel(97, 301), 180);  // the bottom row is the surface row
  EXPECT_EQ(GetPixel(103, 301), 180);
  EXPECT_EQ(GetPixel(96, 300), Sky);
  EXPECT_EQ(GetPixel(100, 297), Sky);
  EXPECT_EQ(GetPixel(100, 302), Sky);
}

// The barrel starts at (X, Y - 3) and its tip is 5 cos, -5 sin away, since rows grow downwards. At
// Pi / 4 that is 3.54, rounded to 4 both ways.
TEST_F(TankDisplayTest, CannonEndsFivePixelsOutRounded) {
  struct Case {
    double angle;
    int dx, dy;
  };
  for (const Case c : {Case{0, 5, 0}, Case{Pi / 4, 4, -4}, Case{Pi / 2, 0, -5}, Case{Pi, -5, 0}}) {
    // Without a fresh sky the base pixel left by the previous angle would satisfy the first check
    // even if nothing were drawn.
    Fill(Sky);
    Player().Angle = c.angle;
    DrawCannon(1, 215);
    EXPECT_EQ(GetPixel(100, 297), 215) << c.angle;
    EXPECT_EQ(GetPixel(100 + c.dx, 297 + c.dy), 215) << c.angle;
  }
}

// DrawCannon also draws the shield arcs above the tank when MagShield is set, in fixed colours 129
// and 86 whatever colour the cannon is given.
TEST_F(TankDisplayTest, ShieldSignOnlyWithTheShield) {
  DrawCannon(1, 215);
  EXPECT_EQ(GetPixel(100, 288), Sky);
  Player().MagShield = 1;
  DrawCannon(1, 215);
  EXPECT_EQ(GetPixel(100, 288), 129);  // outer arc
  EXPECT_EQ(GetPixel(95, 290), 129);
  EXPECT_EQ(GetPixel(105, 290), 129);
  EXPECT_EQ(GetPixel(100, 290), 86);  // inner arc
  EXPECT_EQ(GetPixel(96, 291), 86);
  EXPECT_EQ(GetPixel(104, 291), 86);
}

TEST_F(TankDisplayTest, ErasingATankLeavesOnlySky) {
  // With the shield on, the arcs have to disappear along with the cannon.
  Player().MagShield = 1;
  for (double angle : {0.0, 1.0, Pi / 2, 2.5, Pi}) {
    Player().Angle = angle;
    DrawTankBody(1, Player().Color);
    DrawCannon(1, 215);
    DrawMarker(1, Player().Color);
    // Proves that something was drawn; otherwise the scan below would pass on routines that do
    // nothing.
    ASSERT_NE(GetPixel(97, 298), Sky);
    // Colour 0 asks for erasing: the pixels must go back to Sky, which is 1, and not turn into
    // colour 0. Angle and position are still those used for drawing, so the same pixels are
    // covered.
    DrawTankBody(1, 0);
    DrawCannon(1, 0);
    DrawMarker(1, 0);
    for (int y = 0; y <= H; ++y) {
      for (int x = 0; x <= W; ++x)
        ASSERT_EQ(GetPixel(x, y), Sky) << angle << " at " << x << "," << y;
    }
  }
}

// Rows of 5, 3 and 1 pixels, at Y - 16, Y - 15 and Y - 14, centred on X.
TEST_F(TankDisplayTest, MarkerIsATrianglePointingDown) {
  DrawMarker(1, 30);
  for (int x = 98; x <= 102; ++x) EXPECT_EQ(GetPixel(x, 284), 30);
  for (int x = 99; x <= 101; ++x) EXPECT_EQ(GetPixel(x, 285), 30);
  EXPECT_EQ(GetPixel(100, 286), 30);
  EXPECT_EQ(GetPixel(97, 284), Sky);
  EXPECT_EQ(GetPixel(98, 285), Sky);
  EXPECT_EQ(GetPixel(99, 286), Sky);
  EXPECT_EQ(GetPixel(100, 287), Sky);
}

// The script delivers 'x' after 1000 ms, so the marker must keep blinking until then.
TEST_F(TankDisplayTest, BlinkStopsAtAWaitingKeyAndLeavesIt) {
  std::vector<ScriptToken> script(2);
  script[0].kind = ScriptToken::Wait;
  script[0].ms = 1000;
  script[1].code = 'x';
  StartKeyScript(script);
  const std::uint32_t start = Milliseconds();
  BlinkMarker(1);
  EXPECT_GE(Milliseconds() - start, 1000u);
  // The key may be noticed a little late, because a blink step in progress is allowed to finish;
  // 150 ms is the margin.
  EXPECT_LE(Milliseconds() - start, 1150u);
  EXPECT_EQ(GetPixel(100, 286), 180);  // shown, in the player's colour
  // BlinkMarker only looks for a key and does not take it, so the caller can still read it
  // afterwards.
  ASSERT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'x');
}

// Even with a key waiting from the start, the marker is drawn and one pause of 50 ms passes before
// the return. The exact comparison works because the clock is virtual.
TEST_F(TankDisplayTest, BlinkWithAKeyAlreadyWaitingShowsTheMarkerOnce) {
  TypeKeys("q");
  const std::uint32_t start = Milliseconds();
  BlinkMarker(1);
  EXPECT_EQ(Milliseconds() - start, 50u);
  EXPECT_EQ(GetPixel(100, 286), 180);
  EXPECT_EQ(ReadKey(), 'q');
}

// The outer rectangle, colour 28, runs from (0, 17) to (W, H - 17) and the inner one, colour 14,
// lies one pixel inside it. Rows 0 to 16 and H - 16 to H stay free for the status bars.
TEST_F(TankDisplayTest, FrameIsTwoNestedRectangles) {
  DrawFrame();
  EXPECT_EQ(GetPixel(0, 17), 28);
  EXPECT_EQ(GetPixel(W, H - 17), 28);
  EXPECT_EQ(GetPixel(W / 2, H - 17), 28);
  EXPECT_EQ(GetPixel(1, 18), 14);
  EXPECT_EQ(GetPixel(W - 1, H - 18), 14);
  EXPECT_EQ(GetPixel(0, H / 2), 28);
  EXPECT_EQ(GetPixel(1, H / 2), 14);
  EXPECT_EQ(GetPixel(2, H / 2), Sky);
  EXPECT_EQ(GetPixel(W / 2, 16), Sky);
  EXPECT_EQ(GetPixel(W / 2, 19), Sky);
}

// ---- Status bar ----

struct AngleCase {
  double angle;
  // Four characters: the degrees padded to two places, a space and the side.
  const char* text;
};

class AngleFieldTest : public TankDisplayTest, public ::testing::WithParamInterface<AngleCase> {};

// Past the vertical, degrees count from the left horizontal: 3 Pi / 4 is 135 degrees and reads 180
// - 135 = "45 L". Pi / 2 + 0.01 is about 90.57 degrees, which leaves 89.43 and reads "89 L".
TEST_P(AngleFieldTest, ShowsDegreesFromTheHorizontalAndTheSide) {
  Player().Angle = GetParam().angle;
  DrawStatusBar("Angle");
  EXPECT_TRUE(ShowsText(190, 5, GetParam().text, 215)) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Angles, AngleFieldTest,
                         ::testing::Values(AngleCase{Pi / 2, "90 R"}, AngleCase{3 * Pi / 4, "45 L"},
                                           AngleCase{0, " 0 R"}, AngleCase{Pi, " 0 L"},
                                           AngleCase{Pi / 4, "45 R"},
                                           AngleCase{Pi / 2 + 0.01, "89 L"}),
                         [](const auto& i) { return "Shows" + CamelName(i.param.text); });

// Straight up reads 90 R however the cannon got there: the fine and rough steps of the aiming
// keys leave the angle a hair on either side of a half turn's half, and the side shown must go
// by the degrees shown. The steps are summed as the keys add them, in the game's reals.
struct StepCase {
  const char* name;
  Real start;
  int fine;   // fine steps (1 degree, + to the left) before the rough ones
  int rough;  // rough steps (4 degrees)
};

TEST_F(TankDisplayTest, StraightUpReads90RHoweverItWasReached) {
  const Real pi = std::numbers::pi_v<Real>;
  // The step as a double constant made a real, and as a constant of the reals' own precision.
  const Real fineSteps[] = {static_cast<Real>(std::numbers::pi / 180), pi / 180};
  // The steps of each moving case add up to 45 degrees, for example 1 + 11 * 4, so all the cases
  // should end at the vertical apart from rounding error.
  const StepCase cases[] = {
      {"45 fine steps up from 45", pi / 4, 45, 0},
      {"45 fine steps down from 135", 3 * pi / 4, -45, 0},
      {"one fine and 11 rough steps up from 45", pi / 4, 1, 11},
      {"one fine and 11 rough steps down from 135", 3 * pi / 4, -1, -11},
      {"exactly a quarter turn", pi / 2, 0, 0},
  };
  for (const Real fine : fineSteps) {
    for (const StepCase& c : cases) {
      SCOPED_TRACE(c.name);
      Real angle = c.start;
      // Adding step by step matters: multiplying the step by the count would round once and miss
      // the error that builds up over the additions. The sign of the count gives the direction.
      for (int i = 0; i < std::abs(c.fine); ++i) angle += c.fine > 0 ? fine : -fine;
      for (int i = 0; i < std::abs(c.rough); ++i) angle += c.rough > 0 ? 4 * fine : -4 * fine;
      Player().Angle = angle;
      DrawStatusBar("Angle");
      EXPECT_TRUE(ShowsText(190, 5, "90 R", 215));
      // One fine step further either way leaves the vertical, to its own side.
      Player().Angle = angle + fine;
      DrawStatusBar("Angle");
      EXPECT_TRUE(ShowsText(190, 5, "89 L", 215));
      Player().Angle = angle - fine;
      DrawStatusBar("Angle");
      EXPECT_TRUE(ShowsText(190, 5, "89 R", 215));
    }
  }
}

// The field always takes nine characters, enough for "1000/1000", with shorter values padded on
// the left. Because ShowsText also rejects stray pixels of the text colour, leftovers of "
// 500/1000" would make the second check fail.
TEST_F(TankDisplayTest, PowerIsPaddedToNineCharacters) {
  DrawStatusBar("Power");
  EXPECT_TRUE(ShowsText(58, 5, " 500/1000", 215));
  Player().Power = 0;
  Player().MaxPower = 7;
  DrawStatusBar("Power");
  EXPECT_TRUE(ShowsText(58, 5, "      0/7", 215));  // the old digits are cleared
}

// The count is padded to two places and starts at W - 24; a count of -1 stands for unlimited.
TEST_F(TankDisplayTest, WeaponShowsNameAndCountWithUnlimitedAs99) {
  struct Case {
    int count;
    const char* text;
  };
  for (const Case c : {Case{-1, "99"}, Case{7, " 7"}, Case{42, "42"}}) {
    Player().Inventory[1].Count = static_cast<Int>(c.count);
    DrawStatusBar("Weapon");
    EXPECT_TRUE(ShowsText(W - 190, 5, "Pebble", 215));
    EXPECT_TRUE(ShowsText(W - 24, 5, c.text, 215)) << c.count;
  }
}

TEST_F(TankDisplayTest, FieldSelectorsRepaintOnlyTheirBox) {
  struct Case {
    const char* selector;
    int x1, y1, x2, y2;
  };
  // The boxes follow from 8-pixel glyphs: Power is 9 characters, 58 to 58 + 72 - 1 = 129, and
  // Angle is 4, 190 to 221. Rows 5 to 12 are one glyph high.
  for (const Case c : {Case{"Power", 58, 5, 129, 12}, Case{"Angle", 190, 5, 221, 12},
                       Case{"Weapon", W - 190, 5, W - 9, 12}}) {
    Fill(7);
    DrawStatusBar(c.selector);
    for (int y = 0; y <= H; ++y) {
      for (int x = 0; x <= W; ++x) {
        // Pixels inside the box are left to the tests of the single fields; here everything
        // outside must keep the fill colour.
        if (x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2) continue;
        ASSERT_EQ(GetPixel(x, y), 7) << c.selector << " at " << x << "," << y;
      }
    }
  }
}

// Selectors match exactly, including case, trailing spaces and the spelling "Guidiance" that the
// drawing code uses. Anything else is ignored without an error.
TEST_F(TankDisplayTest, OtherSelectorsDrawNothing) {
  for (const char* selector : {"all", "ALL", "Guidance", "Notguidiance", "Power ", ""}) {
    Fill(7);
    // This has to be a copy, since drawing changes the same pixel buffer.
    const std::vector<std::uint8_t> before = Screen().pixels;
    DrawStatusBar(selector);
    EXPECT_TRUE(Screen().pixels == before) << '"' << selector << '"';
  }
}

TEST_F(TankDisplayTest, WholeBarWithoutPicturesIsPlainWithBevelsLabelsAndValues) {
  Player().Armour = 250;
  Player().Parachutes = 3;
  DrawStatusBar("All");
  // Plain fill in both bars, light top-left and dark bottom-right edges.
  EXPECT_EQ(GetPixel(4, 1), 129);
  EXPECT_EQ(GetPixel(W - 3, 15), 129);
  EXPECT_EQ(GetPixel(4, H - 1), 129);
  EXPECT_EQ(GetPixel(W / 2, 0), 215);
  EXPECT_EQ(GetPixel(0, 8), 215);
  EXPECT_EQ(GetPixel(W / 2, 16), 86);
  EXPECT_EQ(GetPixel(W, 8), 86);
  EXPECT_EQ(GetPixel(W / 2, H - 16), 215);
  EXPECT_EQ(GetPixel(0, H - 8), 215);
  EXPECT_EQ(GetPixel(W / 2, H), 86);
  EXPECT_EQ(GetPixel(W, H - 8), 86);
  EXPECT_EQ(GetPixel(W / 2, 17), Sky);  // the playfield is left alone
  EXPECT_EQ(GetPixel(W / 2, H - 17), Sky);

  EXPECT_TRUE(ShowsText(8, 5, "Power:", 43));
  EXPECT_TRUE(ShowsText(140, 5, "Angle:", 43));
  EXPECT_TRUE(ShowsText(W - 248, 5, "Weapon:", 43));
  EXPECT_TRUE(ShowsText(8, H - 11, "Armour:", 43));
  EXPECT_TRUE(ShowsText(112, H - 11, "Parachutes:", 43));
  EXPECT_TRUE(ShowsText(224, H - 11, "Mag.Shield:", 43));
  EXPECT_TRUE(ShowsText(W - 132, H - 11, "Wind:", 43));

  EXPECT_TRUE(ShowsText(58, 5, " 500/1000", 215));
  EXPECT_TRUE(ShowsText(190, 5, "45 R", 215));
  EXPECT_TRUE(ShowsText(W - 190, 5, "Pebble", 215));
  EXPECT_TRUE(ShowsText(W - 24, 5, "99", 215));
  EXPECT_TRUE(ShowsText(66, H - 11, " 250", 215));
  EXPECT_TRUE(ShowsText(202, H - 11, "3", 215));
  // "Off" has the colour of the plain bar, so this passes only if the box behind the letters is
  // filled with something else.
  EXPECT_TRUE(ShowsText(314, H - 11, "Off", 129));
  // The sunken boxes: dark top-left, light bottom-right.
  EXPECT_EQ(GetPixel(57, 3), 86);
  EXPECT_EQ(GetPixel(130, 13), 215);
  EXPECT_EQ(GetPixel(W - 192, 3), 86);
  EXPECT_EQ(GetPixel(340, H - 3), 215);

  Player().MagShield = 1;
  DrawStatusBar("All");
  EXPECT_TRUE(ShowsText(314, H - 11, "On", 215));
}

TEST_F(TankDisplayTest, NameIsCentredAndOutlinedInBlackWhateverTheColour) {
  // n = 5: the name at W div 2 - 32, row 4; every pixel around its letters is black, so the name
  // reads on the bar's steel in any tank colour. (Player 8's grey is the plain bar's own colour,
  // which this reading cannot tell from the letters; the end-to-end test measures it on the
  // bar's picture.)
  for (const int colour : {5, 30, 180, 210, 28, 185, 215}) {
    Player().Color = static_cast<Int>(colour);
    DrawStatusBar("All");
    const int x0 = W / 2 - 32;
    // The lambda reduces the screen to 1 for the name's colour and 0 for the rest, so the text is
    // looked up in colour 1 whatever the tank colour is.
    EXPECT_TRUE(ShowsTextIn([&](int x, int y) { return GetPixel(x, y) == colour ? 1 : 0; }, x0, 4,
                            "Alice", 1))
        << colour;
    // Counts the pixels that touch a letter on any of their eight sides. The scan goes one pixel
    // beyond the 40 by 8 name box all round, to include the outline outside it.
    int ring = 0, notBlack = 0;
    for (int y = 3; y <= 12; ++y) {
      for (int x = x0 - 1; x <= x0 + 40; ++x) {
        if (GetPixel(x, y) == colour) continue;
        bool touches = false;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) touches = touches || GetPixel(x + dx, y + dy) == colour;
        }
        if (!touches) continue;
        ++ring;
        notBlack += GetPixel(x, y) != 0;
      }
    }
    // Guards against an empty ring, which would make the check for black pass without testing
    // anything.
    EXPECT_GT(ring, 40) << colour;
    EXPECT_EQ(notBlack, 0) << colour;
  }
}

struct WindCase {
  int wind;
  // Both ends are included; a first column greater than the last means that no bar is drawn, as
  // for wind 0.
  int firstFilled, lastFilled;  // columns from a, in row b + 3
  int endColour;
};

class WindGaugeTest : public TankDisplayTest, public ::testing::WithParamInterface<WindCase> {};

// The tick stands at a + 41 and the bar's far end at a + 41 + 2 * wind. Wind 3 fills columns 42 to
// 47; wind -20 fills 1 to 40, reaching the gauge's left end.
TEST_P(WindGaugeTest, BarGrowsTwoPixelsPerUnitFromTheCentre) {
  const WindCase c = GetParam();
  Wind = static_cast<Int>(c.wind);
  DrawStatusBar("All");
  const int a = W - 90, b = H - 11;
  for (int x = a; x <= a + 81; ++x) {
    const int v = GetPixel(x, b + 3);
    if (x == a + 41) {
      EXPECT_EQ(v, 215);  // the centre tick
    } else if (x >= a + c.firstFilled && x <= a + c.lastFilled) {
      // The far column has its own shade, light 89 on the left and dark 4 on the right, matching
      // the bar's light top and dark bottom edges.
      EXPECT_EQ(v, x == a + 41 + 2 * c.wind ? c.endColour : 5) << x - a;
    } else {
      EXPECT_EQ(v, 0) << x - a;
    }
  }
  for (int y = b + 1; y <= b + 6; ++y) EXPECT_EQ(GetPixel(a + 41, y), 215);
  // With no wind this column would be the tick itself, which has another colour.
  if (c.wind != 0) {
    const int inner = a + 41 + c.wind;      // halfway along the bar
    EXPECT_EQ(GetPixel(inner, b + 2), 89);  // light top edge
    EXPECT_EQ(GetPixel(inner, b + 5), 4);   // dark bottom edge
    EXPECT_EQ(GetPixel(inner, b + 1), 0);
    EXPECT_EQ(GetPixel(inner, b + 6), 0);
  }
  // The gauge's own bevel.
  EXPECT_EQ(GetPixel(a + 10, b + 7), 215);
  EXPECT_EQ(GetPixel(a + 82, b + 3), 215);
  EXPECT_EQ(GetPixel(a + 10, b), 86);
  EXPECT_EQ(GetPixel(a - 1, b + 3), 86);
}

INSTANTIATE_TEST_SUITE_P(Winds, WindGaugeTest,
                         ::testing::Values(WindCase{0, 1, 0, 0},  // nothing but the tick
                                           WindCase{-20, 1, 40, 89}, WindCase{20, 42, 81, 4},
                                           WindCase{-1, 39, 40, 89}, WindCase{3, 42, 47, 4}),
                         [](const auto& i) { return CaseNameOf("Wind", i.param.wind); });

// The gauge's level ends at column 443 + level, so a full 50 ends at 493 and column 494 stays
// black.
TEST_F(TankDisplayTest, GuidanceShowsAFullFuelGaugeAndGoesAgain) {
  DrawStatusBar("Guidiance");
  EXPECT_TRUE(ShowsText(354, H - 11, "Guid. Fuel:", 43));
  EXPECT_EQ(GetPixel(442, H - 11), 86);
  EXPECT_EQ(GetPixel(495, H - 4), 215);
  EXPECT_EQ(GetPixel(460, H - 8), 18);
  EXPECT_EQ(GetPixel(460, H - 9), 30);
  EXPECT_EQ(GetPixel(460, H - 6), 12);
  EXPECT_EQ(GetPixel(493, H - 8), 12);  // the end of a level of 50
  EXPECT_EQ(GetPixel(494, H - 8), 0);

  DrawStatusBar("NotGuidiance");
  // The strip is 142 by 13 pixels, the size of the guide bar picture. Its neighbours are still Sky
  // because this test never draws the whole bar.
  for (int y = H - 15; y <= H - 3; ++y) {
    for (int x = 354; x <= 495; ++x) ASSERT_EQ(GetPixel(x, y), 129) << x << "," << y;
  }
  EXPECT_EQ(GetPixel(353, H - 8), Sky);
  EXPECT_EQ(GetPixel(496, H - 8), Sky);
}

TEST_F(TankDisplayTest, FuelGaugeShrinksToAnEmptyBox) {
  DrawFuelGauge(10);
  EXPECT_EQ(GetPixel(450, H - 8), 18);
  EXPECT_EQ(GetPixel(453, H - 8), 12);
  EXPECT_EQ(GetPixel(454, H - 8), 0);
  // Level 0 must clear what level 10 left behind, and not even column 443, where the level begins,
  // keeps a colour.
  DrawFuelGauge(0);
  for (int y = H - 10; y <= H - 5; ++y) {
    for (int x = 443; x <= 494; ++x) ASSERT_EQ(GetPixel(x, y), 0) << x << "," << y;
  }
}

class StatusBarPictureTest : public TankDisplayTest {
 protected:
  // Pictures in one colour each, so the screen shows which was drawn.
  void WriteBar() {
    // The picture is 17 rows high like one bar, and 1280 wide, so on this 640-pixel screen just
    // part of it fits.
    dir.Write("Gfx/bar.pcx", image_bytes::PcxOf(1280, 17, [](int, int) { return 200; }));
  }
  void WriteGuideBar() {
    dir.Write("Gfx/guibar.pcx", image_bytes::PcxOf(142, 13, [](int, int) { return 201; }));
  }
};

TEST_F(StatusBarPictureTest, BarPictureFillsBothBars) {
  WriteBar();
  DrawStatusBar("All");
  EXPECT_EQ(GetPixel(4, 1), 200);
  EXPECT_EQ(GetPixel(W - 3, 15), 200);
  EXPECT_EQ(GetPixel(4, H - 1), 200);
  EXPECT_EQ(GetPixel(W / 2, 0), 215);  // the bevel goes over the picture
  EXPECT_EQ(GetPixel(W / 2, H), 86);
}

TEST_F(StatusBarPictureTest, GuideBarPictureOnlyTogetherWithTheBar) {
  WriteGuideBar();
  DrawStatusBar("NotGuidiance");
  EXPECT_EQ(GetPixel(400, H - 8), 129);  // without bar.pcx the strip is plain
  // The picture appears between two calls and the second must use it, so DrawStatusBar may not
  // remember that it was absent before.
  WriteBar();
  DrawStatusBar("NotGuidiance");
  EXPECT_EQ(GetPixel(354, H - 15), 201);
  EXPECT_EQ(GetPixel(495, H - 3), 201);
  EXPECT_EQ(GetPixel(496, H - 8), Sky);
  EXPECT_EQ(GetPixel(354, H - 2), Sky);
}

}  // namespace
