// The BGI-style graphics library: the driver file, the modes and every drawing operation on the
// framebuffer. All drawing clips to the screen, so no coordinate can write outside it.
#include "screen/graphics.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <string_view>

#include "base/game_state.h"
#include "screen/font.h"
#include "screen/framebuffer.h"
#include "screen/host/host.h"
#include "screen/overlay.h"

namespace {

constexpr int UserDriverNumber = 10;  // the number InstallUserDriver hands out for "svga256"
constexpr const char* DriverFile = "svga256.bgi";
constexpr const char* DriverSignature = "BRUNOK GORVEX SVGA256 GRAPHICS DRIVER";

Framebuffer screen;
// Drawing calls, GetPixel and GetMaxX/GetMaxY all go through this pointer, which is never null:
// SetDrawingTarget turns a null canvas back into the screen. OpenGraphics resizes only the screen,
// so a canvas in use keeps its own size.
Framebuffer* target = &screen;  // where drawing goes: the screen, or a rehearsal's canvas
// InitGraph and SetGraphMode store their outcome here and GraphResult hands it out and clears it.
// OpenGraphics only returns its code, so its callers must store it.
int lastResult = grOk;
bool active = false;
int drawColor = 255;
int fillColor = 255;

struct ModeEntry {
  int mode, width, height;
};
constexpr ModeEntry KnownModes[] = {{Mode640x480, 640, 480},
                                    {Mode800x600, 800, 600},
                                    {Mode1024x768, 1024, 768},
                                    {Mode1280x1024, 1280, 1024}};

// Clips and writes one pixel but neither counts the change nor marks it dirty. The calling
// operation must Touch the box of the whole shape itself, which saves doing it for every pixel.
inline void Plot(int x, int y, int color) {
  Framebuffer& fb = *target;
  if (x < 0 || y < 0 || x >= fb.width || y >= fb.height) return;
  fb.pixels[static_cast<std::size_t>(y) * fb.width + x] = static_cast<std::uint8_t>(color);
}

// Both ends are included and may come in any order. Like Plot, it leaves Touch to the caller. On a
// 640 wide screen, -5..700 is cut to 0..639 before the memset.
void Span(int xa, int xb, int y, int color) {
  Framebuffer& fb = *target;
  if (y < 0 || y >= fb.height) return;
  if (xa > xb) std::swap(xa, xb);
  xa = std::max(xa, 0);
  xb = std::min(xb, fb.width - 1);
  if (xa > xb) return;
  std::memset(fb.Row(y) + xa, color, static_cast<std::size_t>(xb - xa + 1));
}

// The longest run of points a line plots: one far off the screen is clipped by the plot, and a
// very long one stops after this many steps.
constexpr long MaxLineSteps = 1L << 20;

// A vertical line: the rows Bresenham's walk plots, from y1 towards y2, at most MaxLineSteps + 1
// of them, written straight into the column.
void Column(int x, int y1, int y2, int color) {
  Framebuffer& fb = *target;
  if (x < 0 || x >= fb.width) return;
  const long length = std::min<long>(std::labs(static_cast<long>(y2) - y1), MaxLineSteps);
  const long end = y2 >= y1 ? y1 + length : y1 - length;
  // Clipping comes after the length cap, so the cap still counts from y1. A line from row -2000000
  // to row 100 ends at -951424 and draws nothing, just as a step-by-step walk would.
  const long top = std::max<long>(std::min<long>(y1, end), 0);
  const long bottom = std::min<long>(std::max<long>(y1, end), fb.height - 1);
  for (long y = top; y <= bottom; ++y) {
    fb.pixels[static_cast<std::size_t>(y) * fb.width + x] = static_cast<std::uint8_t>(color);
  }
}

// A whole number as a stream reads one: blanks skipped, a sign, the digits; false when there is
// none or it does not fit an int. at moves past what was read.
bool ReadInt(std::string_view s, std::size_t& at, int& value) {
  while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
  std::size_t i = at;
  const bool negative = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  if (i == s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  long long v = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > 1LL << 32) v = 1LL << 32;  // far out of range either way
  }
  if (negative) v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  at = i;
  return true;
}

// The next blank-separated character, or none.
bool ReadChar(std::string_view s, std::size_t& at, char& c) {
  while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
  if (at == s.size()) return false;
  c = s[at++];
  return true;
}

// One line of the driver file: "MODE WIDTHxHEIGHT" and nothing after it.
bool ParseModeLine(std::string_view line, ModeEntry& m) {
  std::size_t at = 0;
  char x = 0, rest = 0;
  return ReadInt(line, at, m.mode) && ReadInt(line, at, m.width) && ReadChar(line, at, x) &&
         x == 'x' && ReadInt(line, at, m.height) && !ReadChar(line, at, rest);
}

