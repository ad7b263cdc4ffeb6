#pragma once
// The match across machines while it runs: an input tap around every keyboard read. At each read
// the seat being read names the machine that types it; that machine sends its keys stamped with
// the read's index and then a mark "nothing more up to read N", and every other machine waits at
// that read for the mark and enters the keys as they were entered there. The host also sends the
// seeds, keeps the stream for a machine that comes back, and compares the checksums of every
// shot. The lobby (lobby_host.cpp, lobby_join.cpp) fills in the fields of the first part.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/seats.h"
#include "net/protocol.h"
#include "net/transport.h"
#include "screen/input_tap.h"
#include "screen/waiting_box.h"

namespace net {

class CatchUpHost;

struct Machine {
  std::string name;
  std::unique_ptr<Connection> link;  // the host: one per joiner; a joiner: the host's, as machine 0
  bool gone = false;
  std::deque<std::pair<std::uint64_t, Keystroke>> keys;  // keys at read index, in order
  std::uint64_t done = 0;  // reads whose keys are all known (its mark + 1)
  std::uint64_t pingSent = 0;
  std::uint32_t pingToken = 0;
  int rttMs = -1;
  bool said_bye = false;
  // The host, for a joiner: its seat token, and while it comes back, how much of the stream so
  // far it has been sent (it is sent what is new from there on only once it has all of that).
  std::uint64_t token = 0;
  bool catchingUp = false;
  std::size_t historySent = 0;
  std::uint64_t historyLast = 0;
  std::uint64_t resumeAt = 0;    // the read from which it types its seats again
  std::uint64_t checkHeard = 0;  // the host: when its last checksum came
};

// A machine on the host's port during the match: it must say hello and give a seat token.
struct Newcomer {
  std::unique_ptr<Connection> link;
  bool greeted = false;
  std::uint64_t deadline = 0;
};

class SharedMatch final : public InputTap {
 public:
  // ---- set up by the lobby ----
  bool hosting = false;
  std::uint8_t me = 0;
  int machineCount = 0;
  std::array<std::uint8_t, MaxSeats> seats{};
  std::int16_t settings[SettingCount] = {};
  std::uint64_t started = 0;
  std::uint64_t seedBase = 0;
  std::vector<Machine> machines;
  int listenFd = -1;
  bool active = false;
  std::deque<Message> early;  // what came with the lobby's last words
  std::string myName;
  std::array<std::uint8_t, MaxSeats> startSeats{};  // the host: the seats as the match began
  std::uint64_t seatToken = 0;                      // a joiner: the token to come back with
  std::uint64_t catchUpUntil = 0;  // a machine come back: its own seats' keys up to here are old

  static SharedMatch& Instance();

  // ---- the tap (shared_match.cpp) ----
  void ReadBegins(bool blocking) override;
  void ReadWaits() override;
  void ReadEnds() override;
  bool OutsideKeysHeld() override;
  void ControlKey(Keystroke key) override;
  bool KeepsKeysForNextRead() override;
  void KeyEntered(Keystroke key) override;
  std::uint32_t SeedClock(std::uint32_t) override;

  // The match begins here: the tap goes in, the seeds go out.
  void Begin();
  // The Start message machine k is sent, with this seat table.
  Message StartFor(std::uint8_t k, const std::array<std::uint8_t, MaxSeats>& table) const;
  // The network, looked after at every read and while a window's game is busy.
  void Pump(bool forceMark);

 private:
  // ---- the stream (shared_match.cpp) ----
  std::uint8_t Author() const;
  void SetAuthor();
  void GoLive();
  std::uint32_t SeedValue(std::uint32_t index) const;
  void SendSeed(std::uint32_t index);
  void QueueMark();
  void Queue(const Message& m);
  void SendQueued();
  void Broadcast(const Message& m, std::uint8_t except);
  void Stream(const Message& m, std::uint8_t except);
  void Service(std::uint64_t now);
  void ServicePeer(std::uint8_t k, std::uint64_t now);
  bool Handle(std::uint8_t from, const Message& m);
  bool HandleKeyOrMark(std::uint8_t from, const Message& m);
  bool HandleOwnKeyOrMark(const Message& m);
  bool HandleFromHost(const Message& m);
  void TakeStreamKeys();
  void WaitForAuthor();
  void InjectAuthorKeys();
  void WaitForPeers(const std::string& whom);
  void WaitDone();
  void ShowWaiting(const std::string& whom);
  void ShowWaitingText(const std::string& text);
  void HideWaiting();
  [[noreturn]] void Halt(const std::string& why, int code);
  void Moment(const char* what, std::uint64_t n, int code) const;

