// The browser host (Emscripten): the framebuffer on the page's <canvas> through the DAC, the keys
// from the page's keyboard events and touch controls, game pads through the Gamepad API (typing
// through PadKeys, as the window's pads do), the clock on performance.now(), and a square wave
// through Web Audio. The page's side lives in web/brunok_host.js (Module.brunokHost); this file
// asks it for keys and time and hands it pixels and tones.
//
// The game's blocking loops stay as they are: every wait (a Delay, a ReadKey with no key) yields
// to the browser through Asyncify, for as long as the game waits and no longer, so the page keeps
// painting and listening. A long stretch of work without any wait yields now and then too.
//
// With ?virtualclock=1 the page runs as the headless host does: a clock that every wait moves on
// at once, starting at ?seed=N, and the keys typed on the page given to the game one at a time as
// a key script gives them, so the same keys reach the same moment as a headless run.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/dac.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/host/frame_convert.h"
#include "screen/host/host.h"
#include "screen/host/pad_keys.h"
#include "screen/keyboard.h"
#include "screen/keyscript.h"
#include "screen/overlay.h"

// The page's side of the host.
EM_JS(void, brunok_js_open, (int width, int height), { Module.brunokHost.open(width, height); });
EM_JS(void, brunok_js_close, (), { Module.brunokHost.close(); });
EM_JS(void, brunok_js_present, (const void* rgba, int width, int x, int y, int w, int h),
      { Module.brunokHost.present(rgba, width, x, y, w, h); });
EM_JS(double, brunok_js_now, (), { return performance.now(); });
EM_JS(int, brunok_js_virtual_clock, (), { return Module.brunokHost.virtualClock ? 1 : 0; });
EM_JS(double, brunok_js_seed, (), { return Module.brunokHost.seed; });
// The next thing typed: -1 none; otherwise a keystroke (its code, 256 added for an extended
// key), or 512 for a script token whose text is written to text (at most size bytes).
EM_JS(int, brunok_js_next_input, (char* text, int size),
      { return Module.brunokHost.nextInput(text, size); });
EM_JS(int, brunok_js_input_waiting, (), { return Module.brunokHost.inputWaiting() ? 1 : 0; });
// Yields to the browser until something is typed (when wakeOnInput) or timeoutMs pass (-1: no
// limit; 0: just a turn of the page's event loop).
EM_JS(void, brunok_js_wait, (int timeoutMs, int wakeOnInput), {
  Asyncify.handleSleep(
      function(wakeUp) { Module.brunokHost.wait(timeoutMs, wakeOnInput, wakeUp); });
});
EM_JS(void, brunok_js_tone, (double atMs, int hz, double nowMs),
      { Module.brunokHost.tone(atMs, hz, nowMs); });
// The game waits for a key from game time nowMs on (for the tests and the measurements).
EM_JS(void, brunok_js_set_waiting, (int waiting, double nowMs), {
  Module.brunokHost.gameWaiting = !!waiting;
  if (waiting) Module.brunokHost.waitStartedMs = nowMs;
});
EM_JS(void, brunok_js_set_epoch, (double epochMs), { Module.brunokHost.epochMs = epochMs; });
// The held key's repeat, which the page's touch controls take from here.
EM_JS(void, brunok_js_set_repeat, (int delayMs, int intervalMs), {
  Module.brunokHost.repeatDelayMs = delayMs;
  Module.brunokHost.repeatIntervalMs = intervalMs;
});
// The pads with the standard layout, at most max: for each, 8 ints at out (its index, the
// standard buttons held as bits, the two sticks' axes and the two triggers, scaled to 32767).
EM_JS(int, brunok_js_pads, (int* out, int max), { return Module.brunokHost.readPads(out, max); });
// The pacing (for the tests and the measurements): a sleep to a Delay's deadline stepMs of game
// time on took elapsedMs of real time; restart: the game had fallen behind and started its
// deadlines afresh there.
EM_JS(void, brunok_js_pace, (double stepMs, double elapsedMs, int restart),
      { Module.brunokHost.paced(stepMs, elapsedMs, restart); });

