#pragma once
// A host shows the framebuffer, listens to the keyboard and keeps time. The framebuffer, DAC, key
// buffer, clock logic and tone queue are shared; the hosts only connect them to the machine.
#include <cstdint>
#include <memory>
#include <string_view>

class Host {
 public:
  virtual ~Host() = default;

  // Opens the screen at the mode's logical size: grOk, or grNotDetected when there is no display.
  virtual int OpenScreen(int width, int height) = 0;
  virtual void ResizeScreen(int width, int height) = 0;  // a new mode; the screen stays open
  virtual void CloseScreen() = 0;

  // Handles waiting events without blocking, pushing keys into the key buffer; presents the
  // screen when it changed and a frame is due.
  virtual void Poll() = 0;
  // Presents what changed, then blocks until an event arrives or the clock reaches the time
  // (UINT32_MAX: no limit). The headless host moves its clock to the time.
  virtual void WaitEvent(std::uint32_t untilMs) = 0;

  virtual std::uint32_t Now() = 0;                    // milliseconds of game time
  virtual void SleepUntil(std::uint32_t ms) = 0;      // never busy-waits
  virtual void Tone(std::uint32_t atMs, int hz) = 0;  // hz 0 is silence

  // True for the headless host: when the key script ends the program ends (exit status 3).
  virtual bool Headless() const = 0;
};

// The host in use; the platform starts with the one that BRUNOK_VIDEO names.
Host& CurrentHost();
void SetHost(std::unique_ptr<Host> host);
// Hands the host in use (made as CurrentHost makes it) to the caller, who wraps it, say.
std::unique_ptr<Host> TakeHost();

std::unique_ptr<Host> MakeHeadlessHost(std::uint32_t startMs);
// BRUNOK_SEED's value: decimal digits only, 0 to 4294967295; false for anything else.
bool ParseSeed(std::string_view text, std::uint32_t& seed);
std::unique_ptr<Host> MakeSdlHost();
std::unique_ptr<Host> MakeWebHost();  // the browser build's host (Emscripten)
