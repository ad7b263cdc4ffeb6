#include "net/net_match.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "base/game_state.h"
#include "base/keys.h"
#include "base/seats.h"
#include "build_commit.h"  // BRUNOK_COMMIT, made at every build
#include "data/list_files.h"
#include "data/settings_file.h"
#include "net/lobby_screen.h"
#include "net/protocol.h"
#include "net/room_client.h"
#include "net/transport.h"
#include "replay/checksum.h"
#include "replay/replay_file.h"
#include "replay/replay_session.h"
#include "screen/console.h"
#include "screen/graphics.h"
#include "screen/host/host.h"
#include "screen/input_tap.h"
#include "screen/keyboard.h"
#include "screen/keyscript.h"
#include "screen/reading_seat.h"
#include "screen/safe_file.h"
#include "screen/system.h"

namespace net {

namespace {

constexpr int SoundSetting = 4;  // SoundOn: the one setting each machine keeps its own
constexpr int ResolutionSetting = 9;
constexpr std::uint64_t SilentMs = 10000;  // a peer not heard from for this long has dropped
constexpr std::uint64_t PingMs = 1000;
constexpr std::uint64_t ChecksumMs =
    10000;                                 // a machine's checksum comes this long after the host's
constexpr std::uint64_t MarkEveryMs = 20;  // marks of an author that does not wait, at most
constexpr std::uint32_t SeedsAhead = 32;
constexpr std::uint64_t WaitingShownMs = 700;
constexpr std::uint64_t HistoryEveryMs = 10;
constexpr std::uint64_t GreetingMs =
    5000;  // a newcomer during the match has this long to say who it is
constexpr std::size_t MostNewcomers = 4;
// The lobby: what a connection has to say who it is (its hello, or a browser's handshake first),
// how many may be on the way from one address, and in all.
constexpr std::uint64_t HandshakeMs = 5000;
// A joiner that has said who it is has this long to answer the ping that lists it: over a lossy
// line one lost segment can cost seconds of retransmission.
constexpr std::uint64_t AnswerMs = 30000;
// How often a joiner the host closed before listing it (a hello or answer that came too late)
// tries again.
constexpr int JoinAttempts = 3;
constexpr long MostUnlistedPerAddress = 4;
constexpr std::size_t MostLobbyConnections = 24;
constexpr const char* TokenFile = "brunok.token";  // a joiner's seat token, in the game folder

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// A small file of the game folder, read whole without ever waiting on it (a FIFO in its place
// reads as empty); empty when it is not there.
void ReadSmallFile(const char* path, std::string& text) {
  text.clear();
  std::string reason;
  std::FILE* f = OpenRegularFile(path, reason);
  if (!f) return;
  char buffer[16384];
  for (std::size_t n;
       (n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < MaxDataFileBytes;) {
    text.append(buffer, n);
  }
  std::fclose(f);
}

std::uint32_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return static_cast<std::uint32_t>((x ^ (x >> 31)) & 0xFFFFFFFFu);
}

void PumpWhileBusy();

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

Message OurHello(const std::string& name);
Message LobbyLine(std::uint8_t machine, const std::string& name, int rttMs, bool agrees);

// The clock of a machine that comes back: while it runs the match so far from the stream, every
// wait is over at once (as a replay's check runs); then it goes on from there at the game's pace.
class CatchUpHost final : public Host {
 public:
  explicit CatchUpHost(std::unique_ptr<Host> inner)
      : inner_(std::move(inner)), clock_(inner_->Now()) {}
  void GoLive() {
    if (live_) return;
    live_ = true;
    offset_ = clock_ - inner_->Now();
  }
  int OpenScreen(int w, int h) override { return inner_->OpenScreen(w, h); }
  void ResizeScreen(int w, int h) override { inner_->ResizeScreen(w, h); }
  void CloseScreen() override { inner_->CloseScreen(); }
  void Poll() override { inner_->Poll(); }
  void WaitEvent(std::uint32_t until) override {
    if (live_) return inner_->WaitEvent(until == UINT32_MAX ? until : until - offset_);
    if (until != UINT32_MAX) SleepUntil(until);
  }
  std::uint32_t Now() override { return live_ ? inner_->Now() + offset_ : clock_; }
  void SleepUntil(std::uint32_t ms) override {
    if (live_) return inner_->SleepUntil(ms - offset_);
    if (static_cast<std::int32_t>(ms - clock_) > 0) clock_ = ms;
  }
  void Tone(std::uint32_t atMs, int hz) override {
    if (live_) inner_->Tone(atMs - offset_, hz);
  }
  bool Headless() const override { return inner_->Headless(); }

 private:
  std::unique_ptr<Host> inner_;
  std::uint32_t clock_;
  std::uint32_t offset_ = 0;
  bool live_ = false;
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

  // ---- the tap ----
  void ReadBegins(bool blocking) override {
    ApplySeatChanges();
    SetAuthor();
    insideRead_ = true;
    if (catchUpHost_ && reads_ >= catchUpUntil) GoLive();
    TakeKeysFromBetween();
    if (typing_) {
      Pump(false);
    } else {
      Pump(true);  // the last marks of this machine's turn go out before it waits
      TakeStreamKeys();
    }
    inner_->ReadBegins(blocking);
  }
  void ReadWaits() override {
    inner_->ReadWaits();
    if (!typing_) return;
    Pump(true);
    // A person's key can be long in coming: the network is looked after meanwhile.
    Host& host = CurrentHost();
    if (host.Headless() || KeyScriptActive()) return;
    while (!KeyWaiting()) {
      Pump(true);
      host.WaitEvent(host.Now() + 30);
    }
  }
  void ReadEnds() override {
    Moment("read", reads_, author_);
    if (typing_) markPending_ = true;
    insideRead_ = false;
    inner_->ReadEnds();
    ++reads_;
  }
  bool OutsideKeysHeld() override {
    if (choosing_) return false;
    return inner_->OutsideKeysHeld() || !insideRead_ || !typing_;
  }
  void ControlKey(Keystroke key) override {
    if (!insideRead_ && !inner_->OutsideKeysHeld()) {
      if (between_.size() < BetweenKeys) between_.push_back(key);
      return;
    }
    inner_->ControlKey(key);
  }
  // A window's keys come in whenever the game waits, mostly between reads (the aiming screen
  // blinks its marker with Delay and looks at the keyboard in between): they are kept until the
  // next read and are this machine's keys when that read is its own, as the key buffer would
  // have kept them for that read without a network.
  void TakeKeysFromBetween() {
    std::vector<Keystroke> keys;
    keys.swap(between_);
    if (!typing_) return;  // not this machine's turn
    for (const Keystroke& k : keys) PushKeystroke(k);
  }
  void KeyEntered(Keystroke key) override {
    if (choosing_) return;  // the host's answer after a drop is not the game's key
    if (killAfterKeys_ > 0 && typing_ && !injecting_ && --killAfterKeys_ == 0) {
      std::raise(SIGKILL);  // tests only: this machine vanishes in the middle of its turn
    }
    if (stopAfterKeys_ > 0 && typing_ && !injecting_ && --stopAfterKeys_ == 0) {
      std::raise(SIGSTOP);  // tests only: this machine falls silent in the middle of its turn
    }
    if (trace_) {
      std::fprintf(stderr, "net read %llu: key %d%s %s (author %d)\n",
                   static_cast<unsigned long long>(reads_), key.code, key.extended ? "x" : "",
                   injecting_ ? "from the stream" : "typed here", author_);
    }
    if (!injecting_ && typing_) {
      Moment("typed", reads_, key.code + (key.extended ? 256 : 0));
      Message m;
      m.type = Type::Key;
      m.machine = me;
      m.at = reads_;
      m.key = key;
      Queue(m);
    }
    inner_->KeyEntered(key);
  }
  std::uint32_t SeedClock(std::uint32_t) override {
    const std::uint32_t index = seedsUsed_++;
    if (hosting) {
      SendSeed(index + SeedsAhead);
      return inner_->SeedClock(SeedValue(index));
    }
    if (me == HostMachine) machines[HostMachine].link->Send(SeedWanted(index + SeedsAhead));
    while (!seeds_.count(index)) {
      if (machines[HostMachine].gone) Halt("the host has left; the match ends", 1);
      WaitForPeers("the host");
    }
    return inner_->SeedClock(seeds_[index]);
  }

