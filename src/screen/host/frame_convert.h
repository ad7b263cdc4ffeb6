#pragma once
// Turns the indexed framebuffer into the window's 32-bit pixels.
#include <cstdint>

// Each index becomes its palette colour. out has outPitchPixels pixels per row (at least width);
// the pixels past width in a row are left alone.
void ConvertFrame(const std::uint8_t* indices, int width, int height,
                  const std::uint32_t palette[256], std::uint32_t* out, int outPitchPixels);
