#pragma once
// Big letters for the title, drawn from outlines: each letter is a union of shapes, each shape a
// set of contours filled by the even-odd rule, on a grid 10 units wide and 14 high.
#include <string>
#include <vector>

#include "art.h"

namespace art {

class Lettering {
 public:
  // A line of capitals (A space is a narrow gap; letters we have no outline for are skipped.)
  // placed with its top-left corner at origin, scale pixels per grid unit, leaning right by
  // slant grid units per unit of height.
  Lettering(const std::string& text, Vec origin, float scale, float slant);
  // Signed distance in pixels from a point to the nearest letter.
  float Distance(Vec p) const;
  float Width() const { return width_; }  // in pixels, slant included
  float Height() const { return height_; }
  Vec Origin() const { return origin_; }

  static float Advance(const std::string& text);  // width of the text in grid units

 private:
  struct Shape {
    std::vector<std::vector<Vec>> contours;  // in pixels
  };
  struct Glyph {
    float left, right;  // horizontal extent in pixels, with a margin
    std::vector<Shape> shapes;
  };
  std::vector<Glyph> glyphs_;
  Vec origin_;
  float width_ = 0, height_ = 0;
};

}  // namespace art