  void Begin() {
    // Keys typed ahead of the match (at the lobby's screen, or a page's before it started) are
    // this machine's, for its next own read, as keys between reads are.
    for (const Keystroke& k : WaitingKeystrokes()) {
      if (between_.size() < BetweenKeys) between_.push_back(k);
    }
    ClearKeyboard();
    inner_ = CurrentInputTap();
    SetInputTap(this);
    SetShotObserver(&SharedMatch::Shot);
    SetReplayStartTime(static_cast<std::int64_t>(started));
    if (const char* w = Env("BRUNOK_NET_WRONG_CHECKSUM")) wrongShot_ = std::atoi(w);
    if (const char* k = Env("BRUNOK_NET_KILL_AFTER_KEYS")) killAfterKeys_ = std::atoi(k);
    if (const char* k = Env("BRUNOK_NET_STOP_AFTER_KEYS")) stopAfterKeys_ = std::atoi(k);
    if (hosting) {
      for (std::uint32_t i = 0; i < SeedsAhead; ++i) SendSeed(i);
    }
    if (catchUpUntil > 0) {
      auto host = std::make_unique<CatchUpHost>(TakeHost());
      catchUpHost_ = host.get();
      SetHost(std::move(host));
      std::fprintf(stderr,
                   "network: this machine runs the match so far from the stream, up to read %llu\n",
                   static_cast<unsigned long long>(catchUpUntil));
      std::fflush(stderr);
    }
    active = true;
    std::atexit([] { Instance().Leave(); });
    PumpWhileBusy();
  }

  // The match so far has been run here: from now on this machine types its seats.
  void GoLive() {
    catchUpHost_->GoLive();
    catchUpHost_ = nullptr;
    std::fprintf(stderr, "network: caught up at read %llu; this machine types its seats again\n",
                 static_cast<unsigned long long>(reads_));
    std::fflush(stderr);
  }

  Message StartFor(std::uint8_t k, const std::array<std::uint8_t, MaxSeats>& table) const {
    Message s;
    s.type = Type::Start;
    s.machine = k;
    s.machines = static_cast<std::uint8_t>(machineCount);
    for (int i = 0; i < MaxSeats; ++i) s.seats[i] = table[static_cast<std::size_t>(i)];
    std::memcpy(s.settings, settings, sizeof s.settings);
    s.started = started;
    return s;
  }

  static SharedMatch& Instance() {
    static SharedMatch* match = new SharedMatch;  // lives as long as the program
    return *match;
  }

  // ---- the network, looked after at every read ----
  void Pump(bool forceMark) {
    const std::uint64_t now = WallMs();
    if (markPending_ && (forceMark || now - lastMark_ >= MarkEveryMs)) {
      QueueMark();
      lastMark_ = now;
    }
    SendQueued();
    if (!forceMark && now == lastPump_) return;
    lastPump_ = now;
    Service(now);
  }

 private:
  std::uint8_t Author() const {
    const int seat = ReadingSeat();
    if (seat < 1 || seat > MaxSeats) return HostMachine;
    const std::uint8_t m = seats[static_cast<std::size_t>(seat - 1)];
    return m == ComputerSeat ? HostMachine : m;
  }

  // Whose read this is, and whether this machine types it: a machine come back types its seats
  // again only from where it left off; up to there it takes its old keys from the stream.
  void SetAuthor() {
    author_ = Author();
    typing_ = author_ == me && reads_ >= catchUpUntil;
  }

  std::uint32_t SeedValue(std::uint32_t index) const { return Mix(seedBase * 0x10001ull + index); }

  void SendSeed(std::uint32_t index) {
    Message m;
    m.type = Type::Seed;
    m.index = index;
    m.seed = SeedValue(index);
    Stream(m, NoMachine);
  }

  // "Nothing more up to the last read": what the watchers wait for.
  void QueueMark() {
    Message m;
    m.type = Type::Mark;
    m.machine = me;
    m.at = reads_ - 1;
    Queue(m);
    markPending_ = false;
  }

  // Keys and marks of this machine's turn: to the host, or from the host to every joiner.
  void Queue(const Message& m) {
    if (m.type == Type::Mark && !outbox_.empty() && outbox_.back().type == Type::Mark) {
      outbox_.back().at = m.at;
      return;
    }
    outbox_.push_back(m);
  }

  void SendQueued() {
    while (!outbox_.empty()) {
      // The links keep the keys' pace.
      Stream(outbox_.front(), NoMachine);
      outbox_.pop_front();
    }
  }

  void Broadcast(const Message& m, std::uint8_t except) {
    for (std::size_t i = 0; i < machines.size(); ++i) {
      Machine& peer = machines[i];
      if (i == except || !peer.link || peer.gone) continue;
      peer.link->Send(m);
      peer.link->Flush();
    }
  }

  // The match's stream (keys, marks, seeds, seat changes): the host keeps all of it for a machine
  // that comes back, and sends it on to the machines that have what came before.
  void Stream(const Message& m, std::uint8_t except) {
    if (!hosting) return Broadcast(m, except);
    // Marks of one author one after another: the last says it all, unless a machine coming
    // back has already been sent the one before.
    bool merge = m.type == Type::Mark && !log_.empty() && log_.back().type == Type::Mark &&
                 log_.back().machine == m.machine;
    for (const Machine& peer : machines) {
      if (peer.catchingUp && peer.historySent >= log_.size()) merge = false;
    }
    if (merge) {
      log_.back().at = m.at;
    } else {
      log_.push_back(m);
    }
    for (std::size_t i = 0; i < machines.size(); ++i) {
      Machine& peer = machines[i];
      if (i == except || !peer.link || peer.gone || peer.catchingUp) continue;
      peer.link->Send(m);
      peer.link->Flush();
    }
  }

  // A machine coming back is sent the stream so far, a frame every 10 ms (its flood guard takes
  // 200 a second), then what is new as every other machine is.
  void SendHistory(std::uint8_t k, std::uint64_t now) {
    Machine& peer = machines[k];
    if (now - peer.historyLast < HistoryEveryMs) return;
    peer.historyLast = now;
    Message h;
    h.type = Type::History;
    std::size_t bytes = 2;
    while (peer.historySent < log_.size() && h.entries.size() < MaxHistoryEntries) {
      const Message& e = log_[peer.historySent];
      // Its own keys from where it types again are its own business; a key void since its
      // machine dropped before marking it goes to nobody.
      const bool skip =
          !InHistory(e.type) || (e.type == Type::Key && e.machine == k && e.at >= peer.resumeAt);
      const std::size_t size = skip ? 0 : Encode(e).size() - 1;
      if (bytes + size > MaxFrameBytes) break;
      bytes += size;
      if (!skip) h.entries.push_back(e);
      ++peer.historySent;
    }
    if (!h.entries.empty()) peer.link->Send(h);
    if (peer.historySent >= log_.size()) {
      peer.catchingUp = false;
      std::fprintf(stderr, "network: %s has the match so far (%zu messages)\n", NameOf(k).c_str(),
                   log_.size());
      std::fflush(stderr);
    }
    peer.link->Flush();
  }

