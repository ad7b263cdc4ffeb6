#pragma once
// The computer seats at the keyboard: on a computer's turn it decides, then types its turn into
// the game's own key buffer at a visible pace (none with FastShot): the weapon keys, the angle and
// power keys, Space. It also types its purchases in the shop and, when no person plays, goes on
// from the round banner and the statistics. Esc from the keyboard still opens the pause menu.
#include <cstdint>
#include <vector>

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

// What the computers did in the match under way, for the benchmarks and the state dumps: one
// line a computer turn, its outcome filled in when the next turn begins.
struct ComputerShotLine {
  int round = 0;
  int seat = 0;  // player number
  int level = 0;
  int target = 0;     // player number, 0 none
  int weapon = 0;     // 0 for a pass
  int nth = 0;        // its how-manieth shot at that target in the round (1: the first)
  int ownBefore = 0;  // its strength and armour before
  int targetPower = 0, targetArmour = 0;  // the target's before
  // Strength and armour lost by the target, by itself and by the one of the others that lost most.
  int targetLoss = 0, ownLoss = 0, otherLoss = 0;
  bool targetKilled = false, ownKilled = false;
  bool seen = false;  // the outcome is in
};
const std::vector<ComputerShotLine>& ComputerShotLog();
// The weapons (a bit for each weapon number) each seat bought in this match, by player number.
std::uint64_t WeaponsBoughtBy(int seat);
