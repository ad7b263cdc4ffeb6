#pragma once
// The screen as the hosts see it: one byte per pixel, the palette index.
#include <cstdint>
#include <vector>

struct Framebuffer {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row by row
  std::uint64_t changes = 0;         // bumped by every drawing operation

  void Resize(int w, int h);
  std::uint8_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
};

Framebuffer& Screen();
