// The SDL2 host: a window that shows the framebuffer through the DAC, the keyboard from its
// events and game pads (sdl_pads.cpp), a steady clock, and a square-wave speaker.
//
// The picture is converted straight into the window's own pixels, at a whole scale, and only
// the rectangle that drawing touched since the last present is converted and sent; a change of
// the colour table sends the whole picture. When the environment asks SDL for another renderer
// (SDL_RENDER_DRIVER, SDL_FRAMEBUFFER_ACCELERATION), the picture goes through a texture of that
// renderer instead.
#include <SDL.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "screen/dac.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/host/frame_convert.h"
#include "screen/host/host.h"
#include "screen/host/sdl_keys.h"
#include "screen/host/sdl_pads.h"
#include "screen/keyboard.h"
#include "screen/overlay.h"
#include "screen/system.h"
#include "screen/tone_renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kToneRate = 44100;

// While the game sleeps the window still answers its events this often.
constexpr auto kPumpInterval = std::chrono::milliseconds(20);
// While a pad is plugged in, a wait for a key looks at the events this often.
constexpr auto kPadLookInterval = std::chrono::milliseconds(8);

// Standard error sent to /dev/null while it lives (or until Restore).
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~QuietStandardError() { Restore(); }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;
  void Restore() const {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }

 private:
  mutable int saved_ = -1;
};

// The speaker: the tone queue and its square wave, played by the audio thread.
class Speaker {
 public:
  explicit Speaker(Clock::time_point epoch) : epoch_(epoch) {}
  ~Speaker() { Close(); }
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  bool IsOpen() const { return device_ != 0; }

  bool Open() {
    if (device_ != 0) return true;
    // Without a sound device the sound library's drivers write lines of their own complaints
    // to standard error; one line of ours says what it means.
    const QuietStandardError quiet;
    if (OpenDevice()) return true;
    quiet.Restore();
    std::fputs("No sound device: the game plays silent.\n", stderr);
    return false;
  }

  void Close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::lock_guard lock(mutex_);
    renderer_.reset();
  }

  void Push(std::uint32_t atMs, int hz) {
    std::lock_guard lock(mutex_);
    if (renderer_) renderer_->Push(atMs, hz);
  }

 private:
  bool OpenDevice() {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = kToneRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &Speaker::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The device opens paused: the renderer is in place before the first call.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    {
      std::lock_guard lock(mutex_);
      renderer_ = std::make_unique<ToneRenderer>(have.freq > 0 ? have.freq : kToneRate);
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  // The game clock, as the host's Now gives it.
  std::uint32_t NowMs() const {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - epoch_).count());
  }

  static void Callback(void* self, Uint8* stream, int len) {
    static_cast<Speaker*>(self)->Fill(reinterpret_cast<std::int16_t*>(stream),
                                      len / static_cast<int>(sizeof(std::int16_t)));
  }

  // Runs on the audio thread.
  void Fill(std::int16_t* out, int count) {
    const std::uint32_t now = NowMs();
    std::lock_guard lock(mutex_);
    if (renderer_)
      renderer_->Render(out, count, now);
    else
      std::fill(out, out + count, std::int16_t{0});
  }

  const Clock::time_point epoch_;
  SDL_AudioDeviceID device_ = 0;
  std::mutex mutex_;
  std::unique_ptr<ToneRenderer> renderer_;
};

class SdlHost final : public Host {
 public:
  SdlHost() : epoch_(Clock::now()), speaker_(epoch_) {}