  void Service(std::uint64_t now) {
    if (hosting && listenFd >= 0) ServiceNewcomers(now);
    for (std::size_t i = 0; i < machines.size(); ++i) {
      Machine& peer = machines[i];
      if (!peer.link || peer.gone) continue;
      if (peer.catchingUp) SendHistory(static_cast<std::uint8_t>(i), now);
      if (now - peer.pingSent >= PingMs) {
        Message p;
        p.type = Type::Ping;
        p.token = static_cast<std::uint32_t>(now);
        peer.pingSent = now;
        peer.link->Send(p);
      }
      std::deque<Message> inbox;
      inbox.swap(early);
      const bool open = peer.link->Receive(inbox) && peer.link->Flush();
      for (const Message& m : inbox) {
        if (trace_) {
          std::fprintf(stderr, "net %llu read %llu: from %zu type %d at %llu\n",
                       static_cast<unsigned long long>(WallMs()),
                       static_cast<unsigned long long>(reads_), i, static_cast<int>(m.type),
                       static_cast<unsigned long long>(m.at));
        }
        if (!Handle(static_cast<std::uint8_t>(i), m)) {
          Drop(static_cast<std::uint8_t>(i), "it sent a message that does not belong in a match");
          break;
        }
      }
      if (peer.gone) continue;
      if (!open) {
        Drop(static_cast<std::uint8_t>(i), peer.link->Error());
      } else if (now > peer.link->LastHeardMs() + SilentMs) {
        Drop(static_cast<std::uint8_t>(i), "nothing was heard from it for 10 s");
      }
    }
  }

  bool Handle(std::uint8_t from, const Message& m) {
    switch (m.type) {
      case Type::Key:
      case Type::Mark: {
        // A joiner speaks for itself; the host passes on what the joiners said.
        if (hosting && m.machine != from) return false;
        if (m.machine >= machines.size()) return false;
        if (m.machine == me) {
          // Only a machine come back hears of its own keys: the old ones, up to where it types
          // again; a mark past that point says no more than that point.
          if (catchUpUntil == 0) return false;
          if (m.type == Type::Key && m.at >= catchUpUntil) return false;
          Machine& self = machines[me];
          if (m.type == Type::Key) {
            if (m.at < self.done) return false;
            self.keys.emplace_back(m.at, m.key);
          } else {
            self.done = std::max(self.done, std::min(m.at + 1, catchUpUntil));
          }
          return true;
        }
        Machine& author = machines[m.machine];
        author.gone = false;  // in a room, a machine that dropped is back once it speaks
        if (m.type == Type::Key) {
          if (m.at < author.done) return false;  // a key for a read it has said was over
          author.keys.emplace_back(m.at, m.key);
        } else {
          if (m.at + 1 < author.done) return false;
          author.done = m.at + 1;
        }
        // A machine that holds no seat is never read from: what it says goes no further.
        if (hosting && HoldsSeats(from)) Stream(m, from);
        return true;
      }
      case Type::History:
        if (hosting) return false;
        for (const Message& e : m.entries) {
          if (!Handle(from, e)) return false;
        }
        return true;
      case Type::Seed:
        if (hosting) return false;
        seeds_[m.index] = m.seed;
        return true;
      case Type::Check:
        if (!hosting || m.machine != from) return false;
        if (m.shot <= decided_) {
          // A machine come back checks the shots it has caught up with against the host's own.
          const auto own = hostHashes_.find(m.shot);
          Message v;
          v.type = Type::Verdict;
          v.shot = m.shot;
          v.machine = own != hostHashes_.end() && own->second == m.hash ? NoMachine : from;
          machines[from].link->Send(v);
          machines[from].checkHeard = WallMs();
          if (v.machine != NoMachine) LeavesAfterDiffering(from, m.shot);
          return true;
        }
        checks_[m.shot][from] = m.hash;
        machines[from].checkHeard = WallMs();
        return true;
      case Type::Verdict:
        if (hosting) return false;
        // Only the machine that differed from the host is told so: it stops at once, whichever
        // shot it is at.
        if (m.machine != NoMachine && m.machine != me) return false;
        verdicts_[m.shot] = m.machine;
        if (m.machine == me) Differs(me, m.shot);
        return true;
      case Type::Ping: {
        Message p;
        p.type = Type::Pong;
        p.token = m.token;
        machines[from].link->Send(p);
        return true;
      }
      case Type::Pong:
        machines[from].rttMs = static_cast<int>(static_cast<std::uint32_t>(WallMs()) - m.token);
        return true;
      case Type::Bye:  // the connection closes next; what it sent before still counts
        if (!hosting && m.reason == static_cast<std::uint8_t>(ByeReason::ServerEnds))
          Halt("the match server has ended this room; the match ends", 1);
        machines[from].said_bye = true;
        return true;
      case Type::Dropped:
        if (hosting || m.machine == me || m.machine == HostMachine ||
            m.machine >= machines.size()) {
          return false;
        }
        machines[m.machine].gone = true;
        ForgetUnmarkedKeys(m.machine, m.at);
        std::fprintf(stderr, "network: %s has dropped at read %llu; the host chooses\n",
                     NameOf(m.machine).c_str(), static_cast<unsigned long long>(m.at));
        return true;
      case Type::Computer:
        if (hosting || m.machine == me || m.machine == HostMachine ||
            m.machine >= machines.size()) {
          return false;
        }
        seatChanges_.emplace_back(m.at, m.machine);
        return true;
      default: return false;
    }
  }

  std::string NameOf(std::uint8_t m) const {
    const std::string n = m < machines.size() ? machines[m].name : std::string();
    return "machine " + std::to_string(m) + (n.empty() ? "" : " (" + n + ")");
  }

  // Whether a seat of the match (1 ... Players) is typed at machine m; the host types everywhere
  // outside the players' screens.
  bool HoldsSeats(std::uint8_t m) const {
    if (m == HostMachine) return true;
    const int players = Players < MaxSeats ? static_cast<int>(Players) : MaxSeats;
    for (int s = 0; s < players; ++s) {
      if (seats[static_cast<std::size_t>(s)] == m) return true;
    }
    return false;
  }

  void Drop(std::uint8_t m, const std::string& why) {
    Machine& peer = machines[m];
    peer.gone = true;
    if (peer.link) peer.link->Close();
    std::fprintf(stderr, "network: %s dropped: %s\n", NameOf(m).c_str(), why.c_str());
    std::fflush(stderr);
    if (!active) return;
    // A host that quit has sent all it had: the match is left to run up to where it stopped.
    if (!hosting && peer.said_bye) return;
    if (!hosting) Halt("the host has left; the match ends", 1);
    ForgetUnmarkedKeys(m, peer.done);
    if (HoldsSeats(m)) {
      // The match goes on up to this machine's last mark; the host chooses once it gets there.
      Message d;
      d.type = Type::Dropped;
      d.machine = m;
      d.at = peer.done;
      Broadcast(d, NoMachine);
    }
  }

  // Keys a machine sent for reads it never marked are void once it has dropped: coming back it
  // types that read afresh.
  void ForgetUnmarkedKeys(std::uint8_t m, std::uint64_t from) {
    auto& keys = machines[m].keys;
    while (!keys.empty() && keys.back().first >= from) keys.pop_back();
    if (!hosting) return;
    for (Message& e : log_) {
      if (e.type == Type::Key && e.machine == m && e.at >= from) e.type = Type::Ping;  // void
    }
  }

  // ---- machines coming back during the match ----
  void ServiceNewcomers(std::uint64_t now) {
    for (int c; (c = Accept(listenFd)) >= 0;) {
      if (newcomers_.size() >= MostNewcomers) {
        ::close(c);
        continue;
      }
      Newcomer n;
      n.link = std::make_unique<Connection>(c);
      n.deadline = now + GreetingMs;
      newcomers_.push_back(std::move(n));
    }
    for (Newcomer& n : newcomers_) {
      std::deque<Message> inbox;
      bool open = n.link->Receive(inbox);
      for (const Message& m : inbox) {
        if (!open || !n.link->Open()) break;
        if (!n.greeted && m.type == Type::Hello) {
          n.greeted = true;
          const Message ours = OurHello(myName);
          n.link->Send(ours);
          if (m.version != ProtocolVersion || !BuildsAgree(m.buildId, ours.buildId) ||
              m.dataHash != ours.dataHash) {
            std::fprintf(stderr, "network: refused %s: its build differs\n", m.name.c_str());
            open = Refuse(n, RefuseReason::Build);
          } else {
            // A machine with a token sends it right after its hello, so before this ping's answer.
            Message p;
            p.type = Type::Ping;
            p.token = static_cast<std::uint32_t>(now);
            n.link->Send(p);
          }
        } else if (n.greeted && m.type == Type::Rejoin) {
          const int k = MachineOfToken(m.seatToken);
          if (k < 0) {
            std::fprintf(stderr, "network: refused a machine without a seat token of this match\n");
            open = Refuse(n, RefuseReason::Started);
          } else {
            Welcome(static_cast<std::uint8_t>(k), std::move(n.link));
            open = false;
          }
        } else if (m.type != Type::Ping) {
          std::fprintf(stderr, "network: refused a machine without a seat token of this match\n");
          open = Refuse(n, RefuseReason::Started);
        }
      }
      if (open && n.link && n.link->Open() && now > n.deadline)
        open = Refuse(n, RefuseReason::Started);
      if (!open && n.link) n.link->Close();
      if (n.link && n.link->Open()) n.link->Flush();
    }
    std::erase_if(newcomers_, [](const Newcomer& n) { return !n.link || !n.link->Open(); });
  }

