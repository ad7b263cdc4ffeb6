// The stamps of the tone queue: a Beep is as long as its Delay, on a machine whose sleeps wake
// late.
#include "screen/sound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/game_state.h"
#include "screen/host/host.h"
#include "screen/panels.h"
#include "screen/timer.h"
#include "support.h"

namespace {

// A clock the test moves; every sleep wakes `oversleep` ms after its time, and every tone is
// written down as (game time, frequency).
class LateSleeper final : public Host {
 public:
  std::uint32_t now = 5000;
  std::uint32_t oversleep = 0;
  std::vector<std::pair<std::uint32_t, int>> tones;
  int OpenScreen(int, int) override { return 0; }
  void ResizeScreen(int, int) override {}
  void CloseScreen() override {}
  void Poll() override {}
  void WaitEvent(std::uint32_t) override {}
  std::uint32_t Now() override { return now; }
  void SleepUntil(std::uint32_t ms) override {
    if (static_cast<std::int32_t>(ms - now) > 0) now = ms + oversleep;
  }
  void Tone(std::uint32_t at, int hz) override { tones.emplace_back(at, hz); }
  bool Headless() const override { return false; }
};

class ToneStampTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    auto owned = std::make_unique<LateSleeper>();
    host = owned.get();
    SetHost(std::move(owned));
    ResetDelayClock();
    SoundOn = true;
  }
  // The length of each tone in the queue, from a change to a frequency to the next change.
  std::vector<std::uint32_t> Lengths() const {
    std::vector<std::uint32_t> lengths;
    for (std::size_t i = 0; i + 1 < host->tones.size(); ++i)
      if (host->tones[i].second > 0)
        lengths.push_back(host->tones[i + 1].first - host->tones[i].first);
    return lengths;
  }
  LateSleeper* host = nullptr;
};

TEST_F(ToneStampTest, BeepsLastTheirDelayWhenSleepsWakeLate) {
  host->oversleep = 3;
  Delay(10);
  for (int ms : {1, 2, 10, 100}) {
    Beep(450, ms);
    Delay(20);
  }
  EXPECT_EQ(Lengths(), (std::vector<std::uint32_t>{1, 2, 10, 100}));
}

TEST_F(ToneStampTest, BeepsLastTheirDelayWhileTheGameCatchesUp) {
  Delay(10);
  host->now += 30;  // the game drew for 30 ms: the Delays that follow are spent catching up
  Beep(200, 1);
  Beep(250, 2);
  host->now += 5;
  Beep(400, 2);
  EXPECT_EQ(Lengths(), (std::vector<std::uint32_t>{1, 2, 2}));
  // The stamps follow one another: none goes back in time.
  for (std::size_t i = 1; i < host->tones.size(); ++i)
    EXPECT_LE(host->tones[i - 1].first, host->tones[i].first) << i;
}

TEST_F(ToneStampTest, FarBehindOrBeforeAnyDelayTheClockStamps) {
  Sound(300);  // no Delay yet
  EXPECT_EQ(host->tones.back().first, 5000u);
  Delay(10);
  host->now += 500;  // far behind: the deadline clock gives up on its due time
  NoSound();
  EXPECT_EQ(host->tones.back().first, 5510u);
}

TEST_F(ToneStampTest, LowFrequenciesDoNothing) {
  Delay(1);
  Sound(18);
  Sound(-5);
  EXPECT_TRUE(host->tones.empty());
  Sound(19);
  EXPECT_EQ(host->tones.size(), 1u);
}

}  // namespace
