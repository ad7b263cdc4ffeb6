// Tanks, the turn marker, the playfield frame and the two status bars of the battlefield.
#include "battlefield/tanks.h"

#include <cmath>
#include <numbers>
#include <string>

#include "base/arithmetic.h"
#include "base/game_state.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/panels.h"
#include "screen/pcx.h"
#include "screen/timer.h"

namespace {

constexpr const char* BarPicture = "Gfx\\bar.pcx";
constexpr const char* GuideBarPicture = "Gfx\\guibar.pcx";

using Colour::Black;
using Colour::Dark;
using Colour::Label;
using Colour::Light;
using Colour::PlainFill;
using Colour::Sky;  // erasing draws in the sky colour
constexpr int OuterFrame = Colour::Cyan;
constexpr int InnerFrame = 14;
constexpr int WindFill = 5, WindDark = 4, WindLight = 89;
constexpr int FuelFill = 18, FuelDark = 12, FuelLight = 30;

int Ink(int colour) { return colour == Colour::Erase ? Sky : colour; }

PlayerRecord& Current() { return PlayerTable[CurrentPlayer]; }

void Clear(int x1, int y1, int x2, int y2) {
  SetFillStyle(SolidFill, Black);
  Bar(x1, y1, x2, y2);
}

void Write(int x, int y, int colour, std::string_view text) {
  SetColor(colour);
  OutTextXY(x, y, text);
}

// Count of an inventory slot as the bars and the weapon list show it: unlimited is 99.
std::string CountText(Int count) { return PadLeft(IntToText(count == -1 ? 99 : count), 2); }

// One status bar: the picture (or plain fill when it is missing) and its bevel.
void BarBackground(int top, int bottom) {
  const int w = GetMaxX();
  if (FileExists(BarPicture)) {
    DrawKeptPicture(BarPicture, 0, top, w, 16);
  } else {
    SolidBar(0, top, w, bottom, PlainFill);
  }
  RaisedEdges(0, top, w, bottom, Light, Dark);
}

// Where the barrel ends, 5 pixels from the turret at the tank's angle. Every living tank's cannon
// is drawn again after each step of a flight and of a tank's debris, and the angle only changes
// when its owner aims, so the end is kept per tank with the exact angle it was worked out for
// (the 80-bit sine and cosine are dear). A kept end is only used for the very same angle, so it
// is always what the sine and cosine would give.
struct CannonTip {
  int dx = 0, dy = 0;
};

CannonTip CannonTipAt(int player, Real angle) {
  struct Kept {
    Real angle = 0;
    CannonTip tip;
    bool valid = false;
  };
  static Kept kept[MaxPlayers + 1];
  Kept& k = kept[player];
  if (!k.valid || !(k.angle == angle)) {
    k.tip.dx = RoundHalfEven(5 * Cos(angle));
    k.tip.dy = RoundHalfEven(5 * Sin(angle));
    k.angle = angle;
    k.valid = true;
  }
  return k.tip;
}

void WindGauge() {
  const int a = GetMaxX() - 90;
  const int b = GetMaxY() - 11;
  Write(a - 42, b, Label, "Wind:");
  Clear(a, b + 1, a + 81, b + 6);
  SetColor(Light);
  Line(a - 1, b + 7, a + 82, b + 7);
  Line(a + 82, b + 7, a + 82, b);
  SetColor(Dark);
  Line(a - 1, b, a + 81, b);
  Line(a - 1, b, a - 1, b + 7);

  // Two pixels per unit of wind from the centre column, to the right for positive wind.
  const int centre = a + 41;
  const int e = centre + 2 * Wind;
  SetFillStyle(SolidFill, WindFill);
  Bar(e, b + 2, centre, b + 5);
  SetColor(WindDark);
  Line(e, b + 5, centre, b + 5);
  SetColor(Wind < 0 ? WindLight : WindDark);
  Line(e, b + 2, e, b + 5);
  SetColor(WindLight);
  Line(e, b + 2, centre, b + 2);
  SetColor(Light);
  Line(centre, b + 1, centre, b + 6);
}

void BottomValues() {
  const int h = GetMaxY();
  const PlayerRecord& p = Current();
  Clear(66, h - 11, 96, h - 5);
  Write(66, h - 11, Light, PadLeft(IntToText(p.Armour), 4));
  Clear(202, h - 11, 208, h - 5);
  Write(202, h - 11, Light, IntToText(p.Parachutes));
  Clear(314, h - 11, 338, h - 5);
  if (p.MagShield) {
    Write(314, h - 11, Light, "On");
  } else {
    Write(314, h - 11, PlainFill, "Off");
  }
}

void PlayerName() {
  const PlayerRecord& p = Current();
  const int n = static_cast<int>(p.Name.size());
  const int x = GetMaxX() / 2 - 4 * n;
  // No tank colour reads on the bar's steel by itself: a black outline stands between (5:1 at
  // the least), and covers where the shadow was.
  OutlinedText(x - 12, 4, p.Name.view(), p.Color, Black);
}

void PowerField() {
  const PlayerRecord& p = Current();
  Clear(58, 5, 128, 12);
  Write(58, 5, Light, PadLeft(IntToText(p.Power) + "/" + IntToText(p.MaxPower), 9));
}

void AngleField() {
  constexpr Real Pi = std::numbers::pi_v<Real>;
  const Real angle = Current().Angle;
  // The side goes by the degrees shown: a fine step too many may leave the angle a hair past
  // straight up, which still reads 90 R.
  const int degrees = RoundHalfEven(angle * 180 / Pi);
  std::string text;
  if (degrees <= 90) {
    text = IntToText(degrees) + " R";
  } else {
    text = IntToText(180 - degrees) + " L";
  }
  Clear(190, 5, 220, 12);
  Write(190, 5, Light, PadLeft(text, 4));
}

void WeaponField() {
  const int w = GetMaxX();
  const PlayerRecord& p = Current();
  Clear(w - 190, 5, w - 32, 12);
  if (CurrentWeapon >= 0 && CurrentWeapon <= MaxWeapons) {
    Write(w - 190, 5, Light, WeaponTable[CurrentWeapon].name.view());
  }
  Clear(w - 24, 5, w - 10, 12);
  if (p.SelectedSlot >= 0 && p.SelectedSlot <= MaxWeapons) {
    Write(w - 24, 5, Light, CountText(p.Inventory[p.SelectedSlot].Count));
  }
}

void WholeBar() {
  const int w = GetMaxX();
  const int h = GetMaxY();
  BarBackground(0, 16);
  BarBackground(h - 16, h);

  SunkenBox(57, 3, 130, 13);           // power
  SunkenBox(188, 3, 222, 13);          // angle
  SunkenBox(w - 26, 3, w - 8, 13);     // weapon count
  SunkenBox(w - 192, 3, w - 30, 13);   // weapon name
  SunkenBox(64, h - 13, 98, h - 3);    // armour
  SunkenBox(200, h - 13, 210, h - 3);  // parachutes
  SunkenBox(312, h - 13, 340, h - 3);  // shield

  Write(8, 5, Label, "Power:");
  Write(140, 5, Label, "Angle:");
  Write(w - 248, 5, Label, "Weapon:");
  Write(8, h - 11, Label, "Armour:");
  Write(112, h - 11, Label, "Parachutes:");
  Write(224, h - 11, Label, "Mag.Shield:");

  WindGauge();
  BottomValues();
  PlayerName();
  PowerField();
  AngleField();
  WeaponField();
}

}  // namespace

