#pragma once
// The pace of a replay: a host around the real one. Watched, the game runs at 1x, 2x, 4x or 8x
// (Space goes on to the next, from 8x back to 1x) and stands still while paused; checked or
// resumed, every wait is over at once on a clock of its own until the players take over.
#include <cstdint>
#include <memory>
#include <utility>

#include "screen/host/host.h"

class PlaybackHost final : public Host {
 public:
  enum Mode { Fast, Watch, Live };

  PlaybackHost(std::unique_ptr<Host> inner, Mode mode)
      : inner_(std::move(inner)), mode_(mode), clock_(inner_->Now()) {
    Rebase();
  }

  void GoLive() { mode_ = Live; }
  std::unique_ptr<Host> TakeInner() { return std::move(inner_); }
  void NextSpeed() {
    Rebase();
    speed_ = speed_ >= 8 ? 1 : speed_ * 2;
  }
  void TogglePause() { paused_ = !paused_; }

  int OpenScreen(int w, int h) override { return inner_->OpenScreen(w, h); }
  void ResizeScreen(int w, int h) override { inner_->ResizeScreen(w, h); }
  void CloseScreen() override { inner_->CloseScreen(); }

  void Poll() override {
    if (mode_ == Fast) return;
    inner_->Poll();
    HoldWhilePaused();
  }
  void WaitEvent(std::uint32_t until) override {
    if (mode_ == Fast) {
      if (until != UINT32_MAX) SleepUntil(until);
      return;
    }
    if (mode_ == Live) return inner_->WaitEvent(until);
    inner_->WaitEvent(until == UINT32_MAX ? until : RealOf(until));
    HoldWhilePaused();
  }
  std::uint32_t Now() override {
    if (mode_ == Live) return inner_->Now();
    if (mode_ == Fast) return clock_;
    return vBase_ + (inner_->Now() - rBase_) * static_cast<std::uint32_t>(speed_);
  }
  void SleepUntil(std::uint32_t ms) override {
    if (mode_ == Live) return inner_->SleepUntil(ms);
    if (mode_ == Fast) {
      if (static_cast<std::int32_t>(ms - clock_) > 0) clock_ = ms;
      return;
    }
    HoldWhilePaused();
    inner_->SleepUntil(RealOf(ms));
  }
  void Tone(std::uint32_t atMs, int hz) override {
    if (mode_ == Live) return inner_->Tone(atMs, hz);
    if (mode_ == Watch) inner_->Tone(RealOf(atMs), hz);
  }
  bool Headless() const override { return inner_->Headless(); }

 private:
  void Rebase() {
    const std::uint32_t v = Now();
    rBase_ = inner_->Now();
    vBase_ = v;
  }
  std::uint32_t RealOf(std::uint32_t v) const {
    const auto ahead = static_cast<std::int32_t>(v - vBase_);
    return rBase_ + static_cast<std::uint32_t>(ahead / speed_);
  }
  // The game stands still while paused; its time does not run on meanwhile.
  void HoldWhilePaused() {
    if (!paused_) return;
    const std::uint32_t v = Now();
    while (paused_) inner_->WaitEvent(inner_->Now() + 100);
    rBase_ = inner_->Now();
    vBase_ = v;
  }

  std::unique_ptr<Host> inner_;
  Mode mode_;
  std::uint32_t clock_;  // Fast: a clock of its own that every wait moves on at once
  std::uint32_t vBase_ = 0, rBase_ = 0;
  int speed_ = 1;
  bool paused_ = false;
};
