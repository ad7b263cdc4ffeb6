// Icons of the weapons and items, 50 x 50, shown in a black box in the weapon list and in the
// shop. Each weapon class has its own drawing; size follows the blast (dam), the number of
// projectiles follows shots, bounces follow leaps, and the paint follows the name.
#include <cctype>
#include <cmath>
#include <functional>
#include <sstream>

#include "pictures.h"

namespace art {

namespace {

// Turns the text of a weapon or item list into records and paints one 50 x 50 canvas for a record.
// ReadIconList gathers the fields, and PaintIcon picks a drawing function by kind and class name
// and hands it a fresh Backdrop. Weapon drawings also get a Look, the colours and size derived
// from the record. The drawings build up from a few shaded primitives (body, ball, bevelled shape,
// line, glow), and a later call covers an earlier one, so the order of calls is the order of
// depth. Variation comes from hashes of the record or of fixed seeds, so the same record gives the
// same picture.
constexpr int S = 50;
constexpr float Pi = 3.14159265f;

// ---- reading the lists ----

std::string Trim(const std::string& s) {
  // The two ends close in on each other, and text of nothing but white space ends with a == b and
  // gives an empty string. The casts matter because isspace is undefined for negative char values.
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Accepts an optional sign, an optional $ for hexadecimal and then digits up to the end: "-$1F"
// gives -31, while "12a" fails. value is written on success alone, so a caller can preset it.
bool ParseNumber(const std::string& text, int& value) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  std::size_t i = 0;
  bool negative = false;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    i = 1;
  }
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  }
  // A sign or $ with no digit after it is not a number.
  if (i >= t.size()) return false;
  long v = 0;
  for (; i < t.size(); ++i) {
    const char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(t[i])));
    int digit;
    if (ch >= '0' && ch <= '9')
      digit = ch - '0';
    else if (base == 16 && ch >= 'a' && ch <= 'f')
      digit = ch - 'a' + 10;
    else
      return false;
    v = v * base + digit;
    // Capping after each digit keeps v * base + digit far from overflow however long the text is;
    // the result saturates at 1000000 either way.
    if (v > 1000000) v = 1000000;
  }
  value = static_cast<int>(negative ? -v : v);
  return true;
}

int NumberOr(const std::string& text, int fallback) {
  int v = fallback;
  return ParseNumber(text, v) ? v : fallback;
}

// FNV-1a over the lower-cased bytes, so names that differ in case alone get the same paint. The
// unsigned product is meant to wrap.
std::uint32_t NameSeed(const std::string& name) {
  std::uint32_t h = 2166136261u;
  for (char ch : name)
    h = (h ^ static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(ch)))) * 16777619u;
  return h;
}

// ---- shading ----

struct Normal {
  float x, y, z;
};

// Light from the upper left and in front; a soft ambient and a glossy highlight.
Rgb Shade(Rgb base, Normal n, float gloss = 0.6f) {
  // Roughly a unit vector towards the light. y grows downwards, so the negative y means from
  // above.
  const float lx = -0.48f, ly = -0.56f, lz = 0.67f;
  const float diffuse = std::max(0.0f, n.x * lx + n.y * ly + n.z * lz);
  // Highlight: the reflection of the light towards the viewer.
  const float rz = 2 * diffuse * n.z - lz;
  // The high power keeps the highlight small: a surface facing the viewer has rz = 0.67, and 0.67
  // to the 18th is below 0.001. An unlit surface has a negative rz, which the clamp turns into no
  // shine.
  const float shine = std::pow(Clamp01(rz), 18.0f) * gloss;
  // The sum may pass 255 on bright spots; components are clamped when the canvas is reduced to the
  // palette.
  return base * (0.28f + 0.9f * diffuse) + Grey(255) * shine;
}

// A body of revolution seen from the side: an axis from a (base) to b (tip) and its radius
// along the axis; the colour function gets the place along the axis (0 ... 1) and across it.
struct Body {
  // The two points must differ, since the length between them is a divisor.
  Vec a, b;
  // Called with the place along the axis, already clamped to 0 ... 1, and returns pixels.
  std::function<float(float)> radius;
  std::function<Rgb(float along, float across)> paint;
  float gloss = 0.6f;
};

// Splits p into a fraction t along the axis and a signed offset beside it, then compares the
// offset with the radius at t. On tapering parts this is not the true distance, but the sign is
// right, and Paint tests just the sign. along is handed back unclamped, so callers clamp it
// themselves.
float BodyDistance(const Body& body, Vec p, float* along = nullptr, float* across = nullptr) {
  const Vec axis = body.b - body.a;
  const float len = Length(axis);
  const Vec dir = axis * (1.0f / len);
  const Vec rel = p - body.a;
  const float t = Dot(rel, dir) / len;
  // The sign follows the same perpendicular {-dir.y, dir.x} that PaintBody uses for its normals;
  // changing one alone would light the body from the wrong side.
  const float side = rel.x * -dir.y + rel.y * dir.x;  // signed distance from the axis
  const float r = body.radius(Clamp01(t));
  if (along) *along = t;
  if (across) *across = r > 0 ? side / r : 0;
  float d = std::abs(side) - r;
  // Beyond either end the overshoot in pixels takes over, which cuts the body off flat instead of
  // letting it run on along the axis.
  if (t < 0) d = std::max(d, -t * len);
  if (t > 1) d = std::max(d, (t - 1) * len);
  return d;
}

