#pragma once
// The painter's kit of the asset generator: colours, RGB canvases, noise, distance fields and
// the reduction of a painted canvas to palette indices.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imagefile/pcx_writer.h"

namespace art {

// A colour with components 0 ... 255 (values outside are clamped when reduced to the palette).
struct Rgb {
  float r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb operator*(Rgb a, Rgb b) {
  return {a.r * b.r / 255.0f, a.g * b.g / 255.0f, a.b * b.b / 255.0f};
}
inline Rgb Mix(Rgb a, Rgb b, float t) { return a + (b - a) * t; }
inline Rgb Hex(std::uint32_t rgb) {
  return {static_cast<float>((rgb >> 16) & 0xFF), static_cast<float>((rgb >> 8) & 0xFF),
          static_cast<float>(rgb & 0xFF)};
}
inline Rgb Grey(float v) { return {v, v, v}; }

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float SmoothStep(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

// A colour along a ramp of stops at positions 0 ... 1 (stops in increasing order).
struct Stop {
  float at;
  Rgb colour;
};
Rgb Ramp(const std::vector<Stop>& stops, float t);

// A painted picture before it is reduced to palette indices.
struct Canvas {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Canvas() = default;
  Canvas(int w, int h, Rgb fill = {})
      : width(w), height(h), pixels(static_cast<std::size_t>(w * h), fill) {}
  Rgb& At(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
  const Rgb& At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  void Blend(int x, int y, Rgb colour, float alpha) {
    if (!Inside(x, y) || alpha <= 0) return;
    Rgb& p = At(x, y);
    p = Mix(p, colour, Clamp01(alpha));
  }
  Canvas Crop(int x, int y, int w, int h) const;
};

// A picture as palette indices, row by row.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Reduces canvases to the palette entries it may use, with an ordered (Bayer) dither so that
// gradients and soft shading come out as fine patterns instead of bands.
class Quantizer {
 public:
  Quantizer(const Rgb8Palette& palette, const std::array<bool, 256>& usable);
  std::uint8_t Nearest(Rgb colour);
  // dither: the size of the dither step in colour units (0 = plain nearest colour).
  Picture Reduce(const Canvas& canvas, float dither);

 private:
  Rgb8Palette palette_;
  std::vector<int> entries_;
  std::vector<std::int16_t> cache_;  // 6 bits per component; -1 = not looked up yet
};

// Bayer matrix threshold for a pixel, in [-0.5, 0.5).
float Bayer(int x, int y);

// Noise. Hash gives a repeatable pseudo-random number per lattice point; ValueNoise is smooth
// noise in [0, 1] with lattice points at whole coordinates, repeating every wrapX / wrapY
// lattice cells when they are not 0; Fbm adds octaves of it (each twice as fine, half as strong).
std::uint32_t Hash(int x, int y, std::uint32_t seed);
float Hash01(int x, int y, std::uint32_t seed);
float ValueNoise(float x, float y, std::uint32_t seed, int wrapX = 0, int wrapY = 0);
float Fbm(float x, float y, int octaves, std::uint32_t seed, int wrapX = 0, int wrapY = 0);

// Distance fields: negative inside, in the units of the coordinates.
struct Vec {
  float x = 0, y = 0;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, float k) { return {a.x * k, a.y * k}; }
inline float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
inline float Length(Vec a) { return std::sqrt(Dot(a, a)); }
inline Vec Rotate(Vec a, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {a.x * c - a.y * s, a.x * s + a.y * c};
}

float SdCircle(Vec p, Vec centre, float radius);
float SdSegment(Vec p, Vec a, Vec b);  // distance to the segment (add a radius for a capsule)
float SdBox(Vec p, Vec centre, Vec half, float corner = 0);
// A set of closed contours filled by the even-odd rule (outer outline and its holes).
float SdContours(Vec p, const std::vector<std::vector<Vec>>& contours);

// The share of a pixel that a shape with distance d (in pixels) covers.
inline float Coverage(float d) { return Clamp01(0.5f - d); }

// Paints a shape: for every pixel of the box (x0, y0)-(x1, y1) the colour function gives the
// colour at the pixel's centre, blended by the shape's coverage. Supersampled ss x ss.
template <class Distance, class Colour>
void Paint(Canvas& canvas, int x0, int y0, int x1, int y1, Distance&& distance, Colour&& colour,
           int ss = 3) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, canvas.width - 1);
  y1 = std::min(y1, canvas.height - 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float cover = 0;
      for (int sy = 0; sy < ss; ++sy)
        for (int sx = 0; sx < ss; ++sx) {
          const Vec p{
              static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / static_cast<float>(ss),
              static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / static_cast<float>(ss)};
          if (distance(p) <= 0) cover += 1;
        }
      cover /= static_cast<float>(ss * ss);
      if (cover <= 0) continue;
      const Vec centre{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      canvas.Blend(x, y, colour(centre), cover);
    }
}

}  // namespace art