namespace {

constexpr double kFrameMs = 1000.0 / 60;
// Work that never waits still lets the page paint and listen this often.
constexpr double kYieldEveryMs = 25;
// A Delay whose due time is this far behind the clock starts the deadlines afresh (the timer's
// own rule), so a deadline that far behind is not the one before it moved on.
constexpr std::int32_t kMaxLagMs = 100;
// While a pad is there (the page must ask it: a pad sends no events) a wait looks this often.
constexpr int kPadPollMs = 16;
constexpr int kMaxPads = 4;
constexpr std::uint32_t kPadReadEveryMs = 4;

// A pad of the browser's standard layout as the pad's own: buttons 0 to 3 are A B X Y, 4 and 5
// the shoulders, 8 and 9 Back and Start, 12 to 15 the d-pad; 6 and 7 (the triggers) come as axes.
PadState StandardPad(const int* p) {
  // clang-format off
  constexpr int buttons[][2] = {{0, PadA}, {1, PadB}, {2, PadX}, {3, PadY}, {4, PadLeftShoulder},
                                {5, PadRightShoulder}, {8, PadBack}, {9, PadStart}, {12, PadUp},
                                {13, PadDown}, {14, PadLeft}, {15, PadRight}};
  // clang-format on
  PadState s;
  const auto held = static_cast<std::uint32_t>(p[1]);
  for (const auto& b : buttons)
    if (held >> b[0] & 1u) s.buttons |= 1u << b[1];
  for (int a = 0; a < PadAxisCount; ++a) s.axes[static_cast<std::size_t>(a)] = p[2 + a];
  return s;
}

class WebHost final : public Host {
 public:
  WebHost() : virtual_(brunok_js_virtual_clock() != 0) {
    epoch_ = brunok_js_now();
    if (virtual_) clock_ = static_cast<std::uint32_t>(brunok_js_seed());
    lastYield_ = epoch_;
    brunok_js_set_epoch(epoch_);
    brunok_js_set_repeat(static_cast<int>(KeyRepeatDelayMs), static_cast<int>(KeyRepeatIntervalMs));
  }

  int OpenScreen(int width, int height) override {
    open_ = true;
    SetMode(width, height);
    Present();
    return grOk;
  }

  void ResizeScreen(int width, int height) override {
    if (open_) SetMode(width, height);
  }

  void CloseScreen() override {
    open_ = false;
    width_ = height_ = 0;
    brunok_js_close();
  }

  void Poll() override {
    TakeInput();
    const double now = brunok_js_now();
    if (FrameDue(now)) Present();
    if (now - lastYield_ >= kYieldEveryMs) Yield(0, false);
  }

  void WaitEvent(std::uint32_t untilMs) override {
    paceFollows_ = false;  // a wait for a key is no Delay: the next deadline starts a new stretch
    if (Pending()) Present();
    if (TakeInput()) return;
    if (virtual_) {
      if (untilMs != UINT32_MAX) {
        SleepUntil(untilMs);
        return;
      }
    }
    int timeout = -1;
    if (untilMs != UINT32_MAX) {
      const auto left = static_cast<std::int32_t>(untilMs - Now());
      if (left <= 0) return;
      timeout = left;
    }
    if (!pads_.empty()) {
      // A pad is asked, not heard: the wait looks again soon, and at its next repeat.
      int wake = kPadPollMs;
      for (const auto& pad : pads_) {
        std::uint32_t at = 0;
        if (pad.keys.NextRepeat(at))
          wake = std::min(wake, std::max(0, static_cast<std::int32_t>(at - RealMs())));
      }
      timeout = timeout < 0 ? wake : std::min(timeout, wake);
    }
    brunok_js_set_waiting(1, Now());
    Yield(timeout, true);
    brunok_js_set_waiting(0, Now());
    TakeInput();
  }

  std::uint32_t Now() override {
    if (virtual_) return clock_;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(brunok_js_now() - epoch_));
  }