  bool Refuse(Newcomer& n, RefuseReason why) {
    Message r;
    r.type = Type::Refuse;
    r.reason = static_cast<std::uint8_t>(why);
    n.link->Send(r);
    n.link->Drain(500);
    return false;
  }

  // The machine that holds this token and may come back: it has dropped, and its seats are
  // not the computer's now. -1 for none.
  int MachineOfToken(std::uint64_t token) const {
    for (std::size_t k = 1; k < machines.size(); ++k) {
      const Machine& m = machines[k];
      if (m.token == 0 || m.token != token || !m.gone || !HoldsSeats(static_cast<std::uint8_t>(k)))
        continue;
      return static_cast<int>(k);
    }
    return -1;
  }

  // Machine k is back: it is told where it stands and runs the match from the start on the
  // stream so far, and types its seats again from where it dropped.
  void Welcome(std::uint8_t k, std::unique_ptr<Connection> link) {
    Machine& peer = machines[k];
    peer.link = std::move(link);
    peer.gone = false;
    peer.said_bye = false;
    peer.catchingUp = true;
    peer.historySent = 0;
    peer.historyLast = 0;
    peer.resumeAt = peer.done;
    peer.pingSent = WallMs();
    for (std::size_t i = 0; i < machines.size(); ++i) {
      peer.link->Send(LobbyLine(static_cast<std::uint8_t>(i), machines[i].name,
                                i == 0 ? 0 : machines[i].rttMs, true));
    }
    Message r;
    r.type = Type::Resume;
    r.at = peer.resumeAt;
    peer.link->Send(r);
    peer.link->Send(StartFor(k, startSeats));
    peer.link->Flush();
    std::fprintf(stderr, "network: %s is back; it types again from read %llu\n", NameOf(k).c_str(),
                 static_cast<unsigned long long>(peer.resumeAt));
    std::fflush(stderr);
  }

  // The host's computer player types the seats of machine m from read `at` on; every machine
  // makes the change at that read, and the replay keeps it there.
  void ComputerTakes(std::uint8_t m, std::uint64_t at) {
    for (int s = 0; s < MaxSeats; ++s) {
      if (seats[static_cast<std::size_t>(s)] != m) continue;
      seats[static_cast<std::size_t>(s)] = ComputerSeat;
      if (SeatTable[s + 1] == SeatKind::Human) SeatTable[s + 1] = TakeOverLevel;
      ReplaySeatTaken(s + 1, static_cast<int>(SeatTable[s + 1]));
    }
    std::fprintf(stderr, "network: the computer plays %s's seats from read %llu\n",
                 NameOf(m).c_str(), static_cast<unsigned long long>(at));
    std::fflush(stderr);
  }

  void ApplySeatChanges() {
    while (!seatChanges_.empty() && seatChanges_.front().first <= reads_) {
      ComputerTakes(seatChanges_.front().second, reads_);
      seatChanges_.pop_front();
    }
  }

  // The host has come to a read that a machine which dropped should type. It asks its own
  // keyboard: W waits on, C lets the computer take that machine's seats, E ends the match.
  void ChooseAfterDrop(std::uint8_t m) {
    const std::string who = machines[m].name.empty() ? NameOf(m) : machines[m].name;
    WaitDone();
    waitingChosen_ = false;
    ShowWaitingText(who + " has dropped: W wait, C computer, E end");
    Host& host = CurrentHost();
    // The answer is read through the key buffer, which may still hold the match's keys (the
    // scan code of an extended key the dropped machine typed last): they are put back after it,
    // or this machine would read one key fewer than the others.
    const std::vector<Keystroke> held = WaitingKeystrokes();
    ClearKeyboard();
    const auto giveBack = [&] {
      ClearKeyboard();
      choosing_ = true;  // not the match's keys a second time: neither recorded nor sent
      for (const Keystroke& k : held) InsertKeystroke(k);
      choosing_ = false;  // the answer is in: the host's keys go back to the match
    };
    // While the host asks, every key of this machine is the answer's, whenever it comes: a
    // window's keys come in while it waits for the network below, not only at the poll.
    choosing_ = true;
    for (;;) {
      Pump(true);
      if (!machines[m].gone) {  // it came back with its token
        HideWaiting();
        giveBack();
        return;
      }
      host.Poll();
      const std::uint32_t until = PumpKeyScript();
      const std::vector<Keystroke> keys = WaitingKeystrokes();
      ClearKeyboard();
      for (const Keystroke& k : keys) {
        if (k.extended) continue;
        const int c = k.code | 0x20;
        if (c == 'e') {
          HideWaiting();
          choosing_ = false;
          Halt("the host ends the match after " + NameOf(m) + " dropped", 1);
        }
        if (c == 'c') {
          HideWaiting();
          giveBack();
          Message t;
          t.type = Type::Computer;
          t.machine = m;
          t.at = reads_;
          Stream(t, NoMachine);
          ComputerTakes(m, reads_);
          return;
        }
        if (c == 'w' && !waitingChosen_) {
          waitingChosen_ = true;
          std::fprintf(stderr, "network: the host waits for %s (C or E still end the wait)\n",
                       NameOf(m).c_str());
          HideWaiting();
          ShowWaiting(who + " (C computer, E end)");
        }
      }
      // A headless host's clock moves on to the script's next key, but not while it waits for
      // the machine to come back: that takes the time it takes.
      if (host.Headless() && until != 0 && !waitingChosen_) {
        host.SleepUntil(until);
      } else {
        std::vector<Connection*> links;
        for (Machine& p : machines) links.push_back(p.gone ? nullptr : p.link.get());
        WaitForTraffic(links, -1, 20);
        if (!host.Headless()) host.WaitEvent(host.Now() + 10);
      }
    }
  }

  // Waits a little for the peers, showing who is awaited once it takes a moment.
  void WaitForPeers(const std::string& whom) {
    if (waitStart_ == 0) waitStart_ = WallMs();
    SendQueued();
    std::vector<Connection*> links;
    for (Machine& m : machines) links.push_back(m.gone ? nullptr : m.link.get());
    WaitForTraffic(links, -1, 10);
    Pump(true);
    CurrentHost().Poll();
    if (!waitShown_ && WallMs() - waitStart_ >= WaitingShownMs) ShowWaiting(whom);
  }

  void WaitDone() {
    waitStart_ = 0;
    if (waitShown_) HideWaiting();
  }

