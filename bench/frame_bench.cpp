// The cost of showing a frame at 1280x1024: the index-to-colour conversion alone (at most 3 ms),
// and, when a display is there (xvfb-run), a whole present through the SDL host.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "screen/dac.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/host/frame_convert.h"
#include "screen/host/host.h"

namespace {

constexpr int kWidth = 1280, kHeight = 1024;

void BM_ConvertFrame(benchmark::State& state) {
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(kWidth) * kHeight);
  std::mt19937 random(7);
  for (auto& i : indices) i = static_cast<std::uint8_t>(random());
  std::uint32_t palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = 0xFF000000u | static_cast<std::uint32_t>(i) * 0x010101u;
  std::vector<std::uint32_t> out(indices.size());
  for (auto _ : state) {
    ConvertFrame(indices.data(), kWidth, kHeight, palette, out.data(), kWidth);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// A changed screen and a wait that ends at once: the host presents before it waits.
void BM_PresentFrame(benchmark::State& state) {
  SetHost(MakeSdlHost());
  if (OpenGraphics(6) != grOk) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  Host& host = CurrentHost();
  int color = 0;
  for (auto _ : state) {
    SetFillStyle(SolidFill, ++color & 255);
    Bar(0, 0, 15, 15);
    host.WaitEvent(host.Now());
  }
  CloseGraph();
  SetHost(nullptr);
}

}  // namespace

BENCHMARK(BM_ConvertFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
