#pragma once
// The command line of a match across machines: "--host [PORT]" and "--join HOST[:PORT]". The
// lobby runs on the console before the game's screens; the shared keys begin after start-up.
#include <string>
#include <vector>

// Takes the network arguments and runs the lobby; the other arguments are returned. Ends the
// program with status 1 and the reason when the lobby fails (a refused build, say).
std::vector<std::string> TakeNetArguments(const std::vector<std::string>& args);
// After start-up: the host's settings and the shared keys (nothing without a lobby).
void StartRequestedNetMatch();
