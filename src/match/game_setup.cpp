// The setup screen before every match: three adjustable rows, then every player types a name.
#include "match/game_setup.h"

#include <string>
#include <string_view>

#include "base/rect.h"
#include "base/seats.h"
#include "base/settings.h"
#include "replay/replay_session.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/palette.h"
#include "screen/panels.h"
#include "screen/pcx.h"

SetupRow SetupTable[SetupRows + 1];
bool SetupKeysOn = true;
bool NetworkAsked = false;
bool ReplaysAsked = false;

namespace {

constexpr std::size_t NameLength = 18;

constexpr const char* FramePicture = "Gfx\\frame.pcx";

constexpr std::string_view WinConditNames[7] = {
    "", "Survival", "Most Hits", "Most Frags", "Most Damage", "Best Dam/Shot", "Most Headshots"};

using Layout = Rect;

Layout PanelLayout() {
  Layout l{};
  l.x1 = GetMaxX() / 2 - 180;
  l.y1 = GetMaxY() / 2 - 55;
  l.x2 = l.x1 + 360;
  l.y2 = l.y1 + 110;
  return l;
}

// The top part of the frame picture fills both halves of the background.
void DrawBackground() {
  if (!FileExists(FramePicture)) return;
  const int cx = GetMaxX() / 2, cy = GetMaxY() / 2;
  DrawPicture(FramePicture, cx - 318, cy - 235, 636, 235);
  DrawPicture(FramePicture, cx - 318, cy, 636, 235);
}

void SetRow(int row, std::string_view label, Int value, Int min, Int max) {
  SetupRow& r = SetupTable[row];
  r.Label = label;
  r.Value = value;
  r.Min = min;
  r.Max = max;
}

// A value outside its row's range is shown as it is; the win condition has no name then.
std::string ValueText(int row) {
  const Int v = SetupTable[row].Value;
  if (row != 3) return IntToText(v);
  const bool named = v >= PointsSurvival && v <= PointsMostHeadshots;
  return named ? std::string(WinConditNames[v]) : std::string();
}

// Four vertical lines, the longest (7 pixels) towards the value; 'out' is +1 for the right head.
void ArrowHeads(int x1, int top, int shift) {
  for (int n = 4; n >= 1; --n) {
    Line(x1 + 196 - n + shift, top + 24 - n + shift, x1 + 196 - n + shift, top + 16 + n + shift);
    Line(x1 + 322 + n + shift, top + 24 - n + shift, x1 + 322 + n + shift, top + 16 + n + shift);
  }
}

void DrawRows(const Layout& l, int selected) {
  for (int i = 1; i <= SetupRows; ++i) {
    const int top = l.y1 + 20 * i;
    SetFillStyle(SolidFill, i == selected ? Colour::Selection : Colour::Black);
    Bar(l.x1 + 12, top + 14, l.x2 - 12, top + 26);

    const std::string_view label = SetupTable[i].Label.view();
    SetColor(Colour::Black);
    OutTextXY(l.x1 + 32, top + 18, label);
    SetColor(Colour::Light);
    OutTextXY(l.x1 + 30, top + 16, label);

    const std::string value = ValueText(i);
    const int w = TextWidth(value);
    SetColor(Colour::Black);
    OutTextXY(l.x1 + 262 - w / 2, top + 18, value);
    SetColor(Colour::Light);
    OutTextXY(l.x1 + 260 - w / 2, top + 16, value);

    SetColor(Colour::Black);
    ArrowHeads(l.x1, top, 2);
    SetColor(Colour::Light);
    ArrowHeads(l.x1, top, 0);
  }
}

void DrawScreen(const Layout& l) {
  const int cx = GetMaxX() / 2;
  DrawPanel(l.x1, l.y1, l.x2, l.y2);

  SetFillStyle(SolidFill, Colour::Label);
  Bar(l.x1 + 2, l.y2 + 7, l.x2 + 2, l.y2 + 23);
  DrawPanel(l.x1, l.y2 + 5, l.x2, l.y2 + 21);
  SetColor(Colour::Label);
  const std::string_view prompt = "Press Enter to start game or Esc to cancel.";
  OutTextXY(cx - TextWidth(prompt) / 2, l.y2 + 9, prompt);

  const std::string_view title = "G A M E   S E T U P";
  OutTextXY(cx - TextWidth(title) / 2, l.y1 + 6, title);
  SunkenBox(l.x1 + 8, l.y1 + 18, l.x2 - 8, l.y2 - 8);

  // Under the prompt, as its strip lies under the panel: the keys that lead to a match across
  // machines and to the recorded matches (none while such a match sets up, nor in a replay).
  if (SetupKeysOn && !PlaybackRunning()) {
    const std::string_view hint = "N: network game   R: recordings";
    SolidBar(l.x1 + 2, l.y2 + 29, l.x2 + 2, l.y2 + 45, Colour::Label);
    DrawPanel(l.x1, l.y2 + 27, l.x2, l.y2 + 43);
    SetColor(Colour::Label);
    OutTextXY(cx - TextWidth(hint) / 2, l.y2 + 31, hint);
  }
}

void Step(SetupRow& r, bool right) {
  if (right) {
    r.Value = r.Value < r.Max ? static_cast<Int>(r.Value + 1) : r.Min;
  } else {
    r.Value = r.Value > r.Min ? static_cast<Int>(r.Value - 1) : r.Max;
  }
}

}  // namespace

