// The title scene behind the main menu: a battlefield at dusk, two tanks trading fire, the name
// of the game in big metal letters across the sky, and the steel plate of the menu box.
#include <cmath>

#include "lettering.h"
#include "pictures.h"

namespace art {

namespace {

constexpr int Width = 640, Height = 480;
constexpr Vec Sun{548, 252};
constexpr float SunRadius = 30;

// The ground lines, from the far mountains to the foreground.
float FarRidge(float x) {
  return 268 - 34 * Fbm(x / 95.0f, 0.5f, 4, 11) + 8 * std::sin(x / 37.0f) -
         14 * std::exp(-std::pow((x - 90) / 70.0f, 2.0f));
}
float DistantRidge(float x) {
  return 262 - 22 * Fbm(x / 60.0f, 9.5f, 5, 13) + 6 * std::sin(x / 23.0f + 1);
}
float MidRidge(float x) {
  return 330 - 26 * Fbm(x / 150.0f, 3.5f, 4, 23) -
         10 * std::exp(-std::pow((x - 430) / 60.0f, 2.0f));
}
float NearGround(float x) {
  return 440 - 66 * std::exp(-std::pow((x - 96) / 130.0f, 2.0f)) -
         66 * std::exp(-std::pow((x - 556) / 118.0f, 2.0f)) - 10 * Fbm(x / 40.0f, 7.5f, 3, 37);
}

Rgb SkyColour(float y) {
  static const std::vector<Stop> sky = {{0, Hex(0x04061A)},     {0.18f, Hex(0x0E1034)},
                                        {0.32f, Hex(0x241E52)}, {0.41f, Hex(0x4E2C64)},
                                        {0.47f, Hex(0x8E4464)}, {0.52f, Hex(0xCC6450)},
                                        {0.57f, Hex(0xF39A56)}, {0.62f, Hex(0xFFCB84)}};
  return Ramp(sky, y / static_cast<float>(Height));
}

void PaintSky(Canvas& c) {
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      Rgb col = SkyColour(fy);
      // The glow of the low sun, wide and soft, and a tighter halo.
      const float d = Length(Vec{fx, fy} - Sun);
      col = col + Hex(0xFF9A48) * (0.55f * std::exp(-d / 120.0f)) +
            Hex(0xFFE0A0) * (0.5f * std::exp(-d / 38.0f));
      // Thin bands of cloud, dark against the high sky and lit orange from below near the sun.
      const float band = SmoothStep(150, 200, fy) * (1 - SmoothStep(250, 290, fy));
      const float n = Fbm(fx / 170.0f, fy / 11.0f, 5, 5);
      const float cloud = band * SmoothStep(0.52f, 0.72f, n);
      if (cloud > 0) {
        const float lit = Clamp01(1.2f - d / 260.0f) *
                          SmoothStep(0.55f, 0.8f, Fbm(fx / 170.0f, (fy + 3) / 11.0f, 5, 5));
        const Rgb cloudColour = Mix(Hex(0x3A2446), Hex(0xF08A58), lit);
        col = Mix(col, cloudColour, cloud * 0.85f);
      }
      c.At(x, y) = col;
    }
  // The sun's disc, half sunk behind the mountains.
  Paint(
      c, static_cast<int>(Sun.x - SunRadius - 2), static_cast<int>(Sun.y - SunRadius - 2),
      static_cast<int>(Sun.x + SunRadius + 2), static_cast<int>(Sun.y + SunRadius + 2),
      [](Vec p) { return SdCircle(p, Sun, SunRadius); },
      [](Vec p) {
        return Mix(Hex(0xFFF4C8), Hex(0xFFB060),
                   Clamp01((p.y - Sun.y + SunRadius) / (2 * SunRadius)));
      });
  // Stars in the dark upper sky.
  for (int i = 0; i < 260; ++i) {
    const int x = static_cast<int>(Hash01(i, 1, 77) * Width);
    const int y = static_cast<int>(std::pow(Hash01(i, 2, 77), 1.6f) * 210);
    const float bright = (1 - static_cast<float>(y) / 230.0f) * (0.35f + 0.65f * Hash01(i, 3, 77));
    c.Blend(x, y, Hex(0xE8ECFF), bright);
    if (Hash01(i, 4, 77) > 0.93f) {  // a few bright ones with a small cross
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        c.Blend(x + dx, y + dy, Hex(0xC8D0FF), bright * 0.45f);
    }
  }
}

void PaintHills(Canvas& c) {
  for (int x = 0; x < Width; ++x) {
    const float fx = static_cast<float>(x) + 0.5f;
    const float distant = DistantRidge(fx), far = FarRidge(fx) + 8, mid = MidRidge(fx);
    for (int y = 0; y < Height; ++y) {
      const float fy = static_cast<float>(y) + 0.5f;
      if (fy >= distant) {
        // The farthest range, barely darker than the sky behind it.
        const Rgb col = Mix(SkyColour(fy), Hex(0x7A4A78), 0.45f);
        c.Blend(x, y, col, Coverage(distant - fy));
      }
      if (fy >= far) {
        // Far mountains: violet haze, thicker towards their feet, with a faint lit rim.
        const float depth = Clamp01((fy - far) / 60.0f);
        Rgb col = Mix(Hex(0x4E3A68), Hex(0x8A5470), depth * 0.8f);
        col = col + Hex(0xFFA060) * (0.35f * std::exp(-(fy - far) / 2.0f) *
                                     Clamp01(1.3f - std::abs(fx - Sun.x) / 300.0f));
        col = col * (0.94f + 0.12f * Fbm(fx / 20.0f, fy / 20.0f, 3, 41));
        c.Blend(x, y, col, Coverage(far - fy));
      }
      if (fy >= mid) {
        const float depth = Clamp01((fy - mid) / 80.0f);
        Rgb col = Mix(Hex(0x3E2E4A), Hex(0x5A3C4C), depth);
        col = col + Hex(0xE0824C) * (0.4f * std::exp(-(fy - mid) / 2.5f) *
                                     Clamp01(1.2f - std::abs(fx - Sun.x) / 340.0f));
        col = col * (0.9f + 0.2f * Fbm(fx / 14.0f, fy / 9.0f, 3, 43));
        c.Blend(x, y, col, Coverage(mid - fy));
      }
    }
  }
}

void PaintSmoke(Canvas& c, Vec base, float rise, float drift, std::uint32_t seed, float strength) {
  for (int y = static_cast<int>(base.y - rise); y <= static_cast<int>(base.y); ++y)
    for (int x = static_cast<int>(base.x - 40); x <= static_cast<int>(base.x + drift + 60); ++x) {
      if (!c.Inside(x, y)) continue;
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const float t = Clamp01((base.y - fy) / rise);  // 0 at the source, 1 at the top
      const float centre = base.x + drift * t * t;
      const float halfWidth = 4 + 34 * t;
      const float across = std::abs(fx - centre) / halfWidth;
      const float n = Fbm(fx / 16.0f, (fy + 40 * t) / 16.0f, 4, seed);
      const float density =
          Clamp01((1 - across) * 1.6f) * SmoothStep(0.3f, 0.7f, n + 0.25f * (1 - t)) * (1 - t * t);
      if (density <= 0) continue;
      const Rgb col = Mix(Hex(0x2A2228), Hex(0x6A5058), SmoothStep(0.45f, 0.85f, n));
      c.Blend(x, y, col, density * strength);
    }
}

void PaintGround(Canvas& c) {
  for (int x = 0; x < Width; ++x) {
    const float fx = static_cast<float>(x) + 0.5f;
    const float g = NearGround(fx);
    const float slope =
        NearGround(fx + 1) - NearGround(fx - 1);  // > 0 where the ground falls away to the right
    for (int y = static_cast<int>(g) - 1; y < Height; ++y) {
      if (y < 0) continue;
      const float fy = static_cast<float>(y) + 0.5f;
      const float depth = fy - g;
      const float n = Fbm(fx / 9.0f, fy / 6.0f, 4, 51);
      Rgb col = Mix(Hex(0x3C2A26), Hex(0x24181A), Clamp01(depth / 90.0f));
      col = col * (0.8f + 0.45f * n);
      // Rim light from the sun on slopes that face it, on the crest of the ground.
      const float facing =
          Clamp01(0.5f - slope * 0.6f) * Clamp01(1.25f - std::abs(fx - Sun.x) / 520.0f);
      col = col + Hex(0xF09050) * (facing * 0.75f * std::exp(-depth / 2.2f));
      col = col + Hex(0x9A5A40) * (facing * 0.22f * std::exp(-depth / 14.0f));
      c.Blend(x, y, col, Coverage(-depth));
    }
    // Dry grass along the crest.
    if (Hash01(x, 0, 53) > 0.45f) {
      const int len = 1 + static_cast<int>(Hash01(x, 1, 53) * 4);
      for (int k = 1; k <= len; ++k) c.Blend(x, static_cast<int>(g) - k, Hex(0x24181C), 0.8f);
    }
  }
  // Shell craters scattered over the field.
  const Vec craters[] = {{210, 455}, {300, 468}, {395, 450}, {34, 462}, {470, 470}, {612, 440}};
  int i = 0;
  for (Vec cr : craters) {
    const float rx = 14 + 10 * Hash01(i, 0, 57), ry = rx * 0.3f;
    Paint(
        c, static_cast<int>(cr.x - rx - 2), static_cast<int>(cr.y - ry - 2),
        static_cast<int>(cr.x + rx + 2), static_cast<int>(cr.y + ry + 2),
        [=](Vec p) {
          return (Length({(p.x - cr.x) / rx, (p.y - cr.y) / ry}) - 1) * ry;
        },
        [=](Vec p) {
          const float t = Clamp01((p.y - cr.y + ry) / (2 * ry));
          return Mix(Hex(0x140C0E), Hex(0x7A4A36), t * t);
        });
    ++i;
  }
}

// A tank in silhouette against the sunset, rim-lit on the side that faces the sun.
void PaintTank(Canvas& c, float cx, float facing, float barrelAngle, float size) {
  const float ground = NearGround(cx);
  const float tilt = std::atan2(NearGround(cx + 12) - NearGround(cx - 12), 24.0f);
  const Vec base{cx, ground + 1};
  auto local = [=](Vec p) {  // into the tank's frame: x forward, y up, in units of size
    const Vec q = Rotate(p - base, -tilt);
    return Vec{q.x * facing / size, -q.y / size};
  };
  auto distance = [=](Vec p) {
    const Vec q = local(p);
    float d = SdBox(q, {0, 2.2f}, {11.5f, 2.2f}, 2.0f);  // tracks
    d = std::min(
        d, SdContours(q, {{{-12.5f, 4}, {13.5f, 4}, {10.5f, 7.5f}, {-10.5f, 7.5f}}}));  // hull
    d = std::min(d, SdBox(q, {-1.5f, 9.0f}, {5.5f, 2.4f}, 1.6f));                       // turret
    const Vec muzzle = Vec{2.5f, 9.5f} + Vec{std::cos(barrelAngle), std::sin(barrelAngle)} * 13.0f;
    d = std::min(d, SdSegment(q, {2.5f, 9.5f}, muzzle) - 0.9f);  // barrel
    return d * size;
  };
  const Vec toSun = [&] {
    const Vec v = Sun - base;
    return v * (1.0f / Length(v));
  }();
  const int r = static_cast<int>(30 * size);
  Paint(
      c, static_cast<int>(cx) - r, static_cast<int>(ground) - r, static_cast<int>(cx) + r,
      static_cast<int>(ground) + 4, distance,
      [&](Vec p) {
        const float d = distance(p);
        const float e = 0.6f;
        const Vec n{distance(p + Vec{e, 0}) - distance(p - Vec{e, 0}),
                    distance(p + Vec{0, e}) - distance(p - Vec{0, e})};
        const float len = Length(n);
        const float lit = len > 0 ? Clamp01(Dot(n * (1.0f / len), toSun)) : 0.0f;
        const float rim = lit * lit * Clamp01(1 + d / 1.1f);
        Rgb col = Hex(0x151015);
        // Road wheels show faintly in the tracks.
        const Vec q = local(p);
        if (q.y < 4.2f && q.y > 0.2f) {
          const float wheel = std::fmod(std::abs(q.x + 20.0f), 4.6f) - 2.3f;
          if (std::abs(wheel) < 1.5f && std::abs(q.y - 2.2f) < 1.5f) col = Hex(0x2A2026);
        }
        return Mix(col, Hex(0xFFA860), rim * 0.85f);
      },
      3);
}

Vec TrailPoint(float t) {
  const Vec a{128, 346}, ctrl{300, 56}, b{468, 384};
  return a * ((1 - t) * (1 - t)) + ctrl * (2 * t * (1 - t)) + b * (t * t);
}

// The shell's glowing trail over the field, its burst beside the far tank.
void PaintShot(Canvas& c) {
  for (int i = 0; i <= 240; ++i) {
    const float t = static_cast<float>(i) / 240.0f;
    const Vec p = TrailPoint(t);
    // Smoke along the whole path, thinning out where it is oldest; the fresh end glows.
    Paint(
        c, static_cast<int>(p.x) - 4, static_cast<int>(p.y) - 4, static_cast<int>(p.x) + 4,
        static_cast<int>(p.y) + 4, [=](Vec q) { return SdCircle(q, p, 0.8f + 1.6f * (1 - t)); },
        [=, &c](Vec q) {
          const Rgb under = c.At(static_cast<int>(q.x), static_cast<int>(q.y));
          return Mix(under, Mix(Hex(0xB8A0A8), Hex(0xFFE6A0), t * t), 0.25f + 0.6f * t);
        },
        2);
  }
  for (int i = 0; i <= 30; ++i) {  // the tracer dots
    const Vec p = TrailPoint(static_cast<float>(i) / 30.0f);
    c.Blend(static_cast<int>(p.x), static_cast<int>(p.y), Hex(0xFFF4D0),
            0.5f + 0.5f * static_cast<float>(i) / 30.0f);
  }
  const Vec burst = TrailPoint(1.0f);
  PaintSmoke(c, burst + Vec{0, -6}, 150, 70, 61, 0.75f);
  for (int y = static_cast<int>(burst.y) - 50; y <= static_cast<int>(burst.y) + 20; ++y)
    for (int x = static_cast<int>(burst.x) - 50; x <= static_cast<int>(burst.x) + 50; ++x) {
      if (!c.Inside(x, y)) continue;
      const Vec p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      const Vec rel = p - burst;
      const float angle = std::atan2(rel.y, rel.x);
      const float ragged = 15 + 7 * Fbm(angle * 2.2f + 10, 0.5f, 3, 67);
      const float d = Length({rel.x, rel.y * 1.25f});
      const float heat = Clamp01(1 - d / ragged);
      if (heat > 0) {
        static const std::vector<Stop> fire = {{0, Hex(0x8A1C06)},
                                               {0.3f, Hex(0xE05A10)},
                                               {0.6f, Hex(0xFFB030)},
                                               {0.85f, Hex(0xFFF0A0)},
                                               {1, Hex(0xFFFFF0)}};
        c.Blend(x, y, Ramp(fire, heat), Clamp01(heat * 3));
      }
      c.At(x, y) =
          c.At(x, y) + Hex(0xFF8A30) * (0.35f * std::exp(-d / 18.0f));  // glow on everything near
    }
  // Sparks and clods thrown out of the burst.
  for (int i = 0; i < 26; ++i) {
    const float a = -3.14159f * (0.1f + 0.8f * Hash01(i, 0, 71));
    const float r = 18 + 26 * Hash01(i, 1, 71);
    const Vec p = burst + Vec{std::cos(a) * r, std::sin(a) * r * 0.9f};
    c.Blend(static_cast<int>(p.x), static_cast<int>(p.y),
            Hash01(i, 2, 71) > 0.5f ? Hex(0xFFD070) : Hex(0x2A1A16), 0.95f);
  }
  // A wisp of smoke at the gun that fired.
  PaintSmoke(c, TrailPoint(0.0f) + Vec{4, 2}, 34, 18, 73, 0.45f);
}

// A small steel tag under the version number in the bottom-right corner.
void PaintVersionTag(Canvas& c) {
  const int x0 = 600, y0 = 466, x1 = 638, y1 = 479;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const float n = Fbm(static_cast<float>(x) / 30.0f, static_cast<float>(y) / 1.5f, 3, 81);
      Rgb col = Grey(150 + 30 * n) + Rgb{-4, 0, 6};
      if (x == x0 || y == y0) col = Grey(214);
      if (x == x1 || y == y1) col = Grey(70);
      c.At(x, y) = col;
    }
}