  // "Waiting for NAME..." in a small box just under the top bar (the name, power and angle stay
  // in sight), drawn over the game's picture and taken off again exactly.
  static constexpr int WaitTop = 20, WaitBottom = 34;
  void ShowWaiting(const std::string& whom) { ShowWaitingText("Waiting for " + whom + "..."); }
  void ShowWaitingText(const std::string& text) {
    waitShown_ = true;
    std::fprintf(stderr, "network: %s\n", text.c_str());
    std::fflush(stderr);
    if (!GraphicsActive()) return;
    const int w = static_cast<int>(text.size()) * 8 + 12;
    waitX1_ = (GetMaxX() - w) / 2;
    waitX2_ = waitX1_ + w;
    saved_.resize(ImageSize(waitX1_, WaitTop, waitX2_, WaitBottom));
    GetImage(waitX1_, WaitTop, waitX2_, WaitBottom, saved_.data());
    const int colour = GetColor();
    SetFillStyle(SolidFill, 0);
    Bar(waitX1_, WaitTop, waitX2_, WaitBottom);
    SetColor(215);
    OutTextXY(waitX1_ + 6, WaitTop + 4, text);
    SetColor(colour);
    CurrentHost().Poll();
  }
  void HideWaiting() {
    waitShown_ = false;
    if (saved_.empty() || !GraphicsActive()) return;
    PutImage(waitX1_, WaitTop, saved_.data(), NormalPut);
    saved_.clear();
  }

  // A read that another machine types: its keys at this read go into the buffer as they were
  // entered there; keys of machines whose turn it is not are left out.
  void TakeStreamKeys() {
    for (;;) {
      ApplySeatChanges();
      SetAuthor();
      if (typing_) return;  // the computer here has just taken the seat over
      Machine& author = machines[author_];
      if (author.done > reads_) break;
      if (!hosting && machines[HostMachine].gone) Halt("the host has left; the match ends", 1);
      if ((hosting || me == HostMachine) && author.gone) {  // a room's maker answers too
        ChooseAfterDrop(author_);
        continue;
      }
      WaitForPeers(author.name.empty() ? NameOf(author_) : author.name);
    }
    WaitDone();
    Machine& author = machines[author_];
    for (std::size_t i = 0; i < machines.size(); ++i) {
      auto& keys = machines[i].keys;
      while (!keys.empty() && keys.front().first < reads_) keys.pop_front();
      if (i != author_) {
        while (!keys.empty() && keys.front().first == reads_) keys.pop_front();
      }
    }
    injecting_ = true;
    while (!author.keys.empty() && author.keys.front().first == reads_) {
      const Keystroke key = author.keys.front().second;
      Moment("injected", reads_, key.code + (key.extended ? 256 : 0));
      InsertKeystroke(key);
      author.keys.pop_front();
    }
    injecting_ = false;
  }

  // ---- checks after every shot ----
  static void Shot(int shot, std::uint64_t hash) {
    Instance().CheckShot(static_cast<std::uint32_t>(shot), hash);
  }

  void CheckShot(std::uint32_t shot, std::uint64_t hash) {
    if (wrongShot_ > 0 && shot == static_cast<std::uint32_t>(wrongShot_)) hash ^= 1;  // tests only
    Moment("shot", shot, 0);
    markPending_ = markPending_ || typing_;
    Pump(true);
    if (!hosting) {
      Message c;
      c.type = Type::Check;
      c.machine = me;
      c.shot = shot;
      c.hash = hash;
      machines[HostMachine].link->Send(c);
      while (!verdicts_.count(shot)) {
        if (machines[HostMachine].gone) Halt("the host has left; the match ends", 1);
        WaitForPeers("the host");
      }
      WaitDone();
      const std::uint8_t differs = verdicts_[shot];
      if (differs != NoMachine) Differs(differs, shot);
      return;
    }
    // Every machine's checksum, each given ChecksumMs after the host's own or after its last
    // one (a machine coming back checks shot after shot as it catches up): one that sends none
    // is dropped, as a silent one is, and does not hold the others.
    const std::uint64_t own = WallMs();
    for (;;) {
      bool all = true;
      const std::uint64_t now = WallMs();
      for (std::size_t i = 1; i < machines.size(); ++i) {
        Machine& peer = machines[i];
        if (peer.gone || checks_[shot].count(static_cast<std::uint8_t>(i))) continue;
        if (now > std::max(own, peer.checkHeard) + ChecksumMs) {
          Drop(static_cast<std::uint8_t>(i),
               "it sent no checksum of shot " + std::to_string(shot) + " within 10 s");
          continue;
        }
        all = false;
      }
      if (all) break;
      WaitForPeers("the checksums");
    }
    WaitDone();
    // The host's stream is the match: a joiner whose checksum differs is the one that leaves it.
    // It is told so alone, stops with its report, and is dropped here; the others play on.
    checks_[shot][HostMachine] = hash;
    for (const auto& [m, h] : checks_[shot]) {
      if (m == HostMachine || machines[m].gone) continue;
      Message v;
      v.type = Type::Verdict;
      v.machine = h == hash ? NoMachine : m;
      v.shot = shot;
      machines[m].link->Send(v);
      machines[m].link->Flush();
      if (h != hash) LeavesAfterDiffering(m, shot);
    }
    checks_.erase(shot);
    hostHashes_[shot] = hash;
    decided_ = shot;
  }

  void LeavesAfterDiffering(std::uint8_t m, std::uint32_t shot) {
    std::fprintf(stderr, "network: %s disagreed at shot %u; it leaves the match\n",
                 NameOf(m).c_str(), shot);
    machines[m].link->Drain(1000);
    Drop(m, "its checksum of shot " + std::to_string(shot) + " differs from the host's");
  }

  // This machine's checksum differed from the host's: it keeps its state beside its replay and
  // leaves the match.
  [[noreturn]] void Differs(std::uint8_t m, std::uint32_t shot) {
    // The state of this machine is kept beside its replay for the comparison.
    const std::string state = StateText();
    if (!state.empty()) {
      const std::string file = std::string(ReplayFolder) + "/differs-shot-" + std::to_string(shot) +
                               "-machine-" + std::to_string(me) + ".json";
      std::string reason;
      ::mkdir(ReplayFolder, 0755);
      if (!WriteFileSafely(file, state, reason)) {
        std::fprintf(stderr, "I/O error: %s: %s\n", file.c_str(), reason.c_str());
      }
    }
    Halt(NameOf(m) + " disagreed with the host at shot " + std::to_string(shot) +
             "; it leaves the match",
         1);
  }

  [[noreturn]] void Halt(const std::string& why, int code) {
    active = false;
    std::fprintf(stderr, "network: %s\n", why.c_str());
    std::fflush(stderr);
    EndProgram(code);
  }

  // The last words: what is queued goes out, and the peers learn that this machine is leaving.
  void Leave() {
    if (machines.empty()) return;
    if (markPending_) QueueMark();
    // Keys still queued go at their pace (the links keep it while they drain): all at once they
    // would look like a flood to the peers, which would drop this machine before its last keys
    // count.
    SendQueued();
    Message bye;
    bye.type = Type::Bye;
    bye.reason = static_cast<std::uint8_t>(ByeReason::Quit);
    Broadcast(bye, NoMachine);
    for (Machine& peer : machines) {
      if (peer.link && !peer.gone) peer.link->Drain(5000);
    }
    // The joiners take their time to read it all; a closed socket would cut them off.
    for (Machine& peer : machines) {
      if (peer.link && !peer.gone) ::shutdown(peer.link->Fd(), SHUT_WR);
    }
    LingerUntilClosed(3000);
  }

