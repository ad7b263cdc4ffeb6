#pragma once
// Where the shots of a recording end, read with the game's own reader (of either format).
#include <cstddef>
#include <string>
#include <vector>

struct ShotLine {
  std::size_t end;    // just past the line end of the shot's checksum
  std::string where;  // "shot N of round R"
};
std::vector<ShotLine> ShotLines(const std::string& text);
