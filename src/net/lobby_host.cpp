// The host's lobby: the machines come in, say who they are and answer a ping; the list is told
// to every machine listed; then the seats are bound and every joiner is sent the match's start.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <sstream>
#include <vector>

#include "base/game_state.h"
#include "base/keys.h"
#include "data/settings_file.h"
#include "net/build_identity.h"
#include "net/game_folder.h"
#include "net/lobby.h"
#include "net/lobby_screen.h"
#include "net/shared_match.h"
#include "net/test_hooks.h"
#include "replay/replay_file.h"
#include "screen/host/host.h"

namespace net {

namespace {

// What a connection has to say who it is (its hello, or a browser's handshake first), how many
// may be on the way from one address, and in all.
constexpr std::uint64_t HandshakeMs = 5000;
// A joiner that has said who it is has this long to answer the ping that lists it: over a lossy
// line one lost segment can cost seconds of retransmission.
constexpr std::uint64_t AnswerMs = 30000;
constexpr long MostUnlistedPerAddress = 4;
constexpr std::size_t MostLobbyConnections = 24;

struct Joiner {
  std::unique_ptr<Connection> link;
  std::string address;
  std::uint64_t deadline = 0;  // to have said hello and answered the ping by
  Message hello;
  bool greeted = false;
  bool listed = false;
  int rttMs = 0;
  std::uint64_t pingSent = 0;  // listed: the last ping, that keeps it heard from
};

class HostingLobby {
 public:
  HostingLobby(const LobbyOptions& o, int fd) : o_(o), fd_(fd), ours_(OurHello(o.name)) {}

  // Until the machines are in, or the host starts with Enter; false when Esc leaves.
  bool Gather() {
    TellList();
    while (Ready() < o_.machines) {
      // At the screen the host starts once a machine has joined; its key script is read only then.
      if (LobbyKey(o_, KeyEsc, false)) return false;
      if (Ready() >= 2 && LobbyKey(o_, KeyEnter, true)) break;
      std::vector<Connection*> links;
      for (Joiner& j : joiners_) links.push_back(j.link.get());
      WaitForTraffic(links, fd_, 100);
      const std::uint64_t now = WallMs();
      AcceptJoiners(now);
      for (Joiner& j : joiners_) {
        if (j.link->Open()) ServiceJoiner(j, now);
      }
      std::erase_if(joiners_, [](const Joiner& j) { return !j.link->Open(); });
      std::fflush(stdout);
    }
    return true;
  }

  // The machines in the order they joined.
  void Seat(SharedMatch& match) {
    for (Joiner& j : joiners_) {
      if (!j.listed || !j.link->Open()) continue;
      Machine m;
      m.name = j.hello.name;
      m.rttMs = j.rttMs;
      m.link = std::move(j.link);
      match.machines.push_back(std::move(m));
    }
  }

 private:
  // A connection that has not said who it is within a few seconds is closed; more than a few
  // such from one address, or more connections than a lobby needs, are closed at once. So idle
  // or half-sent attempts never hold the port (or this machine's open files) for long.
  void AcceptJoiners(std::uint64_t now) {
    for (std::string address; true;) {
      const int c = Accept(fd_, &address);
      if (c < 0) break;
      const auto from = std::count_if(joiners_.begin(), joiners_.end(), [&](const Joiner& k) {
        return !k.listed && k.address == address;
      });
      if (joiners_.size() >= MostLobbyConnections || from >= MostUnlistedPerAddress) {
        CloseSocket(c);
        continue;
      }
      Joiner j;
      j.link = std::make_unique<Connection>(c, Connection::Side::Accepted);
      j.address = address;
      j.deadline = now + HandshakeMs;
      joiners_.push_back(std::move(j));
    }
  }

  // The machines in: this one and every joiner listed.
  int Ready() const {
    return 1 +
           static_cast<int>(std::count_if(joiners_.begin(), joiners_.end(), [](const Joiner& j) {
             return j.listed && j.link->Open();
           }));
  }

