#pragma once
// Tanks, the turn marker, the playfield frame and the status bar. A colour of 0 erases (colour 1).
#include <string_view>

void DrawTankBody(int player, int colour);
void DrawCannon(int player, int colour);  // and the shield sign while MagShield is on
void DrawMarker(int player, int colour);
void BlinkMarker(int player);  // until a key is waiting; the key stays for the caller
void DrawFrame();
// "All", "Power", "Angle", "Weapon", "Guidiance" or "NotGuidiance"; any other text draws nothing.
void DrawStatusBar(std::string_view selector);
void DrawFuelGauge(int level);  // 0 ... 50 pixels of guidance fuel
