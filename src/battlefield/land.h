#pragma once
// The battlefield surface: a random polyline filled into LandHeight, then painted pixel by pixel.
void GenerateLand();     // new surface into LandHeight; draws nothing
void DrawLand();         // ground of columns 2 ... W-2, then the outline
void DrawLandOutline();  // the outline alone, from the current LandHeight

// The polyline behind the last GenerateLand: points 1 ... LandPointCount(), left to right.
struct LandPoint {
  int x, y;
};
int LandPointCount();
LandPoint LandPointAt(int i);

// Columns x1 ... x2 of LandHeight onto the straight line from (x1, y1) to (x2, y2), x1 < x2.
void FillLandSegment(int x1, int y1, int x2, int y2);