// Reads the driver file: grOk with the modes it lists, or the error code for the file. Plain C
// files and our own number reading: the program's start needs no C++ stream (and its locale).
int ReadDriverFile(const std::string& path, std::vector<ModeEntry>& modes) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return grFileNotFound;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return grFileNotFound;
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) text.append(buf, n);
  std::fclose(in);
  // The lines as getline gives them: split at each newline, no empty line after the last one.
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line(text.data() + at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    at = end + 1;
  }
  if (lines.empty()) return grInvalidDriver;
  if (lines[0].rfind(DriverSignature, 0) != 0) return grInvalidDriver;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    ModeEntry m{};
    if (!ParseModeLine(lines[i], m)) return grInvalidDriver;
    int w = 0, h = 0;
    if (!ModeSize(m.mode, w, h) || w != m.width || h != m.height) return grInvalidDriver;
    modes.push_back(m);
  }
  return modes.empty() ? grInvalidDriver : grOk;
}

}  // namespace

void Framebuffer::Resize(int w, int h) {
  width = w;
  height = h;
  pixels.assign(static_cast<std::size_t>(w) * h, 0);
  ++changes;
  tilesAcross = (w + Tile - 1) / Tile;
  tiles.assign(
      static_cast<std::size_t>(tilesAcross) * static_cast<std::size_t>((h + Tile - 1) / Tile), 0);
  dirty = {};
  TouchAll();
}

Framebuffer& Screen() { return screen; }

Framebuffer& DrawingTarget() { return *target; }

// Only the pointer is kept: the caller owns the canvas and must switch back before it goes away.
void SetDrawingTarget(Framebuffer* canvas) { target = canvas != nullptr ? canvas : &screen; }

bool ModeSize(int mode, int& width, int& height) {
  for (const ModeEntry& m : KnownModes) {
    if (m.mode == mode) {
      width = m.width;
      height = m.height;
      return true;
    }
  }
  return false;
}

int InstallUserDriver(std::string_view name, void*) {
  return name == "svga256" ? UserDriverNumber : grInvalidDriver;
}

// The host is asked first, and the state changes only once it has agreed. A failure leaves the
// screen's pixels, the active flag and both colours as they were.
int OpenGraphics(int mode) {
  int w = 0, h = 0;
  if (!ModeSize(mode, w, h)) return grInvalidMode;
  // When a screen is already open it is resized, and the comma expression makes that count as
  // grOk; only a first opening can report a failure from the host.
  int r = active ? (CurrentHost().ResizeScreen(w, h), grOk) : CurrentHost().OpenScreen(w, h);
  if (r != grOk) return r;
  active = true;
  screen.Resize(w, h);
  drawColor = fillColor = 255;
  return grOk;
}

void InitGraph(int& driver, int& mode, std::string_view path) {
  if (driver != UserDriverNumber) {
    lastResult = grNoInitGraph;
    driver = lastResult;
    return;
  }
  std::string file = std::string(path);
  if (!file.empty() && file.back() != '/' && file.back() != '\\') file += '/';
  file += DriverFile;
  std::vector<ModeEntry> modes;
  lastResult = ReadDriverFile(file, modes);
  if (lastResult == grOk && std::none_of(modes.begin(), modes.end(),
                                         [&](const ModeEntry& m) { return m.mode == mode; })) {
    lastResult = grInvalidMode;
  }
  if (lastResult == grOk) lastResult = OpenGraphics(mode);
  if (lastResult != grOk) driver = lastResult;
}

// Reading the result resets it, so a caller that needs it twice must keep a copy.
int GraphResult() {
  int r = lastResult;
  lastResult = grOk;
  return r;
}

void SetGraphMode(int mode) { lastResult = OpenGraphics(mode); }

void CloseGraph() {
  if (!active) return;
  CurrentHost().CloseScreen();
  active = false;
}

bool GraphicsActive() { return active; }

int GetMaxX() { return target->width - 1; }
int GetMaxY() { return target->height - 1; }

void ClearViewPort() {
  std::fill(target->pixels.begin(), target->pixels.end(), std::uint8_t{0});
  ++target->changes;
  target->TouchAll();
  if (target == &screen) OverlayUncoverAll();
}

void SetColor(int color) { drawColor = color & 255; }
int GetColor() { return drawColor; }
// The pattern argument is ignored: fills are always solid.
void SetFillStyle(int, int color) { fillColor = color & 255; }
int GetFillColor() { return fillColor; }

void PutPixel(int x, int y, int color) {
  Framebuffer& fb = *target;
  ++fb.changes;
  if (x < 0 || y < 0 || x >= fb.width || y >= fb.height) return;
  fb.pixels[static_cast<std::size_t>(y) * fb.width + x] = static_cast<std::uint8_t>(color);
  fb.TouchPixel(x, y);
}

