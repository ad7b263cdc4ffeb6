// Placeholder until this piece is written.
#include "shot/commentary.h"

void ShowCommentary(int, int, int, int, int) {}
std::string RandomEnding() { return {}; }
void DrawCommentBox(int) {}
void DrawShadowText(std::string_view, int, int) {}
