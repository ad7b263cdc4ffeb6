#pragma once
// How well a text stands out, measured from the drawn pixels: the contrast ratio of relative
// luminances ((L1 + 0.05) / (L2 + 0.05), sRGB) between the text's colour and every pixel that
// touches one of its letters' pixels (the diagonals too) without being one.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "screen/font.h"

using Rgb = std::array<std::uint8_t, 3>;

inline double RelativeLuminance(const Rgb& c) {
  auto channel = [](std::uint8_t v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c[0]) + 0.7152 * channel(c[1]) + 0.0722 * channel(c[2]);
}

inline double ContrastRatio(const Rgb& a, const Rgb& b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct TextContrast {
  bool drawn = false;  // every letter pixel has the text's colour
  double lowest = 0;   // the least contrast against a pixel around the letters
  int around = 0;      // how many such pixels there are
};

// index(x, y): the palette index there; rgb(i): its colour. The text stands at (x, y).
template <class Index, class Colour>
TextContrast MeasureText(Index index, Colour rgb, int x, int y, std::string_view text, int colour) {
  auto letter = [&](int px, int py) {
    const int i = (px - x) / 8;
    if (px < x || py < y || py >= y + 8 || i >= static_cast<int>(text.size())) return false;
    const std::uint8_t* g = Glyph(static_cast<unsigned char>(text[static_cast<std::size_t>(i)]));
    return (g[py - y] & (0x80 >> ((px - x) % 8))) != 0;
  };
  TextContrast r;
  r.drawn = true;
  r.lowest = 21;
  const int right = x + 8 * static_cast<int>(text.size());
  for (int py = y - 1; py <= y + 8; ++py) {
    for (int px = x - 1; px <= right; ++px) {
      if (letter(px, py)) {
        r.drawn = r.drawn && index(px, py) == colour;
        continue;
      }
      bool touches = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) touches = touches || letter(px + dx, py + dy);
      }
      if (!touches) continue;
      ++r.around;
      r.lowest = std::min(r.lowest, ContrastRatio(rgb(colour), rgb(index(px, py))));
    }
  }
  return r;
}