  // A socket closed with unread bytes in it is reset, and the reset throws away what the peer has
  // not read yet (on a lossy link the last marks and the Bye are often still on their way): what
  // comes in is read and left unheeded until every peer has closed too, for at most `ms`.
  void LingerUntilClosed(int ms) {
    const std::uint64_t until = WallMs() + static_cast<std::uint64_t>(ms);
    std::vector<pollfd> fds;
    for (Machine& peer : machines) {
      if (peer.link && !peer.gone) fds.push_back({peer.link->Fd(), POLLIN, 0});
    }
    while (!fds.empty() && WallMs() < until) {
      if (::poll(fds.data(), fds.size(), static_cast<int>(until - WallMs())) <= 0) break;
      for (std::size_t i = 0; i < fds.size();) {
        char buf[4096];
        const ssize_t n = fds[i].revents != 0 ? ::recv(fds[i].fd, buf, sizeof buf, 0) : 1;
        if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR))) {
          ++i;
        } else {
          fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));  // closed, or failed
        }
      }
    }
  }

  InputTap* inner_ = nullptr;
  std::uint64_t reads_ = 0;
  std::uint8_t author_ = 0;
  bool insideRead_ = false;
  bool injecting_ = false;
  bool markPending_ = false;
  std::uint64_t lastMark_ = 0, lastPump_ = 0;
  std::deque<Message> outbox_;
  static constexpr std::size_t BetweenKeys = 15;  // as many as the key buffer holds
  std::vector<Keystroke> between_;
  std::uint32_t seedsUsed_ = 0;
  std::map<std::uint32_t, std::uint32_t> seeds_;
  std::map<std::uint32_t, std::map<std::uint8_t, std::uint64_t>> checks_;
  std::map<std::uint32_t, std::uint8_t> verdicts_;
  int wrongShot_ = 0;
  int killAfterKeys_ = 0;
  int stopAfterKeys_ = 0;
  bool choosing_ = false;
  bool waitingChosen_ = false;
  std::deque<std::pair<std::uint64_t, std::uint8_t>> seatChanges_;  // (read, machine) from the host
  static constexpr SeatKind TakeOverLevel = SeatKind::Gunner;
  bool trace_ = Env("BRUNOK_NET_TRACE") != nullptr;
  // BRUNOK_NET_TRACE=moments (bench/net_latency.sh): every read's end, every key typed here and
  // every key taken from the stream, every shot's end, in microseconds of the steady clock, which
  // all processes on one machine share.
  bool moments_ = trace_ && std::strcmp(Env("BRUNOK_NET_TRACE"), "moments") == 0;
  void Moment(const char* what, std::uint64_t n, int code) const {
    if (!moments_) return;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    std::fprintf(stderr, "net-at %lld %s %llu %d\n", static_cast<long long>(us), what,
                 static_cast<unsigned long long>(n), code);
  }
  std::uint64_t waitStart_ = 0;
  bool waitShown_ = false;
  int waitX1_ = 0, waitX2_ = 0;
  std::vector<std::uint8_t> saved_;
  bool typing_ = false;  // this machine types the read now under way
  CatchUpHost* catchUpHost_ = nullptr;
  std::vector<Message> log_;  // the host: the stream so far
  std::vector<Newcomer> newcomers_;
  std::map<std::uint32_t, std::uint64_t> hostHashes_;  // the host's checksum of every shot decided
  std::uint32_t decided_ = 0;
};

// ---- Pacing between reads ----
// A window's game spends real time between reads (an explosion, a comment's pause, a key script's
// wait): the network is looked after there too, so the last mark before such a stretch and keys
// held back by the key pacing go out on time instead of at the next read, and a watcher's flight
// does not freeze for the length of the author's explosion. The headless host's time is virtual:
// it is left alone.
class PumpingHost final : public Host {
 public:
  explicit PumpingHost(std::unique_ptr<Host> inner) : inner_(std::move(inner)) {}
  int OpenScreen(int width, int height) override { return inner_->OpenScreen(width, height); }
  void ResizeScreen(int width, int height) override { inner_->ResizeScreen(width, height); }
  void CloseScreen() override { inner_->CloseScreen(); }
  void Poll() override {
    inner_->Poll();
    Pump();
  }
  void WaitEvent(std::uint32_t untilMs) override {
    for (;;) {
      const std::uint32_t slice = inner_->Now() + SliceMs;
      const bool sliced = untilMs == UINT32_MAX || static_cast<std::int32_t>(untilMs - slice) > 0;
      inner_->WaitEvent(sliced ? slice : untilMs);
      Pump();
      if (!sliced || static_cast<std::int32_t>(inner_->Now() - slice) < 0)
        return;  // due, or an event
    }
  }
  std::uint32_t Now() override { return inner_->Now(); }
  void SleepUntil(std::uint32_t ms) override {
    while (static_cast<std::int32_t>(ms - inner_->Now()) > 0) {
      const std::uint32_t slice = inner_->Now() + SliceMs;
      inner_->SleepUntil(static_cast<std::int32_t>(ms - slice) > 0 ? slice : ms);
      Pump();
    }
  }
  void Tone(std::uint32_t atMs, int hz) override { inner_->Tone(atMs, hz); }
  bool Headless() const override { return inner_->Headless(); }

 private:
  static constexpr std::uint32_t SliceMs = 10;
  static void Pump() {
    SharedMatch& match = SharedMatch::Instance();
    if (match.active) match.Pump(false);
  }
  std::unique_ptr<Host> inner_;
};

void PumpWhileBusy() {
  if (CurrentHost().Headless()) return;
  SetHost(std::make_unique<PumpingHost>(TakeHost()));
}

std::string Hex(std::uint64_t v) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

Message OurHello(const std::string& name) {
  Message h;
  h.type = Type::Hello;
  h.version = ProtocolVersion;
  h.dataHash = DataHash();
  h.buildId = BuildId();
  h.name = name;
  return h;
}

std::string Describe(const Message& hello) {
  return "build " + hello.buildId + ", data " + Hex(hello.dataHash);
}

// A line of the lobby as the host tells the joiners: machine k, or NoMachine for one it refused.
Message LobbyLine(std::uint8_t machine, const std::string& name, int rttMs, bool agrees) {
  Message l;
  l.type = Type::Lobby;
  l.machine = machine;
  l.rttMs = static_cast<std::uint16_t>(std::clamp(rttMs, 0, 65535));
  l.agrees = agrees ? 1 : 0;
  l.name = name.empty() ? "Machine" : name;
  return l;
}

// How the lobby shows a line, on the host's console and the joiners' alike.
std::string LobbyText(const Message& l) {
  if (l.machine == NoMachine) return "Refused " + l.name + ": its build or data differ.";
  if (l.machine == HostMachine) return "Machine 0: " + l.name + ", the host.";
  return "Machine " + std::to_string(l.machine) + ": " + l.name + ", " + std::to_string(l.rttMs) +
         " ms, build and data agree.";
}

// A line of the lobby on the console, and among the screen's events.
void Say(const LobbyOptions& o, const std::string& line) {
  std::printf("%s\n", line.c_str());
  if (o.screen) o.screen->Event(line);
}

// Whether the person at the lobby's screen has pressed `key`.
bool LobbyKey(const LobbyOptions& o, int key, bool script) {
  return o.screen && o.screen->Pressed(key, script);
}

// ---- The lobby: host ----

