// What the overlay (F2) adds to every picture a host shows: painting it from the game state,
// comparing it with the last one and laying it on and off the framebuffer (OverlayStamp), for
// eight tanks with names of up to eleven letters. Arguments: the mode (2 640x480, 6 1280x1024)
// and 0 off, 1 on and unchanged, 2 on with a strength changing every picture (a new layout, its
// places marked for the host). Side by side, off against on, gives what it costs.
#include <benchmark/benchmark.h>

#include "base/game_state.h"
#include "base/seats.h"
#include "battlefield/field_overlay.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/host/host.h"
#include "screen/overlay.h"

namespace {

void BM_LayOverlay(benchmark::State& state) {
  SetHost(MakeHeadlessHost(0));
  if (OpenGraphics(static_cast<int>(state.range(0))) != grOk) {
    state.SkipWithError("no such mode");
    return;
  }
  const char* names[] = {"Ann",        "Bob Steel", "Marla Quint", "Dee",
                         "Osric Vell", "Fay",       "Gus",         "Hal"};
  Players = 8;
  Rounds = 5;
  CurrentRound = 2;
  for (int i = 1; i <= 8; ++i) {
    PlayerRecord& p = PlayerTable[i];
    p.Name = names[i - 1];
    p.Color = TankColors[i];
    p.X = static_cast<Int>(GetMaxX() * i / 9);
    p.Y = static_cast<Int>(200 + 30 * (i % 3));
    p.MaxPower = 1000;
  }
  ResetOverlay();
  InstallFieldOverlay();
  SetFieldShown(true);
  if (state.range(1) != 0) ToggleOverlay();
  Framebuffer& fb = Screen();
  int n = 0;
  for (auto _ : state) {
    if (state.range(1) == 2) PlayerTable[1].MaxPower = static_cast<Int>(500 + (++n & 255));
    {
      const OverlayStamp stamp(fb);
      benchmark::DoNotOptimize(fb.pixels.data());
    }
    fb.TakeDirty();
  }
  SetFieldShown(false);
  ResetOverlay();
  CloseGraph();
  SetHost(nullptr);
}

}  // namespace

BENCHMARK(BM_LayOverlay)
    ->Args({2, 0})
    ->Args({2, 1})
    ->Args({2, 2})
    ->Args({6, 0})
    ->Args({6, 1})
    ->Args({6, 2})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
