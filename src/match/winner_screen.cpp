// The end of a match: the winner and three awards in four panels round the centre of the screen,
// with fireworks going off around them until a key is pressed.
#include "match/winner_screen.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "base/arithmetic.h"
#include "base/rect.h"
#include "base/seats.h"
#include "match/game_setup.h"
#include "screen/dac.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/palette.h"
#include "screen/panels.h"
#include "screen/random.h"
#include "screen/timer.h"

namespace {

// The setup screen's tank colours (TankColors) have their copies in the award palette at 71 ... 78.
constexpr int TitleColor = 79;  // the game's Colour::Label, copied
constexpr int ValueColor = 77;  // the game's Colour::Light (player 7's copy)
constexpr int Background = 80;  // black, for erasing sparks
constexpr int RampShades = 10;
constexpr int Hues = 7;

// Which of red, green and blue each fireworks ramp lights.
constexpr bool HueMask[Hues][3] = {
    {true, false, false}, {false, true, false}, {false, false, true}, {true, true, false},
    {true, true, true},   {true, false, true},  {false, true, true},
};

constexpr const char* AwardTitle[AwardCount] = {"The Winner", "The Gorvex Award",
                                                "The Assassin Award", "The Sniper Award"};

constexpr int Rockets = 15;
constexpr int Sparks = 8;
constexpr int FrameMs = 5;
constexpr int PanelCount = AwardCount + 1;  // the title panel and the four awards

struct Spark {
  Real x, y, vx, vy;
  int hue;    // first entry of its ramp
  int color;  // current entry of the ramp
  Real life;
  bool dead;
};

struct Rocket {
  bool burst;
  int style;  // 0 ... 3: how many rings round each spark; 3 also gives every spark its own hue
  Spark spark[Sparks + 1];
};

Rocket rockets[Rockets + 1];
Rect panels[PanelCount];

Real AwardValue(int award, const StatsRecord& s) {
  switch (award) {
    case 0: return s.RankPoints;
    case 1: return s.DamageGiven;
    case 2: return s.Frags;
    default: return s.Shots == 0 ? 0 : 100.0_r * (s.Shots - s.Misses) / s.Shots;
  }
}

// The copy of a player's colour in the award palette; a colour not in the list shows as white.
int NameColor(int color) {
  for (int i = 1; i <= MaxPlayers; ++i)
    if (TankColors[i] == color) return 70 + i;
  return ValueColor;
}

void WriteAwardPalette() {
  std::uint8_t tank[MaxPlayers + 1][3] = {};
  for (int i = 1; i <= MaxPlayers; ++i)
    GetDacEntry(TankColors[i], tank[i][0], tank[i][1], tank[i][2]);
  std::uint8_t label[3];
  GetDacEntry(Colour::Label, label[0], label[1], label[2]);

  for (int p = 0; p < Hues; ++p) {
    for (int j = 1; j <= RampShades; ++j) {
      // j = 1 is the brightest shade: 63, 57, 50, ... 6.
      const auto level = static_cast<std::uint8_t>(RoundHalfEven((11 - j) * 6.3_r));
      std::uint8_t c[3];
      for (int k = 0; k < 3; ++k) c[k] = HueMask[p][k] ? level : 0;
      SetDacEntry(10 * p + j, c[0], c[1], c[2]);
    }
  }
  for (int i = 1; i <= MaxPlayers; ++i) SetDacEntry(70 + i, tank[i][0], tank[i][1], tank[i][2]);
  SetDacEntry(TitleColor, label[0], label[1], label[2]);
  SetDacEntry(Background, 0, 0, 0);
}

void CentredOnScreen(int y, std::string_view text) {
  OutTextXY(GetMaxX() / 2 - TextWidth(text) / 2, y, text);
}

void DrawAwardPanel(const Rect& r, int award, const AwardResult& result) {
  DrawPanel(r.x1, r.y1, r.x2, r.y2);
  SunkenBox(r.x1 + 8, r.y1 + 18, r.x2 - 8, r.y2 - 8);
  SetColor(TitleColor);
  CentredOnScreen(r.y1 + 6, AwardTitle[award]);
  SetColor(ValueColor);
  OutTextXY(r.x1 + 10, r.y1 + 22, AwardValueLine(award, result.Best));
  for (int k = 1; k <= result.Count; ++k) {
    const PlayerRecord& pl = PlayerTable[result.Winner[k]];
    SetColor(NameColor(pl.Color));
    OutTextXY(r.x1 + 12, r.y1 + 24 + 10 * k, pl.Name.view());
  }
}

// ---- Fireworks ----

Real Radians(int degrees) { return degrees * std::numbers::pi_v<Real> / 180; }

int NewHue() { return 10 * Random(Hues) + 1; }

void Launch(Rocket& rocket) {
  const int w = GetMaxX(), h = GetMaxY();
  const Real x0 = RoundHalfEven(0.45_r * w) + Random(w / 10);
  const Real y0 = h;
  const Real s = h / 2000.0_r + 0.2_r;
  const int a = Random(90) + 45;
  const int b = Random(90) + 45;
  const Real vx = 10 * s * Cos(Radians(a));
  const Real vy = -10 * s * Sin(Radians(b));
  int hue = NewHue();
  rocket.style = Random(4);
  for (int i = 1; i <= Sparks; ++i) {
    if (rocket.style == 3) hue = NewHue();
    rocket.spark[i] = Spark{x0, y0, vx, vy, hue, hue, 10, false};
  }
  rocket.burst = false;
}

void Step(Rocket& rocket) {
  const int w = GetMaxX(), h = GetMaxY();
  if (!rocket.burst && RoundHalfEven(rocket.spark[1].vy) == 0) {
    // The top of the climb: the sparks fly apart.
    for (int i = 1; i <= Sparks; ++i) {
      Spark& s = rocket.spark[i];
      if (s.dead) continue;
      const int a = Random(360);
      const int b = Random(360);
      s.vx = 1.5_r * Cos(Radians(a));
      s.vy = 1.5_r * Sin(Radians(b));
    }
    rocket.burst = true;
  } else if (rocket.burst) {
    for (int i = 1; i <= Sparks; ++i) {
      Spark& s = rocket.spark[i];
      if (s.dead) continue;
      s.life -= 0.025_r + Random(250) / 1000.0_r;
      s.color = s.hue + 10 - RoundHalfEven(s.life + 0.5);
      if (s.life < 1) s.dead = true;
    }
  }
  bool onScreen = false;
  for (int i = 1; i <= Sparks; ++i) {
    Spark& s = rocket.spark[i];
    if (s.dead) continue;
    s.x += s.vx / 1.5_r;
    s.vy += 0.02_r;
    s.y += s.vy / 1.5_r;
    if (s.x > 0 && s.x < w && s.y > 0 && s.y < h) onScreen = true;
  }
  if (!onScreen) Launch(rocket);
}

// Sparks over a panel, or within 3 pixels of one, are left alone so that the panels stay whole.
bool OverPanel(int x, int y) {
  for (const Rect& r : panels)
    if (x > r.x1 - 3 && x < r.x2 + 3 && y > r.y1 - 3 && y < r.y2 + 3) return true;
  return false;
}

void Cross(int x, int y, int reach, int color) {
  PutPixel(x - reach, y, color);
  PutPixel(x + reach, y, color);
  PutPixel(x, y - reach, color);
  PutPixel(x, y + reach, color);
}

void Diagonals(int x, int y, int color) {
  PutPixel(x - 1, y - 1, color);
  PutPixel(x + 1, y - 1, color);
  PutPixel(x - 1, y + 1, color);
  PutPixel(x + 1, y + 1, color);
}

void Erase(const Rocket& rocket) {
  for (int i = 1; i <= Sparks; ++i) {
    const Spark& s = rocket.spark[i];
    const int px = RoundHalfEven(s.x), py = RoundHalfEven(s.y);
    if (s.dead || OverPanel(px, py)) continue;
    PutPixel(px, py, Background);
    Cross(px, py, 1, Background);
    Diagonals(px, py, Background);
    Cross(px, py, 2, Background);
  }
}

void Draw(const Rocket& rocket) {
  for (int i = 1; i <= Sparks; ++i) {
    const Spark& s = rocket.spark[i];
    const int px = RoundHalfEven(s.x), py = RoundHalfEven(s.y);
    if (s.dead || OverPanel(px, py)) continue;
    // Rising: a bright white head in a black halo. Burst: the ramp darkens towards the rim.
    int c1 = 41, c2 = 0, c3 = 0;
    if (rocket.burst) {
      const int l = RoundHalfEven(s.life + 0.5);
      c1 = s.color;
      c2 = RoundHalfEven(s.hue + 10 - l / 2.0);
      c3 = RoundHalfEven(s.hue + 10 - l / 3.0);
    }
    PutPixel(px, py, c1);
    Cross(px, py, 1, c2);
    if (rocket.style >= 1) Diagonals(px, py, c3);
    if (rocket.style >= 2) {
      PutPixel(px, py, c1);
      Cross(px, py, 2, c2);
    }
  }
}

void RunFireworks() {
  for (int r = 1; r <= Rockets; ++r) Launch(rockets[r]);
  LastKey = 0;
  while (LastKey == 0) {
    for (int r = 1; r <= Rockets; ++r) {
      Erase(rockets[r]);
      Step(rockets[r]);
      Draw(rockets[r]);
    }
    Delay(FrameMs);
    // An extended key's 0 keeps the fireworks going one frame longer; its scan code ends them.
    if (KeyPressed()) LastKey = ReadKey();
  }
}

}  // namespace

