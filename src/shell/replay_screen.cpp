/*
 * Lists the recorded matches and plays the chosen one through WatchFromScreens, until Esc. The
 * outer loop reads the list and loads the palette afresh after each match watched; the inner one
 * redraws and handles keys until a row is taken. The selection lives outside both, so the list
 * comes back at the same row number.
 */
#include "shell/replay_screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/game_state.h"
#include "base/keys.h"
#include "match/game_setup.h"
#include "replay/replay_session.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/message_panel.h"
#include "screen/palette.h"
#include "screen/panels.h"
#include "shell/replay_command.h"

namespace {

constexpr int RowsShown = 16;
constexpr int RowHeight = 14;

// The list on a panel, `first` the row at its top and `selected` the chosen one.
void DrawList(const std::vector<std::string>& names, int first, int selected) {
  SetFillStyle(SolidFill, Colour::Black);
  Bar(0, 0, GetMaxX(), GetMaxY());
  const int cx = (GetMaxX() + 1) / 2, cy = (GetMaxY() + 1) / 2;
  // Sixteen rows and four more for the headings, at 14 pixels each, plus 24 for the frame: 304 in
  // all.
  const int h = (RowsShown + 4) * RowHeight + 24;
  const int x1 = cx - 220, y1 = cy - h / 2, x2 = cx + 220, y2 = cy + h / 2;
  DrawPanel(x1, y1, x2, y2);
  SetColor(Colour::Label);
  CenteredText(cx, y1 + 6, "R E C O R D E D   M A T C H E S");
  SunkenBox(x1 + 8, y1 + 18, x2 - 8, y2 - 8);
  SetColor(Colour::Caption);
  OutTextXY(x1 + 20, y1 + 26, "Up and Down choose, Enter watches, Esc goes back.");
  int y = y1 + 26 + 2 * RowHeight;
  if (names.empty()) {
    SetColor(Colour::Light);
    OutTextXY(x1 + 20, y, "No match has been recorded in replays/ yet.");
  }
  for (int i = first; i < static_cast<int>(names.size()) && i < first + RowsShown; ++i) {
    SetFillStyle(SolidFill, i == selected ? Colour::Selection : Colour::Black);
    // Covers y - 3 to y + 9 of a 14 pixel step, so the bars of neighbouring rows do not touch.
    Bar(x1 + 12, y - 3, x2 - 12, y + RowHeight - 5);
    SetColor(Colour::Light);
    OutTextXY(x1 + 20, y,
              names[static_cast<std::size_t>(i)] + (i == 0 ? "  (the last match)" : ""));
    y += RowHeight;
  }
}

}  // namespace

void RunReplayScreen() {
  ReplaysAsked = false;
  int selected = 0;
  for (;;) {
    const std::vector<std::string> names = RecordedMatches();
    // The list may be shorter than before. With no names the upper bound would be -1, below the
    // lower one, which std::clamp does not allow; std::max holds it at 0.
    selected = std::clamp(selected, 0, std::max(0, static_cast<int>(names.size()) - 1));
    LoadPalette("Gfx\\game.pal");
    for (;;) {
      // Rows 0 to 15 leave the top at 0; row 20 gives 5, which shows rows 5 to 20 with the chosen
      // one at the bottom.
      const int first = std::max(0, selected - RowsShown + 1);
      DrawList(names, first, selected);
      LastKey = ReadKey();
      if (LastKey == 0) {
        LastKey = ReadKey();
        const int last = static_cast<int>(names.size()) - 1;
        if (LastKey == ScanUp) selected = std::max(0, selected - 1);
        if (LastKey == ScanDown) selected = std::min(std::max(last, 0), selected + 1);
        if (LastKey == ScanHome) selected = 0;
        if (LastKey == ScanEnd) selected = std::max(last, 0);
        // Skips the tests below, which are meant for plain keys and not for scan codes.
        continue;
      }
      if (LastKey == KeyEsc) {
        LastKey = 0;
        MenuChoice = MenuStartGame;
        return;
      }
      // Enter does nothing on an empty list, which keeps the index used after the loop valid.
      if (LastKey == KeyEnter && !names.empty()) break;
    }
    LastKey = 0;
    WatchFromScreens(std::string(ReplayFolder) + "/" + names[static_cast<std::size_t>(selected)]);
  }
}
