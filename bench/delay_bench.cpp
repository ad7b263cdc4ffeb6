// How long 1000 Delay(2) and 1000 Delay(1) take on the real clock: 2.00 s and 1.00 s, within a
// few per cent. Without a display the SDL host only keeps time; with one (run under xvfb-run)
// the window variants also pump its events, and the fading one presents a frame whenever one
// is due, as a fade does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "screen/dac.h"
#include "screen/graphics.h"
#include "screen/host/host.h"
#include "screen/timer.h"

namespace {

constexpr int kDelays = 1000;

enum class Mode { ClockOnly, Window, Fading };

void Delays(benchmark::State& state, Mode mode) {
  const int ms = static_cast<int>(state.range(0));
  SetHost(MakeSdlHost());
  if (mode != Mode::ClockOnly && OpenGraphics(2) != grOk) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  const double expected = kDelays * ms / 1000.0;
  double worst = 0.0, total = 0.0;
  int runs = 0;
  for (auto _ : state) {
    ResetDelayClock();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kDelays; ++i) {
      if (mode == Mode::Fading) {
        const auto level = static_cast<std::uint8_t>(i % 64);
        SetDacEntry(0, level, level, level);
      }
      Delay(ms);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    worst = std::max(worst, std::abs(seconds - expected) / expected);
    total += seconds;
    ++runs;
  }
  if (mode != Mode::ClockOnly) CloseGraph();
  SetHost(nullptr);
  state.counters["expected_s"] = expected;
  state.counters["mean_s"] = total / runs;
  state.counters["mean_error_pct"] = (total / runs - expected) / expected * 100.0;
  state.counters["worst_error_pct"] = worst * 100.0;
}

void BM_Delay(benchmark::State& state) { Delays(state, Mode::ClockOnly); }
void BM_DelayWindowOpen(benchmark::State& state) { Delays(state, Mode::Window); }
void BM_DelayWhileFading(benchmark::State& state) { Delays(state, Mode::Fading); }

}  // namespace

BENCHMARK(BM_Delay)->Arg(2)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DelayWindowOpen)
    ->Arg(2)
    ->Arg(1)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DelayWhileFading)
    ->Arg(2)
    ->Arg(1)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
