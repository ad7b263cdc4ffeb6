/*
 * Shows the game's settings as a table of rows and lets the arrow keys change them until Enter or
 * Esc. BuildOptionTable copies the settings into OptionTable, StepValue changes that copy alone,
 * and DrawRows paints it again after a key. Only ApplyOptions writes the rows back, so Esc has
 * nothing to undo. DrawRows also brings row 2 into line with row 1, and ApplyOptions relies on
 * that redraw having run.
 */
#include "options/options_screen.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "base/rect.h"
#include "base/settings.h"
#include "data/settings_file.h"
#include "options/video_mode.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/palette.h"
#include "screen/panels.h"
#include "screen/pcx.h"

OptionRow OptionTable[OptionRows + 1];

namespace {

struct Layout : Rect {
  int cx, cy;  // the screen's middle
};

// A panel of 360 by 352 around the middle. On a 640x480 screen cx is 319, so it reaches from 139
// to 499 across.
Layout PanelLayout() {
  Layout l{};
  l.cx = GetMaxX() / 2;
  l.cy = GetMaxY() / 2;
  l.x1 = l.cx - 180;
  l.y1 = l.cy - 176;
  l.x2 = l.x1 + 360;
  l.y2 = l.y1 + 352;
  return l;
}

// Rows 9-10 and 11-13 sit one and two slots further down, below their section headers.
int SlotOf(int row) { return row <= 8 ? row : (row <= 10 ? row + 1 : row + 2); }

// Clears the whole row first, its texts included, so SetTexts has to come after it.
void SetRow(int row, const char* label, int value, int min, int max) {
  OptionRow& r = OptionTable[row];
  r = OptionRow{};
  r.Label = label;
  r.Min = static_cast<Int>(min);
  r.Max = static_cast<Int>(max);
  r.Value = static_cast<Int>(Clamp(value, min, max));
}

// The rows that each offer one setting, counted in its steps (Comment delay 0 ... 20 for 0 ...
// 2000 ms); the other three rows are built by hand.
struct SettingRow {
  int row;
  const char* label;
  const Setting& setting;
};
const SettingRow SettingRows[] = {
    {1, "Start order", SettingOf(StartOrder)},
    {3, "Economy", SettingOf(Economy)},
    {4, "Wind", SettingOf(NoWind)},
    {6, "Fast shot", SettingOf(FastShot)},
    {7, "Comment delay", SettingOf(CommentDelay)},
    {8, "\"Pass turn\" button", SettingOf(PBut)},
    {9, "Land Complexity", SettingOf(LandComplex)},
    {10, "Land Smoothness", SettingOf(LandSmooth)},
    {11, "Sound", SettingOf(SoundOn)},
    {12, "Fading screens", SettingOf(Fading)},
};

// The first text goes to the row's Min, not to 0, because ValueText is indexed by the value
// itself: row 13 starts at Mode640x480.
void SetTexts(int row, std::initializer_list<const char*> texts) {
  int v = OptionTable[row].Min;
  for (const char* t : texts) OptionTable[row].ValueText[v++] = t;
}

// The small triangle beside a value: four vertical lines of 1, 3, 5 and 7 pixels, the shortest
// at the tip; 'behind' is the direction from the tip towards the value text.
void Arrow(int tipX, int cy, int behind) {
  for (int i = 0; i < 4; ++i) Line(tipX + behind * i, cy - i, tipX + behind * i, cy + i);
}

void DrawRows(const Layout& l, int selected) {
  for (int row = 1; row <= OptionRows; ++row) {
    // Slots are 20 pixels apart. Row 9 sits in slot 10, so its bar starts 224 below the panel's
    // top and slot 9, at 204, stays free for the "Land generator" header.
    const int top = l.y1 + 20 * SlotOf(row);
    SetFillStyle(SolidFill, row == selected ? Colour::Selection : Colour::Black);
    Bar(l.x1 + 12, top + 24, l.x2 - 12, top + 36);

    int color = Colour::Light;
    // While row 1 decides the order by itself, row 2 is drawn dark and its value is overwritten in
    // the table, not just on the screen. When row 1 moves away again, row 2 keeps the value it
    // took last.
    if (row == 2 && SecondRowFollowsFirst()) {
      color = Colour::Dark;
      FollowFirstRow();
    }
    const OptionRow& r = OptionTable[row];
    std::string_view label = r.Label.view();
    // A value outside 0 ... 20 has no entry in ValueText, so it is drawn as an empty text.
    std::string_view value =
        r.Value >= 0 && r.Value <= 20 ? r.ValueText[r.Value].view() : std::string_view{};

    SetColor(Colour::Black);
    OutTextXY(l.x1 + 32, top + 28, label);
    SetColor(color);
    OutTextXY(l.x1 + 30, top + 26, label);
    SetColor(Colour::Black);
    CenteredText(l.x1 + 262, top + 28, value);
    SetColor(color);
    CenteredText(l.x1 + 260, top + 26, value);

    const int ay = top + 30;
    SetColor(Colour::Black);
    Arrow(l.x1 + 192 + 2, ay + 2, +1);
    Arrow(l.x1 + 326 + 2, ay + 2, -1);
    SetColor(color);
    Arrow(l.x1 + 192, ay, +1);
    Arrow(l.x1 + 326, ay, -1);
  }
}

void DrawScreen(const Layout& l) {
  DrawPanel(l.x1, l.y1, l.x2, l.y2);
  SetColor(Colour::Label);
  CenteredText(l.cx, l.y1 + 6, "O P T I O N S");
  SunkenBox(l.x1 + 8, l.y1 + 18, l.x2 - 8, l.y2 - 8);

  struct Header {
    const char* title;
    int dy;
  };
  for (Header h :
       {Header{"Gameplay", 24}, Header{"Land generator", 204}, Header{"Audio/Video", 264}}) {
    const int y = l.y1 + h.dy;
    SetFillStyle(SolidFill, Colour::DarkBlue);
    Bar(l.x1 + 12, y, l.x2 - 12, y + 12);
    SetColor(Colour::Light);
    CenteredText(l.cx, y + 2, h.title);
  }

  DrawPanel(l.x1, l.y2 + 5, l.x2, l.y2 + 21);
  SetColor(Colour::Label);
  CenteredText(l.cx, l.y2 + 9, "Press Enter to apply settings, ESC to cancel");
}

}  // namespace