void DrawTankBody(int player, int colour) {
  const PlayerRecord& p = PlayerTable[player];
  const int c = Ink(colour);
  SetFillStyle(SolidFill, c);
  Bar(p.X - 3, p.Y - 2, p.X + 3, p.Y + 1);
  const int corner = c == Sky ? Sky : p.ShadeColor;
  PutPixel(p.X - 3, p.Y - 2, corner);
  PutPixel(p.X + 3, p.Y - 2, corner);
}

void DrawCannon(int player, int colour) {
  const PlayerRecord& p = PlayerTable[player];
  const int c = Ink(colour);
  SetColor(c);
  const CannonTip tip = CannonTipAt(player, p.Angle);
  Line(p.X, p.Y - 3, p.X + tip.dx, p.Y - 3 - tip.dy);
  if (!p.MagShield) return;
  const bool erasing = c == Sky;
  SetColor(erasing ? Sky : PlainFill);
  Line(p.X - 2, p.Y - 12, p.X + 2, p.Y - 12);
  Line(p.X - 2, p.Y - 12, p.X - 5, p.Y - 10);
  Line(p.X + 2, p.Y - 12, p.X + 5, p.Y - 10);
  SetColor(erasing ? Sky : Dark);
  Line(p.X - 1, p.Y - 10, p.X + 1, p.Y - 10);
  Line(p.X - 1, p.Y - 10, p.X - 4, p.Y - 9);
  Line(p.X + 1, p.Y - 10, p.X + 4, p.Y - 9);
}

void DrawMarker(int player, int colour) {
  const PlayerRecord& p = PlayerTable[player];
  SetColor(Ink(colour));
  Line(p.X - 2, p.Y - 16, p.X + 2, p.Y - 16);
  Line(p.X - 1, p.Y - 15, p.X + 1, p.Y - 15);
  PutPixel(p.X, p.Y - 14, Ink(colour));
}

void BlinkMarker(int player) {
  // Always ends with the marker shown in the player's colour.
  do {
    DrawMarker(player, Sky);
    Delay(50);
    DrawMarker(player, PlayerTable[player].Color);
    if (KeyPressed()) break;
    Delay(100);
  } while (!KeyPressed());
}

void DrawFrame() {
  const int w = GetMaxX();
  const int h = GetMaxY();
  SetColor(OuterFrame);
  Rectangle(0, 17, w, h - 17);
  SetColor(InnerFrame);
  Rectangle(1, 18, w - 1, h - 18);
}

void DrawStatusBar(std::string_view selector) {
  const int h = GetMaxY();
  if (selector == "All") {
    WholeBar();
  } else if (selector == "Power") {
    PowerField();
  } else if (selector == "Angle") {
    AngleField();
  } else if (selector == "Weapon") {
    WeaponField();
  } else if (selector == "Guidiance") {
    Write(354, h - 11, Label, "Guid. Fuel:");
    SunkenBox(442, h - 11, 495, h - 4);
    DrawFuelGauge(50);
  } else if (selector == "NotGuidiance") {
    // The fuel display is covered by the matching strip of the bar picture.
    if (FileExists(BarPicture) && FileExists(GuideBarPicture)) {
      DrawKeptPicture(GuideBarPicture, 354, h - 15, 141, 12);
    } else {
      SetFillStyle(SolidFill, PlainFill);
      Bar(354, h - 15, 495, h - 3);
    }
  }
}

void DrawFuelGauge(int level) {
  const int h = GetMaxY();
  Clear(443, h - 10, 494, h - 5);
  if (level <= 0) return;
  const int end = 443 + level;
  SetFillStyle(SolidFill, FuelFill);
  Bar(443, h - 9, end, h - 6);
  SetColor(FuelDark);
  Line(443, h - 6, end, h - 6);
  Line(end, h - 9, end, h - 6);
  SetColor(FuelLight);
  Line(443, h - 9, end, h - 9);
}
