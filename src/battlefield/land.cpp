// Placeholder until this piece is written.
#include "battlefield/land.h"

void GenerateLand() {}
void DrawLand() {}
void DrawLandOutline() {}
