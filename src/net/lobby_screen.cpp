/*
 * Draws the lobby as a panel on the game's screen and picks single keys out of the key buffer for
 * it. SetMachines replaces the list of machines and Event appends to a short log; both then call
 * Draw, which repaints the whole screen from the stored strings. Pressed draws nothing and leaves
 * those strings alone.
 */
#include "net/lobby_screen.h"

#include <algorithm>
#include <utility>

#include "base/game_state.h"
#include "screen/graphics.h"
#include "screen/host/host.h"
#include "screen/keyboard.h"
#include "screen/keyscript.h"
#include "screen/message_panel.h"
#include "screen/palette.h"
#include "screen/panels.h"

namespace net {

namespace {
constexpr std::size_t EventsShown = 6;
constexpr int MostMachines = 8;
constexpr int LineHeight = 12;
constexpr int PanelWidth = 600;
// The 600-pixel panel less 20 on either side, at 8 pixels a character, gives 70 characters a row.
constexpr std::size_t Columns = (PanelWidth - 40) / 8;
}  // namespace

LobbyScreen::LobbyScreen(std::string title, std::string keys)
    : title_(std::move(title)), keys_(std::move(keys)) {
  LoadPalette("Gfx\\game.pal");
  Draw();
}

void LobbyScreen::SetMachines(std::vector<std::string> lines) {
  machines_ = std::move(lines);
  Draw();
}

void LobbyScreen::Event(const std::string& line) {
  // A long line (a refusal names both builds) goes on over the next rows.
  for (std::string& row : WrapText(line, Columns)) events_.push_back(std::move(row));
  while (events_.size() > EventsShown) events_.erase(events_.begin());
  Draw();
}

void LobbyScreen::Draw() {
  if (!GraphicsActive()) return;
  const int w = GetMaxX() + 1, h = GetMaxY() + 1;
  const int rows = 4 + MostMachines + 1 + static_cast<int>(EventsShown);
  const int height = rows * LineHeight + 40;
  const int x1 = (w - PanelWidth) / 2, y1 = (h - height) / 2;
  const int x2 = x1 + PanelWidth, y2 = y1 + height;
  const auto fit = [&](const std::string& s) { return s.substr(0, Columns); };
  SetFillStyle(SolidFill, Colour::Black);
  Bar(0, 0, w - 1, h - 1);
  DrawPanel(x1, y1, x2, y2);
  const int colour = GetColor();
  SetColor(Colour::Label);
  CenteredText(w / 2, y1 + 6, "L O B B Y");
  SunkenBox(x1 + 8, y1 + 18, x2 - 8, y2 - 8);
  int y = y1 + 26;
  const auto line = [&](int c, const std::string& text) {
    SetColor(c);
    OutTextXY(x1 + 20, y, fit(text));
    y += LineHeight;
  };
  line(Colour::Light, title_);
  line(Colour::Caption, keys_);
  y += LineHeight;
  for (const std::string& m : machines_) line(Colour::Light, m);
  // The events start at a fixed row, 170 pixels below the panel's top, so they stay in place
  // however few machines are listed.
  y = y1 + 26 + (4 + MostMachines) * LineHeight;
  for (const std::string& e : events_) line(Colour::Caption, e);
  SetColor(colour);
  CurrentHost().Poll();
}

bool LobbyScreen::Pressed(int key, bool script) {
  Host& host = CurrentHost();
  host.Poll();
  if (script) {
    const std::uint32_t until = PumpKeyScript();
    if (host.Headless() && until != 0 && !KeyWaiting()) host.SleepUntil(until);  // a wait: token
  }
  bool found = false;
  // The buffer is emptied and refilled in its old order without the first match, so a second press
  // of the same key stays for a later call.
  const std::vector<Keystroke> keys = WaitingKeystrokes();
  ClearKeyboard();
  for (const Keystroke& k : keys) {
    if (!found && !k.extended && k.code == key) {
      found = true;
    } else {
      InsertKeystroke(k);
    }
  }
  return found;
}

}  // namespace net