// Paints over the whole canvas, with the outline from BodyDistance and the normal from the place
// across the axis, as on a cylinder. Taper does not tilt the normal.
void PaintBody(Canvas& c, const Body& body) {
  const Vec axis = body.b - body.a;
  const float len = Length(axis);
  const Vec dir = axis * (1.0f / len);
  const Vec perp{-dir.y, dir.x};
  Paint(
      c, 0, 0, S - 1, S - 1, [&](Vec p) { return BodyDistance(body, p); },
      [&](Vec p) {
        float t = 0, s = 0;
        BodyDistance(body, p, &t, &s);
        // Paint asks for the colour at the pixel's centre, which on an edge pixel may lie just
        // outside the body, so both s and t need clamping.
        s = std::clamp(s, -1.0f, 1.0f);
        // Across a round section the height is sqrt(1 - s * s): s = 0 faces the viewer, while s =
        // 0.6 gives z = 0.8.
        const float z = std::sqrt(std::max(0.0f, 1 - s * s));
        const Normal n{perp.x * s, perp.y * s, z};
        return Shade(body.paint(Clamp01(t), s), n, body.gloss);
      });
}

void PaintBall(Canvas& c, Vec centre, float radius, Rgb colour, float gloss = 0.7f,
               const std::function<Rgb(Vec local, Rgb base)>& pattern = nullptr) {
  // The box has two spare pixels on each side because the casts cut off fractions; Paint trims it
  // to the canvas.
  Paint(
      c, static_cast<int>(centre.x - radius) - 2, static_cast<int>(centre.y - radius) - 2,
      static_cast<int>(centre.x + radius) + 2, static_cast<int>(centre.y + radius) + 2,
      [&](Vec p) { return SdCircle(p, centre, radius); },
      [&](Vec p) {
        // Local coordinates run from -1 to 1 across the ball, so patterns are written in shares of
        // the radius and scale with it.
        const Vec l = (p - centre) * (1.0f / radius);
        const float z = std::sqrt(std::max(0.0f, 1 - Dot(l, l)));
        const Rgb base = pattern ? pattern(l, colour) : colour;
        return Shade(base, {l.x, l.y, z}, gloss);
      });
}

// Draws a flat plate with rounded edges from a distance function alone. The function is called
// several times per pixel, so it should be cheap, and it must give real distances near the outline
// for the bevel to come out at its width.
void PaintShape(Canvas& c, const std::function<float(Vec)>& distance, Rgb colour,
                float bevel = 1.6f) {
  Paint(c, 0, 0, S - 1, S - 1, distance, [&](Vec p) {
    const float e = 0.35f;
    // The differences across 0.35 pixels each way give the direction in which the distance grows,
    // which is outwards from the nearest edge.
    Vec n{distance(p + Vec{e, 0}) - distance(p - Vec{e, 0}),
          distance(p + Vec{0, e}) - distance(p - Vec{0, e})};
    const float len = Length(n);
    // On a ridge midway between edges the differences can cancel to zero, and then there is no
    // direction to normalise.
    if (len > 0) n = n * (1.0f / len);
    // 1 at the outline and 0 from bevel pixels inwards. With a bevel of 1.6, a point 0.8 inside
    // gets 0.5, a normal leaning halfway out with z = 0.87.
    const float edge = Clamp01(1 + distance(p) / bevel);
    return Shade(colour, {n.x * edge, n.y * edge, std::sqrt(std::max(0.0f, 1 - edge * edge))},
                 0.35f);
  });
}

// Adds light to what is already there, so it brightens shapes painted before it and lies behind
// those painted after. At a distance of radius it has faded to 1/e, about 37 percent. It writes
// pixels unchecked, so the canvas must be at least S x S.
void Glow(Canvas& c, Vec centre, float radius, Rgb colour, float strength) {
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      const float d =
          Length(Vec{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f} - centre);
      c.At(x, y) = c.At(x, y) + colour * (strength * std::exp(-d * d / (radius * radius)));
    }
}

// A capsule in one flat colour: half the width on either side of the segment, with round ends.
void Line(Canvas& c, Vec a, Vec b, float width, Rgb colour) {
  Paint(
      c, static_cast<int>(std::min(a.x, b.x) - width) - 1,
      static_cast<int>(std::min(a.y, b.y) - width) - 1,
      static_cast<int>(std::max(a.x, b.x) + width) + 1,
      static_cast<int>(std::max(a.y, b.y) + width) + 1,
      [&](Vec p) { return SdSegment(p, a, b) - width / 2; }, [&](Vec) { return colour; }, 3);
}

// Places dots at the middles of count equal parts of the path, so none falls on its ends: with 3
// dots t is 1/6, 1/2 and 5/6. The box reaches about 3 pixels each way, so size has to stay below
// that.
void Dots(Canvas& c, const std::function<Vec(float)>& path, int count, float size, Rgb colour) {
  for (int i = 0; i < count; ++i) {
    const Vec p = path((static_cast<float>(i) + 0.5f) / static_cast<float>(count));
    Paint(
        c, static_cast<int>(p.x) - 3, static_cast<int>(p.y) - 3, static_cast<int>(p.x) + 3,
        static_cast<int>(p.y) + 3, [&](Vec q) { return SdCircle(q, p, size); },
        [&](Vec) { return colour; }, 3);
  }
}

// The dark display behind every icon: black, like the box it is shown in, with a faint dotted
// grid of a sighting screen.
Canvas Backdrop() {
  Canvas c(S, S);
  // The grid lines lie at 4, 14, 24, 34 and 44, with every second pixel set along them.
  const Rgb grid = Hex(0x28303E);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x)
      if (((x % 10 == 4) && (y % 2 == 0)) || ((y % 10 == 4) && (x % 2 == 0))) c.At(x, y) = grid;
  return c;
}

