// The other machines as the match runs: one that drops, the host's choice at its next read, one
// that comes back with its seat token and is sent the match so far, and the last words.
#include <cstdio>

#include "base/game_state.h"
#include "net/build_identity.h"
#include "net/lobby.h"
#include "net/shared_match.h"
#include "replay/replay_session.h"
#include "screen/host/host.h"
#include "screen/keyboard.h"
#include "screen/keyscript.h"

namespace net {

namespace {
constexpr std::uint64_t HistoryEveryMs = 10;
constexpr std::uint64_t GreetingMs = 5000;  // a newcomer during the match has this long to say who
constexpr std::size_t MostNewcomers = 4;
}  // namespace

std::string SharedMatch::NameOf(std::uint8_t m) const {
  const std::string n = m < machines.size() ? machines[m].name : std::string();
  return "machine " + std::to_string(m) + (n.empty() ? "" : " (" + n + ")");
}

// The name the waiting box gives machine m: its own, or its number.
std::string SharedMatch::CalledOf(std::uint8_t m) const {
  return machines[m].name.empty() ? NameOf(m) : machines[m].name;
}

// Whether a seat of the match (1 ... Players) is typed at machine m; the host types everywhere
// outside the players' screens.
bool SharedMatch::HoldsSeats(std::uint8_t m) const {
  if (m == HostMachine) return true;
  const int players = Players < MaxSeats ? static_cast<int>(Players) : MaxSeats;
  for (int s = 0; s < players; ++s) {
    if (seats[static_cast<std::size_t>(s)] == m) return true;
  }
  return false;
}

std::vector<Connection*> SharedMatch::Links() {
  std::vector<Connection*> links;
  for (Machine& m : machines) links.push_back(m.gone ? nullptr : m.link.get());
  return links;
}

void SharedMatch::Drop(std::uint8_t m, const std::string& why) {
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
void SharedMatch::ForgetUnmarkedKeys(std::uint8_t m, std::uint64_t from) {
  auto& keys = machines[m].keys;
  while (!keys.empty() && keys.back().first >= from) keys.pop_back();
  if (!hosting) return;
  for (Message& e : log_) {
    if (e.type == Type::Key && e.machine == m && e.at >= from) e.type = Type::Ping;  // void
  }
}

// ---- machines coming back during the match ----

void SharedMatch::ServiceNewcomers(std::uint64_t now) {
  for (int c; (c = Accept(listenFd)) >= 0;) {
    if (newcomers_.size() >= MostNewcomers) {
      CloseSocket(c);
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
      open = Greet(n, m, now);
    }
    if (open && n.link && n.link->Open() && now > n.deadline)
      open = Refuse(n, RefuseReason::Started);
    if (!open && n.link) n.link->Close();
    if (n.link && n.link->Open()) n.link->Flush();
  }
  std::erase_if(newcomers_, [](const Newcomer& n) { return !n.link || !n.link->Open(); });
}

// A newcomer's message: its hello, then its seat token. False once it is turned away or has
// been welcomed back (its link is then the machine's).
bool SharedMatch::Greet(Newcomer& n, const Message& m, std::uint64_t now) {
  if (!n.greeted && m.type == Type::Hello) {
    n.greeted = true;
    const Message ours = OurHello(myName);
    n.link->Send(ours);
    if (!HelloAgrees(m, ours)) {
      std::fprintf(stderr, "network: refused %s: its build differs\n", m.name.c_str());
      return Refuse(n, RefuseReason::Build);
    }
    // A machine with a token sends it right after its hello, so before this ping's answer.
    Message p;
    p.type = Type::Ping;
    p.token = static_cast<std::uint32_t>(now);
    n.link->Send(p);
    return true;
  }
  if (n.greeted && m.type == Type::Rejoin) {
    const int k = MachineOfToken(m.seatToken);
    if (k >= 0) {
      Welcome(static_cast<std::uint8_t>(k), std::move(n.link));
      return false;
    }
  } else if (m.type == Type::Ping) {
    return true;
  }
  std::fprintf(stderr, "network: refused a machine without a seat token of this match\n");
  return Refuse(n, RefuseReason::Started);
}

bool SharedMatch::Refuse(Newcomer& n, RefuseReason why) {
  Message r;
  r.type = Type::Refuse;
  r.reason = static_cast<std::uint8_t>(why);
  n.link->Send(r);
  n.link->Drain(500);
  return false;
}

// The machine that holds this token and may come back: it has dropped, and its seats are
// not the computer's now. -1 for none.
int SharedMatch::MachineOfToken(std::uint64_t token) const {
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
void SharedMatch::Welcome(std::uint8_t k, std::unique_ptr<Connection> link) {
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

// A machine coming back is sent the stream so far, a frame every 10 ms (its flood guard takes
// 200 a second), then what is new as every other machine is.
void SharedMatch::SendHistory(std::uint8_t k, std::uint64_t now) {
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

// ---- the host's choice after a drop ----

// The host's computer player types the seats of machine m from read `at` on; every machine
// makes the change at that read, and the replay keeps it there.
void SharedMatch::ComputerTakes(std::uint8_t m, std::uint64_t at) {
  for (int s = 0; s < MaxSeats; ++s) {
    if (seats[static_cast<std::size_t>(s)] != m) continue;
    seats[static_cast<std::size_t>(s)] = ComputerSeat;
    if (SeatTable[s + 1] == SeatKind::Human) SeatTable[s + 1] = TakeOverLevel;
    ReplaySeatTaken(s + 1, static_cast<int>(SeatTable[s + 1]));
  }
  std::fprintf(stderr, "network: the computer plays %s's seats from read %llu\n", NameOf(m).c_str(),
               static_cast<unsigned long long>(at));
  std::fflush(stderr);
}

void SharedMatch::ApplySeatChanges() {
  while (!seatChanges_.empty() && seatChanges_.front().first <= reads_) {
    ComputerTakes(seatChanges_.front().second, reads_);
    seatChanges_.pop_front();
  }
}

// The host has come to a read that a machine which dropped should type. It asks its own
// keyboard: W waits on, C lets the computer take that machine's seats, E ends the match.
void SharedMatch::ChooseAfterDrop(std::uint8_t m) {
  WaitDone();
  waitingChosen_ = false;
  ShowWaitingText(CalledOf(m) + " has dropped: W wait, C computer, E end");
  Host& host = CurrentHost();
  // The answer is read through the key buffer, which may still hold the match's keys (the
  // scan code of an extended key the dropped machine typed last): they are put back after it,
  // or this machine would read one key fewer than the others.
  const std::vector<Keystroke> held = WaitingKeystrokes();
  ClearKeyboard();
  // While the host asks, every key of this machine is the answer's, whenever it comes: a
  // window's keys come in while it waits for the network below, not only at the poll.
  choosing_ = true;
  for (;;) {
    Pump(true);
    if (!machines[m].gone) {  // it came back with its token
      HideWaiting();
      GiveBack(held);
      return;
    }
    host.Poll();
    const std::uint32_t until = PumpKeyScript();
    const std::vector<Keystroke> keys = WaitingKeystrokes();
    ClearKeyboard();
    if (AnswerAfterDrop(m, keys, held)) return;
    WaitAfterDrop(until);
  }
}

// The keys typed at the prompt: true once the computer has taken the seats over.
bool SharedMatch::AnswerAfterDrop(std::uint8_t m, const std::vector<Keystroke>& keys,
                                  const std::vector<Keystroke>& held) {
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
      GiveBack(held);
      Message t;
      t.type = Type::Computer;
      t.machine = m;
      t.at = reads_;
      Stream(t, NoMachine);
      ComputerTakes(m, reads_);
      return true;
    }
    if (c == 'w' && !waitingChosen_) {
      waitingChosen_ = true;
      std::fprintf(stderr, "network: the host waits for %s (C or E still end the wait)\n",
                   NameOf(m).c_str());
      HideWaiting();
      ShowWaiting(CalledOf(m) + " (C computer, E end)");
    }
  }
  return false;
}

// The match's keys the prompt took aside go back into the buffer, neither recorded nor sent a
// second time; then the host's keys are the match's again.
void SharedMatch::GiveBack(const std::vector<Keystroke>& held) {
  ClearKeyboard();
  choosing_ = true;
  for (const Keystroke& k : held) InsertKeystroke(k);
  choosing_ = false;
}

// A headless host's clock moves on to the script's next key, but not while it waits for the
// machine to come back: that takes the time it takes.
void SharedMatch::WaitAfterDrop(std::uint32_t until) {
  Host& host = CurrentHost();
  if (host.Headless() && until != 0 && !waitingChosen_) {
    host.SleepUntil(until);
    return;
  }
  WaitForTraffic(Links(), -1, 20);
  if (!host.Headless()) host.WaitEvent(host.Now() + 10);
}

// ---- the last words ----

// What is queued goes out, and the peers learn that this machine is leaving.
void SharedMatch::Leave() {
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
    if (peer.link && !peer.gone) peer.link->ShutdownWrite();
  }
  LingerUntilClosed(Links(), 3000);
}

}  // namespace net