bool HostLobby(const LobbyOptions& o, std::string& error) {
  SharedMatch& match = SharedMatch::Instance();
  match.hosting = true;
  match.me = HostMachine;
  match.myName = o.name;
  const int fd = Listen(o.port, error);
  if (fd < 0) return false;
  const Message ours = OurHello(o.name);
  match.machines.resize(1);
  match.machines[0].name = o.name;
  std::printf("Hosting on port %u; waiting for %d machines (this one is %s).\n", o.port, o.machines,
              o.name.c_str());
  std::fflush(stdout);
  const auto cancelled = [&] {
    ::close(fd);
    match.machines.clear();
    error = "cancelled";
    return false;
  };

  struct Joiner {
    std::unique_ptr<Connection> link;
    std::string address;
    std::uint64_t deadline = 0;  // to have said hello and answered the ping by
    Message hello;
    bool greeted = false;
    bool listed = false;
    int rttMs = 0;
    std::uint64_t pingSent = 0;
  };
  std::vector<Joiner> joiners;
  int ready = 1;
  // Every machine listed sees the lobby as the host does: the machines in the order they came,
  // each with its round-trip time, again whenever the list changes; and who was refused.
  const auto tellListed = [&](const Message& line) {
    for (Joiner& k : joiners) {
      if (k.listed && k.link->Open()) k.link->Send(line);
    }
  };
  const auto tellList = [&] {
    std::vector<std::string> shown{LobbyText(LobbyLine(HostMachine, o.name, 0, true))};
    tellListed(LobbyLine(HostMachine, o.name, 0, true));
    int number = 1;
    for (Joiner& k : joiners) {
      if (k.listed && k.link->Open()) {
        const Message line =
            LobbyLine(static_cast<std::uint8_t>(number++), k.hello.name, k.rttMs, true);
        tellListed(line);
        shown.push_back(LobbyText(line));
      }
    }
    if (o.screen) o.screen->SetMachines(shown);
  };
  tellList();
  while (ready < o.machines) {
    // At the screen the host starts once a machine has joined; its key script is read only then.
    if (LobbyKey(o, KeyEsc, false)) return cancelled();
    if (ready >= 2 && LobbyKey(o, KeyEnter, true)) break;
    std::vector<Connection*> links;
    for (Joiner& j : joiners) links.push_back(j.link.get());
    WaitForTraffic(links, fd, 100);
    // A connection that has not said who it is within a few seconds is closed; more than a few
    // such from one address, or more connections than a lobby needs, are closed at once. So
    // idle or half-sent attempts never hold the port (or this machine's open files) for long.
    const std::uint64_t now = WallMs();
    for (std::string address; true;) {
      const int c = Accept(fd, &address);
      if (c < 0) break;
      const auto from = std::count_if(joiners.begin(), joiners.end(), [&](const Joiner& k) {
        return !k.listed && k.address == address;
      });
      if (joiners.size() >= MostLobbyConnections || from >= MostUnlistedPerAddress) {
        ::close(c);
        continue;
      }
      Joiner j;
      j.link = std::make_unique<Connection>(c, Connection::Side::Accepted);
      j.address = address;
      j.deadline = now + HandshakeMs;
      joiners.push_back(std::move(j));
    }
    for (Joiner& j : joiners) {
      if (!j.link->Open()) continue;
      if (!j.listed && now > j.deadline) {
        Say(o, j.greeted ? "A joiner was dropped: " + j.hello.name + " did not answer within " +
                               std::to_string(AnswerMs / 1000) + " s."
                         : "A joiner was dropped: it did not say who it is within " +
                               std::to_string(HandshakeMs / 1000) + " s.");
        j.link->Close();
        continue;
      }
      std::deque<Message> inbox;
      const bool open = j.link->Receive(inbox);
      for (const Message& m : inbox) {
        if (!j.greeted && m.type == Type::Hello) {
          j.greeted = true;
          j.deadline = WallMs() + AnswerMs;
          j.hello = m;
          j.link->Send(ours);
          if (m.version != ProtocolVersion || !BuildsAgree(m.buildId, ours.buildId) ||
              m.dataHash != ours.dataHash) {
            Say(o,
                "Refused " + m.name + ": its " + Describe(m) + "; ours: " + Describe(ours) + ".");
            tellListed(LobbyLine(NoMachine, m.name, 0, false));
            Message r;
            r.type = Type::Refuse;
            r.reason = static_cast<std::uint8_t>(RefuseReason::Build);
            j.link->Send(r);
            j.link->Drain(1000);
            j.link->Close();
            break;
          }
          Message p;
          p.type = Type::Ping;
          p.token = static_cast<std::uint32_t>(WallMs());
          j.link->Send(p);
        } else if (j.greeted && m.type == Type::Pong && !j.listed) {
          j.listed = true;
          j.rttMs = static_cast<int>(static_cast<std::uint32_t>(WallMs()) - m.token);
          std::printf("%s\n", LobbyText(LobbyLine(static_cast<std::uint8_t>(ready), j.hello.name,
                                                  j.rttMs, true))
                                  .c_str());
          ++ready;
          tellList();
        } else if (m.type == Type::Ping) {
          Message p;
          p.type = Type::Pong;
          p.token = m.token;
          j.link->Send(p);
        } else if (!j.greeted) {
          j.link->Close();  // a stranger that does not say hello first
        }
      }
      if (!open && j.listed) {
        Say(o, j.hello.name + " left the lobby.");
        j.listed = false;
        --ready;
        tellList();
      } else if (!open && !j.link->Error().empty()) {
        Say(o, "A joiner was dropped: " + j.link->Error() + ".");
      }
      if (!open) j.link->Close();
      if (j.link->Open()) j.link->Flush();
    }
    std::erase_if(joiners, [](const Joiner& j) { return !j.link->Open(); });
    std::fflush(stdout);
  }
  // The port stays open during the match, for machines that come back with their seat token.
  match.listenFd = fd;

  // The machines in the order they joined, and the seats bound to them.
  for (Joiner& j : joiners) {
    if (!j.listed || !j.link->Open()) continue;
    Machine m;
    m.name = j.hello.name;
    m.rttMs = j.rttMs;
    m.link = std::move(j.link);
    match.machines.push_back(std::move(m));
  }
  match.machineCount = static_cast<int>(match.machines.size());
  std::vector<int> wanted;
  std::stringstream list(o.seats);
  for (std::string item; std::getline(list, item, ',');) {
    wanted.push_back(item == "c" || item == "C" ? ComputerSeat : std::atoi(item.c_str()));
  }
  for (int s = 0; s < MaxSeats; ++s) {
    // Seats the list leaves out are the host's; without a list they go round the machines.
    int m = s < static_cast<int>(wanted.size()) ? wanted[static_cast<std::size_t>(s)]
            : wanted.empty()                    ? s % match.machineCount
                                                : HostMachine;
    if (m != ComputerSeat && (m < 0 || m >= match.machineCount)) m = 0;
    match.seats[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(m);
  }
  // The host's own settings, as brunok.cfg holds them.
  std::string cfg;
  ReadSmallFile("brunok.cfg", cfg);
  Int resolution = Resolution;
  ParseSettingsText(cfg, resolution);
  if (Resolution == 0) Resolution = resolution;
  CaptureSettings(match.settings);
  match.settings[ResolutionSetting] = static_cast<std::int16_t>(Resolution);
  match.started = static_cast<std::uint64_t>(std::time(nullptr));
  // The match's luck. A headless host runs on a virtual clock (BRUNOK_SEED) so that every run
  // is the same match; mixing in the wall clock there would make one in so many runs another
  // match, in which a tank the key scripts count on is destroyed.
  match.seedBase =
      CurrentHost().Headless() ? CurrentHost().Now() : CurrentHost().Now() ^ (match.started << 20);

  match.startSeats = match.seats;
  std::random_device random;
  for (std::size_t i = 1; i < match.machines.size(); ++i) {
    Connection& link = *match.machines[i].link;
    // Each joiner's token is drawn here and sent to it alone.
    std::uint64_t token = 0;
    while (token == 0) token = (std::uint64_t{random()} << 32) ^ random();
    match.machines[i].token = token;
    for (std::size_t k = 0; k < match.machines.size(); ++k) {
      const Machine& machine = match.machines[k];
      link.Send(
          LobbyLine(static_cast<std::uint8_t>(k), machine.name, k == 0 ? 0 : machine.rttMs, true));
    }
    Message t;
    t.type = Type::Token;
    t.seatToken = token;
    link.Send(t);
    link.Send(match.StartFor(static_cast<std::uint8_t>(i), match.seats));
    link.Flush();
  }
  std::printf("The match starts with %d machines.\n", match.machineCount);
  std::fflush(stdout);
  return true;
}

// ---- The lobby: joiner ----

// The seat token: BRUNOK_NET_TOKEN (16 hex digits) or the one this game folder was given last.
std::uint64_t SavedToken() {
  std::string text;
  if (const char* t = Env("BRUNOK_NET_TOKEN")) {
    text = t;
  } else {
    ReadSmallFile(TokenFile, text);
    text = text.substr(0, text.find('\n'));
  }
  if (text.empty() || text.size() > 16) return 0;
  char* end = nullptr;
  const std::uint64_t v = std::strtoull(text.c_str(), &end, 16);
  return end && *end == '\0' ? v : 0;
}

// Only this machine may read it. A token that cannot be kept is said, and the match goes on: it
// is only needed to come back.
void SaveToken(std::uint64_t token) {
  SafeWrite how;
  how.newMode = 0600;
  std::string reason;
  if (!WriteFileSafely(TokenFile, Hex(token) + "\n", reason, how)) {
    std::fprintf(stderr, "I/O error: %s: %s\n", TokenFile, reason.c_str());
    std::fflush(stderr);
  }
}

enum class JoinOutcome { Joined, Failed, ClosedUnlisted };

JoinOutcome TryJoin(const LobbyOptions& o, std::string& error) {
  SharedMatch& match = SharedMatch::Instance();
  std::unique_ptr<Connection> link;
  if (!o.room.empty()) {
    link = EnterRoom(o, error);
  } else if (const int fd = ConnectTo(o.address, o.port, error); fd >= 0) {
    link = std::make_unique<Connection>(fd);
  }
  if (!link) return JoinOutcome::Failed;
  const Message ours = OurHello(o.name);
  match.myName = o.name;
  link->Send(ours);
  // A machine that played this match before comes back with its seat token; a host still in its
  // lobby takes no notice of it.
  const std::uint64_t token = SavedToken();
  if (token != 0) {
    Message r;
    r.type = Type::Rejoin;
    r.seatToken = token;
    link->Send(r);
  }
  std::map<int, std::string> names;
  std::map<int, std::string> shown;  // the lobby's lines as last shown, by machine
  bool listed = false;               // the host tells the list only to machines it listed
  for (;;) {
    std::vector<Connection*> links{link.get()};
    WaitForTraffic(links, -1, o.screen ? 50 : 200);
    if (LobbyKey(o, KeyEsc, false)) {
      error = "cancelled";
      return JoinOutcome::Failed;
    }
    if (RoomMayBegin(o, shown.size())) link->Send(RoomBegin(o));
    std::deque<Message> inbox;
    const bool open = link->Receive(inbox) && link->Flush();
    for (auto it = inbox.begin(); it != inbox.end(); ++it) {
      const Message& m = *it;
      switch (m.type) {
        case Type::Hello:
          if (!BuildsAgree(m.buildId, ours.buildId) || m.dataHash != ours.dataHash ||
              m.version != ProtocolVersion) {
            error =
                "the host's build differs: the host's " + Describe(m) + "; ours: " + Describe(ours);
            return JoinOutcome::Failed;
          }
          Say(o, "Joined " + m.name + ": build and data agree.");
          break;
        case Type::Refuse: error = RefuseText(m.reason); return JoinOutcome::Failed;
        case Type::Token:
          match.seatToken = m.seatToken;
          SaveToken(m.seatToken);
          break;
        case Type::Resume:
          if (token == 0 || m.at == 0) break;
          match.catchUpUntil = m.at;
          std::printf("Back in the match: its stream so far comes first.\n");
          break;
        case Type::Ping: {
          Message p;
          p.type = Type::Pong;
          p.token = m.token;
          link->Send(p);
          link->Flush();
          break;
        }
        case Type::Lobby: {
          // The host tells the whole list again whenever it changes: what changed is shown.
          const std::string line = LobbyText(m);
          if (m.machine == NoMachine) {
            Say(o, line);
          } else if (shown[m.machine] != line) {
            std::printf("%s\n", line.c_str());
          }
          if (m.machine != NoMachine) {
            listed = true;
            shown[m.machine] = line;
            names[m.machine] = m.name;
            if (o.screen) {
              std::vector<std::string> lines;
              for (const auto& [k, text] : shown) lines.push_back(text);
              o.screen->SetMachines(lines);
            }
          }
          break;
        }
        case Type::Start: {
          // The screen is the host's: one this game has no mode for is the host's fault, not
          // this machine's settings file's.
          const int mode = m.settings[ResolutionSetting];
          if (mode != Mode640x480 && mode != Mode800x600 && mode != Mode1024x768 &&
              mode != Mode1280x1024) {
            error = "the host asks for unknown mode " + std::to_string(mode);
            return JoinOutcome::Failed;
          }
          match.hosting = false;
          match.me = m.machine;
          match.machineCount = m.machines;
          for (int k = 0; k < MaxSeats; ++k) match.seats[static_cast<std::size_t>(k)] = m.seats[k];
          std::memcpy(match.settings, m.settings, sizeof match.settings);
          match.started = m.started;
          match.machines.resize(m.machines);
          for (auto& [k, n] : names) {
            if (k < m.machines) match.machines[static_cast<std::size_t>(k)].name = n;
          }
          match.machines[0].link = std::move(link);
          match.early.assign(it + 1, inbox.end());  // the host may be quicker: seeds, keys
          // The screen of the host's match: the file's resolution does not overwrite it.
          Resolution = m.settings[ResolutionSetting];
          std::printf("The match starts; this is machine %d of %d.\n", m.machine, m.machines);
          std::fflush(stdout);
          return JoinOutcome::Joined;
        }
        default: break;
      }
    }
    std::fflush(stdout);
    if (!open) {
      error = "the host closed the connection: " + link->Error();
      return listed ? JoinOutcome::Failed : JoinOutcome::ClosedUnlisted;
    }
  }
}

// On a lossy line the host may give up on this machine before listing it (its hello or its
// answer to the ping came too late): it is then tried again, a few times.
bool JoinLobby(const LobbyOptions& o, std::string& error) {
  for (int attempt = 1;; ++attempt) {
    const JoinOutcome outcome = TryJoin(o, error);
    if (outcome != JoinOutcome::ClosedUnlisted || attempt == JoinAttempts) {
      return outcome == JoinOutcome::Joined;
    }
    Say(o, "The host closed the connection before listing this machine; trying again.");
  }
}

}  // namespace

