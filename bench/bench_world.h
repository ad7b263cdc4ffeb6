#pragma once
// What the benchmarks play on: a host with the framebuffer alone (no keys, no sound, a clock
// standing at 0, so Randomize gives the same land every time and nothing waits), and the
// shipped weapons.
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/game_state.h"
#include "data/list_files.h"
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

// The shipped weapons, from the plain list; false when it cannot be read.
inline bool LoadShippedWeapons() {
  std::string bytes;
  std::FILE* f = std::fopen(BRUNOK_ASSETS_DIR "/wep.txt", "rb");
  if (f == nullptr) return false;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  std::fclose(f);
  return ParseWeaponText(bytes, WeaponTable).ok();
}
