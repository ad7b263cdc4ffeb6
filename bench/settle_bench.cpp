// The ground at every resolution: painting a generated battlefield and the deepest one
// (DrawLand), and letting the
// loosened ground fall (SettleLand), once under a 200-pixel crater and once with every column
// marked, the most a single settling pass can be asked to do. The argument is the mode number
// (2 640x480, 3 800x600, 4 1024x768, 6 1280x1024). No window: a host whose clock stands still,
// so every run generates the same surface.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

#include "base/game_state.h"
#include "battlefield/land.h"
#include "bench_world.h"
#include "screen/graphics.h"
#include "screen/host/host.h"
#include "shot/explosions.h"

namespace {

bool OpenBattlefield(benchmark::State& state) {
  SetHost(std::make_unique<StillHost>());
  if (OpenGraphics(static_cast<int>(state.range(0))) != grOk) {
    state.SkipWithError("mode not available");
    return false;
  }
  LandColor = 90;
  LandEdgeColor = 48;
  LandComplex = 20;  // the shipped settings
  LandSmooth = 8;
  state.SetLabel(std::to_string(GetMaxX() + 1) + "x" + std::to_string(GetMaxY() + 1));
  return true;
}

void ClearSky() {
  SetFillStyle(SolidFill, 1);
  Bar(0, 0, GetMaxX(), GetMaxY());
}

// Runs prepare untimed and then step timed, once an iteration, and reports the mean and the
// worst step; closes the screen afterwards.
template <class Prepare, class Step>
void Measure(benchmark::State& state, Prepare prepare, Step step) {
  double total = 0.0, worst = 0.0;
  int runs = 0;
  for (auto _ : state) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    step();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
    worst = std::max(worst, seconds);
    ++runs;
  }
  CloseGraph();
  SetHost(nullptr);
  if (runs == 0) return;
  state.counters["mean_ms"] = total / runs * 1000.0;
  state.counters["worst_ms"] = worst * 1000.0;
}

// A generated surface painted onto the cleared sky; only DrawLand is timed.
void BM_DrawLand(benchmark::State& state) {
  if (!OpenBattlefield(state)) return;
  GenerateLand();
  Measure(state, ClearSky, DrawLand);
}

// The deepest ground there can be, a flat surface at the highest row: the most DrawLand paints.
void BM_DrawLandDeepest(benchmark::State& state) {
  if (!OpenBattlefield(state)) return;
  for (int x = 0; x < MaxColumns; ++x) LandHeight[x] = 75;
  Measure(state, ClearSky, DrawLand);
}

// The generated battlefield with a crater of radius 100 blown into the middle of it, 40 pixels
// below the surface, so ground hangs over the hole; the blast marks the columns it touched.
void BM_SettleCrater(benchmark::State& state) {
  if (!OpenBattlefield(state)) return;
  GenerateLand();
  const int W = GetMaxX();
  constexpr int r = 100;
  const int cx = (W + 1) / 2;
  const int cy = LandHeight[cx] + 40;
  state.counters["columns"] = 2 * r + 3;
  Measure(
      state,
      [&] {
        ClearSky();
        GenerateLand();
        DrawLand();
        SetColor(1);
        SetFillStyle(SolidFill, 1);
        FillEllipse(cx, cy, r, r);
        for (int x = std::max(2, cx - r - 1); x <= std::min(W - 2, cx + r + 1); ++x)
          SettleFlags[x] = 1;
      },
      SettleLand);
}

// Every column marked, with a tunnel cut under the whole surface so that every column falls.
void BM_SettleEveryColumn(benchmark::State& state) {
  if (!OpenBattlefield(state)) return;
  const int W = GetMaxX();
  state.counters["columns"] = W - 3;
  Measure(
      state,
      [&] {
        ClearSky();
        GenerateLand();
        DrawLand();
        SetFillStyle(SolidFill, 1);
        for (int x = 2; x <= W - 2; ++x) {
          Bar(x, LandHeight[x] + 10, x, LandHeight[x] + 40);
          SettleFlags[x] = 1;
        }
      },
      SettleLand);
}

void Modes(benchmark::internal::Benchmark* b) {
  for (int mode : {2, 3, 4, 6}) b->Arg(mode);
  b->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_DrawLand)->Apply(Modes)->Iterations(200);
BENCHMARK(BM_DrawLandDeepest)->Apply(Modes)->Iterations(50);
BENCHMARK(BM_SettleCrater)->Apply(Modes)->Iterations(100);
BENCHMARK(BM_SettleEveryColumn)->Apply(Modes)->Iterations(50);

BENCHMARK_MAIN();
