#pragma once
// Our own 8x8 bitmap font: bit 7 of a row byte is the leftmost pixel.
#include <cstdint>

// The eight rows of the glyph of a code page 437 character; a blank glyph for codes we do not draw.
const std::uint8_t* Glyph(std::uint8_t code);