// Paints for projectile bodies, picked by the name so that look-alikes differ.
const Rgb BodyPaints[] = {Hex(0x6E7A3A), Hex(0x8A929E), Hex(0x3A5A8A), Hex(0xA83A2A),
                          Hex(0x4A6A4A), Hex(0x7A5A9A), Hex(0xC8A040), Hex(0x2E3A44),
                          Hex(0x3A8A8A), Hex(0xB8602A)};
const Rgb NosePaints[] = {Hex(0xC83020), Hex(0xE8C040), Hex(0xE8E8E8),
                          Hex(0x30A040), Hex(0x3060D0), Hex(0x202020)};

// What the weapon drawings take from a record: paints, scale and the seed for further choices.
struct Look {
  Rgb body, nose;
  float size;  // 0.7 ... 1.3 from the blast
  std::uint32_t seed;
};

Look LookOf(const IconRecord& icon) {
  const std::uint32_t seed = NameSeed(icon.name) ^ static_cast<std::uint32_t>(icon.number * 7919);
  Look look;
  look.seed = seed;
  // The divisors must match the lengths of the two paint tables. Dividing by 10 first makes the
  // nose independent of the body: seed 1234 gives body 4 and nose 123 % 6 = 3.
  look.body = BodyPaints[seed % 10];
  look.nose = NosePaints[(seed / 10) % 6];
  // A blast of 10 or less gives 0.7, 65 gives 1.0, and 120 or more gives 1.3.
  look.size = 0.7f + 0.6f * Clamp01((static_cast<float>(icon.dam) - 10) / 110.0f);
  return look;
}

const Rgb Brass = Hex(0xD8A848), Copper = Hex(0xB86A38), Steel = Hex(0xA8B0BC);

// An artillery shell: brass case, copper band, painted body and ogive nose.
Body Shell(Vec base, Vec tip, float radius, Rgb body, Rgb nose) {
  Body b;
  b.a = base;
  b.b = tip;
  // Straight up to 0.62, then a quarter ellipse. The added 0.35 keeps the very tip wide enough to
  // show. The lambdas copy their values because the Body outlives this call.
  b.radius = [radius](float t) {
    if (t < 0.62f) return radius;
    const float k = (t - 0.62f) / 0.38f;
    return radius * std::sqrt(std::max(0.0f, 1 - k * k)) + 0.35f;
  };
  // From the base: a darker rim, the brass case, the copper band from 0.28 to 0.34, the painted
  // body, and the nose from 0.86.
  b.paint = [=](float t, float) {
    if (t < 0.28f) return t < 0.05f ? Brass * 0.8f : Brass;
    if (t < 0.34f) return Copper;
    if (t > 0.86f) return nose;
    return body;
  };
  return b;
}

// A rocket with fins: long body, pointed nose, flame at the tail.
void PaintRocket(Canvas& c, Vec tail, Vec tip, float radius, Rgb body, Rgb nose, bool flame) {
  // tail and tip must differ. The other measures are multiples of radius, so small rockets keep
  // their proportions.
  const Vec dir = (tip - tail) * (1.0f / Length(tip - tail));
  const Vec perp{-dir.y, dir.x};
  if (flame) {
    const Vec f = tail - dir * (radius * 3.2f);
    Paint(
        c, 0, 0, S - 1, S - 1,
        [&](Vec p) {
          // The flame narrows away from the tail: its half width is 0.9 radius at the tail and a
          // fifth of that at the far end f.
          return SdSegment(p, tail, f) -
                 radius * 0.9f * Clamp01(Dot(p - f, dir) / (radius * 3.2f) + 0.2f);
        },
        [&](Vec p) {
          return Mix(Hex(0xFFF0A0), Hex(0xFF6010), Clamp01(Length(p - tail) / (radius * 3.2f)));
        });
  }
  for (float side : {-1.0f, 1.0f}) {  // fins
    const Vec root = tail + dir * (radius * 1.8f);
    // A triangle with its inner edge inside the body and its outer corner swept back behind the
    // tail. Mirroring it reverses the winding, which the even-odd fill does not mind.
    const std::vector<Vec> fin = {tail + perp * (side * radius * 0.5f),
                                  root + perp * (side * radius * 0.5f),
                                  tail + perp * (side * radius * 2.3f) - dir * (radius * 0.6f)};
    PaintShape(
        c, [fin](Vec p) { return SdContours(p, {fin}); }, nose * 0.85f, 1.0f);
  }
  Body b;
  b.a = tail;
  b.b = tip;
  // The nose narrows as a parabola: halfway, at t = 0.86, it still has three quarters of the
  // radius. The paint below switches to the nose colour at the same 0.72, so the two have to
  // change together.
  b.radius = [radius](float t) {
    if (t < 0.72f) return radius;
    const float k = (t - 0.72f) / 0.28f;
    return radius * (1 - k * k) + 0.3f;
  };
  b.paint = [=](float t, float) {
    return t > 0.72f ? nose : (t > 0.3f && t < 0.36f ? Hex(0xE8E8E8) : body);
  };
  // Painted last, so the body hides the fins' inner edges and the start of the flame.
  PaintBody(c, b);
}

