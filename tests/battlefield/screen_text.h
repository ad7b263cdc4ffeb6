#pragma once
// Reading the game's 8x8 texts back from the screen.
#include <string_view>

#include "screen/font.h"
#include "screen/graphics.h"

// True when the text stands at (x, y) in the colour: every set pixel of each glyph has it and no
// clear pixel does. pixel(x, y) gives the colour at a point.
template <class Pixel>
bool ShowsTextIn(Pixel pixel, int x, int y, std::string_view text, int colour) {
  for (unsigned char c : text) {
    const std::uint8_t* g = Glyph(c);
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        const bool set = (g[row] & (0x80 >> col)) != 0;
        if ((pixel(x + col, y + row) == colour) != set) return false;
      }
    }
    x += 8;
  }
  return true;
}

inline bool ShowsText(int x, int y, std::string_view text, int colour) {
  return ShowsTextIn([](int px, int py) { return GetPixel(px, py); }, x, y, text, colour);
}
