#include "screen/host/frame_convert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A frame whose width is no multiple of four, written into rows wider than it.
TEST(ConvertFrame, MapsEveryIndexAndKeepsToThePitch) {
  constexpr int width = 7, height = 3, pitch = 10;
  std::uint32_t palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = 0x010203u * static_cast<std::uint32_t>(i) ^ 0xA50000u;
  std::vector<std::uint8_t> indices(width * height);
  for (std::size_t i = 0; i < indices.size(); ++i)
    indices[i] = static_cast<std::uint8_t>(i * 37 + 255);
  constexpr std::uint32_t untouched = 0xDEADBEEF;
  std::vector<std::uint32_t> out(pitch * height, untouched);

  ConvertFrame(indices.data(), width, height, palette, out.data(), pitch);

  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < pitch; ++x) {
      const std::uint32_t got = out[static_cast<std::size_t>(y * pitch + x)];
      if (x < width)
        EXPECT_EQ(got, palette[indices[static_cast<std::size_t>(y * width + x)]]) << x << "," << y;
      else
        EXPECT_EQ(got, untouched) << "padding " << x << "," << y;
    }
  }
}

TEST(ConvertFrame, UsesTheWholeTable) {
  std::uint32_t palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = 0xFF000000u | static_cast<std::uint32_t>(i) << 8;
  std::vector<std::uint8_t> indices(256);
  for (int i = 0; i < 256; ++i) indices[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
  std::vector<std::uint32_t> out(256);
  ConvertFrame(indices.data(), 16, 16, palette, out.data(), 16);
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(out[static_cast<std::size_t>(i)], 0xFF000000u | static_cast<std::uint32_t>(255 - i) << 8);
}

}  // namespace
