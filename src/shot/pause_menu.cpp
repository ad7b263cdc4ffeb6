// The pause menu a player opens with Esc, and the scrollable help with the keys. Both windows
// save the screen under them and put it back when they close.
#include "shot/pause_menu.h"

#include <cstdint>
#include <vector>

#include "base/game_state.h"
#include "base/keys.h"
#include "base/rect.h"
#include "battlefield/tanks.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/panels.h"
#include "screen/pcx.h"
#include "shot/damage.h"

namespace {

using Colour::Black;
using Colour::Dark;
using Colour::Erase;
using Colour::Label;
using Colour::Light;
using Colour::PlainFill;
constexpr int Selected = Colour::Selection;

constexpr const char* MenuPicture = "Gfx\\weplist.pcx";

constexpr int EntryCount = 4;
// Element 0 is a blank filler, so that the menu's selection, which runs from 1 to 4, indexes the
// table directly.
constexpr std::string_view Entries[EntryCount + 1] = {"", "Continue", "Mass kill", "Controls",
                                                      "End game"};
constexpr int MassKillEntry = 2;
constexpr int ControlsEntry = 3;
constexpr int EndGameEntry = 4;

constexpr int HelpLines = 16;
constexpr int VisibleLines = 9;
// HelpLines - VisibleLines + 1, here 16 - 9 + 1; the three constants have to change together.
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

Rect MenuBox() {
  Rect b{};
  b.x1 = GetMaxX() / 2 - 59;
  b.y1 = GetMaxY() / 2 - 69;
  b.x2 = b.x1 + 119;
  b.y2 = b.y1 + 139;
  return b;
}

// The height fits nine rows of 10 pixels: the last row's bar ends at y1 + 109, which is also y2 -
// 8, the lower edge of the sunken box.
Rect HelpBox() {
  const int cx = GetMaxX() / 2;
  const int cy = GetMaxY() / 2;
  return Rect{cx - 185, cy - 69, cx + 185, cy + 48};
}

// The screen under a window, kept until the window closes.
class SavedScreen {
 public:
  // The copy is taken here, so the object must be made before anything of the window is drawn.
  // Nothing is put back on destruction: the owner has to call Restore.
  explicit SavedScreen(const Rect& b)
      : x_(b.x1), y_(b.y1), pixels_(ImageSize(b.x1, b.y1, b.x2, b.y2)) {
    GetImage(b.x1, b.y1, b.x2, b.y2, pixels_.data());
  }
  void Restore() const { PutImage(x_, y_, pixels_.data(), NormalPut); }

 private:
  int x_, y_;
  std::vector<unsigned char> pixels_;
};

}  // namespace

// An index outside 1 ... 16 gives an empty text, and the blank element 0 is never reached.
std::string_view ControlsLine(int i) {
  if (i < 1 || i > HelpLines) return {};
  if (i == PassLine && PBut) return PassDisabled;
  return Lines[i];
}

// Every entry's bar is repainted on each call, which also clears the highlight of the entry
// selected before. Entry 1 has its bar at y1 + 39 ... y1 + 51, and each further one lies 20 pixels
// lower.
void DrawMenuEntries(int selected) {
  const Rect b = MenuBox();
  const int cx = GetMaxX() / 2;
  for (int i = 1; i <= EntryCount; ++i) {
    const int y = b.y1 + 20 * i;
    SolidBar(b.x1 + 13, y + 19, b.x2 - 13, y + 31, i == selected ? Selected : Black);
    const int x = cx - TextWidth(Entries[i]) / 2;
    // The black shadow goes first, two pixels right and down, so that the light text lies on top
    // of it.
    SetColor(Black);
    OutTextXY(x + 2, y + 23, Entries[i]);
    SetColor(Light);
    OutTextXY(x, y + 21, Entries[i]);
  }
}

void PauseMenu() {
  // Drawn before the screen is copied, so a barrel under the box comes back with the rest.
  DrawCannon(CurrentPlayer, Colour::Cannon);
  const Rect b = MenuBox();
  const SavedScreen under(b);

  if (FileExists(MenuPicture)) {
    DrawPicture(MenuPicture, b.x1, b.y1, 119, 139);
  } else {
    SolidBar(b.x1, b.y1, b.x2, b.y2, PlainFill);
  }
  SunkenBox(b.x1 + 10, b.y1 + 20, b.x2 - 10, b.y2 - 10);
  SetColor(Label);
  CenteredText(GetMaxX() / 2, b.y1 + 6, "Pause");
  RaisedEdges(b.x1, b.y1, b.x2, b.y2, Light, Dark);

  int selected = 1;
  std::uint8_t key = 0;
  do {
    DrawMenuEntries(selected);
    key = ReadKey();
    // The selection wraps round: Up on entry 1 goes to 4, and Down on entry 4 goes to 1.
    if (key == ScanUp) selected = selected == 1 ? EntryCount : selected - 1;
    if (key == ScanDown) selected = selected == EntryCount ? 1 : selected + 1;
  } while (key != KeyEnter && key != KeyEsc);

  // The menu has to go before the choice is carried out: MassKill draws on the battlefield, and
  // ShowControls takes its own copy of the screen, which would otherwise include the menu.
  under.Restore();

  // Esc drops the selection. Enter on Continue matches none of the tests below and so just
  // returns.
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
    // Set after TankDeath, so the count ends at 0 whatever that call did to it.
    TanksAlive = 0;
  }
}

void DrawControlsLines(int first) {
  const Rect b = HelpBox();
  Beep(450, 2);  // a click at every redraw
  for (int i = first; i < first + VisibleLines; ++i) {
    const int r = i - first;
    // The stripe follows the line number, not the row, so a line keeps its colour as it scrolls.
    // The full-width bars also wipe the old text and scroll arrows.
    SolidBar(b.x1 + 9, b.y1 + 19 + 10 * r, b.x2 - 9, b.y1 + 29 + 10 * r,
             i % 2 != 0 ? Label : Black);
    SetColor(Light);
    OutTextXY(b.x1 + 10, b.y1 + 20 + 10 * r, ControlsLine(i));
  }
  SetColor(PlainFill);
  // The arrows come after the bars, which would cover them, and each shows only while there are
  // more lines in its direction.
  if (first > 1) OutTextXY(b.x2 - 17, b.y1 + 20, "\x1e");
  if (first < LastFirstLine) OutTextXY(b.x2 - 17, b.y2 - 16, "\x1f");
}

void ShowControls() {
  int first = 1;
  const Rect b = HelpBox();
  const SavedScreen under(b);

  SolidBar(b.x1, b.y1, b.x2, b.y2, PlainFill);
  SunkenBox(b.x1 + 8, b.y1 + 18, b.x2 - 8, b.y2 - 8);
  RaisedEdges(b.x1, b.y1, b.x2, b.y2, Light, Dark);
  SetColor(Label);
  OutTextXY(b.x1 + 3, b.y1 + 4, "Controls:");
  DrawControlsLines(first);

  // Only Esc closes the help; a scroll at either end does not even click.
  std::uint8_t key = 0;
  do {
    key = ReadKey();
    if (key == ScanUp && first > 1) DrawControlsLines(--first);
    if (key == ScanDown && first < LastFirstLine) DrawControlsLines(++first);
  } while (key != KeyEsc);

  under.Restore();
}
