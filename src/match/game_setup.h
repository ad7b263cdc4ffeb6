#pragma once
// The setup screen before a match: players, rounds, win condition, then the names.
#include <cstdint>

#include "base/game_state.h"
#include "base/seats.h"
#include "base/text.h"

bool GameSetupScreen();  // true when Enter started the game, false when Esc cancelled
// N on the setup screen leaves it as Esc does and asks for a match across machines
// (NetworkAsked), which the main loop takes up; only while NetworkKeyOn (not in such a match).
extern bool NetworkKeyOn;
extern bool NetworkAsked;
void EnterPlayerNames();

// The adjustable rows of the setup screen, 1 ... 3.
struct SetupRow {
  Text<20> Label;
  Int Value;
  Int Max;
  Int Min;
};
constexpr int SetupRows = 3;
extern SetupRow SetupTable[SetupRows + 1];


// True for the characters a player's name may hold.
bool NameCharacter(std::uint8_t c);
