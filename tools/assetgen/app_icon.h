#pragma once
// The program's icon for the desktop: a tank on a green hill under the game's night-blue sky, on
// a rounded tile, in the colours of the game palette.
#include <cstdint>
#include <string>
#include <vector>

namespace art {

// size x size pixels of red, green, blue and alpha, row by row; transparent outside the tile.
std::vector<std::uint8_t> PaintAppIcon(int size);

// Paints the icon and writes it as a PNG; false with the reason in error.
bool WriteAppIcon(const std::string& path, int size, std::string& error);

}  // namespace art
