#pragma once
// The setup screen before a match: players, rounds, win condition, then the names.
#include <cstdint>

#include "base/game_state.h"
#include "base/seats.h"
#include "base/text.h"

bool GameSetupScreen();  // true when Enter started the game, false when Esc cancelled
// Two free keys of the setup screen leave it as Esc does and ask for more, which the main loop
// takes up: N a match across machines (NetworkAsked), R the recorded matches (ReplaysAsked).
// Only while SetupKeysOn (not in a match across machines).
extern bool SetupKeysOn;
extern bool NetworkAsked;
extern bool ReplaysAsked;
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