// Overwrites the canvas from row top down, so it has to come before whatever stands on or in the
// ground. top must not be negative, as the rows are written unchecked.
void Ground(Canvas& c, float top, Rgb colour) {
  for (int y = static_cast<int>(top); y < S; ++y)
    for (int x = 0; x < S; ++x) {
      const float n = Hash01(x, y, 991);
      // A wave 1.5 pixels high. Rows start at top, so its crests are cut level there and its dips
      // leave the backdrop showing.
      const float surface = top + 1.5f * std::sin(static_cast<float>(x) / 5.0f);
      if (static_cast<float>(y) < surface) continue;
      Rgb col = colour * (0.75f + 0.4f * n) *
                (1 - 0.35f * Clamp01((static_cast<float>(y) - top) / 12.0f));
      // The last argument is the share of earth, so the surface strip is 70 percent green.
      if (static_cast<float>(y) < surface + 1.5f) col = Mix(Hex(0x7AB040), col, 0.3f);
      c.At(x, y) = col;
    }
}

// ---- weapons ----

void Missile(Canvas& c, const IconRecord& icon, const Look& look) {
  // The clamp also turns a count of 0, which ReadIconList stores for unreadable text, into one
  // shell.
  const int shots = std::clamp(icon.shots, 1, 10);
  if (shots > 1) {
    // A cluster: shells side by side in a fan, smaller as there are more of them.
    const float r = 5.2f - 0.28f * static_cast<float>(shots) + 1.2f * (look.size - 1);
    for (int i = 0; i < shots; ++i) {
      const float k = shots == 1 ? 0 : static_cast<float>(i) / static_cast<float>(shots - 1) - 0.5f;
      // -Pi / 2 is straight up, and the fan spans 1.5 radians: three shells stand at -0.75, 0 and
      // 0.75 from the vertical.
      const float a = -Pi / 2 + k * 1.5f;
      const Vec dir{std::cos(a), std::sin(a)};
      const Vec base = Vec{25, 44} + dir * 6.0f;
      PaintBody(c, Shell(base, base + dir * (22 + 6 * look.size), r, look.body, look.nose));
    }
    return;
  }
  // Maps size 0.7 ... 1.3 to a radius of 4.5 ... 9 pixels.
  const float r = 4.5f + 4.5f * (look.size - 0.7f) / 0.6f;
  // The tests run from the strongest blast down, and each branch returns: 140 and up is the round
  // bomb, 60 to 139 the finned one, less than that a plain shell.
  if (icon.dam >= 140) {
    // The biggest warheads: a round bomb with the radiation sign, glowing with menace.
    static const Rgb casings[] = {Hex(0xE8C020), Hex(0xE87A20), Hex(0xA8C830)};
    const Rgb casing = casings[look.seed % 3];
    Glow(c, {25, 25}, 22, Hex(0x60FF40), 0.22f);
    const Vec centre{25, 26};
    // 11 pixels at a blast of 140, growing to 19 at 200 and staying there.
    const float rr = 11 + 8 * Clamp01((static_cast<float>(icon.dam) - 140) / 60.0f);
    PaintShape(
        c,
        [=](Vec p) {
          return SdBox(p, centre - Vec{0, rr + 1}, {3.5f, 2.5f}, 0.8f);
        },
        Steel, 1.0f);
    PaintBall(c, centre, rr, casing, 0.7f, [&](Vec l, Rgb base) {
      const float d = Length(l);
      // Zero points straight up. The 2 * Pi added below keeps the dividend of fmod positive, since
      // fmod keeps its sign; each third of the circle is then half blade, half gap, with one blade
      // centred at the top.
      const float a = std::atan2(l.y, l.x) + Pi / 2;
      const bool blade =
          d > 0.2f && d < 0.72f && std::fmod(a + 2 * Pi + Pi / 6, 2 * Pi / 3) < Pi / 3;
      return d < 0.13f || blade ? Hex(0x181818) : base;
    });
    return;
  }
  if (icon.dam >= 60) {
    // A heavy bomb: fat body, hazard band and tail fins.
    const Vec a{11, 39}, b{40, 10};
    const Vec dir = (b - a) * (1.0f / Length(b - a));
    const Vec perp{-dir.y, dir.x};
    for (float side : {-1.0f, 1.0f}) {
      const std::vector<Vec> fin = {a + perp * (side * 2),
                                    a + dir * 7.0f + perp * (side * r * 0.6f),
                                    a - dir * 4.0f + perp * (side * r * 1.5f)};
      PaintShape(
          c, [fin](Vec p) { return SdContours(p, {fin}); }, Hex(0x505A60), 1.0f);
    }
    Body bomb;
    bomb.a = a;
    bomb.b = b;
    // A sine from 0.08 Pi to Pi: about half of r at the tail, the full r near t = 0.46 and a point
    // at the tip. The rounded Pi can put the last sine a hair below zero, which the max keeps out
    // of the root.
    bomb.radius = [r](float t) {
      return r * std::sqrt(std::max(0.0f, std::sin(Pi * (0.08f + 0.92f * t)))) + 0.3f;
    };
    bomb.paint = [look](float t, float s) {
      if (t > 0.42f && t < 0.58f)
        return std::fmod(std::abs(t * 30 + s * 2), 2.0f) < 1 ? Hex(0xF0C020) : Hex(0x181818);
      return look.body;
    };
    PaintBody(c, bomb);
    return;
  }
  const Vec base{13, 37};
  // 26 to 36 pixels, so the largest shell ends near (38, 12), still inside the icon.
  const float len = 26 + 10 * (look.size - 0.7f) / 0.6f;
  const Vec dir{0.7071f, -0.7071f};
  PaintBody(c, Shell(base, base + dir * len, r, look.body, look.nose));
}