bool RunLobby(const LobbyOptions& options, std::string& error) {
  if (!NameAccepted(options.name)) {
    error = "the name \"" + options.name + "\" is not one the name entry takes";
    return false;
  }
  const bool in = options.host ? HostLobby(options, error) : JoinLobby(options, error);
  // A lobby left or refused leaves no match behind: the game goes on at one keyboard.
  if (!in) SharedMatch::Instance().machines.clear();
  return in;
}

void BeginSharedPlay() {
  SharedMatch& match = SharedMatch::Instance();
  if (match.machines.empty() || match.active) return;
  const std::int16_t sound = static_cast<std::int16_t>(SoundOn);
  std::int16_t settings[SettingCount];
  std::memcpy(settings, match.settings, sizeof settings);
  settings[SoundSetting] = sound;
  ApplySettings(settings);
  match.Begin();
}

bool SharedPlay() { return SharedMatch::Instance().active; }

std::string BuildId() {
  if (const char* forced = Env("BRUNOK_BUILD_ID")) return forced;  // the tests' wrong build
  std::string id = BRUNOK_COMMIT;
#if defined(__clang__)
  id += " clang " __clang_version__;
#elif defined(__GNUC__)
  id += " gcc " __VERSION__;
#endif
#if defined(_LIBCPP_VERSION)
  id += " libc++ " + std::to_string(_LIBCPP_VERSION);
#elif defined(__GLIBCXX__)
  id += " libstdc++ " + std::to_string(__GLIBCXX__);
#endif
#if defined(__EMSCRIPTEN__)
  id += " browser";
#else
  id += " native";
#endif
  std::string clean;
  for (char c : id) clean += (c >= 32 && c <= 126) ? c : '?';
  return clean.substr(0, MaxBuildIdBytes);
}

bool BuildsAgree(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const auto first = [](const std::string& id) { return id.substr(0, id.find(' ')); };
  const auto last = [](const std::string& id) { return id.substr(id.rfind(' ') + 1); };
  if (first(a) != first(b) || first(a) == "unknown" || first(a).empty()) return false;
  return (last(a) == "native" && last(b) == "browser") ||
         (last(a) == "browser" && last(b) == "native");
}

std::uint64_t DataHash() {
  Fnv1a64 h;
  for (const char* file :
       {"wep.etx", "type.etx", "item.etx", "svga256.bgi", "Gfx/game.pal", "Gfx/menu.pal"}) {
    std::string bytes;
    ReadSmallFile(file, bytes);
    for (const char c : bytes) h.Byte(static_cast<std::uint8_t>(c));
    h.Byte(0);
  }
  return h.Value();
}

}  // namespace net
