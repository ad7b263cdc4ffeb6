// The battlefield surface: a random polyline across the screen, filled into LandHeight, and the
// ground under it painted pixel by pixel with a speckle that thickens with depth.
#include "battlefield/land.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/arithmetic.h"
#include "base/game_state.h"
#include "screen/graphics.h"
#include "screen/random.h"

namespace {

constexpr int TopLimit = 75;      // the surface never rises above this row
constexpr int BottomMargin = 18;  // ... nor sinks below H - 18, the frame row
constexpr int MinStep = 10;       // every step but the last moves right at least this far

// Every step moves at least MinStep columns, so the widest screen needs W div 10 + 2 points
// at most (129 at 1280 columns); numbered from 1.
constexpr int MaxLandPoints = MaxColumns / MinStep + 2;
LandPoint Points[MaxLandPoints + 1];
int PointCount = 0;

// The odds that a ground pixel at this depth (1 or more rows below the surface) gets the edge
// colour are 1 in OddsAt(depth): near the surface about one in (H - 1) / 70, deeper down one in 2.
int OddsAt(int h, int depth) {
  Real d = static_cast<Real>(h - depth) / 70.0;
  if (d < 1) d = d > 0 ? 1 / d : 2;
  const int odds = RoundHalfEven(d);
  return odds <= 1 ? 2 : odds;
}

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
  const auto edge = static_cast<std::uint8_t>(LandEdgeColor);
  const auto ground = static_cast<std::uint8_t>(LandColor);
  // The odds only depend on the depth, and from depth H on they are 1 in 2 (d is 0 or less).
  std::vector<int> odds(static_cast<std::size_t>(h) + 1);
  for (int depth = 1; depth <= h; ++depth) odds[static_cast<std::size_t>(depth)] = OddsAt(h, depth);
  // Column by column, top to bottom, one draw a pixel; rows above the screen still take their
  // draw, so the speckle below them is the same as if they were there. The columns are painted
  // into a strip of Strip columns first and the strip goes onto the screen row by row (a
  // screen column is a long stride through memory); where a column's ground starts lower, the
  // strip's row carries the screen's own pixel.
  constexpr int Strip = 16;
  const int bottom = h - BottomMargin;
  const auto height = static_cast<std::size_t>(h) + 1;
  std::vector<std::uint8_t> strip(Strip * height);
  std::uint8_t row[Strip];
  int firstRow[Strip];
  for (int x0 = 2; x0 <= w - 2; x0 += Strip) {
    const int columns = std::min(Strip, w - 1 - x0);
    int top = bottom + 1;
    for (int c = 0; c < columns; ++c) {
      const int surface = LandHeight[x0 + c];
      int y = surface + 1;
      for (; y < 0 && y <= bottom; ++y)
        Random(odds[static_cast<std::size_t>(std::min(y - surface, h))]);
      firstRow[c] = y;
      top = std::min(top, y);
      std::uint8_t* out = strip.data() + static_cast<std::size_t>(c) * height;
      for (; y <= bottom; ++y) {
        // Edge when the draw is 0, chosen without a branch: deep down that is a coin toss.
        const bool speckle = Random(odds[static_cast<std::size_t>(std::min(y - surface, h))]) == 0;
        out[y] = static_cast<std::uint8_t>(ground ^ ((edge ^ ground) & -static_cast<int>(speckle)));
      }
    }
    for (int y = top; y <= bottom; ++y) {
      for (int c = 0; c < columns; ++c) {
        row[c] = y >= firstRow[c] ? strip[static_cast<std::size_t>(c) * height + y]
                                  : static_cast<std::uint8_t>(GetPixel(x0 + c, y));
      }
      PutRow(x0, y, row, columns);
    }
  }
  DrawLandOutline();
}

void DrawLandOutline() {
  SetColor(LandEdgeColor);
  const int w = GetMaxX();
  for (int x = 3; x <= w - 2; ++x) Line(x - 1, LandHeight[x - 1], x, LandHeight[x]);
}