void Roller(Canvas& c, const IconRecord& icon, const Look& look) {
  Ground(c, 40, Hex(0x5A4030));
  const int balls = std::clamp(icon.shots, 1, 4);
  // A lone roller has a radius of 7 to 14 pixels; in a row each shrinks to 72 percent.
  const float r = (7 + 7 * (look.size - 0.7f) / 0.6f) * (balls > 1 ? 0.72f : 1.0f);
  // Counts down so that the front roller is painted last and overlaps those behind it.
  for (int b = balls - 1; b >= 0; --b) {
    // Several rollers come in a row, each a little behind the one in front.
    const Vec centre{30 - static_cast<float>(b) * (r * 1.55f) + (balls > 1 ? 8.0f : 0.0f), 40 - r};
    if (b == balls - 1) {
      for (int i = 0; i < 3; ++i) {  // speed lines behind the last one
        const float y = centre.y - r * 0.5f + static_cast<float>(i) * r * 0.5f;
        Line(c, {centre.x - r - 12 + static_cast<float>(i) * 2, y}, {centre.x - r - 2, y}, 1.3f,
             Grey(150));
      }
    }
    PaintBall(c, centre, r, look.body, 0.8f, [&](Vec l, Rgb base) {
      // A rolling mine: a band round the middle and studs.
      const float band = std::abs(l.x * 0.5f + l.y * 0.86f);
      // The weights 0.5 and 0.86 form nearly a unit vector, so band is the distance from a slanted
      // line through the centre, in radii.
      if (band < 0.16f) return look.nose;
      for (Vec stud : {Vec{-0.45f, -0.35f}, Vec{0.35f, 0.5f}, Vec{0.6f, -0.3f}, Vec{-0.2f, 0.65f}})
        if (Length(l - stud) < 0.14f) return Steel;
      return base;
    });
  }
}

void Leaper(Canvas& c, const IconRecord& icon, const Look& look) {
  const int leaps = std::clamp(icon.leaps, 1, 10);
  const int shots = std::clamp(icon.shots, 1, 10);
  Ground(c, 44, Hex(0x5A4030));
  // The bounces, drawn as dotted arcs that shrink towards the right.
  const int arcs = std::min(leaps, 5);
  float x = 4;
  for (int i = 0; i < arcs; ++i) {
    // The arcs narrow from 1.3 shares by 0.12 each time. With five arcs x ends near 37.6, with one
    // near 28.7.
    const float w = 38.0f / static_cast<float>(arcs + 1) * (1.3f - 0.12f * static_cast<float>(i));
    const float h = 26 - 3.5f * static_cast<float>(i);
    const float x0 = x;
    Dots(
        c,
        [=](float t) {
          // A parabola: 4 * t * (1 - t) is 0 at both ends and 1 in the middle, so the arc touches
          // y = 43 and peaks h above it.
          return Vec{x0 + w * t, 43 - h * 4 * t * (1 - t)};
        },
        24, 0.55f, Hex(0xC8C098));
    x += w;
  }
  const float r = (4 + 3 * (look.size - 0.7f) / 0.6f) * (shots > 1 ? 0.8f : 1.0f);
  for (int i = 0; i < std::min(shots, 3); ++i) {
    // The first ball sits where the last arc lands, but no further right than 44 - r; the others
    // step back to the left and upwards.
    const Vec centre{std::min(x, 44 - r) - static_cast<float>(i) * (r * 1.6f),
                     43 - r - static_cast<float>(i) * 3};
    PaintBall(c, centre, r, look.body, 0.8f, [&](Vec l, Rgb base) {
      return std::abs(l.y + 0.1f * l.x) < 0.2f ? look.nose : base;
    });
  }
}

// Several shots give that many sticks; otherwise the blast decides: size 1.0 gives 1 + int(1.5) =
// 2. Five is the most drawn.
void Nitro(Canvas& c, const IconRecord& icon, const Look& look) {
  // Dynamite: a bundle of red sticks taped together, a fuse with a spark.
  const int sticks = std::clamp(
      icon.shots > 1 ? icon.shots : 1 + static_cast<int>((look.size - 0.7f) / 0.2f), 1, 5);
  const float r = 3.8f + 0.8f * look.size;
  // Half a pixel less than the diameter, so neighbouring sticks overlap and no gap shows between
  // them.
  const float spread = 2 * r - 0.5f;
  const float x0 = 25 - spread * static_cast<float>(sticks - 1) / 2;
  const Rgb paper = Mix(Hex(0xC82818), look.body, 0.25f);
  for (int i = 0; i < sticks; ++i) {
    const float x = x0 + spread * static_cast<float>(i);
    // Every other stick stands two pixels higher, for an uneven bundle.
    const float lift = (i % 2) ? 0 : -2;
    Body stick;
    stick.a = {x, 44 + lift};
    stick.b = {x, 14 + lift};
    stick.radius = [r](float) { return r; };
    stick.paint = [paper](float t, float) { return t > 0.94f ? Hex(0xE8D8B0) : paper; };
    stick.gloss = 0.3f;
    PaintBody(c, stick);
  }
  for (float y : {22.0f, 36.0f}) {  // the tape
    Paint(
        c, 0, 0, S - 1, S - 1,
        [&](Vec p) {
          return SdBox(p, {25, y}, {spread * static_cast<float>(sticks) / 2 + 0.5f, 1.6f});
        },
        [](Vec p) { return Mix(Hex(0x3A3A3A), Hex(0x1A1A1A), Clamp01((p.y - 20) / 18.0f)); });
  }
  // Whole-number division picks the middle stick, or the one right of the middle when their number
  // is even.
  const Vec fuseRoot{x0 + spread * static_cast<float>(sticks / 2), 13};
  Line(c, fuseRoot, fuseRoot + Vec{3, -4}, 1.2f, Hex(0xD8C8A0));
  Line(c, fuseRoot + Vec{3, -4}, fuseRoot + Vec{8, -6}, 1.2f, Hex(0xD8C8A0));
  const Vec spark = fuseRoot + Vec{8.5f, -6.5f};
  Glow(c, spark, 4, Hex(0xFFB040), 0.9f);
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * Pi / 4 + 0.3f;
    // Long and short rays alternate.
    Line(c, spark, spark + Vec{std::cos(a), std::sin(a)} * (i % 2 ? 3.5f : 5.0f), 0.8f,
         Hex(0xFFF0B0));
  }
}

