#pragma once
// A layer of texts over the picture that the game itself never sees. The framebuffer is the
// battlefield's terrain (a pixel of ground is ground by its colour), so nothing extra may stay
// in it: a host lays the overlay on the framebuffer only while it turns the framebuffer into the
// window's picture, and takes it off at once (OverlayStamp); a key script's shot: is taken the
// same way. What the layer shows comes from a painter the game sets; F2 turns the player's part
// of it on and off for the rest of the run. Nothing of it is recorded, sent or checked.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "screen/framebuffer.h"

struct OverlayPixel {
  int x = 0, y = 0;
  std::uint8_t colour = 0;
  friend bool operator==(const OverlayPixel&, const OverlayPixel&) = default;
};

// What a painter draws with: texts in the game's 8x8 font, each with a one-pixel outline all
// round, within a clip rectangle. Later texts lie over earlier ones.
class OverlayPen {
 public:
  void Clip(PixelRect r) { clip_ = r; }
  void OutlinedText(int x, int y, std::string_view text, int colour, int outline);

  const std::vector<OverlayPixel>& Pixels() const { return pixels_; }
  const std::vector<PixelRect>& Areas() const { return areas_; }  // one a text, outline included
  void Reset(int width, int height);

 private:
  void Put(int x, int y, int colour);
  PixelRect clip_;
  std::vector<OverlayPixel> pixels_;
  std::vector<PixelRect> areas_;
  std::vector<std::uint8_t> mask_;  // one text's letters, kept for its memory
};

using OverlayPainter = std::function<void(OverlayPen&)>;
void SetOverlayPainter(OverlayPainter painter);  // an empty one: nothing is laid over

// The player's switch (F2): off when the program starts.
bool OverlayOn();
void ToggleOverlay();

// Areas a pop-up covers while it is open (GetImage on the screen until PutImage puts it back):
// the overlay is not laid over them, so it stays under the pop-up as the battlefield does.
void OverlayCover(PixelRect r);
void OverlayUncover(PixelRect r);
void OverlayUncoverAll();

// Lays the overlay on the framebuffer for as long as it lives and puts the framebuffer's own
// pixels back when it ends, without touching anything. Where the overlay changed since it was
// last laid, the framebuffer is marked touched (old and new places), so the host shows it.
class OverlayStamp {
 public:
  explicit OverlayStamp(Framebuffer& fb);
  ~OverlayStamp();
  OverlayStamp(const OverlayStamp&) = delete;
  OverlayStamp& operator=(const OverlayStamp&) = delete;

 private:
  Framebuffer& fb_;
  std::vector<std::uint8_t> under_;
};

// Off, no painter, nothing covered or laid: as the program starts (for the tests).
void ResetOverlay();

// What the overlay would lay on the screen now, covered areas left out (for the tests).
std::vector<OverlayPixel> OverlayPixelsNow();
