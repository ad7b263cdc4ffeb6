#pragma once
// A rectangle on the screen by its corner pixels, both included: x1, y1 the top left, x2, y2 the
// bottom right, as the drawing calls take them (Bar, Rectangle, DrawPanel, SunkenBox, ...).
struct Rect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};