void Multishot(Canvas& c, const IconRecord& icon, const Look& look) {
  // A salvo: rockets fanning out from one launcher.
  const int shots = std::clamp(icon.shots, 2, 10);
  const Vec origin{10, 44};
  for (int i = 0; i < shots; ++i) {
    // Runs from 0 to 1 over the salvo. The lower limit of 2 on shots keeps the divisor from being
    // zero.
    const float k = static_cast<float>(i) / static_cast<float>(shots - 1);
    // From about 14 to 77 degrees above the horizontal; negative angles point up.
    const float a = -0.25f - k * 1.1f;
    const Vec dir{std::cos(a), std::sin(a)};
    // The outermost rockets come out 3 pixels shorter than the middle of the fan, which rounds its
    // front.
    const float len = 30 + 8 * look.size - std::abs(k - 0.5f) * 6;
    const Vec tail = origin + dir * (len * 0.45f);
    const float r = 2.6f - 0.1f * static_cast<float>(shots) + 0.6f * look.size;
    Dots(
        c, [=](float t) { return origin + dir * (len * 0.42f * t); }, 3, 0.7f, Grey(120));
    PaintRocket(c, tail, tail + dir * (len * 0.55f), r, look.body, look.nose, true);
  }
  // The launcher comes last and covers the point where the trails meet.
  Paint(
      c, 0, 0, S - 1, S - 1,
      [&](Vec p) {
        return SdBox(p, origin, {5, 3}, 1);
      },
      [](Vec) { return Hex(0x404850); });
}

void Piercer(Canvas& c, const IconRecord&, const Look& look) {
  // A drill-nosed shell boring into the ground, earth flying.
  Ground(c, 30, Hex(0x6A4A34));
  const Vec base{16, 4}, tip{30, 40};
  const float r = 4 + 2.5f * (look.size - 0.7f) / 0.6f;
  Body drill;
  drill.a = base;
  drill.b = tip;
  // Straight to 0.55, then a cone: at t = 0.775 half of r is left, plus the 0.3 that keeps the tip
  // visible.
  drill.radius = [r](float t) { return t < 0.55f ? r : r * (1 - (t - 0.55f) / 0.45f) + 0.3f; };
  drill.paint = [look](float t, float s) {
    if (t < 0.55f) return t < 0.12f ? Hex(0x505A60) : look.body;
    // Half of each unit is bright and half dark; the share of s slants the stripes, so they seem
    // to wind round the cone.
    return std::fmod(t * 14 + s * 1.2f + 10, 1.0f) < 0.5f ? Steel : Steel * 0.55f;  // spiral flutes
  };
  drill.gloss = 0.9f;
  PaintBody(c, drill);
  // The hole and the thrown earth.
  for (int i = 0; i < 9; ++i) {
    // Between 27 and 153 degrees, all of it upwards. The clods start from (26, 30), where the
    // drill's axis crosses the ground line.
    const float a = -Pi * (0.15f + 0.7f * Hash01(i, 0, 993));
    const Vec p = Vec{26, 30} + Vec{std::cos(a), std::sin(a)} * (6 + 8 * Hash01(i, 1, 993));
    Paint(
        c, static_cast<int>(p.x) - 2, static_cast<int>(p.y) - 2, static_cast<int>(p.x) + 2,
        static_cast<int>(p.y) + 2, [&](Vec q) { return SdCircle(q, p, 1.1f); },
        [](Vec) { return Hex(0x8A6444); }, 3);
  }
}

void Guided(Canvas& c, const IconRecord& icon, const Look& look) {
  // Guided missiles curving in on a target, with the target's sight.
  const Vec target{36, 36};
  for (float rr : {9.0f, 5.0f}) {
    // Taking the absolute distance less 0.6 leaves a ring 1.2 pixels wide instead of a disc.
    Paint(
        c, 0, 0, S - 1, S - 1, [&](Vec p) { return std::abs(SdCircle(p, target, rr)) - 0.6f; },
        [](Vec) { return Hex(0x40E060); }, 3);
  }
  Line(c, target - Vec{12, 0}, target + Vec{12, 0}, 0.9f, Hex(0x40E060));
  Line(c, target - Vec{0, 12}, target + Vec{0, 12}, 0.9f, Hex(0x40E060));
  const int missiles = std::clamp(icon.shots, 1, 10);
  const int shown = std::min(missiles, 3);
  const float r = (2.8f + 1.2f * look.size) * (shown > 1 ? 0.75f : 1.0f);
  for (int i = 0; i < shown; ++i) {
    // Each further missile lies 7 pixels left and down; a group as a whole moves by (6, -5) to
    // make room for them.
    const Vec shift = Vec{-7, 7} * static_cast<float>(i) + (shown > 1 ? Vec{6, -5} : Vec{});
    Dots(
        c,
        [shift](float t) {
          return shift + Vec{4 + 22 * t, 40 - 30 * std::sin(t * 1.7f)};
        },
        6, 0.8f, Grey(150));
    PaintRocket(c, shift + Vec{20, 12}, shift + Vec{33, 22}, r, look.body, look.nose, true);
    Glow(c, shift + Vec{33, 22}, 2, Hex(0xFF3020), 0.8f);
  }
  if (missiles > shown) {  // a swarm: a tally of pips for the rest
    // Ten shots show three missiles and seven pips, the last of them at x = 28.5.
    for (int i = 0; i < missiles - shown; ++i)
      Paint(
          c, 0, 0, S - 1, S - 1,
          [i](Vec p) {
            return SdCircle(p, {4.5f + 4.0f * static_cast<float>(i), 46}, 1.3f);
          },
          [](Vec) { return Hex(0xF0D060); }, 3);
  }
}