  // ---- the checksums after every shot (match_checks.cpp) ----
  static void Shot(int shot, std::uint64_t hash);
  void CheckShot(std::uint32_t shot, std::uint64_t hash);
  bool HandleCheck(std::uint8_t from, const Message& m);
  void AwaitChecks(std::uint32_t shot);
  void LeavesAfterDiffering(std::uint8_t m, std::uint32_t shot);
  [[noreturn]] void Differs(std::uint8_t m, std::uint32_t shot);

  // ---- peers: drops, coming back, the last words (peers.cpp) ----
  std::string NameOf(std::uint8_t m) const;
  std::string CalledOf(std::uint8_t m) const;
  bool HoldsSeats(std::uint8_t m) const;
  void Drop(std::uint8_t m, const std::string& why);
  void ForgetUnmarkedKeys(std::uint8_t m, std::uint64_t from);
  void ServiceNewcomers(std::uint64_t now);
  bool Greet(Newcomer& n, const Message& m, std::uint64_t now);
  bool Refuse(Newcomer& n, RefuseReason why);
  int MachineOfToken(std::uint64_t token) const;
  void Welcome(std::uint8_t k, std::unique_ptr<Connection> link);
  void SendHistory(std::uint8_t k, std::uint64_t now);
  void ComputerTakes(std::uint8_t m, std::uint64_t at);
  void ApplySeatChanges();
  void ChooseAfterDrop(std::uint8_t m);
  bool AnswerAfterDrop(std::uint8_t m, const std::vector<Keystroke>& keys,
                       const std::vector<Keystroke>& held);
  void GiveBack(const std::vector<Keystroke>& held);
  void WaitAfterDrop(std::uint32_t until);
  std::vector<Connection*> Links();
  void Leave();

  InputTap* inner_ = nullptr;
  std::uint64_t reads_ = 0;
  std::uint8_t author_ = 0;
  bool insideRead_ = false;
  bool injecting_ = false;
  bool markPending_ = false;
  std::uint64_t lastMark_ = 0, lastPump_ = 0;
  std::deque<Message> outbox_;
  std::uint32_t seedsUsed_ = 0;
  std::map<std::uint32_t, std::uint32_t> seeds_;
  std::map<std::uint32_t, std::map<std::uint8_t, std::uint64_t>> checks_;
  std::map<std::uint32_t, std::uint8_t> verdicts_;
  int killAfterKeys_ = 0;
  int stopAfterKeys_ = 0;
  bool choosing_ = false;
  bool waitingChosen_ = false;
  std::deque<std::pair<std::uint64_t, std::uint8_t>> seatChanges_;  // (read, machine) from the host
  static constexpr SeatKind TakeOverLevel = SeatKind::Gunner;
  bool trace_ = false;
  // BRUNOK_NET_TRACE=moments (bench/net_latency.sh): every read's end, every key typed here and
  // every key taken from the stream, every shot's end, in microseconds of the steady clock, which
  // all processes on one machine share.
  bool moments_ = false;
  std::uint64_t waitStart_ = 0;
  bool waitShown_ = false;
  WaitingBox waitingBox_;
  bool typing_ = false;  // this machine types the read now under way
  CatchUpHost* catchUpHost_ = nullptr;
  std::vector<Message> log_;  // the host: the stream so far
  std::vector<Newcomer> newcomers_;
  std::map<std::uint32_t, std::uint64_t> hostHashes_;  // the host's checksum of every shot decided
  std::uint32_t decided_ = 0;
};

}  // namespace net
