// The desktop icon. Painted like every picture of the game (distance fields, supersampled), then
// reduced to the game palette so that it has the game's own colours, and given an alpha channel
// from the tile's rounded outline.
#include "app_icon.h"

#include <cmath>

#include "imagefile/png_writer.h"
#include "pictures.h"

namespace art {

namespace {

// The drawing is laid out on a 64 x 64 grid and scaled to the size asked for.
constexpr float Grid = 64;
constexpr Vec TileCentre{32, 32};
constexpr Vec TileHalf{30, 30};
constexpr float TileCorner = 11;
constexpr float TankX = 27;
constexpr float BarrelAngle = 0.72f;  // radians above the horizontal, towards the right

float HillTop(float x) {
  return 46 - 14 * std::exp(-std::pow((x - TankX) / 14.0f, 2.0f)) -
         4 * std::exp(-std::pow((x - 58) / 7.0f, 2.0f));
}

float TileDistance(Vec p) { return SdBox(p, TileCentre, TileHalf, TileCorner); }

// The tank in grid units, standing on the crest: tracks, hull, dome and barrel.
float TankDistance(Vec p) {
  const Vec base{TankX, HillTop(TankX) + 1.0f};
  const Vec q{p.x - base.x, base.y - p.y};  // y up from the ground
  float d = SdBox(q, {0, 1.6f}, {7.2f, 1.6f}, 1.5f);
  d = std::min(d, SdContours(q, {{{-7.8f, 2.8f}, {7.8f, 2.8f}, {6.0f, 5.2f}, {-6.0f, 5.2f}}}));
  d = std::min(d, SdCircle(q, {0, 5.2f}, 3.6f));
  const Vec pivot{0.6f, 7.0f};
  const Vec muzzle = pivot + Vec{std::cos(BarrelAngle), std::sin(BarrelAngle)} * 10.5f;
  d = std::min(d, SdSegment(q, pivot, muzzle) - 0.9f);
  return d;
}

Rgb SkyAt(Vec p) {
  static const std::vector<Stop> sky = {
      {0, Hex(0x000033)}, {0.55f, Hex(0x102A78)}, {0.8f, Hex(0x3366AA)}};
  Rgb col = Ramp(sky, Clamp01((p.y - 2) / 44.0f));
  // A few stars high up.
  const int sx = static_cast<int>(p.x), sy = static_cast<int>(p.y);
  if (p.y < 22 && Hash01(sx, sy, 71) > 0.985f) col = Mix(col, Grey(230), 0.8f);
  return col;
}

// The ground: the game's two land greens, the light one along the crest.
Rgb GroundAt(Vec p) {
  const float depth = p.y - HillTop(p.x);
  const float n = Fbm(p.x / 5.0f, p.y / 4.0f, 3, 73);
  const Rgb body = Mix(Hex(0x336600), Hex(0x264D00), Clamp01(depth / 20.0f)) * (0.92f + 0.16f * n);
  return depth < 2.2f ? Mix(Hex(0x669900), body, Clamp01(depth - 1.2f)) : body;
}

Rgb TankAt(Vec p) {
  // Lit from the upper left: a highlight on the dome, shade under the hull.
  const Vec base{TankX, HillTop(TankX)};
  const float up = Clamp01((base.y - p.y) / 9.0f);
  const float side = Clamp01((TankX + 6 - p.x) / 12.0f);
  Rgb col = Mix(Hex(0x7A0C0C), Hex(0xFF3322), 0.35f + 0.45f * up * side + 0.2f * up);
  if (base.y - p.y < 3.0f) col = Hex(0x2A1A1A);  // the tracks
  return col;
}

// The shell in flight, with a dotted trail back towards the barrel.
Vec TrailPoint(float t) {
  const Vec a{TankX + 8.5f, HillTop(TankX) - 13.5f}, ctrl{46, 0}, b{56, 12};
  const float u = 1 - t;
  return a * (u * u) + ctrl * (2 * u * t) + b * (t * t);
}

}  // namespace

std::vector<std::uint8_t> PaintAppIcon(int size) {
  const float k = static_cast<float>(size) / Grid;
  auto grid = [k](Vec p) { return p * (1.0f / k); };
  Canvas c(size, size);

  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const Vec p = grid({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
      c.At(x, y) = SkyAt(p);
    }
  Paint(
      c, 0, 0, size - 1, size - 1,
      [&](Vec p) {
        const Vec g = grid(p);
        return (HillTop(g.x) - g.y) * k;
      },
      [&](Vec p) { return GroundAt(grid(p)); });
  for (int i = 1; i <= 5; ++i) {
    const Vec dot = TrailPoint(static_cast<float>(i) / 6.0f) * k;
    const float r = 0.7f * k;
    Paint(
        c, static_cast<int>(dot.x - r - 1), static_cast<int>(dot.y - r - 1),
        static_cast<int>(dot.x + r + 1), static_cast<int>(dot.y + r + 1),
        [&](Vec p) { return SdCircle(p, dot, r); }, [](Vec) { return Hex(0x999999); });
  }
  const Vec shell = TrailPoint(1) * k;
  Paint(
      c, static_cast<int>(shell.x - 2 * k - 1), static_cast<int>(shell.y - 2 * k - 1),
      static_cast<int>(shell.x + 2 * k + 1), static_cast<int>(shell.y + 2 * k + 1),
      [&](Vec p) { return SdCircle(p, shell, 1.6f * k); }, [](Vec) { return Hex(0xFFFF00); });
  Paint(
      c, 0, 0, size - 1, size - 1, [&](Vec p) { return TankDistance(grid(p)) * k; },
      [&](Vec p) {
        const Vec g = grid(p);
        // The barrel is the game's cannon white.
        const Vec base{TankX, HillTop(TankX) + 1.0f};
        return base.y - g.y > 8.6f ? Hex(0xFFFFFF) * 0.9f : TankAt(g);
      });
  // A thin grey rim inside the tile's edge.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const Vec p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      const float d = TileDistance(grid(p)) * k;
      c.Blend(x, y, Hex(0x565656),
              Clamp01(1.0f - std::abs(d + 0.5f * k) / std::max(0.6f, 0.5f * k)));
    }

  // Small icons are reduced without dither, which would only look like noise at that size.
  Quantizer palette(GamePalette(), PictureEntries());
  const Picture picture = palette.Reduce(c, size >= 64 ? 9.0f : 0.0f);
  const Rgb8Palette colours = GamePalette();
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) *
                                 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                              static_cast<std::size_t>(x)) *
                             4;
      const auto& e = colours[picture.At(x, y)];
      // Coverage of the tile, supersampled 4 x 4 so that the rounded corners are smooth.
      float cover = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          const Vec p{static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4,
                      static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4};
          if (TileDistance(grid(p)) <= 0) cover += 1.0f / 16;
        }
      rgba[at] = e[0];
      rgba[at + 1] = e[1];
      rgba[at + 2] = e[2];
      rgba[at + 3] = static_cast<std::uint8_t>(std::lround(cover * 255));
    }
  return rgba;
}

bool WriteAppIcon(const std::string& path, int size, std::string& error) {
  if (size < 16 || size > 1024) {
    error = "icon size must be 16 to 1024";
    return false;
  }
  if (!WritePngRgba(path, size, size, PaintAppIcon(size))) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace art
