// The textures of the game screens: panels, the background frame, the status bar, the weapon
// list and the shop's arrows. Panels carry texts in the dark grey 43 and the white 215 and have
// bevels in 215 and 86 drawn over them, so their steel stays in the light middle greys.
#include <cmath>

#include "pictures.h"

namespace art {

namespace {

// Brushed steel: a long grain in the brushing direction, fine speckle and a slow mottle.
float BrushedSteel(float x, float y, std::uint32_t seed, float grainLength, float angle) {
  const Vec q = Rotate({x, y}, angle);
  const float grain = Fbm(q.x / grainLength, q.y / 1.3f, 4, seed);
  const float fine = Hash01(static_cast<int>(x), static_cast<int>(y), seed + 7);
  const float mottle = Fbm(x / 90.0f, y / 90.0f, 3, seed + 13);
  return 14 * (grain - 0.5f) + 5 * (fine - 0.5f) + 10 * (mottle - 0.5f);
}

}  // namespace

Canvas PaintPanelTexture(int width, int height, std::uint32_t seed) {
  Canvas c(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const float v = 164 + BrushedSteel(fx, fy, seed, 80, 0);
      c.At(x, y) = Rgb{v - 1, v, v + 4};
    }
  // A few faint scratches, as on a well-used instrument panel.
  for (int i = 0; i < 40; ++i) {
    const Vec a{Hash01(i, 0, seed) * static_cast<float>(width),
                Hash01(i, 1, seed) * static_cast<float>(height)};
    const float angle = -0.3f + 0.6f * Hash01(i, 2, seed);
    const float len = 10 + 40 * Hash01(i, 3, seed);
    for (int k = 0; k < static_cast<int>(len); ++k) {
      const Vec p = a + Vec{std::cos(angle), std::sin(angle)} * static_cast<float>(k);
      const int px = static_cast<int>(p.x), py = static_cast<int>(p.y);
      if (c.Inside(px, py))
        c.At(px, py) = c.At(px, py) + Grey(10 * std::sin(3.14159f * static_cast<float>(k) / len));
    }
  }
  return c;
}

Canvas PaintFrame() {
  // Dark tread plate behind the setup, options and shop screens. The game draws it twice, one
  // copy 235 rows below the other, so everything repeats every 235 rows.
  constexpr int W = 637, H = 236, Period = 235;
  constexpr int Rows = 10;  // lozenge rows per period
  constexpr float CellH = static_cast<float>(Period) / Rows, CellW = 24;
  constexpr int Rail = 16;  // the riveted rails down both sides
  Canvas c(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y % Period) + 0.5f;
      // Grime and wear, repeating with the period.
      const float grime = Fbm(fx / 47.0f, fy / 47.0f, 4, 201, 0, 5);
      Rgb col = Grey(64 + 22 * (grime - 0.5f)) + Rgb{-2, 0, 5};
      const bool onRail = x < Rail || x >= W - Rail;
      if (!onRail) {
        const float u = (fx - Rail) / CellW, v = fy / CellH;
        const int i = static_cast<int>(std::floor(u)), j = static_cast<int>(std::floor(v));
        const Vec local{(u - static_cast<float>(i) - 0.5f) * CellW,
                        (v - static_cast<float>(j) - 0.5f) * CellH};
        const float angle = ((i + j) & 1) ? 0.785f : -0.785f;
        auto lozenge = [&](Vec q) {
          const Vec r = Rotate(q, -angle);
          return SdSegment(r, {-6.5f, 0}, {6.5f, 0}) - 2.3f;
        };
        const float d = lozenge(local);
        if (d < 0.5f) {
          const float e = 0.5f;
          Vec n{lozenge(local + Vec{e, 0}) - lozenge(local - Vec{e, 0}),
                lozenge(local + Vec{0, e}) - lozenge(local - Vec{0, e})};
          const float len = Length(n);
          if (len > 0) n = n * (1.0f / len);
          const float light = Dot(n, {-0.7f, -0.7f});
          const float edge = Clamp01(1 + d / 1.6f);
          Rgb top = Grey(92 + 18 * (grime - 0.5f)) + Rgb{-2, 0, 6};
          top = light > 0 ? Mix(top, Grey(170), light * edge * 0.9f)
                          : Mix(top, Grey(30), -light * edge * 0.8f);
          col = Mix(col, top, Coverage(d));
        } else {
          // Shadow cast by the lozenge down and to the right.
          const float s = lozenge(local - Vec{1.6f, 1.6f});
          if (s < 0.5f) col = col * (1 - 0.35f * Coverage(s));
        }
        // The plate darkens towards the rails.
        const float edgeShade = std::min(fx - Rail, static_cast<float>(W - Rail) - fx);
        col = col * (0.78f + 0.22f * SmoothStep(0, 60, edgeShade));
      } else {
        // Rails: rounded steel bars, lit from the left, riveted every 47 rows.
        const float rx = x < Rail ? fx : fx - static_cast<float>(W - Rail);
        const float s = (rx - Rail / 2.0f) / (Rail / 2.0f);  // -1 ... 1 across the bar
        const float light =
            0.55f + 0.45f * (-s * 0.7f + std::sqrt(std::max(0.0f, 1 - s * s)) * 0.6f);
        col = Grey((78 + 70 * light) * (0.92f + 0.16f * grime)) + Rgb{-2, 0, 4};
        const float ry = std::fmod(fy, 47.0f) - 23.5f;
        const float rivet = Length({rx - Rail / 2.0f, ry}) - 3.2f;
        if (rivet < 0.5f) {
          const float t = Clamp01(0.5f + (-(rx - Rail / 2.0f) - ry) / 7.0f);
          col = Mix(col, Mix(Grey(70), Grey(220), t), Coverage(rivet));
        } else if (Length({rx - Rail / 2.0f - 1.2f, ry - 1.2f}) < 3.6f) {
          col = col * 0.7f;
        }
        if (rx < 1 || rx >= Rail - 1) col = Grey(30);
      }
      c.At(x, y) = col;
    }
  return c;
}