  void SleepUntil(std::uint32_t ms) override {
    if (virtual_) {
      if (static_cast<std::int32_t>(ms - clock_) > 0) clock_ = ms;
      const double now = brunok_js_now();
      if (FrameDue(now)) Present();
      if (now - lastYield_ >= kYieldEveryMs) Yield(0, false);
      return;
    }
    // Each sleep is to a Delay's deadline: the game moves its due time on by every Delay's length,
    // so the steps between deadlines add up to what the Delays asked for, and the real time from
    // one deadline's wake to the next is what they took. The first sleep after a wait for a key
    // counts from the moment it began; one after the game fell behind and started its deadlines
    // afresh asks from then on, and takes the time since the last wake.
    const double began = brunok_js_now();
    const auto step = static_cast<std::int32_t>(ms - paceDeadline_);
    const bool follows =
        paceFollows_ && step > 0 && static_cast<std::int32_t>(Now() - paceDeadline_) <= kMaxLagMs;
    for (;;) {
      const auto left = static_cast<std::int32_t>(ms - Now());
      if (left <= 0) break;
      TakeInput();
      const double now = brunok_js_now();
      // A fade changes the DAC between delays: each step is shown when its frame comes.
      if (FrameDue(now)) Present();
      double wake = left;
      if (Pending()) wake = std::min(wake, lastPresent_ + kFrameMs - now);
      Yield(std::max(0, static_cast<int>(wake)), false);
    }
    const double woke = brunok_js_now();
    if (follows) {
      brunok_js_pace(step, woke - paceWokeMs_, 0);
    } else if (paceFollows_) {
      // Fallen behind: the time lost since the last deadline's wake is counted as taken.
      brunok_js_pace(static_cast<double>(ms) - (began - epoch_), woke - paceWokeMs_, 1);
    } else {
      brunok_js_pace(static_cast<double>(ms) - (began - epoch_), woke - began, 0);
    }
    paceDeadline_ = ms;
    paceWokeMs_ = woke;
    paceFollows_ = true;
  }

  void Tone(std::uint32_t atMs, int hz) override { brunok_js_tone(atMs, hz < 0 ? 0 : hz, Now()); }

  bool Headless() const override { return false; }

 private:
  void Yield(int timeoutMs, bool wakeOnInput) {
    brunok_js_wait(timeoutMs, wakeOnInput ? 1 : 0);
    lastYield_ = brunok_js_now();
  }

  // The page's F2: the overlay's switch, never a key of the game (web/brunok_host.js mapKey).
  static constexpr int OverlaySwitch = 1024;

  static std::uint32_t RealMs() { return static_cast<std::uint32_t>(brunok_js_now()); }

  // The pads' keys into the key buffer, as the keyboard's go; a pad gone is let go of.
  bool TakePads() {
    // A flight looks at the keyboard at every step; the pads need not be asked as often.
    const std::uint32_t now = RealMs();
    if (!pads_.empty() && now - padsReadMs_ < kPadReadEveryMs) return false;
    padsReadMs_ = now;
    int states[kMaxPads * 8];
    const int count = brunok_js_pads(states, kMaxPads);
    if (count == 0 && pads_.empty()) return false;
    std::vector<Pad> seen;
    std::vector<Keystroke> keys;
    for (int i = 0; i < count; ++i) {
      const int* p = states + 8 * i;
      Pad pad{p[0], {}};
      for (Pad& old : pads_)
        if (old.index == p[0]) pad = old;
      pad.keys.Update(StandardPad(p), now, keys);
      pad.keys.Tick(now, keys);
      seen.push_back(pad);
    }
    pads_ = std::move(seen);
    for (const Keystroke& k : keys) PushKeystroke(k);
    return !keys.empty();
  }

  // Moves what the page typed into the game. Returns true when keys arrived.
  bool TakeInput() {
    const bool padKeys = TakePads();
    return TypedInput() || padKeys;
  }

