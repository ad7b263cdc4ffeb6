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
  // The same at a finer grain: which tiles of Tile x Tile pixels were touched, row by row, so
  // that scattered small changes (sparks all over the screen) are not sent as one big rectangle.
  static constexpr int Tile = 16;
  std::vector<std::uint8_t> tiles;
  int tilesAcross = 0;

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
    for (int ty = y0 / Tile; ty <= y1 / Tile; ++ty) {
      std::uint8_t* row = tiles.data() + static_cast<std::size_t>(ty) * tilesAcross;
      std::fill(row + x0 / Tile, row + x1 / Tile + 1, std::uint8_t{1});
    }
    if (!dirty.Empty()) {
      x0 = std::min(x0, dirty.x);
      y0 = std::min(y0, dirty.y);
      x1 = std::max(x1, dirty.x + dirty.w - 1);
      y1 = std::max(y1, dirty.y + dirty.h - 1);
    }
    dirty = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
  // The same for the one pixel x, y, which must be on the screen: what every PutPixel does.
  void TouchPixel(int x, int y) {
    tiles[static_cast<std::size_t>(y / Tile) * tilesAcross + x / Tile] = 1;
    if (dirty.Empty()) {
      dirty = {x, y, 1, 1};
      return;
    }
    if (x < dirty.x) {
      dirty.w += dirty.x - x;
      dirty.x = x;
    } else if (x >= dirty.x + dirty.w) {
      dirty.w = x - dirty.x + 1;
    }
    if (y < dirty.y) {
      dirty.h += dirty.y - y;
      dirty.y = y;
    } else if (y >= dirty.y + dirty.h) {
      dirty.h = y - dirty.y + 1;
    }
  }
  void TouchAll() { Touch(0, 0, width - 1, height - 1); }
  // The host's part: what changed, and nothing changed from now on.
  PixelRect TakeDirty() {
    PixelRect r = dirty;
    if (!r.Empty()) std::fill(tiles.begin(), tiles.end(), std::uint8_t{0});
    dirty = {};
    return r;
  }
  // The touched tiles as rectangles within the dirty rectangle: each row of tiles in runs.
  // When the runs cover most of the dirty rectangle it is the one rectangle. Call before
  // TakeDirty.
  void DirtyRuns(std::vector<PixelRect>& out) const {
    out.clear();
    if (dirty.Empty()) return;
    long long area = 0;
    for (int ty = dirty.y / Tile; ty <= (dirty.y + dirty.h - 1) / Tile; ++ty) {
      const std::uint8_t* row = tiles.data() + static_cast<std::size_t>(ty) * tilesAcross;
      const int y0 = std::max(ty * Tile, dirty.y);
      const int y1 = std::min(ty * Tile + Tile, dirty.y + dirty.h);
      const int last = (dirty.x + dirty.w - 1) / Tile;
      for (int tx = dirty.x / Tile; tx <= last; ++tx) {
        if (!row[tx]) continue;
        int end = tx;
        while (end < last && row[end + 1]) ++end;
        const int x0 = std::max(tx * Tile, dirty.x);
        const int x1 = std::min(end * Tile + Tile, dirty.x + dirty.w);
        out.push_back({x0, y0, x1 - x0, y1 - y0});
        area += static_cast<long long>(x1 - x0) * (y1 - y0);
        tx = end;
      }
    }
    if (4 * area >= 3LL * dirty.w * dirty.h) out.assign(1, dirty);
  }
};

Framebuffer& Screen();
