/*
 * Asks on the game's own panels for what the command line would otherwise give, and passes it to
 * JoinFromScreen as net::LobbyOptions. One key picks hosting, joining, creating a room or entering
 * one; EnterLine then collects the name and, where needed, an address and a room code, asking
 * again until each can be parsed. Esc at any of these prompts returns before a lobby exists. The
 * environment only supplies the starting name and the host's port.
 */
#include "shell/net_screen.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/game_state.h"
#include "base/keys.h"
#include "match/game_setup.h"
#include "net/lobby_screen.h"
#include "net/net_match.h"
#include "net/room_client.h"
#include "net/room_code.h"
#include "net/transport.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/message_panel.h"
#include "screen/palette.h"
#include "screen/panels.h"
#include "shell/net_command.h"

namespace {

constexpr std::size_t NameLength = 18;  // as the name entry takes
constexpr std::size_t AddressLength = 60;

void ClearScreen() {
  SetFillStyle(SolidFill, Colour::Black);
  Bar(0, 0, GetMaxX(), GetMaxY());
}

// A panel of a few lines in the middle of the screen, the first one its caption.
void Panel(const std::vector<std::string>& lines) {
  ClearScreen();
  const int cx = (GetMaxX() + 1) / 2, cy = (GetMaxY() + 1) / 2;
  // Each line takes 14 pixels and the frame 24 more: four lines give 80, with text at 16, 30, 44
  // and 58 below the top edge.
  const int h = static_cast<int>(lines.size()) * 14 + 24;
  DrawPanel(cx - 250, cy - h / 2, cx + 250, cy + h / 2);
  SunkenBox(cx - 242, cy - h / 2 + 8, cx + 242, cy + h / 2 - 8);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SetColor(i == 0 ? Colour::Light : Colour::Caption);
    OutTextXY(cx - 230, cy - h / 2 + 16 + static_cast<int>(i) * 14, lines[i]);
  }
}

// A line typed on the panel: Enter takes it (not empty), Esc gives up (false).
bool EnterLine(const std::string& caption, std::string& text, std::size_t most,
               bool (*allowed)(std::uint8_t)) {
  // The text is edited in place and the panel redrawn for each key, so the caller's starting value
  // shows as the default, and a caller that asks again finds the last entry still there.
  for (;;) {
    Panel({caption, text + "_", "", "Enter takes it, Esc goes back."});
    LastKey = ReadKey();
    if (LastKey == 0) {
      // The second byte has to be read off here, or the next round would take it for a typed
      // character.
      ReadKey();  // an extended key's scan code
      continue;
    }
    if (LastKey == KeyEsc) return false;
    if (LastKey == KeyEnter && !text.empty()) return true;
    if (LastKey == KeyBackspace && !text.empty()) text.pop_back();
    // At the limit further characters are dropped without a word; Backspace makes room again.
    if (allowed(LastKey) && text.size() < most) text += static_cast<char>(LastKey);
  }
}

// Takes codes 33 to 126, the printable ASCII characters without the space.
bool AddressCharacter(std::uint8_t c) { return c > 32 && c < 127; }

}  // namespace

void RunNetworkScreen() {
  // Lowered before anything else, so that none of the returns below leaves the request standing.
  NetworkAsked = false;
  LoadPalette("Gfx\\game.pal");
  Panel({"A match across machines", "", "H  host a match on this machine",
         "J  join a match by the host's address", "C  create a room on a match server",
         "R  join a room by its code", "", "Esc  back to the menu"});
  int choice = 0;
  while (choice == 0) {
    LastKey = ReadKey();
    // The scan code is thrown away and LastKey stays 0, because a scan code can have the same
    // value as one of the letters tested below.
    if (LastKey == 0) ReadKey();
    if (LastKey == 'h' || LastKey == 'H') choice = 'h';
    if (LastKey == 'j' || LastKey == 'J') choice = 'j';
    if (LastKey == 'c' || LastKey == 'C') choice = 'c';
    if (LastKey == 'r' || LastKey == 'R') choice = 'r';
    if (LastKey == KeyEsc) choice = KeyEsc;
  }
  LastKey = 0;
  if (choice == KeyEsc) return;
  net::LobbyOptions o;
  // True only for H. Someone creating a room is marked by makeRoom instead, and so is offered
  // "Guest" as the starting name.
  o.host = choice == 'h';
  // The host's port: BRUNOK_NET_PORT, or the game's own.
  if (const char* port = std::getenv("BRUNOK_NET_PORT"); port && o.host) {
    std::string ignored;
    // A port that does not parse is ignored rather than reported; the default is taken from fresh
    // options, whatever the failed parse left in o.port.
    if (!net::ParseAddress(std::string("x:") + port, ignored, o.port))
      o.port = net::LobbyOptions{}.port;
  }
  o.machines = MaxPlayers;  // a machine a seat at most; the host starts with Enter before
  const char* name = std::getenv("BRUNOK_NET_NAME");
  std::string typed = name && *name ? name : (o.host ? "Host" : "Guest");
  if (!EnterLine("The name of this machine in the lobby:", typed, NameLength, NameCharacter))
    return;
  o.name = typed;
  if (choice == 'c' || choice == 'r') {
    // The match server's address, the default shown to take or change; and the room's code.
    std::string server = net::DefaultRoomServer();
    // Only Esc or an address that parses leaves this loop.
    for (;;) {
      if (!EnterLine("The match server's address (NAME:PORT):", server, AddressLength,
                     AddressCharacter)) {
        return;
      }
      if (net::ParseAddress(server, o.address, o.port)) break;
    }
    if (server.find(':') == std::string::npos) o.port = net::DefaultServerPort;
    o.makeRoom = choice == 'c';
    // Drawn in both cases, but kept only when creating: the loop below then does not run at all.
    // When joining, it repeats until ReadRoomCode accepts a typed code into o.room. The limit of
    // 14 is the length of three groups of four letters with two hyphens.
    o.room = net::DrawRoomCode();
    for (std::string code; !o.makeRoom;) {
      if (!EnterLine("The room's code (as BAKO-TIRU-MESA):", code, 14, AddressCharacter)) return;
      if (net::ReadRoomCode(code, o.room)) break;
    }
    const std::string title = "Room " + o.room + " on " + o.address + ":" + std::to_string(o.port) +
                              " as " + o.name + ".";
    JoinFromScreen(o, title,
                   o.makeRoom ? "Enter starts the match once a machine has joined; Esc leaves."
                              : "The room's maker starts the match; Esc leaves.");
    return;
  }
  // A host needs no address and goes straight on to the lobby.
  if (!o.host) {
    std::string address;
    for (;;) {
      if (!EnterLine("The host's address (NAME or NAME:PORT):", address, AddressLength,
                     AddressCharacter)) {
        return;
      }
      if (net::ParseAddress(address, o.address, o.port)) break;
    }
  }
  const std::string title =
      o.host ? "Hosting on port " + std::to_string(o.port) + " as " + o.name + "."
             : "Joining " + o.address + ":" + std::to_string(o.port) + " as " + o.name + ".";
  const std::string keys = o.host ? "Enter starts the match once a machine has joined; Esc leaves."
                                  : "The host starts the match; Esc leaves.";
  // The outcome can be dropped: a failure has already been shown on a panel, and a started match
  // has already set the menu choice.
  JoinFromScreen(o, title, keys);
}