void BuildOptionTable() {
  for (const SettingRow& r : SettingRows) {
    const Setting& s = r.setting;
    // The division drops what lies between two steps: with a step of 100, a setting of 250 becomes
    // 2, and Enter then writes 200.
    SetRow(r.row, r.label, s.Value() / s.step, s.low / s.step, s.high / s.step);
  }
  SetRow(2, "1.Round start order", FStartOrder ? 0 : 1, 0, 1);
  SetRow(5, "Tracers", (Tracers ? 1 : 0) + (TraceColAsTank ? 1 : 0), 0, 2);
  // The largest mode's number does not follow on from the others, so the row shows it as 5 to keep
  // its values without a gap; ChangeVideoMode turns 5 back into the mode.
  SetRow(13, "Video Resolution", Resolution == Mode1280x1024 ? 5 : Resolution, Mode640x480, 5);

  SetTexts(1, {"Losers first", "Winners first", "Random", "By Playernumber"});
  SetTexts(2, {"Random", "By Playernumber"});
  SetTexts(3, {"Poor", "Normal", "Rich", "Wealth"});
  // The row holds NoWind, so 0 means that there is wind and the texts run from "On" to "Off".
  SetTexts(4, {"On", "Off"});
  SetTexts(5, {"Off", "Gray", "Tank color"});
  SetTexts(6, {"Off", "On"});
  OptionTable[7].ValueText[0] = "Off";
  const int delayStep = SettingOf(CommentDelay).step;  // ms
  for (int i = 1; i <= OptionTable[7].Max; ++i) {
    OptionTable[7].ValueText[i] = RealToText(i * delayStep / 1000.0, 0, 1) + " sec.";
  }
  SetTexts(8, {"On", "Off"});
  for (int i = 1; i <= OptionTable[9].Max; ++i) {
    OptionTable[9].ValueText[i] = IntToText(i * SettingOf(LandComplex).step) + " segments";
  }
  SetTexts(10, {"Alpine", "Mountainous", "Hilly", "Dunes"});
  SetTexts(11, {"Off", "On"});
  SetTexts(12, {"Off", "On"});
  SetTexts(13, {"640x480", "800x600", "1024x768", "1280x1024"});
}

bool SecondRowFollowsFirst() { return OptionTable[1].Value == 3 || OptionTable[1].Value == 4; }

// With row 1 at 4, row 2 gets 1, which is "By Playernumber" in both.
void FollowFirstRow() { OptionTable[2].Value = static_cast<Int>(OptionTable[1].Value - 3); }

// Goes round at both ends, and passes over row 2 while it follows row 1, so that the selection
// does not land on a row the next redraw would set back.
int MoveSelection(int row, bool up) {
  if (up) {
    if (row == 1) return OptionRows;
    if (row == 3 && SecondRowFollowsFirst()) return 1;
    return row - 1;
  }
  if (row == OptionRows) return 1;
  if (row == 1 && SecondRowFollowsFirst()) return 3;
  return row + 1;
}

// Steps past either end of the range come out at the other end.
void StepValue(int row, bool right) {
  OptionRow& r = OptionTable[row];
  if (right) {
    r.Value = r.Value >= r.Max ? r.Min : static_cast<Int>(r.Value + 1);
  } else {
    r.Value = r.Value <= r.Min ? r.Max : static_cast<Int>(r.Value - 1);
  }
}

void ApplyOptions() {
  auto value = [](int row) { return OptionTable[row].Value; };
  for (const SettingRow& r : SettingRows) {
    r.setting.Set(static_cast<std::int16_t>(value(r.row) * r.setting.step));
  }
  FStartOrder = value(2) == 0;
  Tracers = value(5) >= 1;
  TraceColAsTank = value(5) == 2;
  // The mode comes before the file: the player may turn it down, and ChangeVideoMode then puts the
  // old Resolution back, so what SaveSettings finds is the mode that was kept.
  ChangeVideoMode(value(13));
  SaveSettings();
}

void RunOptions() {
  FadeOut(1);
  ClearViewPort();
  LoadPalette("Gfx\\game.pal");
  HidePalette(FadePalette);
  Layout l = PanelLayout();
  if (FileExists("Gfx\\frame.pcx")) {
    // The picture's top part fills both halves of the background.
    DrawPicture("Gfx\\frame.pcx", l.cx - 318, l.cy - 235, 636, 235);
    DrawPicture("Gfx\\frame.pcx", l.cx - 318, l.cy, 636, 235);
  }
  BuildOptionTable();
  DrawScreen(l);
  int selected = 1;
  DrawRows(l, selected);
  FadeIn(1, FadePalette);

  for (;;) {
    LastKey = ReadKey();
    if (LastKey == KeyEnter) {
      ApplyOptions();
      break;
    }
    if (LastKey == KeyEsc) break;
    switch (LastKey) {
      case ScanUp: selected = MoveSelection(selected, true); break;
      case ScanDown: selected = MoveSelection(selected, false); break;
      case ScanLeft: StepValue(selected, false); break;
      case ScanRight: StepValue(selected, true); break;
      default: break;
    }
    DrawRows(l, selected);
  }
  FadeOut(1);
}
