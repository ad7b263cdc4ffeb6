#pragma once
// One room of the match server: one match, for which the server is the host. It keeps the lobby,
// draws the seeds, passes on every machine's keys and marks to the others, judges the checksums
// against the maker's, and keeps the match's stream for a machine that comes back with its seat
// token. It never runs the game: all it knows of the match is the stream.
//
// The room knows its machines by the links the server gives it; it speaks to them in messages and
// is told what they send, when they close, and the time. It does nothing on its own between.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/protocol.h"

namespace server {

// A machine's connection, as the server keeps it.
class Link {
 public:
  virtual ~Link() = default;
  virtual void Send(const net::Message& m) = 0;
  // Closes once what was sent has gone; the room hears no more of it (no Closed call).
  virtual void Close(const std::string& why) = 0;
};

class Room {
 public:
  // How much a room keeps: entries of its stream (keys, marks, seat changes) and shots judged.
  static constexpr std::size_t MostStreamEntries = 1 << 17;
  static constexpr std::size_t MostShots = 1 << 16;
  static constexpr std::size_t MostPeers = 12;  // machines in the lobby, or coming back, at once

  Room(std::string code, std::uint64_t luck, std::uint64_t nowMs);

  // A link enters; false when the room takes no more (it is refused and closed then).
  bool Enter(Link* link, std::uint64_t nowMs);
  void Receive(Link* link, const net::Message& m, std::uint64_t nowMs);
  // The link closed or failed, or broke the rules of its connection (`why` says which).
  void Closed(Link* link, const std::string& why, std::uint64_t nowMs);
  // The room's clocks: pings, the silent, the late, the stream sent to a machine coming back.
  void Tick(std::uint64_t nowMs);
  // The server stops: every machine is told so and closed.
  void End(net::ByeReason reason);
  // Nobody is left, or the room has ended.
  bool Over() const { return over_; }
  const std::string& Code() const { return code_; }
  bool Started() const { return started_; }
  std::size_t Links() const { return peers_.size(); }

 private:
  struct Peer {
    Link* link = nullptr;
    int machine = -1;  // its machine once the match has started, or it came back
    bool greeted = false, listed = false, saidBye = false;
    net::Message hello;
    std::uint64_t joinedMs = 0, heardMs = 0, pingMs = 0;
    int rttMs = 0;
    net::FloodGuard guard;
  };
  struct Machine {
    std::string name;
    Peer* peer = nullptr;  // none while it is gone
    std::uint64_t token = 0;
    std::uint64_t done = 0;  // reads whose keys are all known: its last mark + 1
    bool catchingUp = false;
    std::size_t historySent = 0;  // of the seeds, then of the stream
    std::uint64_t resumeAt = 0;
    std::uint64_t checkMs = 0;  // when its last checksum came
    int rttMs = 0;
  };
  // An entry of the stream, small: a key, a mark or a seat change of `machine` at read `at`.
  struct Entry {
    net::Type type;
    std::uint8_t machine;
    std::uint8_t code;
    bool extended;
    std::uint64_t at;
  };

  Peer* Find(Link* link);
  void Remove(Peer* p, const std::string& why, bool closeLink);
  void Refuse(Peer* p, net::RefuseReason why);
  void Expel(Peer* p, const std::string& why);
  bool Lobby(Peer* p, const net::Message& m, std::uint64_t nowMs);
  bool Play(Peer* p, const net::Message& m, std::uint64_t nowMs);
  void Greet(Peer* p);
  void TellLobby();
  void Begin(const net::Message& m, std::uint64_t nowMs);
  void Welcome(Peer* p, int k, std::uint64_t nowMs);
  void Relay(int from, const net::Message& m);
  void Keep(const net::Message& m);
  void SendSeeds(std::uint32_t upTo);
  void SendHistory(Machine& m);
  void Judge(std::uint32_t shot, std::uint64_t nowMs);
  void Drop(int k, const std::string& why);
  bool HoldsSeats(int k) const;
  net::Message Seed(std::uint32_t index) const;
  net::Message LobbyLine(int machine, const std::string& name, int rttMs) const;
  void Say(const std::string& line) const;

  std::string code_;
  std::uint64_t luck_;
  std::uint64_t madeMs_;
  bool over_ = false, started_ = false, historyFull_ = false;
  std::vector<std::unique_ptr<Peer>> peers_;  // in the order they came; the first made the room
  Peer* maker_ = nullptr;
  net::Message makerHello_;
  bool makerGreeted_ = false;
  // The match.
  std::vector<Machine> machines_;
  net::Message start_;  // Start as the match began (machine number filled in for each)
  std::uint8_t seats_[net::MaxSeats] = {};
  std::uint32_t seedsSent_ = 0;
  std::vector<Entry> stream_;
  std::map<std::uint32_t, std::map<int, std::uint64_t>> checks_;  // shots not judged yet
  std::map<std::uint32_t, std::uint64_t> firstCheckMs_;
  std::vector<std::uint64_t> makerHashes_;  // the maker's checksum of every shot judged, from 1
};

}  // namespace server