void PaintTitle(Canvas& c) {
  struct Line {
    const char* text;
    float top;
  };
  const float scale = 4.5f, slant = 0.16f;
  for (Line line : {Line{"BRUNOK", 20}, Line{"GORVEX", 96}}) {
    const float w = (Lettering::Advance(line.text) + 14 * slant) * scale;
    const Lettering letters(line.text, {320 - w / 2, line.top}, scale, slant);
    const float h = letters.Height();
    const Vec depth{0.8f, 1.0f};  // direction of the extrusion, per step
    constexpr int Steps = 7;
    const int x0 = static_cast<int>(320 - w / 2) - 12, x1 = static_cast<int>(320 + w / 2) + 20;
    const int y0 = static_cast<int>(line.top) - 8, y1 = static_cast<int>(line.top + h) + 20;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        if (!c.Inside(x, y)) continue;
        Rgb sum{};
        const Rgb under = c.At(x, y);
        for (int s = 0; s < 4; ++s) {
          const Vec p{static_cast<float>(x) + 0.25f + 0.5f * static_cast<float>(s & 1),
                      static_cast<float>(y) + 0.25f + 0.5f * static_cast<float>(s >> 1)};
          const float face = letters.Distance(p);
          float extrusion = 1e9f;
          int step = 0;
          for (int k = 1; k <= Steps; ++k) {
            const float dk = letters.Distance(p - depth * static_cast<float>(k));
            if (dk < extrusion) {
              extrusion = dk;
              step = k;
            }
          }
          const float shadow = letters.Distance(p - Vec{7, 9});
          const float body = std::min(face, extrusion);
          Rgb col = under;
          if (shadow < 6)
            col = Mix(col, Hex(0x05040C),
                      0.55f * (1 - SmoothStep(-4, 6, shadow)));  // cast on the sky
          if (body < 2.4f) col = Hex(0x0C0608);  // dark outline round the letters and their depth
          if (extrusion < 0 && face >= 0)
            col = Mix(Hex(0xA04A18), Hex(0x3A1408), static_cast<float>(step) / Steps);
          if (face < 0) {
            const float t = Clamp01((p.y - line.top) / h);
            // Polished brass: bright sky reflection above the horizon line, warm ground below.
            Rgb metal = t < 0.52f ? Mix(Hex(0xFFFBE0), Hex(0xF2C050), t / 0.52f)
                                  : Mix(Hex(0x8A3A0C), Hex(0xFFB040), (t - 0.52f) / 0.48f);
            // Bevel: the edge band shaded by the way it faces the light from the upper left.
            constexpr float Bevel = 3.2f;
            if (face > -Bevel) {
              const float e = 0.5f;
              Vec n{letters.Distance(p + Vec{e, 0}) - letters.Distance(p - Vec{e, 0}),
                    letters.Distance(p + Vec{0, e}) - letters.Distance(p - Vec{0, e})};
              const float len = Length(n);
              if (len > 0) n = n * (1.0f / len);
              const float light = Dot(n, Vec{-0.6f, -0.8f});
              const Rgb edge = light > 0 ? Mix(metal, Hex(0xFFFFF4), light * 0.85f)
                                         : Mix(metal, Hex(0x5A2008), -light * 0.7f);
              metal = Mix(edge, metal, SmoothStep(Bevel - 1, Bevel, -face));
            }
            col = metal;
          }
          sum = sum + col;
        }
        c.At(x, y) = sum * 0.25f;
      }
  }
}

}  // namespace

