#pragma once
// What a computer seat asks before it shoots: the outcome of one shot of the current state, worked
// out on a copy with the game's own physics (land, tanks, shields, wind), leaving the real state,
// the screen, the random stream and the clock untouched.
#include "shell/game_state.h"

struct Forecast {
  int damage[MaxPlayers + 1] = {};  // blast and fall, to each record (the shooter's own included)
  bool dies[MaxPlayers + 1] = {};
  int endX = 0, endY = 0;           // where the first projectile ended
};

// The shot of `shooter` with the weapon of inventory slot `slot` at the angle and power; with
// `wind` false as if the air were still (the way the lowest level thinks).
Forecast ForecastShot(int shooter, int slot, Real angle, Int power, bool wind);