void PutRow(int x, int y, const std::uint8_t* colours, int count) {
  ++target->changes;
  if (y < 0 || y >= target->height || count <= 0) return;
  // Columns of the run that fall on the screen: first ... last - 1.
  const auto first = static_cast<int>(std::clamp<long long>(-static_cast<long long>(x), 0, count));
  const auto last =
      static_cast<int>(std::clamp<long long>(target->width - static_cast<long long>(x), 0, count));
  if (first >= last) return;
  std::memcpy(target->Row(y) + x + first, colours + first, static_cast<std::size_t>(last - first));
  target->Touch(x + first, y, x + last - 1, y);
}

void PutColumn(int x, int y, const std::uint8_t* colours, int count) {
  ++target->changes;
  if (x < 0 || x >= target->width || count <= 0) return;
  const auto first = static_cast<int>(std::clamp<long long>(-static_cast<long long>(y), 0, count));
  const auto last =
      static_cast<int>(std::clamp<long long>(target->height - static_cast<long long>(y), 0, count));
  if (first >= last) return;
  const auto stride = static_cast<std::size_t>(target->width);
  std::uint8_t* p = target->pixels.data() + static_cast<std::size_t>(y + first) * stride + x;
  for (int i = first; i < last; ++i, p += stride) *p = colours[i];
  target->Touch(x, y + first, x, y + last - 1);
}

// Off the screen the answer is 0, the same as for a pixel of colour 0. GetImage relies on this for
// rectangles that overhang the edge.
int GetPixel(int x, int y) {
  if (x < 0 || y < 0 || x >= target->width || y >= target->height) return 0;
  return target->pixels[static_cast<std::size_t>(y) * target->width + x];
}

void Line(int x1, int y1, int x2, int y2) {
  ++target->changes;
  // Must come before the walk, which moves x1 and y1. A slanted line marks its whole bounding box.
  target->Touch(x1, y1, x2, y2);
  if (y1 == y2) return Span(x1, x2, y1, drawColor);
  if (x1 == x2) return Column(x1, y1, y2, drawColor);
  // Bresenham, both end points included.
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  // dy is held negative, so one error value serves both axes. From (0,0) to (3,1) it starts at 3 -
  // 1 = 2, and the walk plots (0,0), (1,0), (2,1), (3,1).
  int err = dx + dy;
  for (long steps = 0; steps <= MaxLineSteps; ++steps) {
    Plot(x1, y1, drawColor);
    if (x1 == x2 && y1 == y2) break;
    // Taken once per step: both tests must see the error from before the x move.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void Rectangle(int x1, int y1, int x2, int y2) {
  Line(x1, y1, x2, y1);
  Line(x2, y1, x2, y2);
  Line(x1, y2, x2, y2);
  Line(x1, y1, x1, y2);
}

void Bar(int x1, int y1, int x2, int y2) {
  ++target->changes;
  target->Touch(x1, y1, x2, y2);
  if (y1 > y2) std::swap(y1, y2);
  // Rows are clipped before the loop, so a bar reaching far off the screen costs no extra passes;
  // Span clips the columns.
  y1 = std::max(y1, 0);
  y2 = std::min(y2, target->height - 1);
  for (int y = y1; y <= y2; ++y) Span(x1, x2, y, fillColor);
}

namespace {

// Midpoint ellipse: calls plot4(dx, dy) for every point of the first quadrant (the callers
// mirror it), rows in order.
template <class F>
void EllipsePoints(int a, int b, F&& quad) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  // A zero radius flattens the ellipse to a line along one axis, or to a single point.
  if (a == 0 || b == 0) {
    for (int i = 0; i <= a; ++i) quad(i, 0);
    for (int j = 0; j <= b; ++j) quad(0, j);
    return;
  }
  long a2 = static_cast<long>(a) * a, b2 = static_cast<long>(b) * b;
  long x = 0, y = b;
  long d1 = 4 * b2 - 4 * a2 * b + a2;  // 4x the classic decision value
  // While the curve is shallow x advances every step and y only sometimes, so one row may be
  // reported several times with growing dx. Radii 4 and 2 give (0,2), (1,2), (2,2), (3,1) here,
  // and the second loop adds (4,0).
  while (b2 * x <= a2 * y) {
    quad(static_cast<int>(x), static_cast<int>(y));
    if (d1 < 0) {
      d1 += 4 * b2 * (2 * x + 3);
    } else {
      d1 += 4 * b2 * (2 * x + 3) + 4 * a2 * (-2 * y + 2);
      --y;
    }
    ++x;
  }
  // In the steep part y steps every time, so the decision value is worked out afresh for the
  // midpoint between x and x + 1, again times 4 to stay in whole numbers.
  long d2 = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
  while (y >= 0) {
    quad(static_cast<int>(x), static_cast<int>(y));
    if (d2 > 0) {
      d2 += 4 * a2 * (-2 * y + 3);
    } else {
      d2 += 4 * b2 * (2 * x + 2) + 4 * a2 * (-2 * y + 3);
      ++x;
    }
    --y;
  }
}

bool AngleInArc(int dx, int dy, int start, int end) {
  if (end - start >= 360) return true;
  double deg =
      std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / std::numbers::pi;
  if (deg < 0) deg += 360.0;
  int s = ((start % 360) + 360) % 360, e = ((end % 360) + 360) % 360;
  return s <= e ? (deg >= s && deg <= e) : (deg >= s || deg <= e);
}

}  // namespace

