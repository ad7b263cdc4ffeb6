// Placeholder until this piece is written.
#include "battlefield/tanks.h"

void DrawTankBody(int, int) {}
void DrawCannon(int, int) {}
void DrawMarker(int, int) {}
void BlinkMarker(int) {}
void DrawFrame() {}
void DrawStatusBar(std::string_view) {}
void DrawFuelGauge(int) {}
