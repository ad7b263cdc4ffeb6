#pragma once
// Writes full-colour PNG pictures with an alpha channel (the desktop icon).
#include <cstdint>
#include <string>
#include <vector>

// width x height pixels of red, green, blue and alpha, row by row; false when the file cannot be
// written.
bool WritePngRgba(const std::string& path, int width, int height,
                  const std::vector<std::uint8_t>& rgba);
