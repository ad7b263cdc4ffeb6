// The overlay: painted afresh whenever a host shows the picture, laid on the framebuffer for that
// moment only.
#include "screen/overlay.h"

#include <algorithm>

#include "screen/font.h"
#include "screen/rehearsal.h"

namespace {

OverlayPainter painter;
bool on = false;
std::vector<PixelRect> covered;

// What was laid last: when the next picture differs, both places are shown again.
struct Laid {
  std::vector<OverlayPixel> pixels;
  std::vector<PixelRect> areas;
} laid;

bool Inside(const PixelRect& r, int x, int y) {
  return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

void Paint(int width, int height, Laid& out) {
  out.pixels.clear();
  out.areas.clear();
  if (!painter || width <= 0 || height <= 0) return;
  static OverlayPen pen;  // its memory is kept from one picture to the next
  pen.Reset(width, height);
  painter(pen);
  out.areas = pen.Areas();
  if (covered.empty()) {
    out.pixels = pen.Pixels();
    return;
  }
  for (const OverlayPixel& p : pen.Pixels()) {
    const bool hidden = std::any_of(covered.begin(), covered.end(),
                                    [&](const PixelRect& r) { return Inside(r, p.x, p.y); });
    if (!hidden) out.pixels.push_back(p);
  }
}

void TouchAreas(Framebuffer& fb, const std::vector<PixelRect>& areas) {
  for (const PixelRect& r : areas) {
    if (!r.Empty()) fb.Touch(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1);
  }
}

}  // namespace

void OverlayPen::Reset(int width, int height) {
  clip_ = {0, 0, width, height};
  pixels_.clear();
  areas_.clear();
}

void OverlayPen::Put(int x, int y, int colour) {
  if (Inside(clip_, x, y)) pixels_.push_back({x, y, static_cast<std::uint8_t>(colour)});
}

void OverlayPen::OutlinedText(int x, int y, std::string_view text, int colour, int outline) {
  if (text.empty()) return;
  // The letters on a mask with a free pixel all round; the outline is every pixel next to a
  // letter's pixel (the diagonals too) that is not one itself. Each pixel is laid once.
  const int w = 8 * static_cast<int>(text.size()) + 2;
  constexpr int h = 10;
  mask_.assign(static_cast<std::size_t>(w) * h, 0);
  auto at = [&](int mx, int my) -> std::uint8_t& {
    return mask_[static_cast<std::size_t>(my) * static_cast<std::size_t>(w) +
                 static_cast<std::size_t>(mx)];
  };
  int cx = 1;
  for (unsigned char c : text) {
    const std::uint8_t* g = Glyph(c);
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        if (!(g[row] & (0x80 >> col))) continue;
        for (int dy = 0; dy <= 2; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            std::uint8_t& m = at(cx + col + dx, row + dy);
            if (m == 0) m = 1;
          }
        }
        at(cx + col, row + 1) = 2;
      }
    }
    cx += 8;
  }
  for (int my = 0; my < h; ++my) {
    for (int mx = 0; mx < w; ++mx) {
      const std::uint8_t m = at(mx, my);
      if (m != 0) Put(x - 1 + mx, y - 1 + my, m == 2 ? colour : outline);
    }
  }
  areas_.push_back({x - 1, y - 1, w, h});
}

void SetOverlayPainter(OverlayPainter p) { painter = std::move(p); }

bool OverlayOn() { return on; }

void ToggleOverlay() {
  on = !on;
  // One touched pixel makes the host show the picture again; laying the overlay does the rest.
  Framebuffer& fb = Screen();
  if (fb.width > 0 && fb.height > 0) fb.Touch(0, 0, 0, 0);
}

void OverlayCover(PixelRect r) {
  if (!r.Empty()) covered.push_back(r);
}

void OverlayUncover(PixelRect r) {
  auto it = std::find(covered.begin(), covered.end(), r);
  if (it != covered.end()) covered.erase(it);
}

void OverlayUncoverAll() { covered.clear(); }

OverlayStamp::OverlayStamp(Framebuffer& fb) : fb_(fb) {
  if (!painter && laid.pixels.empty()) return;
  // A rehearsal's game state is not the game's: the overlay stays as it was.
  if (!Rehearsing()) {
    static Laid now;  // kept for its memory
    Paint(fb.width, fb.height, now);
    if (now.pixels != laid.pixels) {
      TouchAreas(fb, laid.areas);
      TouchAreas(fb, now.areas);
      std::swap(laid, now);
    }
  }
  under_.reserve(laid.pixels.size());
  for (const OverlayPixel& p : laid.pixels) {
    if (p.x >= fb.width || p.y >= fb.height) {
      under_.push_back(0);
      continue;
    }
    std::uint8_t& px = fb.Row(p.y)[p.x];
    under_.push_back(px);
    px = p.colour;
  }
}

OverlayStamp::~OverlayStamp() {
  // Backwards, so that where texts overlap the framebuffer's own pixel comes back last.
  for (std::size_t i = under_.size(); i-- > 0;) {
    const OverlayPixel& p = laid.pixels[i];
    if (p.x < fb_.width && p.y < fb_.height) fb_.Row(p.y)[p.x] = under_[i];
  }
}

void ResetOverlay() {
  painter = {};
  on = false;
  covered.clear();
  laid = {};
}

std::vector<OverlayPixel> OverlayPixelsNow() {
  Laid now;
  Paint(Screen().width, Screen().height, now);
  return now.pixels;
}
