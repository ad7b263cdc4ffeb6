#pragma once
// Picture and palette files built byte by byte in the tests, so that the readers are checked
// against bytes we can see rather than against our own writers.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace image_bytes {

struct PcxFields {
  int bytesPerLine = 0;
  int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  std::uint8_t manufacturer = 10, version = 5, encoding = 1, bitsPerPixel = 8, planes = 1;
};

inline void PutWord(std::string& s, std::size_t at, int value) {
  s[at] = static_cast<char>(value & 0xFF);
  s[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

inline std::string PcxHeader(const PcxFields& f) {
  std::string h(128, '\0');
  h[0] = static_cast<char>(f.manufacturer);
  h[1] = static_cast<char>(f.version);
  h[2] = static_cast<char>(f.encoding);
  h[3] = static_cast<char>(f.bitsPerPixel);
  PutWord(h, 4, f.xmin);
  PutWord(h, 6, f.ymin);
  PutWord(h, 8, f.xmax);
  PutWord(h, 10, f.ymax);
  h[65] = static_cast<char>(f.planes);
  PutWord(h, 66, f.bytesPerLine);
  return h;
}

inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// Run-length codes one row: repeats, and values that look like run bytes, become runs; runs stop
// at the row's end.
inline std::string EncodeRow(const std::uint8_t* row, int width) {
  std::string out;
  int i = 0;
  while (i < width) {
    int n = 1;
    while (i + n < width && n < 63 && row[i + n] == row[i]) ++n;
    if (n > 1 || row[i] >= 0xC0) {
      out += static_cast<char>(0xC0 | n);
      out += static_cast<char>(row[i]);
    } else {
      out += static_cast<char>(row[i]);
    }
    i += n;
  }
  return out;
}

// A complete 8-bit picture of width x height indices (row by row), with the palette at the end.
inline std::string Pcx(int width, int height, const std::vector<std::uint8_t>& pixels, int xmin = 0,
                       int ymin = 0) {
  PcxFields f;
  f.bytesPerLine = width;
  f.xmin = xmin;
  f.ymin = ymin;
  f.xmax = xmin + width - 1;
  f.ymax = ymin + height - 1;
  std::string s = PcxHeader(f);
  for (int r = 0; r < height; ++r) {
    s += EncodeRow(pixels.data() + static_cast<std::size_t>(r) * width, width);
  }
  s += static_cast<char>(12);
  s += std::string(768, '\0');
  return s;
}

// A picture whose pixel (column, row) is f(column, row).
template <class F>
std::string PcxOf(int width, int height, F f) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      pixels[static_cast<std::size_t>(r) * width + c] = static_cast<std::uint8_t>(f(c, r));
    }
  }
  return Pcx(width, height, pixels);
}

using Rgb = std::array<std::uint8_t, 3>;

// A RIFF palette file: 24 header bytes, then red, green, blue and a flag for each of 256 entries.
inline std::string RiffPalette(const std::array<Rgb, 256>& colors, std::uint8_t flag = 0) {
  std::string s = "RIFF";
  s += Bytes({0x10, 0x04, 0, 0});
  s += "PAL data";
  s += Bytes({0x04, 0x04, 0, 0, 0x00, 0x03, 0x00, 0x01});
  for (const Rgb& c : colors) {
    s += static_cast<char>(c[0]);
    s += static_cast<char>(c[1]);
    s += static_cast<char>(c[2]);
    s += static_cast<char>(flag);
  }
  return s;
}

}  // namespace image_bytes
