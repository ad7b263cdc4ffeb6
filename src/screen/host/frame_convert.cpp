#include "screen/host/frame_convert.h"

#include <cstddef>

void ConvertFrame(const std::uint8_t* indices, int width, int height,
                  const std::uint32_t palette[256], std::uint32_t* out, int outPitchPixels) {
  const auto w = static_cast<std::size_t>(width);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = indices + static_cast<std::size_t>(y) * w;
    std::uint32_t* dst = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(outPitchPixels);
    std::size_t x = 0;
    // Four at a time: the table lookups are independent, so they overlap.
    for (; x + 4 <= w; x += 4) {
      const std::uint32_t a = palette[src[x]], b = palette[src[x + 1]];
      const std::uint32_t c = palette[src[x + 2]], d = palette[src[x + 3]];
      dst[x] = a;
      dst[x + 1] = b;
      dst[x + 2] = c;
      dst[x + 3] = d;
    }
    for (; x < w; ++x) dst[x] = palette[src[x]];
  }
}
