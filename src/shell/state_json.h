#pragma once
// The game state as JSON, for key scripts' state: dumps.
#include <string>

std::string GameStateJson();
