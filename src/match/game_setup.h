#pragma once
// The setup screen before a match: players, rounds, win condition, then the names.
#include <cstdint>

#include "base/game_state.h"
#include "base/text.h"

bool GameSetupScreen();  // true when Enter started the game, false when Esc cancelled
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

// The tank colours that belong to each player number, 1 ... 8.
constexpr Int TankColors[MaxPlayers + 1] = {
    0, Colour::Blue, Colour::Green, Colour::Red, Colour::Yellow, Colour::Cyan, Colour::Magenta,
    Colour::White, Colour::PlainFill};
constexpr Int TankShadeColors[MaxPlayers + 1] = {0, 2, 12, 108, 84, 14, 81, 129, 86};

// True for the characters a player's name may hold.
bool NameCharacter(std::uint8_t c);
