#pragma once
// One match across several machines. No state travels: every machine runs the same game from one
// stream of keys, each stamped with the keyboard read it arrives at, and the host's seeds. At
// every read the seat being read names the machine that types; the others take that read's keys
// from the stream and wait where it has not got to. After every shot all machines compare their
// checksums, and any difference stops every one of them.
#include <cstdint>
#include <string>

namespace net {

class LobbyScreen;

struct LobbyOptions {
  bool host = false;
  std::string address;  // joining: the host's name or address
  std::uint16_t port = 7315;
  std::string name;   // this machine's name in the lobby
  int machines = 2;   // hosting: the lobby starts once this many machines are in
  std::string seats;  // hosting: "0,1,0" machine of seat 1, 2, ...; empty: in turn
  // A room on the match server at address:port (net/room_client.h): its code, and whether this
  // machine makes it (and then starts it as a host does, with machines and seats).
  std::string room;
  bool makeRoom = false;
  // The lobby on the game's screen as well as the console: Esc leaves it (false, error
  // "cancelled"), and the host starts with Enter once a machine has joined.
  LobbyScreen* screen = nullptr;
};

// The lobby, on the console (and its screen, if it has one): the host waits for the machines and
// binds the seats; a joiner compares builds and takes the host's settings. False with the reason;
// then nothing of it is left.
bool RunLobby(const LobbyOptions& options, std::string& error);
// After start-up: the host's settings (all but the sound) come into force and the keys are
// shared from here on. Nothing without a lobby.
void BeginSharedPlay();
bool SharedPlay();

// The build as joining compares it: the commit, the compiler and its library, native or browser.
std::string BuildId();
// Whether two builds play one match: the same build, or a native build and the browser build of
// one commit. The browser's soft 80-bit reals give the native x87 results bit for bit (the
// replays recorded natively check out in the page, and the page's natively), so those two compute
// the same match; any other difference (another commit, another native compiler) is refused.
bool BuildsAgree(const std::string& a, const std::string& b);
// FNV-1a 64 over the data files as the game loads them.
std::uint64_t DataHash();

}  // namespace net
