#pragma once
// Palette files and the fades between screens.
#include <cstdint>
#include <string_view>

// Reads a RIFF palette file (24 bytes skipped, 256 entries of r, g, b, flag) into the DAC:
// entries 0 ... 254, components divided by 4; entry 255 keeps its colour.
void LoadPalette(std::string_view fileName);
// With Fading: remember the current colours in the fade table (minus 63) and turn the screen black.
void HidePalette(std::int16_t fadeTable[256][3]);
// With Fading: 63 steps of 4 x factor ms from black back to the remembered colours.
void FadeIn(int factor, const std::int16_t fadeTable[256][3]);
// With Fading: passes of 3 x factor ms, each lowering every component above 0, until all is black.
void FadeOut(int factor);
