// What the window shows after each present: every pixel of the framebuffer, through the colour
// table, at the window's scale. The SDL host converts and sends only what drawing touched since
// the last present (the dirty rectangle, or the runs of its tiles); a rectangle one pixel short
// of what was drawn leaves that pixel stale in the window, which only a look at the window sees.
// SDL's dummy video driver keeps the window's pixels in memory, where the test reads them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "screen/dac.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/host/host.h"
#include "support.h"

namespace {

struct PresentCase {
  const char* name;
  void (*draw)();
};

// Drawings whose last pixels lie on the edges of what they touch: the corners of the screen,
// one pixel beside the last, both sides of a tile's border, pixels far apart (sent as runs of
// tiles), and shapes whose box is their own outermost pixels.
const PresentCase presentCases[] = {
    {"TopLeftPixel", [] { PutPixel(0, 0, 9); }},
    {"BottomRightPixel", [] { PutPixel(639, 479, 10); }},
    {"PixelBesideTheLast",
     [] {
       PutPixel(100, 100, 11);
       PutPixel(101, 100, 12);
       PutPixel(100, 101, 13);
     }},
    {"EitherSideOfATileBorder",
     [] {
       PutPixel(15, 15, 14);
       PutPixel(16, 16, 15);
     }},
    {"FarApart",
     [] {
       PutPixel(3, 300, 16);
       PutPixel(500, 7, 17);
       PutPixel(638, 478, 18);
     }},
    {"Line",
     [] {
       SetColor(19);
       Line(200, 50, 263, 81);
     }},
    {"Bar",
     [] {
       SetFillStyle(SolidFill, 20);
       Bar(300, 200, 316, 232);
     }},
    {"Rectangle",
     [] {
       SetColor(21);
       Rectangle(31, 33, 47, 49);
     }},
    {"FillEllipse",
     [] {
       SetFillStyle(SolidFill, 22);
       FillEllipse(400, 300, 7, 9);
     }},
    {"Text",
     [] {
       SetColor(23);
       OutTextXY(601, 471, "Wj");
     }},
};

class SdlPresentTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    SetHost(MakeSdlHost());
    if (OpenGraphics(2) != grOk) BRUNOK_CANNOT_RUN("SDL's dummy video driver opens no window");
    for (int i = 0; i < 256; ++i)
      SetDacEntry(i, static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(63 - i % 64),
                  static_cast<std::uint8_t>(i / 4));
    for (Uint32 id = 1; id < 64 && window_ == nullptr; ++id) window_ = SDL_GetWindowFromID(id);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    GameTest::TearDown();
    SetHost(MakeHeadlessHost(0));
  }

  // A present of what changed (a wait that is over at once).
  static void Present() { CurrentHost().WaitEvent(CurrentHost().Now()); }

  // The window's pixels against the framebuffer's, each a scale x scale block; the first few
  // that differ are named.
  void ExpectWindowShowsTheFrame(int scale, const std::string& after) {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->format->BytesPerPixel, 4);
    const Framebuffer& fb = Screen();
    ASSERT_EQ(s->w, fb.width * scale) << "the picture fills the window";
    ASSERT_EQ(s->h, fb.height * scale);
    int wrong = 0;
    for (int y = 0; y < s->h; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
      for (int x = 0; x < s->w; ++x) {
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(row[x], s->format, &r, &g, &b);
        const int index = fb.pixels[static_cast<std::size_t>(y / scale) * fb.width + x / scale];
        const std::uint32_t want = DacColor(index);
        const std::uint32_t got = static_cast<std::uint32_t>(r) << 16 | g << 8 | b;
        if (got == want) continue;
        if (++wrong <= 5)
          ADD_FAILURE() << after << ": frame pixel " << x / scale << "," << y / scale << " (index "
                        << index << ") is shown as " << std::hex << got << ", not " << want;
      }
    }
    EXPECT_EQ(wrong, 0) << after << ": window pixels that show something else";
  }

  SDL_Window* window_ = nullptr;
};

// Each drawing in turn on the same screen, a present after each: what the window shows is the
// whole frame every time, at the window's own scale and at twice it.
TEST_F(SdlPresentTest, EveryPixelDrawnIsShownAfterThePresent) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    SDL_SetWindowSize(window_, 640 * scale, 480 * scale);
    ClearViewPort();
    Present();
    ExpectWindowShowsTheFrame(scale, "the cleared screen");
    for (const PresentCase& c : presentCases) {
      c.draw();
      Present();
      ExpectWindowShowsTheFrame(scale, c.name);
    }
  }
}

}  // namespace
