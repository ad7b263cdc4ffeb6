// The SDL2 host: a window that shows the framebuffer through the DAC, the keyboard from its
// events, a steady clock, and a square-wave speaker.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "screen/dac.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/host/frame_convert.h"
#include "screen/host/host.h"
#include "screen/host/sdl_keys.h"
#include "screen/keyboard.h"
#include "screen/system.h"
#include "screen/tone_renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kToneRate = 44100;

// While the game sleeps the window still answers its events this often.
constexpr auto kPumpInterval = std::chrono::milliseconds(10);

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
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // An 8-bit picture scaled by whole numbers needs no GPU. Without one (a machine with
    // software OpenGL) SDL's OpenGL renderer costs 8 ms a present and 60 MiB of driver;
    // the plain software path shows the same picture in about 2 ms. SDL_RENDER_DRIVER and
    // SDL_FRAMEBUFFER_ACCELERATION in the environment still choose otherwise.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    window_ = SDL_CreateWindow("Brunok Gorvex", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window_ != nullptr) {
      renderer_ = SDL_CreateRenderer(window_, -1, 0);
      if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (window_ == nullptr || renderer_ == nullptr || !SetMode(width, height)) {
      CloseScreen();
      return grNotDetected;
    }
    // Events the game never looks at would only wake it from its waits.
    for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,
                        SDL_KEYUP, SDL_TEXTEDITING})
      SDL_EventState(type, SDL_IGNORE);

    FitWindow();
    SDL_ShowWindow(window_);
    // The frame around the window is known once it is shown; fit again with it.
    FitWindow();
    SDL_StartTextInput();
    SetFrameInterval();
    Present();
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
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    textureWidth_ = textureHeight_ = 0;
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
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout) != 0) {
      Handle(event);
      HandleWaitingEvents();
    }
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

  // A texture and a logical size for the mode.
  bool SetMode(int width, int height) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    textureWidth_ = textureHeight_ = 0;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                 SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture_ == nullptr) return false;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    SDL_RenderSetLogicalSize(renderer_, width, height);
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
    const KeyAction action = MapSdlEvent(event);
    switch (action.kind) {
      case KeyAction::Keys:
        for (const Keystroke& key : action.keys) PushKeystroke(key);
        break;
      case KeyAction::ToggleFullscreen: ToggleFullscreen(); break;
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
    return any;
  }

  // The window shows something older than the framebuffer and the DAC.
  bool Pending() const {
    return window_ != nullptr &&
           (dirty_ || Screen().changes != shownPixels_ || DacChanges() != shownDac_);
  }

  bool FrameDue(Clock::time_point now) const {
    return Pending() && now - lastPresent_ >= frameInterval_;
  }

  void Present() {
    const Framebuffer& fb = Screen();
    if (fb.width > 0 && fb.height > 0 &&
        (fb.width != textureWidth_ || fb.height != textureHeight_))
      SetMode(fb.width, fb.height);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const bool hasFrame = texture_ != nullptr && fb.width == textureWidth_ &&
                          fb.height == textureHeight_ &&
                          fb.pixels.size() >= static_cast<std::size_t>(fb.width) *
                                                  static_cast<std::size_t>(fb.height);
    if (hasFrame) {
      std::uint32_t palette[256];
      for (int i = 0; i < 256; ++i) palette[i] = 0xFF000000u | DacColor(i);
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
        ConvertFrame(fb.pixels.data(), fb.width, fb.height, palette,
                     static_cast<std::uint32_t*>(pixels),
                     pitch / static_cast<int>(sizeof(std::uint32_t)));
        SDL_UnlockTexture(texture_);
      }
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer_);
    shownPixels_ = fb.changes;
    shownDac_ = DacChanges();
    dirty_ = false;
    lastPresent_ = Clock::now();
  }

  const Clock::time_point epoch_;
  Speaker speaker_;
  bool audioFailed_ = false;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  bool refitWhenWindowed_ = false;
  SDL_Rect windowed_{};  // where the window was before it filled the screen

  std::uint64_t shownPixels_ = 0;
  std::uint64_t shownDac_ = 0;
  bool dirty_ = true;
  Clock::time_point lastPresent_{};
  Clock::time_point lastPump_{};
  Clock::duration frameInterval_ = std::chrono::duration_cast<Clock::duration>(
      std::chrono::seconds(1)) / 60;
};

}  // namespace

std::unique_ptr<Host> MakeSdlHost() { return std::make_unique<SdlHost>(); }