bool NameCharacter(std::uint8_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case ' ':
    case '.':
    case 134:  // å
    case 143:  // Å
    case 145:  // æ
    case 146:  // Æ
    case 155:  // ø
    case 157:  // Ø
      return true;
    default: return false;
  }
}

bool GameSetupScreen() {
  LoadPalette("Gfx\\game.pal");
  HidePalette(FadePalette);
  DrawBackground();

  SetRow(1, "Number of Players", Players, SettingOf(Players).low, SettingOf(Players).high);
  SetRow(2, "Number of Rounds", Rounds, SettingOf(Rounds).low, SettingOf(Rounds).high);
  SetRow(3, "Points given for", WinCondit, SettingOf(WinCondit).low, SettingOf(WinCondit).high);
  int selected = 1;

  const Layout l = PanelLayout();
  DrawScreen(l);
  DrawRows(l, selected);
  FadeIn(1, FadePalette);

  for (;;) {
    DrawRows(l, selected);
    LastKey = ReadKey();
    if (LastKey == KeyEnter || LastKey == KeyEsc) break;
    // Never in a replay: a recording from before these keys may hold one, which did nothing.
    const bool more = SetupKeysOn && !PlaybackRunning();
    if ((LastKey == 'n' || LastKey == 'N' || LastKey == 'r' || LastKey == 'R') && more) {
      (LastKey == 'n' || LastKey == 'N' ? NetworkAsked : ReplaysAsked) = true;
      LastKey = KeyEsc;
      break;
    }
    switch (LastKey) {
      case ScanUp: selected = selected == 1 ? SetupRows : selected - 1; break;
      case ScanDown: selected = selected == SetupRows ? 1 : selected + 1; break;
      case ScanLeft: Step(SetupTable[selected], false); break;
      case ScanRight: Step(SetupTable[selected], true); break;
      default: break;
    }
  }

  const bool start = LastKey == KeyEnter;
  if (start) {
    // A hand-edited settings file may hold more players than there are records; the match
    // never gets more than the table holds.
    Players = SetupTable[1].Value < MaxPlayers ? SetupTable[1].Value : Int{MaxPlayers};
    Rounds = SetupTable[2].Value;
    WinCondit = SetupTable[3].Value;
    EnterPlayerNames();
  }
  LastKey = 0;
  FadeOut(1);
  ClearViewPort();
  return start;
}

