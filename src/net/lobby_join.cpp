// A joiner's lobby: it says who it is (and gives its seat token when it played this match
// before), compares the host's build with its own, shows the list as the host tells it, and
// takes the host's settings and its machine number at the start.
#include <cstdio>
#include <cstring>
#include <map>

#include "base/game_state.h"
#include "base/keys.h"
#include "net/build_identity.h"
#include "net/game_folder.h"
#include "net/lobby.h"
#include "net/lobby_screen.h"
#include "net/room_client.h"
#include "net/shared_match.h"

namespace net {

namespace {

// How often a joiner the host closed before listing it (a hello or answer that came too late)
// tries again.
constexpr int JoinAttempts = 3;

enum class JoinOutcome { Joined, Failed, ClosedUnlisted, Waiting };

class Joining {
 public:
  Joining(const LobbyOptions& o, std::unique_ptr<Connection> link)
      : o_(o), link_(std::move(link)), ours_(OurHello(o.name)) {}

  JoinOutcome Run(std::string& error) {
    SharedMatch::Instance().myName = o_.name;
    link_->Send(ours_);
    // A machine that played this match before comes back with its seat token; a host still in
    // its lobby takes no notice of it.
    token_ = SavedToken();
    if (token_ != 0) {
      Message r;
      r.type = Type::Rejoin;
      r.seatToken = token_;
      link_->Send(r);
    }
    for (;;) {
      std::vector<Connection*> links{link_.get()};
      WaitForTraffic(links, -1, o_.screen ? 50 : 200);
      if (LobbyKey(o_, KeyEsc, false)) {
        error = "cancelled";
        return JoinOutcome::Failed;
      }
      if (RoomMayBegin(o_, shown_.size())) link_->Send(RoomBegin(o_));
      std::deque<Message> inbox;
      const bool open = link_->Receive(inbox) && link_->Flush();
      for (auto it = inbox.begin(); it != inbox.end(); ++it) {
        const JoinOutcome outcome = Take(*it, error);
        if (outcome == JoinOutcome::Joined) {
          SharedMatch::Instance().early.assign(it + 1, inbox.end());  // seeds, keys
        }
        if (outcome != JoinOutcome::Waiting) return outcome;
      }
      std::fflush(stdout);
      if (!open) {
        error = "the host closed the connection: " + link_->Error();
        return listed_ ? JoinOutcome::Failed : JoinOutcome::ClosedUnlisted;
      }
    }
  }

 private:
  JoinOutcome Take(const Message& m, std::string& error) {
    switch (m.type) {
      case Type::Hello:
        if (!HelloAgrees(m, ours_)) {
          error =
              "the host's build differs: the host's " + Describe(m) + "; ours: " + Describe(ours_);
          return JoinOutcome::Failed;
        }
        Say(o_, "Joined " + m.name + ": build and data agree.");
        break;
      case Type::Refuse: error = RefuseText(m.reason); return JoinOutcome::Failed;
      case Type::Token:
        SharedMatch::Instance().seatToken = m.seatToken;
        SaveToken(m.seatToken);
        break;
      case Type::Resume:
        if (token_ == 0 || m.at == 0) break;
        SharedMatch::Instance().catchUpUntil = m.at;
        std::printf("Back in the match: its stream so far comes first.\n");
        break;
      case Type::Ping: {
        Message p;
        p.type = Type::Pong;
        p.token = m.token;
        link_->Send(p);
        link_->Flush();
        break;
      }
      case Type::Lobby: ShowLine(m); break;
      case Type::Start: return Start(m, error);
      default: break;
    }
    return JoinOutcome::Waiting;
  }

  // The host tells the whole list again whenever it changes: what changed is shown.
  void ShowLine(const Message& m) {
    const std::string line = LobbyText(m);
    if (m.machine == NoMachine) {
      Say(o_, line);
      return;
    }
    if (shown_[m.machine] != line) std::printf("%s\n", line.c_str());
    listed_ = true;
    shown_[m.machine] = line;
    names_[m.machine] = m.name;
    if (o_.screen) {
      std::vector<std::string> lines;
      for (const auto& [k, text] : shown_) lines.push_back(text);
      o_.screen->SetMachines(lines);
    }
  }

  JoinOutcome Start(const Message& m, std::string& error) {
    // The screen is the host's: one this game has no mode for is the host's fault, not this
    // machine's settings file's.
    const int mode = m.settings[SettingIndex(Resolution)];
    if (mode != Mode640x480 && mode != Mode800x600 && mode != Mode1024x768 &&
        mode != Mode1280x1024) {
      error = "the host asks for unknown mode " + std::to_string(mode);
      return JoinOutcome::Failed;
    }
    SharedMatch& match = SharedMatch::Instance();
    match.hosting = false;
    match.me = m.machine;
    match.machineCount = m.machines;
    for (int k = 0; k < MaxSeats; ++k) match.seats[static_cast<std::size_t>(k)] = m.seats[k];
    std::memcpy(match.settings, m.settings, sizeof match.settings);
    match.started = m.started;
    match.machines.resize(m.machines);
    for (auto& [k, n] : names_) {
      if (k < m.machines) match.machines[static_cast<std::size_t>(k)].name = n;
    }
    match.machines[0].link = std::move(link_);
    // The screen of the host's match: the file's resolution does not overwrite it.
    Resolution = m.settings[SettingIndex(Resolution)];
    std::printf("The match starts; this is machine %d of %d.\n", m.machine, m.machines);
    std::fflush(stdout);
    return JoinOutcome::Joined;
  }

  const LobbyOptions& o_;
  std::unique_ptr<Connection> link_;
  Message ours_;
  std::uint64_t token_ = 0;
  std::map<int, std::string> names_;
  std::map<int, std::string> shown_;  // the lobby's lines as last shown, by machine
  bool listed_ = false;               // the host tells the list only to machines it listed
};

JoinOutcome TryJoin(const LobbyOptions& o, std::string& error) {
  std::unique_ptr<Connection> link;
  if (!o.room.empty()) {
    link = EnterRoom(o, error);
  } else if (const int fd = ConnectTo(o.address, o.port, error); fd >= 0) {
    link = std::make_unique<Connection>(fd);
  }
  if (!link) return JoinOutcome::Failed;
  Joining joining(o, std::move(link));
  return joining.Run(error);
}

}  // namespace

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

}  // namespace net
