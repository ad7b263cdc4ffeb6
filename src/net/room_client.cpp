/*
 * Brings a machine into a room on a match server and, for the room's maker, prepares the start of
 * the match. EnterRoom connects, waits for the server's first message and returns the open
 * Connection, or null with an error. When a maker's code is taken it draws another and writes it
 * back into the options, so RoomLink gives the final link only after that. RoomMayBegin then says
 * when the maker may start, and RoomBegin builds the Begin message from the seat list and the
 * settings file.
 */
#include "net/room_client.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <sstream>
#include <vector>

#include "base/game_state.h"
#include "data/settings_file.h"
#include "net/lobby_screen.h"
#include "net/net_match.h"
#include "net/room_code.h"
#include "net/transport.h"
#include "replay/replay_file.h"
#include "screen/keyboard.h"
#include "screen/system.h"

namespace net {

namespace {
constexpr int TakenTries = 5;  // codes drawn anew when the server has them all already
// Counted anew for each code tried, once the socket is open. The timeout's error text spells out
// 10 s, so the two change together.
constexpr std::uint64_t AnswerMs = 10000;

// A variable set to nothing counts as unset. The pointer is into the environment: not to be freed,
// and to be copied if kept.
const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

void Say(const LobbyOptions& o, const std::string& line) {
  std::printf("%s\n", line.c_str());
  // Output to a pipe or file is buffered in blocks; the flush makes each line show at once.
  std::fflush(stdout);
  if (o.screen) o.screen->Event(line);
}
}  // namespace

std::string DefaultRoomServer() {
  if (const char* s = Env("BRUNOK_NET_SERVER")) return s;
  return "127.0.0.1:" + std::to_string(DefaultServerPort);
}

std::string RoomLink(const LobbyOptions& o) {
  const char* given = Env("BRUNOK_NET_PAGE");
  const std::string page = given ? given : "https://brunok.example.org/";
  const std::string link = page + "?room=" + CompactRoomCode(o.room);
  // The page talks to its own host and port unless told: a server there (behind the nginx that
  // serves the page, reached natively on its port 80 or 443) needs no server= in the link.
  const auto from = page.find("://");
  const std::size_t start = from == std::string::npos ? 0 : from + 3;
  // The part between "://" and the next slash, port included. With no slash find gives npos, and
  // substr stops at the end of the text.
  const std::string host = page.substr(start, page.find('/', start) - start);
  const auto colon = host.rfind(':');
  // A page without a port matches only a server on 80 or 443; with a port, such as h:8080, both
  // host and port must equal the server's. Otherwise the link names the server.
  const bool samePage =
      colon == std::string::npos
          ? host == o.address && (o.port == 80 || o.port == 443)
          : host.substr(0, colon) == o.address && host.substr(colon + 1) == std::to_string(o.port);
  return samePage ? link : link + "&server=" + o.address + ":" + std::to_string(o.port);
}

std::unique_ptr<Connection> EnterRoom(const LobbyOptions& o, std::string& error) {
  // Writes through to the caller's options, so the object passed in must not itself be declared
  // const.
  auto& code = const_cast<std::string&>(o.room);  // a taken code is drawn anew
  for (int attempt = 1;; ++attempt) {
    const std::string target = "/?room=" + CompactRoomCode(code) + (o.makeRoom ? "&create=1" : "");
    const int fd = OpenRoomSocket(o.address, o.port, target, error);
    if (fd < 0) return nullptr;
    auto link = std::make_unique<Connection>(fd);
    // The server's first word: the room's code, or why not.
    const std::uint64_t until = WallMs() + AnswerMs;
    std::deque<Message> inbox;
    while (inbox.empty() && WallMs() < until) {
      std::vector<Connection*> links{link.get()};
      WaitForTraffic(links, -1, 50);
      // A server may refuse and close at once. When the link fails but a message did arrive, the
      // loop ends normally and the refusal's reason is still told.
      if (!link->Receive(inbox) && inbox.empty()) {
        error = "the match server closed the connection: " + link->Error();
        return nullptr;
      }
      if (o.screen && o.screen->Pressed(KeyEsc, false)) {
        error = "cancelled";
        return nullptr;
      }
    }
    if (inbox.empty()) {
      error = "the match server did not answer within 10 s";
      return nullptr;
    }
    const Message& m = inbox.front();
    if (m.type == Type::Room) {
      Say(o, (o.makeRoom ? "Made room " : "In room ") + code + " on " + o.address + ":" +
                 std::to_string(o.port) + ".");
      if (o.makeRoom) Say(o, "The page joins it at " + RoomLink(o));
      return link;
    }
    const bool taken =
        m.type == Type::Refuse && m.reason == static_cast<std::uint8_t>(RefuseReason::Taken);
    // Only a maker's taken code is worth another try. Five codes are tried in all, the given one
    // and four drawn; joiners and other refusals end at once.
    if (!taken || !o.makeRoom || attempt == TakenTries) {
      error = m.type == Type::Refuse ? RefuseText(m.reason) : "the match server said no room";
      return nullptr;
    }
    // The code is part of the request target, so the next round opens a new connection.
    code = DrawRoomCode();
  }
}

// Only the maker may begin, and never alone. With a screen the maker decides by Enter; without one
// the match begins once o.machines are listed.
bool RoomMayBegin(const LobbyOptions& o, std::size_t listed) {
  if (!o.makeRoom || listed < 2) return false;
  if (o.screen) return o.screen->Pressed(KeyEnter, true);
  return listed >= static_cast<std::size_t>(o.machines);
}

Message RoomBegin(const LobbyOptions& o) {
  Message b;
  b.type = Type::Begin;
  // Seats the list leaves out are the maker's; without a list they go round the machines.
  std::vector<std::uint8_t> wanted;
  std::stringstream list(o.seats);
  for (std::string item; std::getline(list, item, ',');) {
    // The list "0,c,1" gives seats 0, ComputerSeat and 1, and HostMachine for the other five. Text
    // that is no number becomes 0 through atoi, which is the maker too.
    wanted.push_back(item == "c" || item == "C"
                         ? ComputerSeat
                         : static_cast<std::uint8_t>(std::atoi(item.c_str())));
  }
  for (std::size_t s = 0; s < MaxSeats; ++s) {
    b.seats[s] = s < wanted.size() ? wanted[s] : wanted.empty() ? InTurnSeat : HostMachine;
  }
  // The maker's own settings, as its brunok.cfg holds them.
  std::string cfg, reason;
  // A missing file is no error: the text stays empty and the settings are captured all the same.
  if (std::FILE* f = OpenRegularFile("brunok.cfg", reason)) {
    char buffer[4096];
    // The size test ends the reading at about 64 KiB, so a huge file is cut and not taken whole
    // into memory.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && cfg.size() < 65536;)
      cfg.append(buffer, n);
    std::fclose(f);
  }
  // Parsed into a local so that a Resolution already set wins over the file's; only while it is 0
  // is the file's taken, which changes the global for the rest of the program.
  Int resolution = Resolution;
  ParseSettingsText(cfg, resolution);
  if (Resolution == 0) Resolution = resolution;
  CaptureSettings(b.settings);
  // Must follow CaptureSettings, which fills the array this entry is written into.
  b.settings[SettingIndex(Resolution)] = static_cast<std::int16_t>(Resolution);
  return b;
}

// Only the index is filled in; the seed itself stays 0.
Message SeedWanted(std::uint32_t index) {
  Message s;
  s.type = Type::Seed;
  s.index = index;
  return s;
}

// Takes the raw byte off the wire. Build, Protocol and unknown numbers share the general answer at
// the end.
std::string RefuseText(std::uint8_t reason) {
  switch (static_cast<RefuseReason>(reason)) {
    case RefuseReason::Started:
      return "the match has started, and this machine has no seat token of it";
    case RefuseReason::Taken: return "the match server has rooms of every code drawn";
    case RefuseReason::NoRoom: return "the match server has no room of that code";
    case RefuseReason::Busy:
      return "the match server takes no more from this address now; try again later";
    case RefuseReason::HistoryFull:
      return "the room's match is longer than the server keeps: this machine cannot come back";
    case RefuseReason::Full: return "the room is full";
    default: return "the host refused this machine";
  }
}

}  // namespace net
