#pragma once
// The command line of a match across machines: "--host [PORT]" and "--join HOST[:PORT]". A
// headless program's lobby runs on the console before the game's screens; in a window (or the
// browser's page) it is a screen of the game after start-up, and says its lines on the console
// as well. The shared keys begin after start-up.
#include <string>
#include <vector>

#include "net/net_match.h"

// Takes the network arguments and runs the lobby; the other arguments are returned. Ends the
// program with status 1 and the reason when the lobby fails (a refused build, say).
std::vector<std::string> TakeNetArguments(const std::vector<std::string>& args);
// After start-up: the host's settings and the shared keys (nothing without a lobby).
void StartRequestedNetMatch();
// The lobby on its screen, then the shared match from the main menu on. A failure is said on a
// panel until a key (and on the console).
enum class LobbyEnd { Started, Left, Failed };
LobbyEnd JoinFromScreen(net::LobbyOptions& options, const std::string& title,
                        const std::string& keys);