Canvas PaintStatusBar() {
  constexpr int W = 1280, H = 17;
  Canvas c(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // A rounded steel strip: brightest a little above the middle, shaded towards both edges.
      const float s = (fy - 6.5f) / 9.0f;
      const float round = 1 - 0.5f * s * s;
      const float v = 146 + 48 * round + 0.8f * BrushedSteel(fx, fy, 301, 120, 0);
      c.At(x, y) = Rgb{v - 1, v, v + 4};
    }
  return c;
}

Canvas PaintWeaponList() {
  constexpr int W = 357, H = 140;
  Canvas c(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // Steel brushed in circles, like a machined cover plate.
      const float swirl =
          Fbm(std::atan2(fy - 70, fx - 60) * 40.0f, Length({fx - 60, fy - 70}) / 1.4f, 3, 401);
      const float v = 162 + 10 * (swirl - 0.5f) + 0.7f * BrushedSteel(fx, fy, 403, 60, 0.4f);
      c.At(x, y) = Rgb{v - 1, v, v + 4};
    }
  return c;
}

Canvas PaintArrow(bool pointsRight) {
  constexpr int S = 19;
  Canvas c(S, S, Grey(0));
  // A bold arrow: a square shaft and a wide head, pointing right; mirrored for the left one.
  auto shape = [=](Vec p) {
    Vec q = p;
    if (!pointsRight) q.x = S - q.x;
    const float shaft = SdBox(q, {6.0f, 9.5f}, {4.0f, 2.6f});
    const float head = SdContours(q, {{{9.0f, 2.5f}, {17.0f, 9.5f}, {9.0f, 16.5f}}});
    return std::min(shaft, head);
  };
  Paint(
      c, 0, 0, S - 1, S - 1, [&](Vec p) { return shape(p) - 0.9f; },
      [](Vec) { return Hex(0x3A1A04); }, 3);
  Paint(
      c, 0, 0, S - 1, S - 1, shape,
      [&](Vec p) {
        const float e = 0.4f;
        Vec n{shape(p + Vec{e, 0}) - shape(p - Vec{e, 0}),
              shape(p + Vec{0, e}) - shape(p - Vec{0, e})};
        const float len = Length(n);
        if (len > 0) n = n * (1.0f / len);
        const float edge = Clamp01(1 + shape(p) / 2.0f);
        const float light = Dot(n, {-0.6f, -0.8f}) * edge;
        const Rgb base = Mix(Hex(0xFFD24A), Hex(0xE07A10), Clamp01(p.y / S));
        return light > 0 ? Mix(base, Hex(0xFFFAE0), light) : Mix(base, Hex(0x7A3008), -light);
      },
      3);
  return c;
}

}  // namespace art
