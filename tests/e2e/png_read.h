/*
 * Keeps a picture as palette indices, row by row without padding; At needs a point inside width
 * and height.
 */
#pragma once
// Reads the program's screenshots: 8-bit indexed PNGs.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<std::array<std::uint8_t, 3>> palette;
  int At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

bool ReadIndexedPng(const std::string& path, IndexedImage& image);
