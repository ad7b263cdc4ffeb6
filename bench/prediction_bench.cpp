// One shot predicted at 1280x1024: the game's own flight, blasts, settling and damage on a copy
// of the screen and the state, the real ones untouched. A plain missile, a two-shot multishot and
// a roller, each fired by tank 1 of four on a generated battlefield at 45 degrees and power 500;
// beside them the part every prediction pays whatever it fires: copying the screen into the
// canvas (a rehearsal begun and ended) and the game state aside and back.
// No window: a host whose clock stands still, so every run builds the same battlefield.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <numbers>
#include <string>

#include "base/game_state.h"
#include "battlefield/land.h"
#include "battlefield/tanks.h"
#include "bench_world.h"
#include "data/list_files.h"
#include "match/game_setup.h"
#include "match/round_setup.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/host/host.h"
#include "screen/random.h"
#include "screen/rehearsal.h"
#include "shot/prediction.h"

namespace {

bool OpenBattlefield(benchmark::State& state) {
  SetHost(std::make_unique<StillHost>());
  ResetGameState();
  if (OpenGraphics(6) != grOk || !LoadShippedWeapons()) {
    state.SkipWithError("no 1280x1024 screen or no weapon list");
    return false;
  }
  SoundOn = 1;
  Tracers = 1;
  CommentDelay = 1000;
  Players = 4;
  SetFillStyle(SolidFill, 1);
  Bar(0, 0, GetMaxX(), GetMaxY());
  SeedRandom(18);
  PlaceTanks();
  CurrentPlayer = 1;
  LandComplex = 20;  // the shipped settings
  LandSmooth = 8;
  GenerateLand();
  ResetMatchState();
  for (int t = 1; t <= Players; ++t) {
    PlayerTable[t].Name = "Tank " + std::to_string(t);
    PlayerTable[t].Color = TankColors[t];
    PlayerTable[t].ShadeColor = TankShadeColors[t];
  }
  UpdateCurrentWeapon();
  DrawStatusBar("All");
  DrawLand();
  DrawFrame();
  for (int t = 1; t <= Players; ++t) {
    DrawTankBody(t, PlayerTable[t].Color);
    DrawCannon(t, 215);
  }
  return true;
}

void Predict(benchmark::State& state, int weapon) {
  if (!OpenBattlefield(state)) return;
  PlayerTable[1].Inventory[2] = {-1, static_cast<Int>(weapon)};
  PlayerTable[1].SlotCount = 2;
  ShotPlan plan;
  plan.slot = 2;
  plan.angle = std::numbers::pi / 4;
  plan.power = 500;
  ShotPrediction p;
  for (auto _ : state) {
    p = PredictShot(plan);
    benchmark::DoNotOptimize(p);
  }
  int hurt = 0;
  for (int t = 1; t <= Players; ++t) hurt += p.tanks[t].Damage() > 0;
  state.SetLabel(std::string(WeaponTable[weapon].name.view()) + ": " +
                 std::to_string(p.ends.size()) + " burst(s), first at column " +
                 std::to_string(static_cast<int>(p.ends.empty() ? -1 : p.ends[0].x)) + ", " +
                 std::to_string(hurt) + " tank(s) hurt");
  CloseGraph();
  SetHost(nullptr);
}

void BM_PredictMissile(benchmark::State& state) { Predict(state, 1); }    // Pebbler
void BM_PredictMultishot(benchmark::State& state) { Predict(state, 5); }  // Twinkle Pair
void BM_PredictRoller(benchmark::State& state) { Predict(state, 2); }     // Rollick

// What every prediction pays before its shot flies: the screen into the canvas and back out.
void BM_RehearsalOnly(benchmark::State& state) {
  if (!OpenBattlefield(state)) return;
  Framebuffer canvas;
  for (auto _ : state) {
    const Rehearsal rehearsal(canvas, 1, {});
    benchmark::DoNotOptimize(canvas.pixels.data());
  }
  CloseGraph();
  SetHost(nullptr);
}

}  // namespace

BENCHMARK(BM_PredictMissile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PredictMultishot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PredictRoller)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RehearsalOnly)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