Canvas PaintTitleScene() {
  Canvas c(Width, Height);
  PaintSky(c);
  PaintHills(c);
  PaintSmoke(c, {186, MidRidge(186) + 2}, 190, 60, 91, 0.8f);  // a wreck burning on the far hill
  PaintGround(c);
  PaintShot(c);
  PaintTank(c, 100, 1, 0.62f, 2.2f);
  PaintTank(c, 560, -1, 0.42f, 2.2f);
  PaintTitle(c);
  PaintVersionTag(c);
  return c;
}

Canvas PaintMenuPlate() {
  constexpr int W = 301, H = 194;
  Canvas c(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // Brushed steel: long horizontal grain over a gentle sheen.
      const float grain = Fbm(fx / 70.0f, fy / 1.2f, 4, 101);
      const float fine = Hash01(x, y, 103);
      const float sheen = 0.5f + 0.5f * std::sin(fx / 60.0f + fy / 90.0f);
      float v = 146 + 26 * (grain - 0.5f) + 8 * (fine - 0.5f) + 14 * sheen - fy * 0.05f;
      c.At(x, y) = Rgb{v - 6, v - 1, v + 8};
    }
  // Rivets where the corners and edge middles of both boxes (160 x 194 and 301 x 141) lie.
  const Vec rivets[] = {{4.5f, 4.5f},  {154.5f, 4.5f}, {296, 4.5f}, {4.5f, 136},
                        {154.5f, 136}, {296, 136},     {4.5f, 188}, {154.5f, 188}};
  for (Vec r : rivets) {
    Paint(
        c, static_cast<int>(r.x) - 4, static_cast<int>(r.y) - 4, static_cast<int>(r.x) + 4,
        static_cast<int>(r.y) + 4,
        [=](Vec p) {
          return SdCircle(p, r + Vec{0.7f, 0.7f}, 2.4f);
        },
        [](Vec) { return Hex(0x3A3E4A); });
    Paint(
        c, static_cast<int>(r.x) - 4, static_cast<int>(r.y) - 4, static_cast<int>(r.x) + 4,
        static_cast<int>(r.y) + 4, [=](Vec p) { return SdCircle(p, r, 2.2f); },
        [=](Vec p) {
          return Mix(Hex(0xF0F2F8), Hex(0x6A7080), Clamp01(0.5f + Dot(p - r, {0.25f, 0.25f})));
        });
  }
  return c;
}

}  // namespace art
