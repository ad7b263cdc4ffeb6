// The pace of a shot on the real clock: 2000 steps of one projectile last 4.0 s (2 ms a step,
// within 3 %). (Settling the ground is timed at every resolution in settle_bench.)
// The framebuffer needs no window: a host that keeps the SDL host's clock and sleeps draws into
// memory only. With a display (run under xvfb-run) the window variant also presents frames
// while it flies, as the game does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "base/game_state.h"
#include "screen/graphics.h"
#include "screen/host/host.h"
#include "screen/timer.h"
#include "shot/explosions.h"
#include "shot/flight.h"
#include "shot/projectile.h"

namespace {

// The SDL host's real clock and sleep, with a screen that is the framebuffer alone.
class RealClockHost final : public Host {
 public:
  int OpenScreen(int, int) override { return grOk; }
  void ResizeScreen(int, int) override {}
  void CloseScreen() override {}
  void Poll() override { clock_->Poll(); }
  void WaitEvent(std::uint32_t untilMs) override { clock_->WaitEvent(untilMs); }
  std::uint32_t Now() override { return clock_->Now(); }
  void SleepUntil(std::uint32_t ms) override { clock_->SleepUntil(ms); }
  void Tone(std::uint32_t, int) override {}
  bool Headless() const override { return false; }

 private:
  std::unique_ptr<Host> clock_ = MakeSdlHost();
};

constexpr int kSteps = 2000;

void ClearBattlefield() {
  const int W = GetMaxX(), H = GetMaxY();
  SetFillStyle(SolidFill, 1);
  Bar(0, 0, W, H);
  LandColor = 90;
  LandEdgeColor = 48;
  Players = 0;
  CurrentPlayer = 1;
  CurrentWeapon = 1;
  WeaponTable[1].class_ = ClassMissile;
  WeaponTable[1].shots = 1;
  WeaponTable[1].dam = 100;
  WeaponTable[1].exponimp = 1;
  for (int x = 0; x < MaxColumns; ++x) LandHeight[x] = static_cast<Int>(H - 18);
}

void Flights(benchmark::State& state, bool window) {
  SetHost(window ? MakeSdlHost() : std::unique_ptr<Host>(new RealClockHost));
  if (OpenGraphics(6) != grOk) {
    state.SkipWithError("no display (run under xvfb-run)");
    SetHost(nullptr);
    return;
  }
  ClearBattlefield();
  Tracers = 1;
  FastShot = 0;
  const double expected = kSteps * 2 / 1000.0;
  double worst = 0.0, total = 0.0;
  int runs = 0;
  for (auto _ : state) {
    ShotProjectiles = 1;
    ShotImpacts = 0;
    ShotLeaps = 1;
    Gravity = 0.001;
    WindAccel = 5 / 100000.0;
    SplitDone = 1;
    PastApex = 0;
    Projectile& p = ProjectileTable[1][1];
    ResetDelayClock();
    const auto start = std::chrono::steady_clock::now();
    for (int step = 0; step < kSteps; ++step) {
      if (step % 1000 == 0) p = Projectile{100, 600, 1.2, -0.9, 0, 1};  // a fresh shot
      if (MoveProjectile(1, 1)) p = Projectile{100, 600, 1.2, -0.9, 0, 1};
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    worst = std::max(worst, std::abs(seconds - expected) / expected);
    total += seconds;
    ++runs;
  }
  CloseGraph();
  SetHost(nullptr);
  state.counters["expected_s"] = expected;
  state.counters["mean_s"] = total / runs;
  state.counters["mean_error_pct"] = (total / runs - expected) / expected * 100.0;
  state.counters["worst_error_pct"] = worst * 100.0;
}

void BM_Flight2000Steps(benchmark::State& state) { Flights(state, false); }
void BM_Flight2000StepsWindowOpen(benchmark::State& state) { Flights(state, true); }

}  // namespace

BENCHMARK(BM_Flight2000Steps)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Flight2000StepsWindowOpen)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
