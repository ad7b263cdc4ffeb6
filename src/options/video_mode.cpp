/*
 * Switches the screen to another mode, with one question before the change and one after it.
 * Resolution takes the new mode at once, and a no to either question puts the old one back, so the
 * caller finds the mode in force there. Both questions leave their answer in LastKey.
 */
#include "options/video_mode.h"

#include <string_view>

#include "base/game_state.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/palette.h"
#include "screen/panels.h"
#include "screen/timer.h"

namespace {

bool IsAnswer(Byte key) { return key == 'y' || key == 'Y' || key == 'n' || key == 'N'; }

// A line centred on cx with a black shadow one pixel right and down.
void ShadowedLine(int cx, int y, std::string_view text) {
  SetColor(Colour::Black);
  CenteredText(cx + 1, y + 1, text);
  SetColor(Colour::Light);
  CenteredText(cx, y, text);
}

}  // namespace

// Choosing the current mode asks nothing and leaves the screen alone.
void ChangeVideoMode(int rowValue) {
  const Int old = Resolution;
  Resolution = static_cast<Int>(rowValue == 5 ? Mode1280x1024 : rowValue);
  if (Resolution == old) return;
  if (!ConfirmNewMode()) {
    Resolution = old;
    return;
  }
  SetGraphMode(Resolution);
  LoadPalette("Gfx\\game.pal");
  if (ConfirmKeepMode()) return;
  Resolution = old;
  SetGraphMode(old);
}

bool ConfirmNewMode() {
  const int cx = GetMaxX() / 2, cy = GetMaxY() / 2;
  const int x1 = cx - 180, y1 = cy - 28;
  DrawPanel(x1, y1, x1 + 360, y1 + 56);
  ShadowedLine(cx, y1 + 6, "Your screen will now be resized.");
  ShadowedLine(cx, y1 + 16, "If the screen acts wierd, then wait 10 sec.");
  ShadowedLine(cx, y1 + 26, "and the original mode will be restored.");
  ShadowedLine(cx, y1 + 40, "Do you wish to apply the new mode (y/n)?");
  LastKey = 0;
  while (!IsAnswer(LastKey)) LastKey = ReadKey();
  return LastKey == 'y' || LastKey == 'Y';
}

bool ConfirmKeepMode() {
  const int cx = GetMaxX() / 2, cy = GetMaxY() / 2;
  const int x1 = cx - 170, y1 = cy - 15;
  DrawPanel(x1, y1, x1 + 340, y1 + 30);
  ShadowedLine(cx, y1 + 6, "Your screen has now been resized.");
  ShadowedLine(cx, y1 + 16, "Do you want to keep this setting (y/n)?");
  // LastKey still holds the 'y' that answered ConfirmNewMode; left there, it would end the loop
  // after one pass and keep the mode unasked.
  LastKey = 0;
  int count = 0;
  do {
    // ReadKey is called only when a key is waiting, so the count runs on without one: 500 waits of
    // 10 ms make the five seconds.
    if (KeyPressed()) LastKey = ReadKey();
    Delay(10);
    ++count;
  } while (!IsAnswer(LastKey) && count != 500);
  // A yes that comes during the very last wait is too late.
  return !(LastKey == 'n' || LastKey == 'N' || count == 500);
}
