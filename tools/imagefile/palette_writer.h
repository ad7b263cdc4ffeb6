#pragma once
// Writes RIFF palette files: a 24-byte header, then 256 entries of red, green, blue and a flag.
#include <string>
#include <vector>

#include "imagefile/pcx_writer.h"

std::vector<std::uint8_t> EncodePalette(const Rgb8Palette& palette);
bool WritePalette(const std::string& path, const Rgb8Palette& palette);
