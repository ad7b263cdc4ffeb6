#pragma once
// Writes 8-bit PCX pictures (version 5, one plane, run-length) with a 256-colour palette at the
// end.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Rgb8Palette = std::array<std::array<std::uint8_t, 3>, 256>;  // 8-bit components

// Encodes width x height palette indices (row by row). Runs never cross a line end.
std::vector<std::uint8_t> EncodePcx(int width, int height, const std::vector<std::uint8_t>& pixels,
                                    const Rgb8Palette& palette);
bool WritePcx(const std::string& path, int width, int height,
              const std::vector<std::uint8_t>& pixels, const Rgb8Palette& palette);