void Ellipse(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius) {
  ++target->changes;
  // The whole ellipse's box, whatever part of it the arc draws.
  target->Touch(x - std::abs(xRadius), y - std::abs(yRadius), x + std::abs(xRadius),
                y + std::abs(yRadius));
  int color = drawColor;
  EllipsePoints(xRadius, yRadius, [&](int dx, int dy) {
    // Screen y grows downwards; angles count anticlockwise as on a drawing.
    const int pts[4][2] = {{dx, dy}, {-dx, dy}, {dx, -dy}, {-dx, -dy}};
    for (const auto& p : pts) {
      if (AngleInArc(p[0], p[1], startAngle, endAngle)) Plot(x + p[0], y - p[1], color);
    }
  });
}

void FillEllipse(int x, int y, int xRadius, int yRadius) {
  ++target->changes;
  target->Touch(x - std::abs(xRadius), y - std::abs(yRadius), x + std::abs(xRadius),
                y + std::abs(yRadius));
  // Fill row by row with the fill colour, then the outline in the drawing colour.
  std::vector<int> half(static_cast<std::size_t>(std::abs(yRadius)) + 1, -1);
  EllipsePoints(xRadius, yRadius, [&](int dx, int dy) { half[dy] = std::max(half[dy], dx); });
  for (int dy = 0; dy <= std::abs(yRadius); ++dy) {
    if (half[dy] < 0) continue;
    Span(x - half[dy], x + half[dy], y + dy, fillColor);
    if (dy) Span(x - half[dy], x + half[dy], y - dy, fillColor);
  }
  Ellipse(x, y, 0, 360, xRadius, yRadius);
}

void OutTextXY(int x, int y, std::string_view text) {
  ++target->changes;
  // For an empty text the right end would lie left of x, and Touch, which swaps its ends, would
  // mark pixels nobody drew.
  if (!text.empty()) target->Touch(x, y, x + TextWidth(text) - 1, y + 7);
  // Read as unsigned so that characters above 127 reach Glyph as 128..255. Clear bits of a glyph
  // are skipped, leaving the background visible.
  for (unsigned char c : text) {
    const std::uint8_t* g = Glyph(c);
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        if (g[row] & (0x80 >> col)) Plot(x + col, y + row, drawColor);
      }
    }
    x += 8;
  }
}

int TextWidth(std::string_view text) { return 8 * static_cast<int>(text.size()); }

// A saved rectangle: width and height (16 bits each) followed by the pixels row by row.
std::size_t ImageSize(int x1, int y1, int x2, int y2) {
  // Both corners are included: (0,0) to (9,4) is 10 by 5 pixels, 54 bytes with the header.
  std::size_t w = static_cast<std::size_t>(std::abs(x2 - x1) + 1);
  std::size_t h = static_cast<std::size_t>(std::abs(y2 - y1) + 1);
  return 4 + w * h;
}

void GetImage(int x1, int y1, int x2, int y2, void* buffer) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  auto* out = static_cast<std::uint8_t*>(buffer);
  int w = x2 - x1 + 1, h = y2 - y1 + 1;
  out[0] = static_cast<std::uint8_t>(w & 255);
  out[1] = static_cast<std::uint8_t>(w >> 8);
  out[2] = static_cast<std::uint8_t>(h & 255);
  out[3] = static_cast<std::uint8_t>(h >> 8);
  std::uint8_t* p = out + 4;
  if (target == &screen) OverlayCover({x1, y1, w, h});
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) *p++ = static_cast<std::uint8_t>(GetPixel(x, y));
  }
}

void PutImage(int x, int y, const void* buffer, int) {
  ++target->changes;
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  int w = in[0] | (in[1] << 8), h = in[2] | (in[3] << 8);
  if (w > 0 && h > 0) target->Touch(x, y, x + w - 1, y + h - 1);
  if (target == &screen) OverlayUncover({x, y, w, h});
  const std::uint8_t* p = in + 4;
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) Plot(x + col, y + row, *p++);
  }
}
