#pragma once
// Placing the tanks and setting up a match and each round.
void PlaceTanks();       // X of players 1 ... Players
void ResetMatchState();  // the new-match reset; X and LandHeight already made, draws nothing
void StartNextRound();   // a whole new round on screen, the current marker blinking
