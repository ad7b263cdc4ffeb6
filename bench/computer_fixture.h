#pragma once
// A battlefield for the computer seats' benchmarks: no window, a host whose clock stands still,
// the shipped weapon list, land generated from a seed and the tanks drawn on it; the tanks'
// places may be given, so that a set-up can put a target at a chosen distance.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/game_state.h"
#include "base/seats.h"
#include "battlefield/land.h"
#include "battlefield/tanks.h"
#include "bench_world.h"
#include "data/list_files.h"
#include "match/game_setup.h"
#include "match/round_setup.h"
#include "screen/graphics.h"
#include "screen/host/host.h"
#include "screen/random.h"

namespace bench_computer {

// Opens the screen of a mode (4: 1024x768, 6: 1280x1024) once.
inline bool OpenScreen(int mode) {
  SetHost(std::make_unique<StillHost>());
  ResetGameState();
  return OpenGraphics(mode) == grOk && LoadShippedWeapons();
}

// A new battlefield: land from `seed`, `players` tanks at the game's places or at `xs` (one per
// tank), the given wind, the match's opening inventories, player 1 to play.
inline void NewBattlefield(std::uint64_t seed, int players, const std::vector<int>& xs, int wind) {
  SoundOn = 0;
  Tracers = 1;
  CommentDelay = 0;
  FastShot = 1;
  Players = static_cast<Int>(players);
  LandComplex = 20;  // the shipped settings
  LandSmooth = 8;
  SetFillStyle(SolidFill, 1);
  Bar(0, 0, GetMaxX(), GetMaxY());
  SeedRandom(seed);
  PlaceTanks();
  for (std::size_t i = 0; i < xs.size() && i < static_cast<std::size_t>(players); ++i) {
    PlayerTable[i + 1].X = static_cast<Int>(xs[i]);
  }
  GenerateLand();
  for (int t = 1; t <= players; ++t) {
    PlayerTable[t].Color = TankColors[t];
    PlayerTable[t].ShadeColor = TankShadeColors[t];
  }
  ResetMatchState();
  Wind = static_cast<Int>(wind);
  for (int t = 1; t <= players; ++t) PlayerTable[t].Name = "Tank " + std::to_string(t);
  CurrentPlayer = 1;
  UpdateCurrentWeapon();
  DrawStatusBar("All");
  DrawLand();
  DrawFrame();
  for (int t = 1; t <= players; ++t) {
    DrawTankBody(t, PlayerTable[t].Color);
    DrawCannon(t, 215);
  }
}

}  // namespace bench_computer
