// The colour table of the display. The screen shows each 6-bit component c as the 8-bit value
// c << 2 | c >> 4, so 63 is full brightness.
#include "screen/dac.h"

namespace {
std::uint8_t dac[256][3];
std::uint64_t changes = 0;
}  // namespace

void SetDacEntry(int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  std::uint8_t* e = dac[index & 255];
  e[0] = red & 63;
  e[1] = green & 63;
  e[2] = blue & 63;
  ++changes;
}

void GetDacEntry(int index, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) {
  const std::uint8_t* e = dac[index & 255];
  red = e[0];
  green = e[1];
  blue = e[2];
}

void SetDacBlock(int first, int count, const std::uint8_t (*rgb)[3]) {
  for (int i = 0; i < count && first + i < 256; ++i) {
    SetDacEntry(first + i, rgb[i][0], rgb[i][1], rgb[i][2]);
  }
}

std::uint32_t DacColor(int index) {
  const std::uint8_t* e = dac[index & 255];
  auto wide = [](std::uint8_t c) { return static_cast<std::uint32_t>((c << 2) | (c >> 4)); };
  return wide(e[0]) << 16 | wide(e[1]) << 8 | wide(e[2]);
}

std::uint64_t DacChanges() { return changes; }
