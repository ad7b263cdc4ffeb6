#pragma once
// Placing the tanks and setting up a match and each round.
#include <functional>

void PlaceTanks();       // X of players 1 ... Players
void ResetMatchState();  // the new-match reset; X and LandHeight already made, draws nothing
void StartNextRound();   // a whole new round on screen, the current marker blinking
// The per-round part of StartNextRound, after the new land: TanksAlive and every player's
// position row, aim, selected slot and round statistics.
void ResetRoundState();

// The random parts with their numbers drawn from a given source (n -> 0 ... n-1), so that a
// placement or a shuffle can be replayed; the plain forms use Random.
using RandomSource = std::function<int(int)>;
void PlaceTanksWith(const RandomSource& random);
void ShufflePlayersWith(const RandomSource& random);  // Players swaps; nothing below 2 players
