// The pace of a watched replay, as the README gives it: Space doubles the speed, 2x, 4x, 8x, then
// 1x again.
#include "replay/playback_host.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A host whose clock moves only when the test says.
class ClockHost final : public Host {
 public:
  std::uint32_t now = 5000;
  int OpenScreen(int, int) override { return 0; }
  void ResizeScreen(int, int) override {}
  void CloseScreen() override {}
  void Poll() override {}
  void WaitEvent(std::uint32_t until) override {
    if (until != UINT32_MAX) now = until;
  }
  std::uint32_t Now() override { return now; }
  void SleepUntil(std::uint32_t ms) override {
    if (static_cast<std::int32_t>(ms - now) > 0) now = ms;
  }
  void Tone(std::uint32_t, int) override {}
  bool Headless() const override { return false; }
};

TEST(PlaybackPace, SpaceGoesTwoFourEightThenOneAgain) {
  auto clock = std::make_unique<ClockHost>();
  ClockHost& real = *clock;
  PlaybackHost host(std::move(clock), PlaybackHost::Watch);
  for (const std::uint32_t speed : {1u, 2u, 4u, 8u, 1u, 2u, 4u, 8u, 1u}) {
    const std::uint32_t before = host.Now();
    real.now += 100;
    EXPECT_EQ(host.Now() - before, 100 * speed);
    host.NextSpeed();
  }
}

// What the game waits for passes at the pace: 800 ms of the game at 8x take 100 ms.
TEST(PlaybackPace, AWaitTakesItsShareOfTheTime) {
  auto clock = std::make_unique<ClockHost>();
  ClockHost& real = *clock;
  PlaybackHost host(std::move(clock), PlaybackHost::Watch);
  for (int i = 0; i < 3; ++i) host.NextSpeed();
  const std::uint32_t start = real.now;
  host.SleepUntil(host.Now() + 800);
  EXPECT_EQ(real.now - start, 100u);
}

}  // namespace
