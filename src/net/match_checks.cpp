// The checksums after every shot: every machine sends its own to the host, and the host's
// stream is the match, so a joiner whose checksum differs is the one that leaves it.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "net/shared_match.h"
#include "net/test_hooks.h"
#include "replay/replay_file.h"
#include "replay/replay_session.h"
#include "screen/keyscript.h"
#include "screen/safe_file.h"

namespace net {

namespace {
constexpr std::uint64_t ChecksumMs =
    10000;  // a machine's checksum comes this long after the host's
}

void SharedMatch::Shot(int shot, std::uint64_t hash) {
  Instance().CheckShot(static_cast<std::uint32_t>(shot), hash);
}

void SharedMatch::CheckShot(std::uint32_t shot, std::uint64_t hash) {
  const int wrongShot = TestHooks().wrongShot;
  if (wrongShot > 0 && shot == static_cast<std::uint32_t>(wrongShot)) hash ^= 1;  // tests only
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
  AwaitChecks(shot);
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

// Every machine's checksum, each given ChecksumMs after the host's own or after its last one (a
// machine coming back checks shot after shot as it catches up): one that sends none is dropped,
// as a silent one is, and does not hold the others.
void SharedMatch::AwaitChecks(std::uint32_t shot) {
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
}

bool SharedMatch::HandleCheck(std::uint8_t from, const Message& m) {
  if (!hosting || m.machine != from) return false;
  machines[from].checkHeard = WallMs();
  if (m.shot > decided_) {
    checks_[m.shot][from] = m.hash;
    return true;
  }
  // A machine come back checks the shots it has caught up with against the host's own.
  const auto own = hostHashes_.find(m.shot);
  Message v;
  v.type = Type::Verdict;
  v.shot = m.shot;
  v.machine = own != hostHashes_.end() && own->second == m.hash ? NoMachine : from;
  machines[from].link->Send(v);
  if (v.machine != NoMachine) LeavesAfterDiffering(from, m.shot);
  return true;
}

void SharedMatch::LeavesAfterDiffering(std::uint8_t m, std::uint32_t shot) {
  std::fprintf(stderr, "network: %s disagreed at shot %u; it leaves the match\n", NameOf(m).c_str(),
               shot);
  machines[m].link->Drain(1000);
  Drop(m, "its checksum of shot " + std::to_string(shot) + " differs from the host's");
}

// This machine's checksum differed from the host's: it keeps its state beside its replay for the
// comparison and leaves the match.
[[noreturn]] void SharedMatch::Differs(std::uint8_t m, std::uint32_t shot) {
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

}  // namespace net