  bool TypedInput() {
    char text[256];
    if (!virtual_) {
      bool any = false;
      for (int item; (item = brunok_js_next_input(text, sizeof text)) >= 0;) {
        if (item == OverlaySwitch) {
          ToggleOverlay();
          continue;
        }
        if (item >= 512) continue;  // script tokens belong to the virtual clock's runs
        // A full buffer drops the key, as the keyboard of old did.
        PushKeystroke({static_cast<std::uint8_t>(item & 255), item >= 256});
        any = true;
      }
      return any;
    }
    // Under the virtual clock the keys are a key script: installed whenever the last one is
    // used up, then taken one at a time when the game reads or tests the keyboard.
    if (KeyScriptActive() || KeyWaiting() || !brunok_js_input_waiting()) return false;
    std::vector<ScriptToken> tokens;
    for (int item; (item = brunok_js_next_input(text, sizeof text)) >= 0;) {
      if (item == OverlaySwitch) {
        ScriptToken t;
        t.kind = ScriptToken::Overlay;
        tokens.push_back(t);
        continue;
      }
      if (item < 512) {
        ScriptToken t;
        t.kind = ScriptToken::Key;
        t.code = static_cast<std::uint8_t>(item & 255);
        t.extended = item >= 256;
        tokens.push_back(t);
        continue;
      }
      std::vector<ScriptToken> parsed;
      std::string error;
      if (ParseKeyScript(text, parsed, error)) {
        tokens.insert(tokens.end(), parsed.begin(), parsed.end());
      } else {
        std::fprintf(stderr, "%s\n", error.c_str());
      }
    }
    if (tokens.empty()) return false;
    StartKeyScript(std::move(tokens));
    return true;
  }

  void SetMode(int width, int height) {
    width_ = width;
    height_ = height;
    rgba_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u);
    brunok_js_open(width, height);
    whole_ = true;
  }

  bool Pending() const {
    return open_ && (whole_ || !Screen().dirty.Empty() || DacChanges() != shownDac_);
  }

  bool FrameDue(double now) const { return Pending() && now - lastPresent_ >= kFrameMs; }

  // The canvas takes bytes R, G, B, A in that order: on a little-endian machine 0xAABBGGRR.
  void BuildPalette() {
    for (int i = 0; i < 256; ++i) {
      const std::uint32_t c = DacColor(i);
      palette_[i] = 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
    }
  }

  void Present() {
    lastPresent_ = brunok_js_now();
    if (!open_) return;
    Framebuffer& fb = Screen();
    if (fb.width > 0 && fb.height > 0 && (fb.width != width_ || fb.height != height_))
      SetMode(fb.width, fb.height);
    const bool hasFrame =
        fb.width > 0 && fb.pixels.size() >= static_cast<std::size_t>(fb.width) *
                                                static_cast<std::size_t>(fb.height);
    const bool newColours = DacChanges() != shownDac_;
    if (newColours || whole_) BuildPalette();
    const OverlayStamp overlay(fb);  // on the frame while it is converted, off again after
    fb.DirtyRuns(runs_);
    const PixelRect changed = fb.TakeDirty();
    shownDac_ = DacChanges();
    if (!hasFrame) return;
    if (whole_ || newColours) {
      runs_.assign(1, PixelRect{0, 0, fb.width, fb.height});
    } else if (runs_.empty()) {
      if (changed.Empty()) return;
      runs_.push_back(changed);
    }
    whole_ = false;
    // Only the touched rectangles are converted and put on the canvas.
    for (const PixelRect& r : runs_) {
      ConvertScaled(fb.pixels.data(), fb.width, r, palette_, 1, rgba_.data(), fb.width);
      brunok_js_present(rgba_.data(), fb.width, r.x, r.y, r.w, r.h);
    }
  }

  struct Pad {
    int index;  // the browser's for the pad
    PadKeys keys;
  };
  std::vector<Pad> pads_;
  std::uint32_t padsReadMs_ = 0;

  const bool virtual_;
  double epoch_ = 0;
  std::uint32_t clock_ = 0;  // the virtual clock
  double lastYield_ = 0;
  double lastPresent_ = -1e9;

  // The pacing (see brunok_js_pace): the last deadline slept to, and when it was reached.
  bool paceFollows_ = false;
  std::uint32_t paceDeadline_ = 0;
  double paceWokeMs_ = 0;

  bool open_ = false;
  bool whole_ = true;  // the canvas needs the whole picture
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> rgba_;  // the picture as the canvas takes it, the mode's size
  std::uint32_t palette_[256] = {};
  std::vector<PixelRect> runs_;
  std::uint64_t shownDac_ = 0;
};

}  // namespace

std::unique_ptr<Host> MakeWebHost() { return std::make_unique<WebHost>(); }
