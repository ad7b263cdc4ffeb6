/*
 * Provides the common means of painting: colour ramps, repeatable noise, signed distances to
 * shapes, and the reduction of a canvas to palette entries. Noise is built in layers, from a hash
 * of grid points through smooth interpolation to a sum of octaves, and depends only on its
 * arguments. Reduction shifts each pixel by an ordered dither pattern and looks up the nearest
 * usable entry, remembering answers in the quantizer's cache.
 */
#include "art.h"

#include <limits>

namespace art {

// The stops must be non-empty and in rising order; t outside them takes the end colour. Two stops
// at one position make a hard edge.
Rgb Ramp(const std::vector<Stop>& stops, float t) {
  if (t <= stops.front().at) return stops.front().colour;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].at) {
      const float span = stops[i].at - stops[i - 1].at;
      const float k = span > 0 ? (t - stops[i - 1].at) / span : 1.0f;
      return Mix(stops[i - 1].colour, stops[i].colour, k);
    }
  }
  return stops.back().colour;
}

Canvas Canvas::Crop(int x, int y, int w, int h) const {
  Canvas out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.At(i, j) = At(x + i, y + j);
  return out;
}

// The cache has one slot for each colour at six bits a channel, with -1 for not yet looked up. At
// least one entry must be usable, since the search starts from the first.
Quantizer::Quantizer(const Rgb8Palette& palette, const std::array<bool, 256>& usable)
    : palette_(palette), cache_(64 * 64 * 64, -1) {
  for (int i = 0; i < 256; ++i)
    if (usable[static_cast<std::size_t>(i)]) entries_.push_back(i);
}

namespace {
// The clamp is needed because dither can push a channel below 0 or above 255.
int Level6(float v) { return std::clamp(static_cast<int>(std::lround(v * 63.0f / 255.0f)), 0, 63); }
}  // namespace

// The search uses the colour rounded to six bits, not the one passed in, so a slot's answer does
// not depend on which colour filled it first. For example, 128 becomes level 32 and is compared as
// 129.
std::uint8_t Quantizer::Nearest(Rgb colour) {
  const int qr = Level6(colour.r), qg = Level6(colour.g), qb = Level6(colour.b);
  std::int16_t& slot = cache_[static_cast<std::size_t>((qr << 12) | (qg << 6) | qb)];
  if (slot >= 0) return static_cast<std::uint8_t>(slot);
  // Green weighs most and blue least, roughly as the eye sees differences.
  const int r = qr * 255 / 63, g = qg * 255 / 63, b = qb * 255 / 63;
  int best = entries_.front();
  long bestDistance = std::numeric_limits<long>::max();
  for (int i : entries_) {
    const auto& e = palette_[static_cast<std::size_t>(i)];
    const long dr = r - e[0], dg = g - e[1], db = b - e[2];
    const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    // Entries are tried in rising order, so on a tie the lowest index wins.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  slot = static_cast<std::int16_t>(best);
  return static_cast<std::uint8_t>(best);
}

Picture Quantizer::Reduce(const Canvas& canvas, float dither) {
  Picture out{canvas.width, canvas.height, std::vector<std::uint8_t>(canvas.pixels.size())};
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) {
      const float d = Bayer(x, y) * dither;
      const Rgb c = canvas.At(x, y);
      out.pixels[static_cast<std::size_t>(y * canvas.width + x)] =
          Nearest({c.r + d, c.g + d, c.b + d});
    }
  return out;
}

// The offsets run from about -0.49 to 0.49 and average zero, so dithering does not shift the
// overall brightness.
float Bayer(int x, int y) {
  static constexpr int M[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                  {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                  {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                  {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  return (static_cast<float>(M[y & 7][x & 7]) + 0.5f) / 64.0f - 0.5f;
}

std::uint32_t Hash(int x, int y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B9u;
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// Only 24 bits are kept because a float holds them exactly; a full 32-bit value could round up to
// 1.
float Hash01(int x, int y, std::uint32_t seed) {
  return static_cast<float>(Hash(x, y, seed) >> 8) / static_cast<float>(1u << 24);
}

namespace {
int Wrap(int v, int period) {
  if (period <= 0) return v;
  // The remainder keeps the sign of v, so -1 with period 8 needs the correction to become 7.
  v %= period;
  return v < 0 ? v + period : v;
}
}  // namespace

float ValueNoise(float x, float y, std::uint32_t seed, int wrapX, int wrapY) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = x - fx, ty = y - fy;
  // Smoothing makes the slope zero at the cell borders, which hides the grid.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  // Each corner is wrapped by itself: with period 4, cell 3 has corner 0 on its right, so the
  // pattern joins up.
  const int x0 = Wrap(ix, wrapX), x1 = Wrap(ix + 1, wrapX);
  const int y0 = Wrap(iy, wrapY), y1 = Wrap(iy + 1, wrapY);
  const float a = Hash01(x0, y0, seed), b = Hash01(x1, y0, seed);
  const float c = Hash01(x0, y1, seed), d = Hash01(x1, y1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Dividing by the total weight keeps the sum in the range of one octave; octaves must be at least
// 1.
float Fbm(float x, float y, int octaves, std::uint32_t seed, int wrapX, int wrapY) {
  float sum = 0, weight = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += ValueNoise(x, y, seed + static_cast<std::uint32_t>(o) * 101u, wrapX, wrapY) * weight;
    total += weight;
    weight *= 0.5f;
    x *= 2;
    y *= 2;
    // The periods double with the coordinates, so each octave still repeats over the same
    // distance.
    wrapX *= 2;
    wrapY *= 2;
  }
  return sum / total;
}

float SdCircle(Vec p, Vec centre, float radius) { return Length(p - centre) - radius; }

// A segment of zero length counts as the point a. The result is never negative; subtracting a
// radius gives the line thickness.
float SdSegment(Vec p, Vec a, Vec b) {
  const Vec pa = p - a, ba = b - a;
  const float len = Dot(ba, ba);
  const float h = len > 0 ? std::clamp(Dot(pa, ba) / len, 0.0f, 1.0f) : 0.0f;
  return Length(pa - ba * h);
}

// The box is shrunk by corner and the distance then reduced by it, so half is the full outer size.
// With half 30 and corner 11, a point 32 to the right of the centre gives 13 - 11 = 2.
float SdBox(Vec p, Vec centre, Vec half, float corner) {
  const float dx = std::abs(p.x - centre.x) - half.x + corner;
  const float dy = std::abs(p.y - centre.y) - half.y + corner;
  const float outside = Length({std::max(dx, 0.0f), std::max(dy, 0.0f)});
  return outside + std::min(std::max(dx, dy), 0.0f) - corner;
}

// All contours flip one flag, so a contour inside another cuts a hole, whatever their directions.
float SdContours(Vec p, const std::vector<std::vector<Vec>>& contours) {
  float best = std::numeric_limits<float>::max();
  bool inside = false;
  for (const auto& c : contours) {
    const std::size_t n = c.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      best = std::min(best, SdSegment(p, c[j], c[i]));
      const Vec a = c[j], b = c[i];
      // The uneven comparison counts a shared corner once and skips level edges, which would
      // divide by zero.
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
        inside = !inside;
    }
  }
  return inside ? -best : best;
}

}  // namespace art
