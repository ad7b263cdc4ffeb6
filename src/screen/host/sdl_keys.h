#pragma once
// What an SDL event means to the game: keystrokes for the key buffer, the fullscreen toggle that
// the window keeps for itself, the overlay's switch (F2, never a key of the game), or the end of
// the program. A pure function of the event.
#include <SDL.h>

#include <vector>

#include "screen/keyboard.h"

struct KeyAction {
  enum Kind { None, Keys, ToggleFullscreen, ToggleOverlay, Quit } kind = None;
  std::vector<Keystroke> keys;  // Keys: in the order they were typed
};

KeyAction MapSdlEvent(const SDL_Event& event);

// The code page 437 character of a Unicode code point, 0 when the game has none for it.
unsigned char CodePageChar(char32_t codePoint);
