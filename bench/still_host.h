#pragma once
// The host of the benchmarks: the framebuffer alone, no keys, no sound, and a clock standing at 0,
// so Randomize gives the same land every time and nothing waits.
#include <cstdint>

#include "screen/graphics.h"
#include "screen/host/host.h"

class StillHost final : public Host {
 public:
  int OpenScreen(int, int) override { return grOk; }
  void ResizeScreen(int, int) override {}
  void CloseScreen() override {}
  void Poll() override {}
  void WaitEvent(std::uint32_t) override {}
  std::uint32_t Now() override { return 0; }
  void SleepUntil(std::uint32_t) override {}
  void Tone(std::uint32_t, int) override {}
  bool Headless() const override { return false; }
};