// ---- items ----

void Armour(Canvas& c, const IconRecord& icon) {
  // A shield-shaped plate; better armour is heavier metal and carries more chevrons.
  const int level = std::clamp(icon.number, 1, 4);
  // In order of level, which is clamped to 1 ... 4 and so stays inside this table.
  static const Rgb metals[] = {Hex(0x8A7A5A), Hex(0x9AA4B0), Hex(0x5A6A8A), Hex(0xD8B048)};
  const Rgb metal = metals[level - 1];
  const std::vector<Vec> outline = {{10, 7},  {25, 3},  {40, 7},  {40, 22},
                                    {36, 34}, {25, 46}, {14, 34}, {10, 22}};
  auto plate = [outline](Vec p) { return SdContours(p, {outline}); };
  PaintShape(c, plate, metal, 3.0f);
  for (int i = 0; i < level; ++i) {
    // The rows lie at 15, 21.5, 28 and 34.5, so four chevrons still fit on the plate.
    const float y = 15 + static_cast<float>(i) * 6.5f;
    auto chevron = [y](Vec p) {
      return std::min(SdSegment(p, {17, y}, {25, y + 5}), SdSegment(p, {25, y + 5}, {33, y})) -
             1.6f;
    };
    PaintShape(c, chevron, level == 4 ? Hex(0x8A2A1A) : Hex(0xE8D090), 1.0f);
  }
  for (Vec rivet : {Vec{13.5f, 9.5f}, Vec{36.5f, 9.5f}, Vec{25, 6.5f}})
    PaintBall(c, rivet, 1.4f, Grey(200));
}

void MagShield(Canvas& c) {
  // A horseshoe magnet with its field round it.
  for (int i = 0; i < 3; ++i) {
    const float rr = 16 + static_cast<float>(i) * 4;
    Paint(
        c, 0, 0, S - 1, S - 1,
        [&](Vec p) {
          // The max with p.y - 24 keeps just the part above y = 24, making half rings.
          return std::max(std::abs(SdCircle(p, {25, 24}, rr)) - 0.6f, p.y - 24);
        },
        [&](Vec) { return Mix(Hex(0x60C0FF), Hex(0x204080), static_cast<float>(i) / 3.0f); }, 3);
  }
  auto horseshoe = [](Vec p) {
    // With distances, max intersects two shapes and min joins them. The ring covers radii 5 to 14,
    // and the legs, centred 9.5 either side of x = 25, carry on at the same width from y = 24.
    const float ring = std::max(std::abs(SdCircle(p, {25, 24}, 9.5f)) - 4.5f, p.y - 24);
    const float legs = std::min(SdBox(p, {15.5f, 32}, {4.5f, 8}), SdBox(p, {34.5f, 32}, {4.5f, 8}));
    return std::min(ring, legs);
  };
  PaintShape(c, horseshoe, Hex(0xC82828), 2.5f);
  PaintShape(
      c,
      [](Vec p) {
        // The lowest 5 pixels of each leg, painted over the red as bare poles.
        return std::min(SdBox(p, {15.5f, 37.5f}, {4.5f, 2.5f}),
                        SdBox(p, {34.5f, 37.5f}, {4.5f, 2.5f}));
      },
      Hex(0xD0D8E0), 1.5f);
  Glow(c, {25, 24}, 14, Hex(0x2060A0), 0.25f);
}

void Parachute(Canvas& c) {
  // A striped canopy with its lines and a supply crate below.
  const Vec crate{25, 40};
  for (float x : {8.0f, 17.0f, 33.0f, 42.0f})
    Line(c, {x, 20}, crate + Vec{(x - 25) * 0.15f, -4}, 0.7f, Hex(0xC8C0B0));
  Paint(
      c, 0, 0, S - 1, S - 1,
      [](Vec p) {
        // A disc cut off by a scalloped hem. The canopy is 38 pixels wide and a scallop 9.5, which
        // gives four; the stripes below use the same width and offset, so each scallop has one
        // colour.
        return std::max(SdCircle(p, {25, 22}, 19),
                        p.y - 20 - 2 * std::abs(std::sin((p.x - 6) * Pi / 9.5f)));
      },
      [](Vec p) {
        const int stripe = static_cast<int>((p.x - 6) / 9.5f);
        const Rgb base = stripe % 2 ? Hex(0xE8E4D8) : Hex(0xD05A20);
        // Brightest at (21, 10), with 1.1 times the base colour, falling to 0.65 at 22 pixels from
        // there.
        const float shade = 0.65f + 0.45f * Clamp01((22 - Length(p - Vec{21, 10})) / 22.0f);
        return base * shade;
      });
  PaintShape(
      c,
      [crate](Vec p) {
        return SdBox(p, crate, {6, 5}, 0.5f);
      },
      Hex(0x8A6A3A), 1.5f);
  Line(c, crate - Vec{6, 0}, crate + Vec{6, 0}, 0.8f, Hex(0x4A3A20));
  Line(c, crate - Vec{0, 5}, crate + Vec{0, 5}, 0.8f, Hex(0x4A3A20));
}

