// Placeholder until this piece is written.
#include "match/game_setup.h"

bool GameSetupScreen() { return false; }
void EnterPlayerNames() {}
