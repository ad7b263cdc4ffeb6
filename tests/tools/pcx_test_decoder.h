#pragma once
// A small independent decoder for the pictures our writer makes, for the writer's and the
// generator's tests. It reads line by line and notes any run that reaches past a line's end.
#include <cstdint>
#include <vector>

namespace pcx_test {

struct Decoded {
  bool ok = false;
  int manufacturer = 0, version = 0, encoding = 0, bitsPerPixel = 0, planes = 0;
  int xmin = 0, ymin = 0, xmax = 0, ymax = 0, bytesPerLine = 0;
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // width x height, the padding of each line dropped
  bool runCrossesLine = false;
  bool paletteMarker = false;
  std::vector<std::uint8_t> palette;  // 768 bytes after the marker
  std::size_t imageBytes = 0;         // bytes of image data between header and marker

  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

inline int Word(const std::vector<std::uint8_t>& f, std::size_t at) {
  return f[at] | (f[at + 1] << 8);
}

inline Decoded Decode(const std::vector<std::uint8_t>& f) {
  Decoded d;
  if (f.size() < 128 + 769) return d;
  d.manufacturer = f[0];
  d.version = f[1];
  d.encoding = f[2];
  d.bitsPerPixel = f[3];
  d.xmin = Word(f, 4);
  d.ymin = Word(f, 6);
  d.xmax = Word(f, 8);
  d.ymax = Word(f, 10);
  d.planes = f[65];
  d.bytesPerLine = Word(f, 66);
  d.width = d.xmax - d.xmin + 1;
  d.height = d.ymax - d.ymin + 1;
  if (d.width < 1 || d.height < 1 || d.bytesPerLine < d.width) return d;
  const std::size_t end = f.size() - 769;
  std::size_t pos = 128;
  for (int y = 0; y < d.height; ++y) {
    std::vector<std::uint8_t> line;
    while (static_cast<int>(line.size()) < d.bytesPerLine) {
      if (pos >= end) return d;
      const std::uint8_t b = f[pos++];
      if ((b & 0xC0) == 0xC0) {
        if (pos >= end) return d;
        const std::uint8_t v = f[pos++];
        line.insert(line.end(), b & 0x3F, v);
      } else {
        line.push_back(b);
      }
    }
    if (static_cast<int>(line.size()) > d.bytesPerLine) d.runCrossesLine = true;
    d.pixels.insert(d.pixels.end(), line.begin(), line.begin() + d.width);
  }
  d.imageBytes = pos - 128;
  d.paletteMarker = pos == end && f[end] == 12;
  d.palette.assign(f.begin() + static_cast<std::ptrdiff_t>(end + 1), f.end());
  d.ok = true;
  return d;
}

}  // namespace pcx_test