  ~SdlHost() override {
    CloseScreen();
    speaker_.Close();
    SDL_Quit();
  }

  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  int OpenScreen(int width, int height) override {
    if (window_ != nullptr) {
      ResizeScreen(width, height);
      return grOk;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      return grNotDetected;
    if (!RealDisplay()) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return grNotDetected;
    }
    // An 8-bit picture scaled by whole numbers needs no GPU. Without one (a machine with
    // software OpenGL) SDL's OpenGL renderer costs 8 ms a present and 60 MiB of driver; the
    // window's own pixels, written directly, show the same picture for a fraction of a
    // millisecond. SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the environment still
    // choose otherwise.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    window_ = SDL_CreateWindow("Brunok Gorvex", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window_ != nullptr &&
        (EnvironmentWantsRenderer() || SDL_BYTESPERPIXEL(SDL_GetWindowPixelFormat(window_)) != 4)) {
      SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
      renderer_ = SDL_CreateRenderer(window_, -1, 0);
      if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      if (renderer_ == nullptr) {
        CloseScreen();
        return grNotDetected;
      }
    }
    if (window_ == nullptr || !SetMode(width, height)) {
      CloseScreen();
      return grNotDetected;
    }
    // Events the game never looks at would only wake it from its waits.
    for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,
                        SDL_KEYUP, SDL_TEXTEDITING})
      SDL_EventState(type, SDL_IGNORE);

    FitWindow();
    SetFrameInterval();
    // The window is shown with the first picture the game presents, so the X server's first
    // copy of the window's pixels is the menu's own picture, never an empty black frame. The
    // pads are started after that picture too (SDL's game controllers take a millisecond or two
    // to start); the pads already plugged in arrive then, before the game reads its first key.
    lastPump_ = Clock::now();
    return grOk;
  }

  void ResizeScreen(int width, int height) override {
    if (window_ == nullptr) return;
    SetMode(width, height);
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)
      refitWhenWindowed_ = true;
    else
      FitWindow();
    dirty_ = true;
  }

  void CloseScreen() override {
    speaker_.Close();
    pads_.Close();
    shown_ = false;
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    textureWidth_ = textureHeight_ = 0;
    shownSurface_ = nullptr;
    dirty_ = true;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void Poll() override {
    if (window_ == nullptr) return;
    HandleWaitingEvents();
    if (FrameDue(Clock::now())) Present();
  }

  void WaitEvent(std::uint32_t untilMs) override {
    if (window_ == nullptr) {
      // No window, no keys: only the time can end the wait.
      SleepPlain(untilMs == UINT32_MAX ? Clock::now() + std::chrono::milliseconds(100)
                                       : TimeOf(untilMs));
      return;
    }
    if (Pending()) Present();
    if (HandleWaitingEvents()) return;
    int timeout = -1;
    if (untilMs != UINT32_MAX) {
      const auto left = static_cast<std::int32_t>(untilMs - Now());
      if (left <= 0) return;
      timeout = left;
    }
    // A held direction of a pad wakes the wait for its next repeat.
    if (std::uint32_t repeat = 0; pads_.NextRepeat(repeat)) {
      const int left = std::max(0, static_cast<std::int32_t>(repeat - Now()));
      timeout = timeout < 0 ? left : std::min(timeout, left);
    }
    SDL_Event event;
    if (pads_.Any()) {
      // With a pad SDL's own wait polls the joysticks every millisecond; looking every few
      // milliseconds is as quick to a thumb and costs a quarter of the time.
      const auto end = timeout < 0 ? Clock::time_point::max()
                                   : Clock::now() + std::chrono::milliseconds(timeout);
      bool got = false;
      while (!(got = SDL_PollEvent(&event) != 0)) {
        const auto now = Clock::now();
        if (now >= end) break;
        std::this_thread::sleep_for(std::min<Clock::duration>(kPadLookInterval, end - now));
      }
      if (got) Handle(event);
    } else if (SDL_WaitEventTimeout(&event, timeout) != 0) {
      Handle(event);
    }
    HandleWaitingEvents();
  }

  std::uint32_t Now() override {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - epoch_).count());
  }

  void SleepUntil(std::uint32_t ms) override {
    const auto due = TimeOf(ms);
    for (;;) {
      auto now = Clock::now();
      if (now >= due) return;
      if (window_ == nullptr) {
        SleepPlain(due);
        continue;
      }
      if (now - lastPump_ >= kPumpInterval) {
        HandleWaitingEvents();
        lastPump_ = now;
      }
      // A fade changes the DAC between delays: each step is shown when its frame comes.
      if (FrameDue(now)) {
        Present();
        continue;
      }
      auto wake = std::min(due, now + kPumpInterval);
      if (Pending()) wake = std::min(wake, lastPresent_ + frameInterval_);
      std::this_thread::sleep_until(wake);
    }
  }

  void Tone(std::uint32_t atMs, int hz) override {
    if (hz < 0) hz = 0;
    if (!speaker_.IsOpen()) {
      // Silence needs no speaker; a machine without sound plays none, and that is all.
      if (hz == 0 || audioFailed_) return;
      if (!speaker_.Open()) {
        audioFailed_ = true;
        return;
      }
    }
    speaker_.Push(atMs, hz);
  }

  bool Headless() const override { return false; }

 private:
  Clock::time_point TimeOf(std::uint32_t ms) const {
    return epoch_ + std::chrono::milliseconds(ms);
  }

  static void SleepPlain(Clock::time_point until) { std::this_thread::sleep_until(until); }

  // SDL falls back to drivers that show nothing when there is no display; a player would see
  // no window at all, so those count as no display unless asked for by name.
  static bool RealDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    const std::string_view name(driver);
    if (name != "offscreen" && name != "dummy") return true;
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    return wanted != nullptr && name == wanted;
  }

  // SDL_RENDER_DRIVER naming a renderer other than SDL's software one, or
  // SDL_FRAMEBUFFER_ACCELERATION asking for one.
  static bool EnvironmentWantsRenderer() {
    const char* driver = SDL_getenv("SDL_RENDER_DRIVER");
    if (driver != nullptr && *driver != '\0' && SDL_strcasecmp(driver, "software") != 0)
      return true;
    const char* accel = SDL_getenv("SDL_FRAMEBUFFER_ACCELERATION");
    return accel != nullptr && *accel != '\0' && SDL_strcmp(accel, "0") != 0 &&
           SDL_strcasecmp(accel, "false") != 0 && SDL_strcasecmp(accel, "software") != 0;
  }

  // The mode's size; with a renderer, a texture of that size.
  bool SetMode(int width, int height) {
    textureWidth_ = textureHeight_ = 0;
    dirty_ = true;
    if (renderer_ != nullptr) {
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   width, height);
      if (texture_ == nullptr) return false;
      SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    }
    textureWidth_ = width;
    textureHeight_ = height;
    return true;
  }

  // The largest whole-number scale of the mode that fits the desktop, centred on it.
  void FitWindow() {
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(window_);
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0) display = 0;
    SDL_Rect usable{0, 0, textureWidth_, textureHeight_};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) SDL_GetDisplayBounds(display, &usable);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0)
      top = left = bottom = right = 0;
    const int roomW = usable.w - left - right;
    const int roomH = usable.h - top - bottom;
    const int scale = std::max(1, std::min(roomW / textureWidth_, roomH / textureHeight_));
    const int w = textureWidth_ * scale;
    const int h = textureHeight_ * scale;
    SDL_SetWindowSize(window_, w, h);
    SDL_SetWindowPosition(window_, usable.x + left + std::max(0, (roomW - w) / 2),
                          usable.y + top + std::max(0, (roomH - h) / 2));
  }

  void SetFrameInterval() {
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0) display = 0;
    SDL_DisplayMode mode{};
    int hz = 60;
    if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
      hz = mode.refresh_rate;
    frameInterval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / hz;
  }

  void ToggleFullscreen() {
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) {
      SDL_SetWindowFullscreen(window_, 0);
      // Back to the window as it was; not every desktop puts it back by itself. When the mode
      // changed meanwhile, the window takes the new mode's scale instead.
      if (refitWhenWindowed_) {
        FitWindow();
      } else {
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
      }
      refitWhenWindowed_ = false;
    } else {
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    dirty_ = true;
  }

  void Handle(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: dirty_ = true; break;
        default: break;
      }
    } else if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
      dirty_ = true;
    }
    pads_.Handle(event, Now(), padKeys_);
    PushPadKeys();
    const KeyAction action = MapSdlEvent(event);
    switch (action.kind) {
      case KeyAction::Keys:
        for (const Keystroke& key : action.keys) PushKeystroke(key);
        break;
      case KeyAction::ToggleFullscreen: ToggleFullscreen(); break;
      case KeyAction::ToggleOverlay: ToggleOverlay(); break;
      case KeyAction::Quit: EndProgram(0);
      case KeyAction::None: break;
    }
  }

  // True when there were events.
  bool HandleWaitingEvents() {
    bool any = false;
    SDL_Event event;
    while (window_ != nullptr && SDL_PollEvent(&event) != 0) {
      Handle(event);
      any = true;
    }
    pads_.Tick(Now(), padKeys_);
    return PushPadKeys() || any;
  }

  // The keys the pads typed, into the key buffer as the keyboard's go; true when there were any.
  bool PushPadKeys() {
    if (padKeys_.empty()) return false;
    for (const Keystroke& key : padKeys_) PushKeystroke(key);
    padKeys_.clear();
    return true;
  }

  // The window shows something older than the framebuffer and the DAC.
  bool Pending() const {
    return window_ != nullptr && (dirty_ || !Screen().dirty.Empty() || DacChanges() != shownDac_);
  }

  bool FrameDue(Clock::time_point now) const {
    return Pending() && now - lastPresent_ >= frameInterval_;
  }

  void Show() {
    SDL_ShowWindow(window_);
    // The frame around the window is known once it is shown; fit again with it.
    FitWindow();
    SDL_StartTextInput();
    shown_ = true;
    dirty_ = true;
  }

  void Present() {
    const bool first = !shown_;
    if (first) Show();
    Framebuffer& fb = Screen();
    if (fb.width > 0 && fb.height > 0 && (fb.width != textureWidth_ || fb.height != textureHeight_))
      SetMode(fb.width, fb.height);
    const bool hasFrame = fb.width > 0 && fb.width == textureWidth_ &&
                          fb.height == textureHeight_ &&
                          fb.pixels.size() >= static_cast<std::size_t>(fb.width) *
                                                  static_cast<std::size_t>(fb.height);
    const bool newColours = DacChanges() != shownDac_;
    const OverlayStamp overlay(fb);  // on the frame while it is converted, off again after
    fb.DirtyRuns(runs_);
    const PixelRect changed = fb.TakeDirty();
    if (renderer_ != nullptr)
      PresentThroughRenderer(fb, hasFrame, newColours, changed);
    else
      PresentToSurface(fb, hasFrame, newColours, changed);
    shownDac_ = DacChanges();
    lastPresent_ = Clock::now();
    if (first) AfterFirstPicture();
  }

  void AfterFirstPicture() {
    // BRUNOK_TRACE_START (bench/startup_time.sh): when the first picture was sent, as
    // bench/sdl_floor.c says it for SDL alone.
    if (SDL_getenv("BRUNOK_TRACE_START") != nullptr) {
      timespec cpu{}, real{};
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
      clock_gettime(CLOCK_REALTIME, &real);
      std::fprintf(
          stderr, "first frame: %.1f ms CPU from exec, at %.1f ms\n",
          static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6,
          static_cast<double>(real.tv_sec) * 1e3 + static_cast<double>(real.tv_nsec) / 1e6);
    }
    pads_.Open();
  }

  // The colour table in a pixel format, looked up once per change of the DAC.
  void BuildPalette(const SDL_PixelFormat* format) {
    for (int i = 0; i < 256; ++i) {
      const std::uint32_t c = DacColor(i);
      palette_[i] = format != nullptr
                        ? SDL_MapRGB(format, static_cast<Uint8>(c >> 16),
                                     static_cast<Uint8>(c >> 8), static_cast<Uint8>(c))
                        : 0xFF000000u | c;
    }
  }

  // Converts the rectangle of the frame into the window's pixels where the layout puts it;
  // returns the rectangle of the window written.
  SDL_Rect ConvertInto(const Framebuffer& fb, PixelRect r, std::uint32_t* pixels, int pitch) {
    const PictureLayout& l = layout_;
    std::uint32_t* origin = pixels + static_cast<std::ptrdiff_t>(l.at.y) * pitch + l.at.x;
    if (l.smooth) {
      const PixelRect d = scaler_.Covering(r);
      scaler_.Convert(fb.pixels.data(), fb.width, palette_, d, origin, pitch);
      return SDL_Rect{l.at.x + d.x, l.at.y + d.y, d.w, d.h};
    }
    ConvertScaled(fb.pixels.data(), fb.width, r, palette_, l.scale, origin, pitch);
    return SDL_Rect{l.at.x + r.x * l.scale, l.at.y + r.y * l.scale, r.w * l.scale, r.h * l.scale};
  }

  // Straight into the window's pixels; only what changed is converted and sent.
  void PresentToSurface(const Framebuffer& fb, bool hasFrame, bool newColours, PixelRect changed) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) return;
    if (surface != shownSurface_) dirty_ = true;  // a new size: SDL made new pixels
    shownSurface_ = surface;
    if (hasFrame) {
      const PictureLayout l = ChooseLayout(surface->w, surface->h, fb.width, fb.height);
      if (!(l == layout_) || dirty_) {
        layout_ = l;
        if (l.smooth) scaler_.Prepare(fb.width, fb.height, l);
        dirty_ = true;
      }
    }
    if (dirty_ || newColours) BuildPalette(surface->format);
    if (!dirty_ && !newColours && changed.Empty()) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    auto* pixels = static_cast<std::uint32_t*>(surface->pixels);
    const int pitch = surface->pitch / static_cast<int>(sizeof(std::uint32_t));
    const PixelRect all{0, 0, fb.width, fb.height};
    sent_.clear();
    if (dirty_) {
      // Around the picture the window is black; the picture itself is written whole.
      FillAround(surface, hasFrame ? layout_.at : PixelRect{});
      if (hasFrame) ConvertInto(fb, all, pixels, pitch);
    } else if (hasFrame && newColours) {
      sent_.push_back(ConvertInto(fb, all, pixels, pitch));
    } else if (hasFrame) {
      // Scattered changes go as the runs of touched tiles, each on its own.
      if (runs_.empty()) runs_.push_back(changed);
      for (const PixelRect& r : runs_) {
        const SDL_Rect d = ConvertInto(fb, r, pixels, pitch);
        if (d.w > 0 && d.h > 0) sent_.push_back(d);
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (dirty_)
      SDL_UpdateWindowSurface(window_);
    else if (!sent_.empty())
      SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size()));
    dirty_ = false;
  }

  // Black over the whole surface but the rectangle inside, cut to the surface.
  static void FillAround(SDL_Surface* surface, PixelRect inside) {
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const int x0 = std::clamp(inside.x, 0, surface->w);
    const int x1 = std::clamp(inside.x + inside.w, x0, surface->w);
    const int y0 = std::clamp(inside.y, 0, surface->h);
    const int y1 = std::clamp(inside.y + inside.h, y0, surface->h);
    if (x0 == x1 || y0 == y1) {
      SDL_FillRect(surface, nullptr, black);
      return;
    }
    const SDL_Rect strips[] = {{0, 0, surface->w, y0},
                               {0, y1, surface->w, surface->h - y1},
                               {0, y0, x0, y1 - y0},
                               {x1, y0, surface->w - x1, y1 - y0}};
    for (const SDL_Rect& r : strips)
      if (r.w > 0 && r.h > 0) SDL_FillRect(surface, &r, black);
  }

  // Through the renderer the environment chose: the changed rectangle into the texture, and the
  // texture copied to the picture's place (smoothed by the renderer where the layout says so).
  void PresentThroughRenderer(const Framebuffer& fb, bool hasFrame, bool newColours,
                              PixelRect changed) {
    int roomW = 0, roomH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &roomW, &roomH) != 0) roomW = roomH = 0;
    if (hasFrame) {
      const PictureLayout l = ChooseLayout(roomW, roomH, fb.width, fb.height);
      if (!(l == layout_) || dirty_) {
        layout_ = l;
        SDL_SetTextureScaleMode(texture_, l.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
      }
    }
    const bool whole = newColours || dirty_;
    if (whole) BuildPalette(nullptr);
    const PixelRect r = whole ? PixelRect{0, 0, fb.width, fb.height} : changed;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (hasFrame && texture_ != nullptr) {
      void* pixels = nullptr;
      int pitch = 0;
      const SDL_Rect area{r.x, r.y, r.w, r.h};
      if (!r.Empty() && SDL_LockTexture(texture_, &area, &pixels, &pitch) == 0) {
        // The locked pixels start at the rectangle's corner.
        const std::uint8_t* from =
            fb.pixels.data() + static_cast<std::ptrdiff_t>(r.y) * fb.width + r.x;
        ConvertScaled(from, fb.width, PixelRect{0, 0, r.w, r.h}, palette_, 1,
                      static_cast<std::uint32_t*>(pixels),
                      pitch / static_cast<int>(sizeof(std::uint32_t)));
        SDL_UnlockTexture(texture_);
      }
      const SDL_Rect to{layout_.at.x, layout_.at.y, layout_.at.w, layout_.at.h};
      SDL_RenderCopy(renderer_, texture_, nullptr, &to);
    }
    SDL_RenderPresent(renderer_);
    dirty_ = false;
  }

  const Clock::time_point epoch_;
  Speaker speaker_;
  bool audioFailed_ = false;
  SdlPads pads_;
  std::vector<Keystroke> padKeys_;  // typed by the pads, not yet in the key buffer

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;  // the mode's size (with a renderer, its texture's)
  int textureHeight_ = 0;
  bool refitWhenWindowed_ = false;
  bool shown_ = false;   // the window is on the desktop (from the first present on)
  SDL_Rect windowed_{};  // where the window was before it filled the screen

  PictureLayout layout_;
  SmoothScaler scaler_;
  std::uint32_t palette_[256] = {};
  SDL_Surface* shownSurface_ = nullptr;  // the window's pixels at the last present
  std::vector<PixelRect> runs_;          // what changed since then, in the frame
  std::vector<SDL_Rect> sent_;           // the window's rectangles sent at a present

  std::uint64_t shownDac_ = 0;
  bool dirty_ = true;
  Clock::time_point lastPresent_{};
  Clock::time_point lastPump_{};
  Clock::duration frameInterval_ =
      std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / 60;
};

}  // namespace

std::unique_ptr<Host> MakeSdlHost() { return std::make_unique<SdlHost>(); }