  void ServiceJoiner(Joiner& j, std::uint64_t now) {
    if (j.listed && now - j.pingSent >= PingMs) {
      Message p;
      p.type = Type::Ping;
      p.token = static_cast<std::uint32_t>(now);
      j.pingSent = now;
      j.link->Send(p);
    }
    if (!j.listed && now > j.deadline) {
      Say(o_, j.greeted ? "A joiner was dropped: " + j.hello.name + " did not answer within " +
                              std::to_string(AnswerMs / 1000) + " s."
                        : "A joiner was dropped: it did not say who it is within " +
                              std::to_string(HandshakeMs / 1000) + " s.");
      j.link->Close();
      return;
    }
    std::deque<Message> inbox;
    const bool open = j.link->Receive(inbox);
    for (const Message& m : inbox) {
      if (!Take(j, m)) break;
    }
    if (!open && j.listed) {
      Say(o_, j.hello.name + " left the lobby.");
    } else if (!open && !j.link->Error().empty()) {
      Say(o_, "A joiner was dropped: " + j.link->Error() + ".");
    } else if (j.listed && now > j.link->LastHeardMs() + SilentMs) {
      // Gone without a word (its machine stopped, its line cut): it would start the match a
      // machine short.
      Say(o_, "A joiner was dropped: " + j.hello.name + " was not heard from for " +
                  std::to_string(SilentMs / 1000) + " s.");
      j.link->Close();
    }
    if (!open) j.link->Close();
    if (j.link->Open()) j.link->Flush();
    // However it went (it left, its line failed on writing, it fell silent), a machine listed
    // that is gone is out of the list and does not count.
    if (j.listed && !j.link->Open()) {
      j.listed = false;
      TellList();
    }
  }

  // A joiner's message; false once it has been refused.
  bool Take(Joiner& j, const Message& m) {
    if (!j.greeted && m.type == Type::Hello) return Greet(j, m);
    if (j.greeted && m.type == Type::Pong && !j.listed) {
      const int number = Ready();
      j.listed = true;
      j.pingSent = WallMs();
      j.rttMs = static_cast<int>(static_cast<std::uint32_t>(WallMs()) - m.token);
      std::printf("%s\n", LobbyText(LobbyLine(static_cast<std::uint8_t>(number), j.hello.name,
                                              j.rttMs, true))
                              .c_str());
      TellList();
    } else if (m.type == Type::Ping) {
      Message p;
      p.type = Type::Pong;
      p.token = m.token;
      j.link->Send(p);
    } else if (!j.greeted) {
      j.link->Close();  // a stranger that does not say hello first
    }
    return true;
  }

  bool Greet(Joiner& j, const Message& m) {
    j.greeted = true;
    j.deadline = WallMs() + AnswerMs;
    j.hello = m;
    j.link->Send(ours_);
    if (!HelloAgrees(m, ours_)) {
      Say(o_, "Refused " + m.name + ": its " + Describe(m) + "; ours: " + Describe(ours_) + ".");
      TellListed(LobbyLine(NoMachine, m.name, 0, false));
      Message r;
      r.type = Type::Refuse;
      r.reason = static_cast<std::uint8_t>(RefuseReason::Build);
      j.link->Send(r);
      j.link->Drain(1000);
      j.link->Close();
      return false;
    }
    Message p;
    p.type = Type::Ping;
    p.token = static_cast<std::uint32_t>(WallMs());
    j.link->Send(p);
    return true;
  }

  // Every machine listed sees the lobby as the host does: the machines in the order they came,
  // each with its round-trip time, again whenever the list changes; and who was refused.
  void TellListed(const Message& line) {
    for (Joiner& k : joiners_) {
      if (k.listed && k.link->Open()) k.link->Send(line);
    }
  }

