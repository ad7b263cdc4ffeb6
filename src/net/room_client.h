#pragma once
// The game's side of a room on a match server (brunok-server): the server is the match's host,
// and the machine that made the room is machine 0, which types what a host types, gives the
// match its settings, its seats and its start, and answers a drop. Everything else is a joiner's,
// as net_match.cpp has it; this is what a room adds.
#include <cstdint>
#include <memory>
#include <string>

#include "net/protocol.h"

namespace net {

class Connection;
struct LobbyOptions;

// The server's address when nothing names one (the switch --server, or BRUNOK_NET_SERVER).
std::string DefaultRoomServer();
// The page's link that joins the room: BRUNOK_NET_PAGE (the page's own address in a browser)
// with ?room=CODE and the server.
std::string RoomLink(const LobbyOptions& o);

// The connection to the room of o.room on the server at o.address:o.port, made when o.makeRoom
// (drawing another code while the server says it is taken; o.room is then the one it got).
// Nothing, with `error`, when the server is not there or refuses.
std::unique_ptr<Connection> EnterRoom(const LobbyOptions& o, std::string& error);
// The maker's lobby: whether to start now, with `listed` machines in the lobby (itself too): at
// the screen when Enter is pressed, headless once o.machines are in.
bool RoomMayBegin(const LobbyOptions& o, std::size_t listed);
// The maker's start: its seats (as a host's --seats lists them) and its settings file's settings.
Message RoomBegin(const LobbyOptions& o);
// The maker asks for the seeds ahead of the seeding it has come to.
Message SeedWanted(std::uint32_t index);
// Why a host or a room's server refused this machine, in words.
std::string RefuseText(std::uint8_t reason);

// The platform's side: a socket that speaks our frame stream to the room at `target`
// ("/?room=CODE..."), whatever carries it. -1 with `error`.
int OpenRoomSocket(const std::string& host, std::uint16_t port, const std::string& target,
                   std::string& error);

}  // namespace net