std::string AwardValueLine(int award, Real best) {
  const std::string n = IntToText(RoundHalfEven(best));
  switch (award) {
    case 0: return "With a total of " + n + " points:";
    case 1: return "With a total of " + n + " damage:";
    case 2: return "With a total of " + n + " frags:";
    default: return "With a hit percentage of " + n + "%:";
  }
}

void FindAwardWinners(int award, AwardResult& result) {
  result.Count = 0;
  result.Best = -1000;
  for (int i = 1; i <= Players; ++i) {
    const Real v = AwardValue(award, PlayerTable[i].MatchStats);
    if (v == result.Best) {
      ++result.Count;
      result.Winner[result.Count] = static_cast<Int>(i);
    }
    if (v > result.Best) {
      result.Best = v;
      result.Count = 1;
      result.Winner[1] = static_cast<Int>(i);
    }
  }
}

void ShowWinnerScreen() {
  ClearViewPort();
  LoadPalette("Gfx\\game.pal");
  WriteAwardPalette();
  HidePalette(FadePalette);

  AwardResult award[AwardCount];
  for (int a = 0; a < AwardCount; ++a) FindAwardWinners(a, award[a]);

  // Two panels above the centre, two below, each 10 pixels taller per listed name.
  const int cx = GetMaxX() / 2, cy = GetMaxY() / 2;
  auto height = [&](int a) { return 10 * award[a].Count + 44; };
  Rect r[AwardCount];
  r[1] = {cx - 150, cy - 5 - height(1), cx + 150, cy - 5};
  r[0] = {cx - 150, r[1].y1 - 10 - height(0), cx + 150, r[1].y1 - 10};
  r[2] = {cx - 150, cy + 5, cx + 150, cy + 5 + height(2)};
  r[3] = {cx - 150, r[2].y2 + 10, cx + 150, r[2].y2 + 10 + height(3)};

  panels[0] = {cx - 205, 6, cx + 205, 24};
  for (int a = 0; a < AwardCount; ++a) panels[a + 1] = r[a];

  DrawPanel(panels[0].x1, panels[0].y1, panels[0].x2, panels[0].y2);
  SetColor(TitleColor);
  CentredOnScreen(12, "T H E   W I N N E R   A N D   T H E   A W A R D S");
  for (int a = 0; a < AwardCount; ++a) DrawAwardPanel(r[a], a, award[a]);

  FadeIn(1, FadePalette);
  RunFireworks();
  LastKey = 0;
}
