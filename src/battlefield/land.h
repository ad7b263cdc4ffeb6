#pragma once
// The battlefield surface: a random polyline filled into LandHeight, then painted pixel by pixel.
void GenerateLand();      // new surface into LandHeight; draws nothing
void DrawLand();          // ground of columns 2 ... W-2, then the outline
void DrawLandOutline();   // the outline alone, from the current LandHeight
