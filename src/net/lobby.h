#pragma once
// The lobby's two sides (lobby_host.cpp, lobby_join.cpp) and the lines both show.
#include <cstdint>
#include <string>

#include "net/net_match.h"
#include "net/protocol.h"

namespace net {

// The host waits for the machines and binds the seats; a joiner compares builds and takes the
// host's settings. Both fill in SharedMatch::Instance(); false with the reason.
bool HostLobby(const LobbyOptions& o, std::string& error);
bool JoinLobby(const LobbyOptions& o, std::string& error);

// A line of the lobby as the host tells the joiners: machine k, or NoMachine for one it refused.
Message LobbyLine(std::uint8_t machine, const std::string& name, int rttMs, bool agrees);
// How the lobby shows a line, on the host's console and the joiners' alike.
std::string LobbyText(const Message& l);
// A line of the lobby on the console, and among the screen's events.
void Say(const LobbyOptions& o, const std::string& line);
// Whether the person at the lobby's screen has pressed `key`.
bool LobbyKey(const LobbyOptions& o, int key, bool script);

}  // namespace net
