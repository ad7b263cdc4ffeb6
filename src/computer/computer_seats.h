#pragma once
// The computer seats at the keyboard: on a computer's turn it decides, then types its turn into
// the game's own key buffer at a visible pace (none with FastShot): the weapon keys, the angle and
// power keys, Space. It also types its purchases in the shop and, when no person plays, goes on
// from the round banner and the statistics. Esc from the keyboard still opens the pause menu.
#include <cstdint>

// Puts the computer seats at the keyboard (the program does this once at start-up).
void InstallComputerSeats();
// A match begins: the seats forget what they remembered of the last one.
void ComputerSeatsMatchBegins();

// For tests and the benchmark: the search of the last turn.
struct ComputerTurnReport {
  int record = 0;
  int target = 0;
  long predictions = 0;
  std::uint32_t startedMs = 0;  // game time at which it decided
};
const ComputerTurnReport& LastComputerTurn();
long ComputerTurnsDecided();
// The game time of the longest computer turn so far in this run, from its decision to the start
// of the next turn (or the round's statistics): its keys, its flight, its explosions.
std::uint32_t LongestComputerTurnMs();
