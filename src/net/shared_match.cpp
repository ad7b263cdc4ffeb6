#include "net/shared_match.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/seats.h"
#include "net/game_folder.h"
#include "net/match_hosts.h"
#include "net/room_client.h"
#include "net/test_hooks.h"
#include "replay/replay_session.h"
#include "screen/host/host.h"
#include "screen/keyboard.h"
#include "screen/keyscript.h"
#include "screen/system.h"

namespace net {

namespace {
constexpr std::uint64_t MarkEveryMs = 20;  // marks of an author that does not wait, at most
constexpr std::uint64_t WaitingShownMs = 700;

void PumpTheMatch() {
  SharedMatch& match = SharedMatch::Instance();
  if (match.active) match.Pump(false);
}
}  // namespace

SharedMatch& SharedMatch::Instance() {
  static SharedMatch* match = [] {
    auto* m = new SharedMatch;  // lives as long as the program
    const char* trace = Env("BRUNOK_NET_TRACE");
    m->trace_ = trace != nullptr;
    m->moments_ = trace && std::strcmp(trace, "moments") == 0;
    return m;
  }();
  return *match;
}

// ---- the tap ----

void SharedMatch::ReadBegins(bool blocking) {
  ApplySeatChanges();
  SetAuthor();
  insideRead_ = true;
  if (catchUpHost_ && reads_ >= catchUpUntil) GoLive();
  TakeKeysAhead(typing_);  // not this machine's turn: they are nobody's
  if (typing_) {
    Pump(false);
  } else {
    Pump(true);  // the last marks of this machine's turn go out before it waits
    TakeStreamKeys();
  }
  inner_->ReadBegins(blocking);
}

void SharedMatch::ReadWaits() {
  inner_->ReadWaits();
  if (!typing_) return;
  Pump(true);
  // A person's key can be long in coming: the network is looked after meanwhile.
  Host& host = CurrentHost();
  if (host.Headless() || KeyScriptActive()) return;
  // A page on its even clock hands what it types to a key script, which the read itself then
  // takes from: the buffer stays empty until this wait gives the read back.
  while (!KeyWaiting() && !KeyScriptActive()) {
    Pump(true);
    host.WaitEvent(host.Now() + 30);
  }
}

void SharedMatch::ReadEnds() {
  Moment("read", reads_, author_);
  if (typing_) markPending_ = true;
  insideRead_ = false;
  inner_->ReadEnds();
  ++reads_;
}

bool SharedMatch::OutsideKeysHeld() {
  if (choosing_) return false;
  return inner_->OutsideKeysHeld() || !insideRead_ || !typing_;
}

void SharedMatch::ControlKey(Keystroke key) { inner_->ControlKey(key); }

// A window's keys come in whenever the game waits, mostly between reads (the aiming screen
// blinks its marker with Delay and looks at the keyboard in between): the keyboard keeps them
// until the next read, and they are this machine's keys when that read is its own (ReadBegins),
// as the key buffer would have kept them for that read without a network.
bool SharedMatch::KeepsKeysForNextRead() { return !insideRead_ && !inner_->OutsideKeysHeld(); }

void SharedMatch::KeyEntered(Keystroke key) {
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

std::uint32_t SharedMatch::SeedClock(std::uint32_t) {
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

void SharedMatch::Begin() {
  // Keys typed ahead of the match (at the lobby's screen, or a page's before it started) are
  // this machine's, for its next own read, as keys between reads are.
  KeepWaitingKeysAhead();
  inner_ = CurrentInputTap();
  SetInputTap(this);
  SetShotObserver(&SharedMatch::Shot);
  SetReplayStartTime(static_cast<std::int64_t>(started));
  killAfterKeys_ = TestHooks().killAfterKeys;
  stopAfterKeys_ = TestHooks().stopAfterKeys;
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
  PumpWhileBusy(&PumpTheMatch);
}

// The match so far has been run here: from now on this machine types its seats.
void SharedMatch::GoLive() {
  catchUpHost_->GoLive();
  catchUpHost_ = nullptr;
  std::fprintf(stderr, "network: caught up at read %llu; this machine types its seats again\n",
               static_cast<unsigned long long>(reads_));
  std::fflush(stderr);
}

Message SharedMatch::StartFor(std::uint8_t k,
                              const std::array<std::uint8_t, MaxSeats>& table) const {
  Message s;
  s.type = Type::Start;
  s.machine = k;
  s.machines = static_cast<std::uint8_t>(machineCount);
  for (int i = 0; i < MaxSeats; ++i) s.seats[i] = table[static_cast<std::size_t>(i)];
  std::memcpy(s.settings, settings, sizeof s.settings);
  s.started = started;
  return s;
}

void SharedMatch::Pump(bool forceMark) {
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

// ---- the stream ----

std::uint8_t SharedMatch::Author() const {
  const int seat = ReadingSeat();
  if (seat < 1 || seat > MaxSeats) return HostMachine;
  const std::uint8_t m = seats[static_cast<std::size_t>(seat - 1)];
  return m == ComputerSeat ? HostMachine : m;
}

// Whose read this is, and whether this machine types it: a machine come back types its seats
// again only from where it left off; up to there it takes its old keys from the stream.
void SharedMatch::SetAuthor() {
  author_ = Author();
  typing_ = author_ == me && reads_ >= catchUpUntil;
}

std::uint32_t SharedMatch::SeedValue(std::uint32_t index) const {
  return SeedMix(seedBase * 0x10001ull + index);
}

void SharedMatch::SendSeed(std::uint32_t index) {
  Message m;
  m.type = Type::Seed;
  m.index = index;
  m.seed = SeedValue(index);
  Stream(m, NoMachine);
}

// "Nothing more up to the last read": what the watchers wait for.
void SharedMatch::QueueMark() {
  Message m;
  m.type = Type::Mark;
  m.machine = me;
  m.at = reads_ - 1;
  Queue(m);
  markPending_ = false;
}

// Keys and marks of this machine's turn: to the host, or from the host to every joiner.
void SharedMatch::Queue(const Message& m) {
  if (m.type == Type::Mark && !outbox_.empty() && outbox_.back().type == Type::Mark) {
    outbox_.back().at = m.at;
    return;
  }
  outbox_.push_back(m);
}

void SharedMatch::SendQueued() {
  while (!outbox_.empty()) {
    // The links keep the keys' pace.
    Stream(outbox_.front(), NoMachine);
    outbox_.pop_front();
  }
}

void SharedMatch::Broadcast(const Message& m, std::uint8_t except) {
  for (std::size_t i = 0; i < machines.size(); ++i) {
    Machine& peer = machines[i];
    if (i == except || !peer.link || peer.gone) continue;
    peer.link->Send(m);
    peer.link->Flush();
  }
}

// The match's stream (keys, marks, seeds, seat changes): the host keeps all of it for a machine
// that comes back, and sends it on to the machines that have what came before.
void SharedMatch::Stream(const Message& m, std::uint8_t except) {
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

void SharedMatch::Service(std::uint64_t now) {
  if (hosting && listenFd >= 0) ServiceNewcomers(now);
  for (std::size_t i = 0; i < machines.size(); ++i) {
    if (machines[i].link && !machines[i].gone) ServicePeer(static_cast<std::uint8_t>(i), now);
  }
}

// What is due to machine k and what it sent; it is dropped when it closed, failed, sent what
// has no place in a match, or fell silent.
void SharedMatch::ServicePeer(std::uint8_t k, std::uint64_t now) {
  Machine& peer = machines[k];
  if (peer.catchingUp) SendHistory(k, now);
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
    // What came after the message that dropped it is void with the drop: a key there, for a
    // read it never marked, would be kept and entered again when it comes back.
    if (peer.gone) return;
    if (trace_) {
      std::fprintf(stderr, "net %llu read %llu: from %u type %d at %llu\n",
                   static_cast<unsigned long long>(WallMs()),
                   static_cast<unsigned long long>(reads_), static_cast<unsigned>(k),
                   static_cast<int>(m.type), static_cast<unsigned long long>(m.at));
    }
    if (!Handle(k, m)) {
      Drop(k, "it sent a message that does not belong in a match");
      break;
    }
  }
  if (peer.gone) return;
  if (!open) {
    Drop(k, peer.link->Error());
  } else if (now > peer.link->LastHeardMs() + SilentMs) {
    Drop(k, "nothing was heard from it for 10 s");
  }
}

bool SharedMatch::Handle(std::uint8_t from, const Message& m) {
  switch (m.type) {
    case Type::Key:
    case Type::Mark: return HandleKeyOrMark(from, m);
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
    case Type::Check: return HandleCheck(from, m);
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
    case Type::Computer: return HandleFromHost(m);
    default: return false;
  }
}

bool SharedMatch::HandleKeyOrMark(std::uint8_t from, const Message& m) {
  // A joiner speaks for itself; the host passes on what the joiners said.
  if (hosting && m.machine != from) return false;
  if (m.machine >= machines.size()) return false;
  if (m.machine == me) return HandleOwnKeyOrMark(m);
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

// Only a machine come back hears of its own keys: the old ones, up to where it types again; a
// mark past that point says no more than that point.
bool SharedMatch::HandleOwnKeyOrMark(const Message& m) {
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

// What only the host tells a joiner of: a machine that dropped, the computer taking its seats.
bool SharedMatch::HandleFromHost(const Message& m) {
  if (hosting || m.machine == me || m.machine == HostMachine || m.machine >= machines.size()) {
    return false;
  }
  if (m.type == Type::Computer) {
    seatChanges_.emplace_back(m.at, m.machine);
    return true;
  }
  machines[m.machine].gone = true;
  ForgetUnmarkedKeys(m.machine, m.at);
  std::fprintf(stderr, "network: %s has dropped at read %llu; the host chooses\n",
               NameOf(m.machine).c_str(), static_cast<unsigned long long>(m.at));
  return true;
}

// A read that another machine types: its keys at this read go into the buffer as they were
// entered there; keys of machines whose turn it is not are left out.
void SharedMatch::TakeStreamKeys() {
  WaitForAuthor();
  if (typing_) return;  // the computer here has just taken the seat over
  WaitDone();
  InjectAuthorKeys();
}

// Until the author has marked this read, or the computer here has taken its seat over.
void SharedMatch::WaitForAuthor() {
  for (;;) {
    ApplySeatChanges();
    SetAuthor();
    if (typing_) return;
    Machine& author = machines[author_];
    if (author.done > reads_) return;
    if (!hosting && machines[HostMachine].gone) Halt("the host has left; the match ends", 1);
    if ((hosting || me == HostMachine) && author.gone) {  // a room's maker answers too
      ChooseAfterDrop(author_);
      continue;
    }
    WaitForPeers(CalledOf(author_));
  }
}

void SharedMatch::InjectAuthorKeys() {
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

// Waits a little for the peers, showing who is awaited once it takes a moment.
void SharedMatch::WaitForPeers(const std::string& whom) {
  if (waitStart_ == 0) waitStart_ = WallMs();
  SendQueued();
  WaitForTraffic(Links(), -1, 10);
  Pump(true);
  CurrentHost().Poll();
  if (!waitShown_ && WallMs() - waitStart_ >= WaitingShownMs) ShowWaiting(whom);
}

void SharedMatch::WaitDone() {
  waitStart_ = 0;
  if (waitShown_) HideWaiting();
}

void SharedMatch::ShowWaiting(const std::string& whom) {
  ShowWaitingText("Waiting for " + whom + "...");
}

void SharedMatch::ShowWaitingText(const std::string& text) {
  waitShown_ = true;
  std::fprintf(stderr, "network: %s\n", text.c_str());
  std::fflush(stderr);
  waitingBox_.Show(text);
}

void SharedMatch::HideWaiting() {
  waitShown_ = false;
  waitingBox_.Hide();
}

[[noreturn]] void SharedMatch::Halt(const std::string& why, int code) {
  active = false;
  std::fprintf(stderr, "network: %s\n", why.c_str());
  std::fflush(stderr);
  EndProgram(code);
}

void SharedMatch::Moment(const char* what, std::uint64_t n, int code) const {
  if (!moments_) return;
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  std::fprintf(stderr, "net-at %lld %s %llu %d\n", static_cast<long long>(us), what,
               static_cast<unsigned long long>(n), code);
}

}  // namespace net
