// The battlefield surface: a random polyline across the screen, filled into LandHeight, and the
// ground under it painted pixel by pixel with a speckle that thickens with depth.
#include "battlefield/land.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "screen/graphics.h"
#include "screen/random.h"
#include "shell/game_state.h"

namespace {

constexpr int TopLimit = 75;     // the surface never rises above this row
constexpr int BottomMargin = 18; // ... nor sinks below H - 18, the frame row
constexpr int MinStep = 10;      // every step but the last moves right at least this far

// Every step moves at least MinStep columns, so the widest screen needs W div 10 + 2 points
// at most (129 at 1280 columns); numbered from 1.
constexpr int MaxLandPoints = MaxColumns / MinStep + 2;
LandPoint Points[MaxLandPoints + 1];
int PointCount = 0;

}  // namespace

void GenerateLand() {
  Randomize();
  const int w = GetMaxX();
  const int h = GetMaxY();
  // A hand-edited settings file may hold values the options screen never offers; keep the
  // divisions defined (a smoothness below 2 would make the vertical scale 0).
  const int complexity = std::max<int>(LandComplex, 1);
  const int smooth = std::max<int>(LandSmooth, 2);

  int x = 0;
  int y = h / 3 + Random(h / 2) + 10;
  int n = 1;
  int nx = 0;
  do {
    Points[n] = {x, y};
    const int s = Random(smooth / 2) + smooth / 2;  // the vertical scale of this step
    nx = x + Random(w / complexity) + MinStep;
    int ny = y + Random(h / s) - h / (2 * s);
    if (nx > w - 2) nx = w - 2;
    if (ny < TopLimit) ny = TopLimit;
    if (ny > h - BottomMargin) ny = h - BottomMargin;  // after the top test: the bottom wins
    x = nx;
    y = ny;
    ++n;
  } while (nx != w - 2);
  Points[n] = {x, y};
  PointCount = n;

  for (int i = 1; i < n; ++i) {
    FillLandSegment(Points[i].x, Points[i].y, Points[i + 1].x, Points[i + 1].y);
  }
}

int LandPointCount() { return PointCount; }

LandPoint LandPointAt(int i) { return Points[i]; }

void FillLandSegment(int x1, int y1, int x2, int y2) {
  // Both end points are met exactly; halfway values go to the even neighbour.
  for (int j = x1; j <= x2; ++j) {
    const Real t = static_cast<Real>((j - x1) * (y2 - y1)) / static_cast<Real>(x2 - x1);
    LandHeight[j] = static_cast<Int>(y1 + RoundHalfEven(t));
  }
}

void DrawLand() {
  Randomize();
  const int w = GetMaxX();
  const int h = GetMaxY();
  const int edge = LandEdgeColor;
  const int ground = LandColor;
  for (int x = 2; x <= w - 2; ++x) {
    const int surface = LandHeight[x];
    for (int y = surface + 1; y <= h - BottomMargin; ++y) {
      // Near the surface about one pixel in (H - 1) / 70 is speckled; deeper down it is one in 2.
      Real d = static_cast<Real>(h - y + surface) / 70.0;
      if (d < 1) d = d > 0 ? 1 / d : 2;
      int odds = RoundHalfEven(d);
      if (odds <= 1) odds = 2;
      PutPixel(x, y, Random(odds) == 0 ? edge : ground);
    }
  }
  DrawLandOutline();
}

void DrawLandOutline() {
  SetColor(LandEdgeColor);
  const int w = GetMaxX();
  for (int x = 3; x <= w - 2; ++x) Line(x - 1, LandHeight[x - 1], x, LandHeight[x]);
}
