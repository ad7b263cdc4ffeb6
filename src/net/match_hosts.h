#pragma once
// The clocks a match across machines wraps around the game's host.
#include <cstdint>
#include <memory>

#include "screen/host/host.h"

namespace net {

// The clock of a machine that comes back: while it runs the match so far from the stream, every
// wait is over at once (as a replay's check runs); then it goes on from there at the game's pace.
class CatchUpHost final : public Host {
 public:
  explicit CatchUpHost(std::unique_ptr<Host> inner)
      : inner_(std::move(inner)), clock_(inner_->Now()) {}
  void GoLive() {
    if (live_) return;
    live_ = true;
    offset_ = clock_ - inner_->Now();
  }
  int OpenScreen(int w, int h) override { return inner_->OpenScreen(w, h); }
  void ResizeScreen(int w, int h) override { inner_->ResizeScreen(w, h); }
  void CloseScreen() override { inner_->CloseScreen(); }
  void Poll() override { inner_->Poll(); }
  void WaitEvent(std::uint32_t until) override {
    if (live_) return inner_->WaitEvent(until == UINT32_MAX ? until : until - offset_);
    if (until != UINT32_MAX) SleepUntil(until);
  }
  std::uint32_t Now() override { return live_ ? inner_->Now() + offset_ : clock_; }
  void SleepUntil(std::uint32_t ms) override {
    if (live_) return inner_->SleepUntil(ms - offset_);
    if (static_cast<std::int32_t>(ms - clock_) > 0) clock_ = ms;
  }
  void Tone(std::uint32_t atMs, int hz) override {
    if (live_) inner_->Tone(atMs - offset_, hz);
  }
  bool Headless() const override { return inner_->Headless(); }

 private:
  std::unique_ptr<Host> inner_;
  std::uint32_t clock_;
  std::uint32_t offset_ = 0;
  bool live_ = false;
};

// A window's game spends real time between reads (an explosion, a comment's pause, a key script's
// wait): `pump` looks after the network there too, so the last mark before such a stretch and keys
// held back by the key pacing go out on time instead of at the next read, and a watcher's flight
// does not freeze for the length of the author's explosion. The headless host's time is virtual:
// it is left alone.
void PumpWhileBusy(void (*pump)());

}  // namespace net
