#pragma once
// The boxes every screen is built from, and the small helpers the screens share.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/game_state.h"

void DrawPanel(int x1, int y1, int x2, int y2);             // raised textured panel
void SunkenBox(int x1, int y1, int x2, int y2);             // black recessed box
void SolidBar(int x1, int y1, int x2, int y2, int colour);  // a bar of one colour
// The raised edges of a box: light top and left, dark bottom and right.
void RaisedEdges(int x1, int y1, int x2, int y2, int light, int dark);
// A recessed box: filled inside, the dark edge top and left, the light one bottom and right.
void RecessedBox(int x1, int y1, int x2, int y2, int fill, int light, int dark);
void CenteredText(int cx, int y, std::string_view text);  // OutTextXY centred on cx
// A text with a one-pixel outline all round, so it reads on any picture behind it.
void OutlinedText(int x, int y, std::string_view text, int colour, int outline);
void DiscardKey();          // forget one waiting character
void Beep(int hz, int ms);  // only with SoundOn
std::string IntToText(std::int32_t value);
std::string RealToText(Real value, int width, int decimals);
std::string PadLeft(std::string_view text, int width);
bool FileExists(std::string_view fileName);  // DOS-style name relative to the current directory
int DirectHitDamage();                       // dam of the current weapon x 10 + 1000
