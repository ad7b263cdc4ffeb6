#pragma once
// The screen as the hosts see it: one byte per pixel, the palette index.
#include <algorithm>
#include <cstdint>
#include <vector>

// A rectangle of pixels: x, y and its size; empty when w or h is 0.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct Framebuffer {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row by row
  std::uint64_t changes = 0;         // bumped by every drawing operation
  // What drawing has touched since the host last showed the screen, within the screen.
  PixelRect dirty;

  void Resize(int w, int h);
  std::uint8_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }

  // Grows the dirty rectangle by the pixels x0..x1, y0..y1 (both ends included, any order),
  // clipped to the screen.
  void Touch(int x0, int y0, int x1, int y1) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width - 1);
    y1 = std::min(y1, height - 1);
    if (x0 > x1 || y0 > y1) return;
    if (!dirty.Empty()) {
      x0 = std::min(x0, dirty.x);
      y0 = std::min(y0, dirty.y);
      x1 = std::max(x1, dirty.x + dirty.w - 1);
      y1 = std::max(y1, dirty.y + dirty.h - 1);
    }
    dirty = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
  void TouchAll() { Touch(0, 0, width - 1, height - 1); }
  // The host's part: what changed, and nothing changed from now on.
  PixelRect TakeDirty() {
    PixelRect r = dirty;
    dirty = {};
    return r;
  }
};

Framebuffer& Screen();
