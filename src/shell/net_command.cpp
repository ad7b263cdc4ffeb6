/*
 * Turns the switches of a match across machines into one net::LobbyOptions and sees its lobby
 * through to the shared match. A headless program runs the lobby while the arguments are still
 * being read; a windowed one parks the options in a file-level slot, which StartRequestedNetMatch
 * empties once a screen is open. JoinFromScreen is the route with a screen, used here and by the
 * network screen, and reports whether the match started, was left or failed. TakeNetArguments must
 * therefore run before StartRequestedNetMatch.
 */
#include "shell/net_command.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/game_state.h"
#include "base/seats.h"
#include "match/game_setup.h"
#include "net/lobby_screen.h"
#include "net/net_match.h"
#include "net/protocol.h"
#include "net/room_client.h"
#include "net/room_code.h"
#include "net/transport.h"
#include "screen/graphics.h"
#include "screen/host/host.h"
#include "screen/message_panel.h"
#include "screen/system.h"

namespace {
// A window's lobby waits for the screen that start-up opens.
std::optional<net::LobbyOptions> deferred;

// The shared match from here on, as it began in a fresh program: the seats all the players'
// (Tab in the name entry makes them otherwise again) and the host's screen.
void BeginFromLobby(Int openMode) {
  for (SeatKind& s : SeatTable) s = SeatKind::Human;
  SeatsShown = false;
  net::BeginSharedPlay();
  SetupKeysOn = false;
  // openMode is the Resolution from before the lobby, so the screen is reopened only when the
  // value has changed since then.
  if (Resolution != openMode) SetGraphMode(Resolution);
  MenuChoice = MenuStartGame;
}
}  // namespace

LobbyEnd JoinFromScreen(net::LobbyOptions& o, const std::string& title, const std::string& keys) {
  const Int openMode = Resolution;
  net::LobbyScreen screen(title, keys);
  o.screen = &screen;
  std::string error;
  // RunLobby sees the screen through a plain pointer to a local object, so the pointer is cleared
  // straight after, before any return can leave it dangling in the caller's options.
  const bool in = net::RunLobby(o, error);
  o.screen = nullptr;
  if (!in) {
    // No graphics mode has been set on this path, so Resolution goes back to the value that
    // matches the open screen.
    Resolution = openMode;
    // The exact text "cancelled" is all that tells leaving from failing; with any other wording
    // the player who leaves would get the error panel.
    if (error == "cancelled") return LobbyEnd::Left;
    std::fprintf(stderr, "network: %s\n", error.c_str());
    std::fflush(stderr);
    ShowMessageUntilKey("network: " + error);
    return LobbyEnd::Failed;
  }
  BeginFromLobby(openMode);
  return LobbyEnd::Started;
}

