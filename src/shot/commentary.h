#pragma once
// The one-line comment on every hit.
#include <string>
#include <string_view>

void ShowCommentary(int blast, int fall, int headshots, int victim, int victimColour);
std::string RandomEnding();
void DrawCommentBox(int left);
void DrawShadowText(std::string_view text, int x, int colour);
