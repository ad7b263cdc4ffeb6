// Painting the ground at 1280x1024 (target: under 30 ms for a whole battlefield), and making a
// new surface. Headless: the framebuffer alone.
#include <benchmark/benchmark.h>

#include "battlefield/land.h"
#include "screen/graphics.h"
#include "screen/host/host.h"
#include "shell/game_state.h"

namespace {

void OpenWidestScreen() {
  SetHost(MakeHeadlessHost(0));
  OpenGraphics(6);
  LandColor = 90;
  LandEdgeColor = 48;
  LandComplex = 25;
  LandSmooth = 8;
}

// A typical generated surface, painted again and again onto the cleared sky.
void BM_DrawLand(benchmark::State& state) {
  OpenWidestScreen();
  GenerateLand();
  long pixels = 0;
  for (int x = 2; x <= GetMaxX() - 2; ++x) pixels += GetMaxY() - 18 - LandHeight[x];
  for (auto _ : state) {
    state.PauseTiming();
    SetFillStyle(SolidFill, 1);
    Bar(0, 0, GetMaxX(), GetMaxY());
    state.ResumeTiming();
    DrawLand();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * pixels);
  CloseGraph();
}

// The deepest ground there can be: a flat surface at the highest row.
void BM_DrawLandDeepest(benchmark::State& state) {
  OpenWidestScreen();
  for (int x = 0; x < MaxColumns; ++x) LandHeight[x] = 75;
  for (auto _ : state) {
    DrawLand();
    benchmark::ClobberMemory();
  }
  CloseGraph();
}

void BM_GenerateLand(benchmark::State& state) {
  OpenWidestScreen();
  for (auto _ : state) {
    GenerateLand();
    benchmark::ClobberMemory();
  }
  CloseGraph();
}

}  // namespace

BENCHMARK(BM_DrawLand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawLandDeepest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateLand)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