void RepairKit(Canvas& c) {
  // A toolbox with the red cross and a spanner across it.
  PaintShape(
      c,
      [](Vec p) {
        return SdBox(p, {25, 31}, {17, 11}, 2);
      },
      Hex(0xE8E4DC), 2.0f);
  Paint(
      c, 0, 0, S - 1, S - 1,
      [](Vec p) {
        return std::abs(SdBox(p, {25, 18}, {6, 4}, 2)) - 1.2f;
      },
      [](Vec) { return Hex(0x505860); });
  PaintShape(
      c,
      [](Vec p) {
        return std::min(SdBox(p, {25, 31}, {7, 2.6f}), SdBox(p, {25, 31}, {2.6f, 7}));
      },
      Hex(0xD02020), 1.0f);
  auto spanner = [](Vec p) {
    const float shaft = SdSegment(p, {9, 44}, {39, 12}) - 1.8f;
    // The jaw is a disc with a turned slot taken out: the max with a negated distance subtracts
    // that shape.
    const float head =
        std::max(SdCircle(p, {40, 11}, 5), -SdBox(Rotate(p - Vec{42, 9}, 0.8f), {0, 0}, {1.8f, 4}));
    return std::min(shaft, head);
  };
  PaintShape(c, spanner, Steel, 1.2f);
}

// The picture for an item whose class has no drawing of its own.
void Crate(Canvas& c) {
  PaintShape(
      c,
      [](Vec p) {
        return SdBox(p, {25, 27}, {15, 13}, 1);
      },
      Hex(0x7A5A30), 2.0f);
  Line(c, {11, 15}, {39, 39}, 1.5f, Hex(0x4A3418));
  Line(c, {39, 15}, {11, 39}, 1.5f, Hex(0x4A3418));
}

}  // namespace

// A line holding just a number opens a record or returns to one, and key=value lines fill the
// record that is open. Unknown keys are skipped, a repeated key replaces the earlier value, and
// keys are compared with case.
std::vector<IconRecord> ReadIconList(const std::string& text, IconKind kind) {
  std::vector<IconRecord> records;  // in the order their numbers first appear
  // An index rather than a pointer, because push_back may move the records.
  std::size_t current = 0;          // index + 1 of the record being read, 0 for none
  std::istringstream in(text);
  std::string raw;
  while (std::getline(in, raw)) {
    const std::string line = Trim(raw);
    if (line.empty()) continue;
    int number = 0;
    if (ParseNumber(line, number)) {
      // A number given again goes on with the record it names.
      current = 0;
      // Zero or a negative number closes the open record, so the fields after it are dropped until
      // the next valid number.
      if (number <= 0) continue;
      for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].number == number) current = i + 1;
      if (current == 0) {
        IconRecord r;
        r.kind = kind;
        r.number = number;
        records.push_back(r);
        current = records.size();
      }
      continue;
    }
    const std::size_t eq = line.find('=');
    // Lines before the first record, without an equals sign or with nothing in front of it are
    // skipped. The first sign splits the line, so "name=A=B" gives the value "A=B".
    if (current == 0 || eq == std::string::npos || eq == 0) continue;
    IconRecord& r = records[current - 1];
    const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    if (key == "name")
      r.name = value;
    else if (key == "class")
      r.className = value;
    else if (key == "img")
      r.file = value;
    else if (key == "dam")
      r.dam = NumberOr(value, 0);
    else if (key == "shots")
      r.shots = NumberOr(value, 0);
    else if (key == "leaps")
      r.leaps = NumberOr(value, 0);
    else if (key == "arm")
      r.arm = NumberOr(value, 0);
  }
  // The picture name may come anywhere in a record, or when its number is given again, so records
  // without one can be dropped only after the whole text is read.
  std::vector<IconRecord> withPictures;
  for (const IconRecord& r : records)
    if (!r.file.empty()) withPictures.push_back(r);
  return withPictures;
}

// Class names must match exactly. An unknown or empty class is no error: an item falls back to the
// crate and a weapon to the missile.
Canvas PaintIcon(const IconRecord& icon) {
  const Look look = LookOf(icon);
  const std::string& k = icon.className;
  if (icon.kind == IconKind::Item) {
    Canvas c = Backdrop();
    if (k == "armour")
      Armour(c, icon);
    else if (k == "shield")
      MagShield(c);
    else if (k == "parachute")
      Parachute(c);
    else if (k == "repair")
      RepairKit(c);
    else
      Crate(c);
    return c;
  }
  Canvas c = Backdrop();
  if (k == "roller")
    Roller(c, icon, look);
  else if (k == "leap")
    Leaper(c, icon, look);
  else if (k == "nitro")
    Nitro(c, icon, look);
  else if (k == "multishot")
    Multishot(c, icon, look);
  else if (k == "piercing")
    Piercer(c, icon, look);
  else if (k == "guiding")
    Guided(c, icon, look);
  else
    Missile(c, icon, look);
  return c;
}

}  // namespace art