namespace {
int namingSeat = 0;
int NamingSeat() { return namingSeat; }

constexpr std::string_view TabHint = "Tab: computer player";

// The name box of one player: 182 pixels wide, or 330 with the seat's kind beside the caption
// once Tab has been pressed in this run.
using NameBox = Rect;

NameBox NameBoxLayout() {
  NameBox b{};
  const int half = SeatsShown ? 165 : 91;
  b.x1 = GetMaxX() / 2 - half;
  b.y1 = GetMaxY() / 2 - 16;
  b.x2 = b.x1 + 2 * half;
  b.y2 = b.y1 + 32;
  return b;
}

void DrawNameBox(const NameBox& b, int player, const PlayerRecord& p) {
  DrawPanel(b.x1, b.y1, b.x2, b.y2);
  const std::string caption = "Name for Player " + IntToText(player);
  // In the tank's colour, which the panel's steel would swallow without the black outline.
  OutlinedText(b.x1 + 3, b.y1 + 3, caption, p.Color, Colour::Black);
  if (SeatsShown) {
    const std::string_view kind = SeatLabel(SeatTable[player]);
    const int x = b.x2 - 4 - TextWidth(kind);
    SetColor(Colour::Label);
    OutTextXY(x + 1, b.y1 + 4, kind);
    SetColor(Colour::Light);
    OutTextXY(x, b.y1 + 3, kind);
  }
  SunkenBox(b.x1 + 4, b.y1 + 14, b.x2 - 4, b.y2 - 4);
  // Under the box, as the setup screen's prompt lies under its panel: how a seat becomes the
  // computer's.
  SolidBar(b.x1 + 2, b.y2 + 7, b.x2 + 2, b.y2 + 23, Colour::Label);
  DrawPanel(b.x1, b.y2 + 5, b.x2, b.y2 + 21);
  SetColor(Colour::Label);
  CenteredText((b.x1 + b.x2) / 2 + 1, b.y2 + 9, TabHint);
}

}  // namespace

void EnterPlayerNames() {
  const KeyMomentScope naming(KeyMoment::Naming, NamingSeat);
  DrawBackground();

  // A hand-edited settings file may hold more players than there are records.
  const int players = Players < MaxPlayers ? Players : MaxPlayers;
  for (int i = 1; i <= players; ++i) {
    PlayerRecord& p = PlayerTable[i];
    namingSeat = i;
    p.Color = TankColors[i];
    p.ShadeColor = TankShadeColors[i];
    NameBox b = NameBoxLayout();
    DrawNameBox(b, i, p);

    p.Name = "";
    std::string name;
    for (;;) {
      SetFillStyle(SolidFill, Colour::Label);
      Bar(b.x1 + 5, b.y1 + 15, b.x2 - 5, b.y2 - 5);
      const std::string shown = name + "_";
      SetColor(Colour::Black);
      OutTextXY(b.x1 + 9, b.y1 + 19, shown);
      SetColor(Colour::Light);
      OutTextXY(b.x1 + 7, b.y1 + 17, shown);

      LastKey = ReadKey();
      if (NameCharacter(LastKey)) {
        if (name.size() < NameLength) name += static_cast<char>(LastKey);
      } else if (LastKey == KeyBackspace) {
        if (!name.empty()) name.pop_back();
      } else if (LastKey == KeyTab) {
        // The seat's kind: Human, then the computer's levels, then Human again.
        SeatTable[i] = NextSeatKind(SeatTable[i]);
        if (!SeatsShown) {
          SeatsShown = true;
          DrawBackground();  // the wider box covers the narrow one
          b = NameBoxLayout();
        }
        DrawNameBox(b, i, p);
      } else if (LastKey == KeyEnter && !name.empty()) {
        break;
      } else if (LastKey == KeyEnter && SeatTable[i] != SeatKind::Human) {
        name = ComputerName(i);
        p.Name = name;
        break;
      }
      p.Name = name;
    }
  }
}