std::vector<std::string> TakeNetArguments(const std::vector<std::string>& args) {
  bool any = false;
  for (const std::string& a : args)
    any = any || a == "--host" || a == "--join" || a == "--room" || a == "--create-room";
  // Past this point args holds at least one entry, which makes args[0] below valid. The mode
  // switch must come first, otherwise the usage line ends the program.
  if (!any) return args;
  const auto refuse = [](const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::exit(1);
  };
  net::LobbyOptions o;
  const auto usage = [&] {
    refuse(
        "usage: brunok --host [PORT] [--name NAME] [--machines N] [--seats LIST]  or  "
        "brunok --join HOST[:PORT] [--name NAME]  or  brunok --create-room [--server HOST:PORT] "
        "[--name NAME] [--machines N] [--seats LIST]  or  brunok --room CODE [--server HOST:PORT] "
        "[--name NAME]");
  };
  // A room on a match server: the server's address (or the default), and its code.
  std::string server = net::DefaultRoomServer();
  // Index of the first switch and value pair: 1 after a lone mode word, 2 when the mode took a
  // value of its own.
  std::size_t next = 1;
  if (args[0] == "--host") {
    o.host = true;
    if (args.size() >= 2 && args[1].rfind("--", 0) != 0) {
      std::string host;
      // The made-up host "x" lets a bare port go through the address parser: "5000" is read as
      // "x:5000" and the host part is dropped.
      if (!net::ParseAddress("x:" + args[1], host, o.port)) refuse("--host: a port is 1 to 65535");
      next = 2;
    }
  } else if (args[0] == "--create-room") {
    o.makeRoom = true;
    o.room = net::DrawRoomCode();
  } else if (args[0] == "--room" && args.size() >= 2) {
    if (!net::ReadRoomCode(args[1], o.room)) refuse("--room: a code like BAKO-TIRU-MESA");
    next = 2;
  } else if (args[0] == "--join" && args.size() >= 2 && args[1].rfind("--", 0) != 0) {
    if (!net::ParseAddress(args[1], o.address, o.port)) refuse("--join: HOST or HOST:PORT");
    next = 2;
  } else {
    usage();
  }
  // The environment gives the lobby's facts; the switches after it win.
  const char* name = std::getenv("BRUNOK_NET_NAME");
  o.name = name && *name ? name : (o.host ? "Host" : "Guest");
  std::string machines =
      std::getenv("BRUNOK_NET_MACHINES") ? std::getenv("BRUNOK_NET_MACHINES") : "";
  if (const char* s = std::getenv("BRUNOK_NET_SEATS")) o.seats = s;
  // Switches are taken in twos. "--join pc --name Ann" starts at 2 and reads one pair; without
  // "Ann", i + 1 is 3, equal to the size, and usage ends the program.
  for (std::size_t i = next; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) usage();
    const std::string& value = args[i + 1];
    if (args[i] == "--name") {
      o.name = value;
    } else if (args[i] == "--server" && !o.room.empty()) {
      server = value;
    } else if (args[i] == "--machines" && (o.host || o.makeRoom)) {
      machines = value;
    } else if (args[i] == "--seats" && (o.host || o.makeRoom)) {
      o.seats = value;
    } else {
      usage();
    }
  }
  // Parsed only after the loop, since --server may have replaced the default. A filled o.room is
  // what marks the two room modes.
  if (!o.room.empty() && !net::ParseAddress(server, o.address, o.port))
    refuse("--server: HOST or HOST:PORT");
  // A server given without a colon gets the match server's port, whatever port the options held
  // before.
  if (!o.room.empty() && server.find(':') == std::string::npos) o.port = net::DefaultServerPort;
  if (!machines.empty()) {
    // Exactly one character is accepted, so "10" is refused by its length, and '4' - '0' gives 4.
    const bool digits = machines.size() == 1 && machines[0] >= '2' && machines[0] <= '8';
    if (!digits) refuse("--machines (BRUNOK_NET_MACHINES): 2 to 8 machines");
    o.machines = machines[0] - '0';
  }
  // Seats: a machine's number (0 the host, joiners from 1 in the order they joined) or c, a
  // computer player run by the host, for seat 1, 2, ... in turn.
  std::size_t start = 0;
  // The <= lets an empty item after a last comma be seen and refused: "0," has size 2, start
  // becomes 2 and the item is "". For "0,1,c" start runs 0, 2, 4 and then 6, past the size of 5,
  // which ends the loop.
  while (!o.seats.empty() && start <= o.seats.size()) {
    const std::size_t end = std::min(o.seats.find(',', start), o.seats.size());
    const std::string item = o.seats.substr(start, end - start);
    const bool ok =
        item == "c" || item == "C" || (item.size() == 1 && item[0] >= '0' && item[0] <= '7');
    if (!ok) refuse("--seats (BRUNOK_NET_SEATS): a list like 0,1,c of machine numbers or c");
    start = end + 1;
  }
  if (!CurrentHost().Headless()) {
    if (!net::NameAccepted(o.name))
      refuse("network: the name \"" + o.name + "\" is not one the name entry takes");
    // The options are copied for later and no arguments are handed on, as the loop above has
    // accounted for each of them.
    deferred = o;
    return {};
  }
  std::string error;
  if (!net::RunLobby(o, error)) refuse("network: " + error);
  return {};
}

void StartRequestedNetMatch() {
  if (deferred) {
    net::LobbyOptions o = *deferred;
    // Emptied before the lobby runs, so a second call cannot open it again; the local copy is what
    // JoinFromScreen may alter.
    deferred.reset();
    std::string title =
        o.host ? "Hosting on port " + std::to_string(o.port) + " as " + o.name + "; " +
                     std::to_string(o.machines) + " machines start the match."
               : "Joining " + o.address + ":" + std::to_string(o.port) + " as " + o.name + ".";
    std::string keys = o.host ? "Enter starts it before, once a machine has joined; Esc leaves."
                              : "The host starts the match; Esc leaves.";
    if (!o.room.empty()) {
      title = "Room " + o.room + " on " + o.address + ":" + std::to_string(o.port) + " as " +
              o.name + ".";
      if (o.makeRoom) keys = "Enter starts the match once a machine has joined; Esc leaves.";
    }
    // Left with Esc, the program ends as Quit ends it; a lobby that failed is an error.
    const LobbyEnd end = JoinFromScreen(o, title, keys);
    if (end != LobbyEnd::Started) EndProgram(end == LobbyEnd::Left ? 0 : 1);
    return;
  }
  // Reached by a headless program after its lobby, and also when no lobby was asked for; the setup
  // keys are turned off only if SharedPlay() then reports a shared match.
  net::BeginSharedPlay();
  if (net::SharedPlay()) SetupKeysOn = false;
}