  void TellList() {
    std::vector<std::string> shown{LobbyText(LobbyLine(HostMachine, o_.name, 0, true))};
    TellListed(LobbyLine(HostMachine, o_.name, 0, true));
    int number = 1;
    for (Joiner& k : joiners_) {
      if (k.listed && k.link->Open()) {
        const Message line =
            LobbyLine(static_cast<std::uint8_t>(number++), k.hello.name, k.rttMs, true);
        TellListed(line);
        shown.push_back(LobbyText(line));
      }
    }
    if (o_.screen) o_.screen->SetMachines(shown);
  }

  const LobbyOptions& o_;
  int fd_;
  Message ours_;
  std::vector<Joiner> joiners_;
};

// The seats bound to the machines: "0,1,c" names the machine of seat 1, 2, ... (c the host's
// computer); seats the list leaves out are the host's; without a list they go round the machines.
void BindSeats(SharedMatch& match, const std::string& seatList) {
  std::vector<int> wanted;
  std::stringstream list(seatList);
  for (std::string item; std::getline(list, item, ',');) {
    wanted.push_back(item == "c" || item == "C" ? ComputerSeat : std::atoi(item.c_str()));
  }
  for (int s = 0; s < MaxSeats; ++s) {
    int m = s < static_cast<int>(wanted.size()) ? wanted[static_cast<std::size_t>(s)]
            : wanted.empty()                    ? s % match.machineCount
                                                : HostMachine;
    if (m != ComputerSeat && (m < 0 || m >= match.machineCount)) m = 0;
    match.seats[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(m);
  }
}

// The host's own settings, as brunok.cfg holds them, the session's start and the match's luck.
void SetTheMatch(SharedMatch& match) {
  std::string cfg;
  ReadSmallFile("brunok.cfg", cfg);
  Int resolution = Resolution;
  ParseSettingsText(cfg, resolution);
  if (Resolution == 0) Resolution = resolution;
  CaptureSettings(match.settings);
  match.settings[SettingIndex(Resolution)] = static_cast<std::int16_t>(Resolution);
  match.started = static_cast<std::uint64_t>(std::time(nullptr));
  // A headless host runs on a virtual clock (BRUNOK_SEED) so that every run is the same match;
  // mixing in the wall clock there would make one in so many runs another match, in which a
  // tank the key scripts count on is destroyed.
  match.seedBase =
      CurrentHost().Headless() ? CurrentHost().Now() : CurrentHost().Now() ^ (match.started << 20);
  if (TestHooks().fixedLuck) match.seedBase = TestHooks().luck;
  match.startSeats = match.seats;
}

// Every joiner is sent the list, its own seat token (drawn here, for it alone) and the start.
void SendStarts(SharedMatch& match) {
  std::random_device random;
  for (std::size_t i = 1; i < match.machines.size(); ++i) {
    Connection& link = *match.machines[i].link;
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
}

}  // namespace

bool HostLobby(const LobbyOptions& o, std::string& error) {
  SharedMatch& match = SharedMatch::Instance();
  match.hosting = true;
  match.me = HostMachine;
  match.myName = o.name;
  const int fd = Listen(o.port, error);
  if (fd < 0) return false;
  match.machines.resize(1);
  match.machines[0].name = o.name;
  std::printf("Hosting on port %u; waiting for %d machines (this one is %s).\n", o.port, o.machines,
              o.name.c_str());
  std::fflush(stdout);
  HostingLobby lobby(o, fd);
  if (!lobby.Gather()) {
    CloseSocket(fd);
    match.machines.clear();
    error = "cancelled";
    return false;
  }
  // The port stays open during the match, for machines that come back with their seat token.
  match.listenFd = fd;
  lobby.Seat(match);
  match.machineCount = static_cast<int>(match.machines.size());
  BindSeats(match, o.seats);
  SetTheMatch(match);
  SendStarts(match);
  std::printf("The match starts with %d machines.\n", match.machineCount);
  std::fflush(stdout);
  return true;
}

}  // namespace net
