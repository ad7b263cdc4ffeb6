#pragma once
// The setup screen before a match: players, rounds, win condition, then the names.
bool GameSetupScreen();  // true when Enter started the game, false when Esc cancelled
void EnterPlayerNames();
