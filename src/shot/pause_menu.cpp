// The pause menu a player opens with Esc, and the scrollable help with the keys. Both windows
// save the screen under them and put it back when they close.
#include "shot/pause_menu.h"

#include <cstdint>
#include <vector>

#include "battlefield/tanks.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/panels.h"
#include "screen/pcx.h"
#include "base/game_state.h"
#include "shot/damage.h"

namespace {

constexpr int Light = 215;
constexpr int Dark = 86;
constexpr int Label = 43;
constexpr int PlainFill = 129;
constexpr int Black = 0;
constexpr int Selected = 72;
constexpr int Barrel = 215;
constexpr int Erase = 0;

constexpr const char* MenuPicture = "Gfx\\weplist.pcx";

constexpr std::uint8_t KeyEnter = 13;
constexpr std::uint8_t KeyEsc = 27;
constexpr std::uint8_t KeyUp = 'H';
constexpr std::uint8_t KeyDown = 'P';

constexpr int EntryCount = 4;
constexpr std::string_view Entries[EntryCount + 1] = {"", "Continue", "Mass kill", "Controls",
                                                      "End game"};
constexpr int MassKillEntry = 2;
constexpr int ControlsEntry = 3;
constexpr int EndGameEntry = 4;

constexpr int HelpLines = 16;
constexpr int VisibleLines = 9;
constexpr int LastFirstLine = 8;  // line 16 is then the last one shown
constexpr std::string_view Lines[HelpLines + 1] = {
    "",
    "Up     : Increase Power, rough (+25)",
    "Down   : Decrease Power, rough (-25)",
    "Left   : Adjust Angle, rough (4 deg. left)",
    "Right  : Adjust Angle, rough (4 deg. right)",
    "Num 8  : Increase power, fine (+1)",
    "Num 2  : Decrease power, fine (-1)",
    "Num 4  : Adjust Angle, fine (1 deg. left)",
    "Num 6  : Adjust Angle, fine (1 deg. right)",
    "Home   : Full Power",
    "End    : No Power",
    "Pg Up  : Change Weapon (previus)",
    "Pg Down: Change Weapon (next)",
    "Tab    : Weaponslist",
    "Space  : Fire Weapon",
    "P      : Pass turn to next player.",
    "Esc    : Pause/Quit",
};
constexpr std::string_view PassDisabled = "P      : Pass turn to next pla.(disabled).";
constexpr int PassLine = 15;

struct Box {
  int left, top, right, bottom;
};

Box MenuBox() {
  Box b{};
  b.left = GetMaxX() / 2 - 59;
  b.top = GetMaxY() / 2 - 69;
  b.right = b.left + 119;
  b.bottom = b.top + 139;
  return b;
}

Box HelpBox() {
  const int cx = GetMaxX() / 2;
  const int cy = GetMaxY() / 2;
  return Box{cx - 185, cy - 69, cx + 185, cy + 48};
}

// The screen under a window, kept until the window closes.
class SavedScreen {
 public:
  explicit SavedScreen(const Box& b)
      : x_(b.left), y_(b.top), pixels_(ImageSize(b.left, b.top, b.right, b.bottom)) {
    GetImage(b.left, b.top, b.right, b.bottom, pixels_.data());
  }
  void Restore() const { PutImage(x_, y_, pixels_.data(), NormalPut); }

 private:
  int x_, y_;
  std::vector<unsigned char> pixels_;
};

}  // namespace

std::string_view ControlsLine(int i) {
  if (i < 1 || i > HelpLines) return {};
  if (i == PassLine && PBut) return PassDisabled;
  return Lines[i];
}

void DrawMenuEntries(int selected) {
  const Box b = MenuBox();
  const int cx = GetMaxX() / 2;
  for (int i = 1; i <= EntryCount; ++i) {
    const int y = b.top + 20 * i;
    SolidBar(b.left + 13, y + 19, b.right - 13, y + 31, i == selected ? Selected : Black);
    const int x = cx - TextWidth(Entries[i]) / 2;
    SetColor(Black);
    OutTextXY(x + 2, y + 23, Entries[i]);
    SetColor(Light);
    OutTextXY(x, y + 21, Entries[i]);
  }
}

void PauseMenu() {
  DrawCannon(CurrentPlayer, Barrel);
  const Box b = MenuBox();
  const SavedScreen under(b);

  if (FileExists(MenuPicture)) {
    DrawPicture(MenuPicture, b.left, b.top, 119, 139);
  } else {
    SolidBar(b.left, b.top, b.right, b.bottom, PlainFill);
  }
  SunkenBox(b.left + 10, b.top + 20, b.right - 10, b.bottom - 10);
  SetColor(Label);
  CenteredText(GetMaxX() / 2, b.top + 6, "Pause");
  RaisedEdges(b.left, b.top, b.right, b.bottom, Light, Dark);

  int selected = 1;
  std::uint8_t key = 0;
  do {
    DrawMenuEntries(selected);
    key = ReadKey();
    if (key == KeyUp) selected = selected == 1 ? EntryCount : selected - 1;
    if (key == KeyDown) selected = selected == EntryCount ? 1 : selected + 1;
  } while (key != KeyEnter && key != KeyEsc);

  under.Restore();

  if (key != KeyEnter) return;
  if (selected == MassKillEntry) MassKill();
  if (selected == ControlsEntry) ShowControls();
  if (selected == EndGameEntry) MatchOver = 1;  // the match driver leaves at its next check
}

void MassKill() {
  // Every tank destroyed here shares the last place; no frags, no damage counted.
  const Byte alive = TanksAlive;
  for (int i = 1; i <= Players && i <= MaxPlayers; ++i) {
    PlayerRecord& p = PlayerTable[i];
    if (p.MaxPower <= 0) continue;
    p.MaxPower = 0;
    p.RoundStats.Place = alive;
    DrawTankBody(i, Erase);
    DrawCannon(i, Erase);
    DrawMarker(i, Erase);
    TankDeath(i);
    TanksAlive = 0;
  }
}

void DrawControlsLines(int first) {
  const Box b = HelpBox();
  Beep(450, 2);  // a click at every redraw
  for (int i = first; i < first + VisibleLines; ++i) {
    const int r = i - first;
    SolidBar(b.left + 9, b.top + 19 + 10 * r, b.right - 9, b.top + 29 + 10 * r,
            i % 2 != 0 ? Label : Black);
    SetColor(Light);
    OutTextXY(b.left + 10, b.top + 20 + 10 * r, ControlsLine(i));
  }
  SetColor(PlainFill);
  if (first > 1) OutTextXY(b.right - 17, b.top + 20, "\x1e");
  if (first < LastFirstLine) OutTextXY(b.right - 17, b.bottom - 16, "\x1f");
}

void ShowControls() {
  int first = 1;
  const Box b = HelpBox();
  const SavedScreen under(b);

  SolidBar(b.left, b.top, b.right, b.bottom, PlainFill);
  SunkenBox(b.left + 8, b.top + 18, b.right - 8, b.bottom - 8);
  RaisedEdges(b.left, b.top, b.right, b.bottom, Light, Dark);
  SetColor(Label);
  OutTextXY(b.left + 3, b.top + 4, "Controls:");
  DrawControlsLines(first);

  // Only Esc closes the help; a scroll at either end does not even click.
  std::uint8_t key = 0;
  do {
    key = ReadKey();
    if (key == KeyUp && first > 1) DrawControlsLines(--first);
    if (key == KeyDown && first < LastFirstLine) DrawControlsLines(++first);
  } while (key != KeyEsc);

  under.Restore();
}
