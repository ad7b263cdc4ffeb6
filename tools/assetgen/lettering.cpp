/*
 * Turns a line of text into letter polygons in pixels and measures how far a point lies from them.
 * The constructor looks up each character's grid outline, slants, scales and places it, and stores
 * it with its horizontal extent. Distance then reads only those stored glyphs, so nothing is
 * transformed again per query. Advance works from the text alone, which lets a caller centre a
 * line before building it.
 */
#include "lettering.h"

#include <limits>
#include <map>

namespace art {

namespace {

using Contour = std::vector<Vec>;
using Outline = std::vector<std::vector<Contour>>;  // shapes, each its contours

constexpr float GlyphWidth = 10, GlyphHeight = 14, Gap = 2.6f, SpaceWidth = 6;

// The outlines, drawn for heavy strokes 3 units wide with cut corners.
const std::map<char, Outline>& Outlines() {
  // Even-odd filling applies within one shape, so an inner contour cuts a hole, as in 'O'. Strokes
  // that overlap, as in 'N', must be separate shapes or their overlap would turn hollow.
  static const std::map<char, Outline> outlines = {
      {'B',
       {{{{0, 0}, {8, 0}, {10, 2}, {10, 5.5f}, {9, 7}, {10, 8.5f}, {10, 12}, {8, 14}, {0, 14}},
         {{3, 3}, {7, 3}, {7, 5.5f}, {3, 5.5f}},
         {{3, 8.5f}, {7, 8.5f}, {7, 11}, {3, 11}}}}},
      {'R',
       {{{{0, 0}, {8, 0}, {10, 2}, {10, 6.5f}, {8, 8.5f}, {3, 8.5f}, {3, 14}, {0, 14}},
         {{3, 3}, {7, 3}, {7, 5.5f}, {3, 5.5f}}},
        {{{4.6f, 7.2f}, {7.8f, 7.2f}, {10, 14}, {6.8f, 14}}}}},
      {'U',
       {{{{0, 0},
          {3, 0},
          {3, 11},
          {7, 11},
          {7, 0},
          {10, 0},
          {10, 12},
          {8, 14},
          {2, 14},
          {0, 12}}}}},
      {'N',
       {{{{0, 0}, {3, 0}, {3, 14}, {0, 14}}},
        {{{7, 0}, {10, 0}, {10, 14}, {7, 14}}},
        {{{0, 0}, {3.4f, 0}, {10, 14}, {6.6f, 14}}}}},
      {'O',
       {{{{2, 0}, {8, 0}, {10, 2}, {10, 12}, {8, 14}, {2, 14}, {0, 12}, {0, 2}},
         {{3, 3}, {7, 3}, {7, 11}, {3, 11}}}}},
      {'K',
       {{{{0, 0}, {3, 0}, {3, 14}, {0, 14}}},
        {{{2.4f, 5.4f}, {6.6f, 0}, {10, 0}, {2.4f, 9.6f}}},
        {{{4.2f, 6.4f}, {10, 14}, {6.5f, 14}, {2.6f, 8.8f}}}}},
      {'G',
       {{{{2, 0},
          {8, 0},
          {10, 2},
          {10, 4.2f},
          {7, 4.2f},
          {7, 3},
          {3, 3},
          {3, 11},
          {7, 11},
          {7, 9.2f},
          {5, 9.2f},
          {5, 6.5f},
          {10, 6.5f},
          {10, 12},
          {8, 14},
          {2, 14},
          {0, 12},
          {0, 2}}}}},
      {'V', {{{{0, 0}, {3.2f, 0}, {5, 9.2f}, {6.8f, 0}, {10, 0}, {6.7f, 14}, {3.3f, 14}}}}},
      {'E',
       {{{{0, 0},
          {10, 0},
          {10, 3},
          {3, 3},
          {3, 5.5f},
          {8, 5.5f},
          {8, 8.5f},
          {3, 8.5f},
          {3, 11},
          {10, 11},
          {10, 14},
          {0, 14}}}}},
      {'X',
       {{{{0, 0}, {3.4f, 0}, {10, 14}, {6.6f, 14}}}, {{{6.6f, 0}, {10, 0}, {3.4f, 14}, {0, 14}}}}},
  };
  return outlines;
}

}  // namespace

float Lettering::Advance(const std::string& text) {
  float w = 0;
  bool first = true;
  for (char ch : text) {
    // Gaps go between characters, spaces included: "B R" gives 10 + 2.6 + 6 + 2.6 + 10 = 31.2. The
    // lean is not counted.
    if (!first) w += Gap;
    first = false;
    w += ch == ' ' ? SpaceWidth : GlyphWidth;
  }
  return w;
}

Lettering::Lettering(const std::string& text, Vec origin, float scale, float slant)
    : origin_(origin) {
  float pen = 0;
  bool first = true;
  for (char ch : text) {
    if (!first) pen += Gap;
    first = false;
    if (ch == ' ') {
      pen += SpaceWidth;
      continue;
    }
    auto it = Outlines().find(ch);
    if (it == Outlines().end()) continue;
    Glyph glyph;
    // Inverted limits, so the first point sets both sides.
    glyph.left = std::numeric_limits<float>::max();
    glyph.right = std::numeric_limits<float>::lowest();
    for (const auto& shape : it->second) {
      Shape s;
      for (const auto& contour : shape) {
        Contour c;
        for (Vec v : contour) {
          // The lean grows with height above the baseline: at slant 0.16 a point at y = 0 moves
          // right by 2.24 units, one at y = 14 not at all.
          const Vec px{origin.x + (pen + v.x + (GlyphHeight - v.y) * slant) * scale,
                       origin.y + v.y * scale};
          glyph.left = std::min(glyph.left, px.x);
          glyph.right = std::max(glyph.right, px.x);
          c.push_back(px);
        }
        s.contours.push_back(std::move(c));
      }
      glyph.shapes.push_back(std::move(s));
    }
    glyphs_.push_back(std::move(glyph));
    pen += GlyphWidth;
  }
  width_ = (pen + GlyphHeight * slant) * scale;
  height_ = GlyphHeight * scale;
}

float Lettering::Distance(Vec p) const {
  // Stays at this huge value when there are no glyphs.
  float best = std::numeric_limits<float>::max();
  for (const Glyph& g : glyphs_) {
    // A glyph far to the side cannot be nearer than the best found so far.
    const float side = std::max(g.left - p.x, p.x - g.right);
    if (side > best) continue;
    for (const Shape& s : g.shapes) best = std::min(best, SdContours(p, s.contours));
  }
  return best;
}

}  // namespace art
