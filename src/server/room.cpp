#include "server/room.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

namespace server {

using net::Message;
using net::Type;

namespace {

constexpr std::uint64_t HelloMs = 5000;    // a machine just in says who it is within this
constexpr std::uint64_t AnswerMs = 30000;  // and answers the ping that lists it within this
constexpr std::uint64_t SilentMs = 10000;  // a machine not heard for this long has dropped
constexpr std::uint64_t PingMs = 1000;
constexpr std::uint64_t ChecksumMs = 10000;  // a checksum comes this long after the shot's first
constexpr std::uint64_t LobbyMs = 30 * 60 * 1000;  // a room that never starts closes after this
constexpr std::size_t HistoryFramesATick = 2;

Message Refusal(net::RefuseReason why) {
  Message r;
  r.type = Type::Refuse;
  r.reason = static_cast<std::uint8_t>(why);
  return r;
}

Message Bye(net::ByeReason why) {
  Message b;
  b.type = Type::Bye;
  b.reason = static_cast<std::uint8_t>(why);
  return b;
}

Message Ping(std::uint64_t nowMs) {
  Message p;
  p.type = Type::Ping;
  p.token = static_cast<std::uint32_t>(nowMs);
  return p;
}

}  // namespace

Room::Room(std::string code, std::uint64_t luck, std::uint64_t nowMs)
    : code_(std::move(code)), luck_(luck), madeMs_(nowMs) {}

void Room::Say(const std::string& line) const {
  std::fprintf(stderr, "room %s: %s\n", code_.c_str(), line.c_str());
}

bool Room::Enter(Link* link, std::uint64_t nowMs) {
  if (over_ || peers_.size() >= MostPeers) {
    link->Send(Refusal(net::RefuseReason::Full));
    link->Close("the room is full");
    return false;
  }
  auto p = std::make_unique<Peer>();
  p->link = link;
  p->joinedMs = p->heardMs = p->pingMs = nowMs;
  if (peers_.empty()) maker_ = p.get();
  Message r;
  r.type = Type::Room;
  r.name = code_;
  link->Send(r);
  peers_.push_back(std::move(p));
  return true;
}

Room::Peer* Room::Find(Link* link) {
  for (auto& p : peers_) {
    if (p->link == link) return p.get();
  }
  return nullptr;
}

void Room::Receive(Link* link, const Message& m, std::uint64_t nowMs) {
  Peer* p = Find(link);
  if (!p || over_) return;
  p->heardMs = nowMs;
  if (!p->guard.Admit(m.type, nowMs))
    return Expel(p, "it sent more than a machine may in a second");
  if (m.type == Type::Ping) {
    Message pong;
    pong.type = Type::Pong;
    pong.token = m.token;
    link->Send(pong);
    return;
  }
  if (m.type == Type::Bye) {
    p->saidBye = true;
    return;
  }
  const bool ok = p->machine >= 0 ? Play(p, m, nowMs) : Lobby(p, m, nowMs);
  if (!ok)
    Expel(p, "it sent a message of type " + std::to_string(static_cast<int>(m.type)) +
                 " that does not belong there");
}

// Before the match, and for a machine coming back before it has its seat again.
bool Room::Lobby(Peer* p, const Message& m, std::uint64_t nowMs) {
  if (!p->greeted) {
    if (m.type != Type::Hello) return false;
    if (m.version != net::ProtocolVersion) {
      Refuse(p, net::RefuseReason::Protocol);
      return true;
    }
    p->greeted = true;
    p->hello = m;
    if (p == maker_) {
      makerHello_ = m;
      makerGreeted_ = true;
      for (auto& q : peers_) {
        if (q->greeted) Greet(q.get());
      }
    } else if (makerGreeted_) {
      Greet(p);
    }
    return true;
  }
  switch (m.type) {
    case Type::Pong: {
      if (started_) {
        Refuse(p, net::RefuseReason::Started);  // a stranger without a token of this match
        return true;
      }
      if (p->listed) return true;
      const auto listed = std::count_if(peers_.begin(), peers_.end(),
                                        [](const std::unique_ptr<Peer>& q) { return q->listed; });
      if (listed >= net::MaxMachines) {
        Refuse(p, net::RefuseReason::Full);
        return true;
      }
      p->listed = true;
      p->rttMs = static_cast<int>(static_cast<std::uint32_t>(nowMs) - m.token);
      TellLobby();
      return true;
    }
    case Type::Begin:
      if (p != maker_) return false;
      if (!started_) Begin(m, nowMs);  // once: a second press of the maker's start is nothing
      return true;
    case Type::Rejoin: {
      if (!started_) return true;  // a lobby takes no notice of a token
      if (historyFull_) {
        Refuse(p, net::RefuseReason::HistoryFull);
        return true;
      }
      for (std::size_t k = 1; k < machines_.size(); ++k) {
        Machine& mk = machines_[k];
        if (mk.peer == nullptr && mk.token != 0 && mk.token == m.seatToken &&
            HoldsSeats(static_cast<int>(k))) {
          Welcome(p, static_cast<int>(k), nowMs);
          return true;
        }
      }
      Refuse(p, net::RefuseReason::Started);
      return true;
    }
    default:
      // A stranger during the match that has no token of it.
      if (started_) {
        Refuse(p, net::RefuseReason::Started);
        return true;
      }
      return false;
  }
}

// The room's answer to a hello: the maker's build, which the machine compares with its own and
// leaves when they differ; then the ping whose answer lists it.
void Room::Greet(Peer* p) {
  Message h = makerHello_;
  h.name = "Room " + code_.substr(0, 4) + code_.substr(5, 4) + code_.substr(10, 4);
  p->link->Send(h);
  p->link->Send(Ping(p->joinedMs));
  p->pingMs = p->joinedMs;
}

Message Room::LobbyLine(int machine, const std::string& name, int rttMs) const {
  Message l;
  l.type = Type::Lobby;
  l.machine = static_cast<std::uint8_t>(machine);
  l.rttMs = static_cast<std::uint16_t>(std::clamp(rttMs, 0, 65535));
  l.agrees = 1;
  l.name = name;
  return l;
}

// Every listed machine sees the lobby: the maker first, then the others in the order they came.
void Room::TellLobby() {
  std::vector<Message> lines;
  for (auto& q : peers_) {
    if (!q->listed) continue;
    if (lines.size() == static_cast<std::size_t>(net::MaxMachines)) break;
    lines.push_back(
        LobbyLine(static_cast<int>(lines.size()), q->hello.name, q.get() == maker_ ? 0 : q->rttMs));
  }
  if (maker_ == nullptr || !maker_->listed) return;  // the maker's line comes first
  for (auto& q : peers_) {
    if (!q->listed) continue;
    for (const Message& l : lines) q->link->Send(l);
  }
}

void Room::Begin(const Message& b, std::uint64_t nowMs) {
  std::vector<Peer*> in{maker_};
  for (auto& q : peers_) {
    if (q->listed && q.get() != maker_ && in.size() < static_cast<std::size_t>(net::MaxMachines))
      in.push_back(q.get());
  }
  if (in.size() < 2) return;  // a machine left in the meantime: the maker presses again
  started_ = true;
  const int count = static_cast<int>(in.size());
  for (int s = 0; s < net::MaxSeats; ++s) {
    int m = b.seats[s] == net::InTurnSeat ? s % count : b.seats[s];
    if (m != net::ComputerSeat && m >= count) m = 0;
    seats_[s] = static_cast<std::uint8_t>(m);
  }
  start_.type = Type::Start;
  start_.machines = static_cast<std::uint8_t>(count);
  std::copy(std::begin(seats_), std::end(seats_), start_.seats);
  std::copy(std::begin(b.settings), std::end(b.settings), start_.settings);
  start_.started = static_cast<std::uint64_t>(std::time(nullptr));
  std::random_device random;
  machines_.resize(in.size());
  for (int k = 0; k < count; ++k) {
    Machine& mk = machines_[static_cast<std::size_t>(k)];
    mk.name = in[static_cast<std::size_t>(k)]->hello.name;
    mk.rttMs = in[static_cast<std::size_t>(k)]->rttMs;
    mk.peer = in[static_cast<std::size_t>(k)];
    mk.peer->machine = k;
    mk.checkMs = nowMs;
    while (k > 0 && mk.token == 0) mk.token = (std::uint64_t{random()} << 32) ^ random();
  }
  for (auto& q : peers_) {
    if (q->machine < 0) Refuse(q.get(), net::RefuseReason::Started);
  }
  for (int k = 0; k < count; ++k) {
    Link* link = machines_[static_cast<std::size_t>(k)].peer->link;
    for (int i = 0; i < count; ++i) {
      const Machine& mi = machines_[static_cast<std::size_t>(i)];
      link->Send(LobbyLine(i, mi.name, i == 0 ? 0 : mi.rttMs));
    }
    if (k > 0) {
      Message t;
      t.type = Type::Token;
      t.seatToken = machines_[static_cast<std::size_t>(k)].token;
      link->Send(t);
    }
    Message s = start_;
    s.machine = static_cast<std::uint8_t>(k);
    link->Send(s);
  }
  SendSeeds(net::SeedsAhead);
  Say("the match starts with " + std::to_string(count) + " machines");
}

Message Room::Seed(std::uint32_t index) const {
  Message s;
  s.type = Type::Seed;
  s.index = index;
  s.seed = net::SeedMix(luck_ ^ (std::uint64_t{index} << 32 | index));
  return s;
}

// The seeds up to `upTo` (not included) to every machine that is live, many in a frame.
void Room::SendSeeds(std::uint32_t upTo) {
  while (seedsSent_ < upTo) {
    Message h;
    h.type = Type::History;
    while (seedsSent_ < upTo && h.entries.size() < 90) h.entries.push_back(Seed(seedsSent_++));
    for (Machine& mk : machines_) {
      if (mk.peer && !mk.catchingUp) mk.peer->link->Send(h);
    }
  }
}

bool Room::HoldsSeats(int k) const {
  if (k == 0) return true;
  return std::find(std::begin(seats_), std::end(seats_), k) != std::end(seats_);
}

bool Room::Play(Peer* p, const Message& m, std::uint64_t nowMs) {
  const int k = p->machine;
  Machine& me = machines_[static_cast<std::size_t>(k)];
  switch (m.type) {
    case Type::Key:
    case Type::Mark:
      // A machine speaks for itself, and of reads it has not said were over.
      if (m.machine != k || me.catchingUp) return false;
      if (m.type == Type::Key && m.at < me.done) return false;
      if (m.type == Type::Mark) {
        if (m.at + 1 < me.done) return false;
        me.done = m.at + 1;
      }
      Keep(m);
      Relay(k, m);
      return true;
    case Type::Seed:
      // The maker has come to a seeding: the seeds run on ahead of it.
      if (k != 0 || m.index > seedsSent_ + net::SeedsAhead) return false;
      SendSeeds(std::max(seedsSent_, m.index + 1));
      return true;
    case Type::Computer: {
      // The maker's answer to a drop: its computer types that machine's seats from `at` on.
      if (k != 0 || m.machine == 0 || m.machine >= machines_.size()) return false;
      if (machines_[m.machine].peer != nullptr) return false;
      for (std::uint8_t& s : seats_) {
        if (s == m.machine) s = net::ComputerSeat;
      }
      Keep(m);
      Relay(k, m);
      return true;
    }
    case Type::Check: {
      if (m.machine != k || m.shot == 0) return false;
      me.checkMs = nowMs;
      if (m.shot <= makerHashes_.size()) {
        // A machine come back checks the shots it has caught up with.
        Message v;
        v.type = Type::Verdict;
        v.shot = m.shot;
        v.machine =
            makerHashes_[m.shot - 1] == m.hash ? net::NoMachine : static_cast<std::uint8_t>(k);
        p->link->Send(v);
        if (v.machine != net::NoMachine) Drop(k, "its checksum differs from the maker's");
        return true;
      }
      if (m.shot > makerHashes_.size() + 64 || checks_[m.shot].count(k)) return false;
      checks_[m.shot][k] = m.hash;
      firstCheckMs_.emplace(m.shot, nowMs);
      Judge(m.shot, nowMs);
      return true;
    }
    case Type::Pong: return true;
    case Type::Begin: return k == 0;  // the maker's start pressed again on its way
    default: return false;
  }
}

// What is passed on is also kept, for a machine that comes back; a mark after a mark of the same
// machine says it all, unless a machine coming back has been sent the one before.
void Room::Keep(const Message& m) {
  if (historyFull_) return;
  if (m.type == Type::Mark && !stream_.empty() && stream_.back().type == Type::Mark &&
      stream_.back().machine == m.machine) {
    bool sent = false;
    for (const Machine& mk : machines_) {
      sent = sent || (mk.catchingUp && mk.historySent >= seedsSent_ + stream_.size());
    }
    if (!sent) {
      stream_.back().at = m.at;
      return;
    }
  }
  if (stream_.size() >= MostStreamEntries) {
    historyFull_ = true;
    Say("the match is longer than a room keeps: a machine that drops cannot come back");
    return;
  }
  stream_.push_back(Entry{m.type, m.machine, m.key.code, m.key.extended, m.at});
}

void Room::Relay(int from, const Message& m) {
  for (std::size_t i = 0; i < machines_.size(); ++i) {
    Machine& mk = machines_[i];
    if (static_cast<int>(i) != from && mk.peer && !mk.catchingUp) mk.peer->link->Send(m);
  }
}

// Shot `shot` is judged once every machine in play has given its checksum; a machine that differs
// from the maker is told so alone and leaves; the others play on.
void Room::Judge(std::uint32_t shot, std::uint64_t nowMs) {
  while (!checks_.empty()) {
    const auto it = checks_.begin();
    if (it->first != makerHashes_.size() + 1) {
      checks_.erase(it);  // a shot the room cannot judge in its turn any more
      continue;
    }
    bool all = true;
    for (std::size_t k = 0; k < machines_.size(); ++k) {
      const Machine& mk = machines_[k];
      if (mk.peer && !mk.catchingUp && !it->second.count(static_cast<int>(k))) all = false;
    }
    if (!all || !it->second.count(0)) return;
    const std::uint64_t reference = it->second[0];
    if (makerHashes_.size() >= MostShots) {
      historyFull_ = true;
    } else {
      makerHashes_.push_back(reference);
    }
    std::vector<int> differ;
    for (const auto& [k, hash] : it->second) {
      Machine& mk = machines_[static_cast<std::size_t>(k)];
      if (!mk.peer) continue;
      Message v;
      v.type = Type::Verdict;
      v.shot = it->first;
      v.machine = hash == reference ? net::NoMachine : static_cast<std::uint8_t>(k);
      mk.peer->link->Send(v);
      if (hash != reference) differ.push_back(k);
    }
    firstCheckMs_.erase(it->first);
    checks_.erase(it);
    for (int k : differ) Drop(k, "its checksum of shot " + std::to_string(shot) + " differs");
    (void)nowMs;
  }
}

void Room::Welcome(Peer* p, int k, std::uint64_t nowMs) {
  Machine& mk = machines_[static_cast<std::size_t>(k)];
  mk.peer = p;
  p->machine = k;
  mk.catchingUp = true;
  mk.historySent = 0;
  mk.resumeAt = mk.done;
  mk.checkMs = nowMs;
  for (std::size_t i = 0; i < machines_.size(); ++i)
    p->link->Send(LobbyLine(static_cast<int>(i), machines_[i].name, machines_[i].rttMs));
  Message r;
  r.type = Type::Resume;
  r.at = mk.resumeAt;
  p->link->Send(r);
  Message s = start_;
  s.machine = static_cast<std::uint8_t>(k);
  p->link->Send(s);
  Say("machine " + std::to_string(k) + " is back; it types again from read " +
      std::to_string(mk.resumeAt));
}

// A frame of what a machine coming back has not had yet: the seeds, then the stream. Its own keys
// from where it types again are its own business.
void Room::SendHistory(Machine& mk) {
  Message h;
  h.type = Type::History;
  std::size_t bytes = 4;
  const std::size_t total = seedsSent_ + stream_.size();
  const int k = static_cast<int>(&mk - machines_.data());
  while (mk.historySent < total && h.entries.size() < net::MaxHistoryEntries) {
    Message e;
    if (mk.historySent < seedsSent_) {
      e = Seed(static_cast<std::uint32_t>(mk.historySent));
    } else {
      const Entry& s = stream_[mk.historySent - seedsSent_];
      e.type = s.type;
      e.machine = s.machine;
      e.at = s.at;
      e.key.code = s.code;
      e.key.extended = s.extended;
    }
    const bool skip =
        e.type == Type::Ping || (e.type == Type::Key && e.machine == k && e.at >= mk.resumeAt);
    const std::size_t size = skip ? 0 : net::Encode(e).size() - 1;
    if (bytes + size > net::MaxFrameBytes) break;
    bytes += size;
    if (!skip) h.entries.push_back(e);
    ++mk.historySent;
  }
  if (!h.entries.empty()) mk.peer->link->Send(h);
  if (mk.historySent >= total) {
    mk.catchingUp = false;
    Say("machine " + std::to_string(k) + " has the match so far");
  }
}

void Room::Drop(int k, const std::string& why) {
  Machine& mk = machines_[static_cast<std::size_t>(k)];
  if (!mk.peer) return;
  Peer* p = mk.peer;
  mk.peer = nullptr;
  mk.catchingUp = false;
  Remove(p, why, true);
  if (k == 0) {
    // Without its maker a match has nobody to type the host's part: the room ends.
    Say("the maker has left; the room ends");
    End(net::ByeReason::Ended);
    return;
  }
  // Keys it sent for reads it never marked are void: coming back it types them afresh.
  for (Entry& e : stream_) {
    if (e.type == Type::Key && e.machine == k && e.at >= mk.done) e.type = Type::Ping;
  }
  if (HoldsSeats(k)) {
    Message d;
    d.type = Type::Dropped;
    d.machine = static_cast<std::uint8_t>(k);
    d.at = mk.done;
    Relay(k, d);
  }
  for (auto& [shot, hashes] : checks_) hashes.erase(k);
  Judge(0, 0);
}

void Room::Remove(Peer* p, const std::string& why, bool closeLink) {
  Say("a machine (" + (p->hello.name.empty() ? std::string("unnamed") : p->hello.name) +
      ") left: " + why);
  if (closeLink) p->link->Close(why);
  const bool listed = p->listed && !started_;
  const bool maker = p == maker_ && !started_;
  std::erase_if(peers_, [p](const std::unique_ptr<Peer>& q) { return q.get() == p; });
  if (maker) {  // a lobby without its maker has nobody to start it
    maker_ = nullptr;
    return End(net::ByeReason::Ended);
  }
  if (listed && !over_) TellLobby();
  if (peers_.empty()) over_ = true;
}

void Room::Refuse(Peer* p, net::RefuseReason why) {
  p->link->Send(Refusal(why));
  if (p->machine >= 0) return Drop(p->machine, "refused");
  Remove(p, "refused (" + std::to_string(static_cast<int>(why)) + ")", true);
}

void Room::Expel(Peer* p, const std::string& why) {
  p->link->Send(Bye(net::ByeReason::Hostile));
  if (p->machine >= 0) return Drop(p->machine, why);
  Remove(p, why, true);
}

void Room::Closed(Link* link, const std::string& why, std::uint64_t) {
  Peer* p = Find(link);
  if (!p) return;
  if (p->machine >= 0) return Drop(p->machine, why);
  Remove(p, why, false);
}

void Room::Tick(std::uint64_t nowMs) {
  if (over_) return;
  if (!started_ && nowMs > madeMs_ + LobbyMs) {
    Say("the lobby was not started within 30 minutes");
    return End(net::ByeReason::Ended);
  }
  std::vector<std::pair<Peer*, std::string>> late;
  for (auto& q : peers_) {
    Peer* p = q.get();
    if (!p->greeted && nowMs > p->joinedMs + HelloMs) {
      late.emplace_back(p, "it did not say who it is within 5 s");
    } else if (!p->listed && p->machine < 0 && nowMs > p->joinedMs + AnswerMs) {
      late.emplace_back(p, "it did not answer within 30 s");
    } else if (nowMs > p->heardMs + SilentMs) {
      late.emplace_back(p, "nothing was heard from it for 10 s");
    } else if (p->greeted && nowMs >= p->pingMs + PingMs) {
      p->pingMs = nowMs;
      p->link->Send(Ping(nowMs));
    }
  }
  for (auto& [p, why] : late) {
    if (Find(p->link) == nullptr) continue;
    if (p->machine >= 0) {
      Drop(p->machine, why);
    } else {
      Remove(p, why, true);
    }
    if (over_) return;
  }
  for (Machine& mk : machines_) {
    for (std::size_t i = 0; mk.peer && mk.catchingUp && i < HistoryFramesATick; ++i)
      SendHistory(mk);
  }
  // A machine that gives no checksum of a shot the others have checked is dropped, as a silent
  // one is, and does not hold the others.
  if (!checks_.empty()) {
    const auto first = firstCheckMs_.find(checks_.begin()->first);
    for (std::size_t k = 0; first != firstCheckMs_.end() && k < machines_.size(); ++k) {
      const Machine& mk = machines_[k];
      if (mk.peer && !mk.catchingUp && !checks_.begin()->second.count(static_cast<int>(k)) &&
          nowMs > std::max(first->second, mk.checkMs) + ChecksumMs) {
        Drop(static_cast<int>(k), "it sent no checksum within 10 s");
        if (over_) return;
        break;
      }
    }
  }
}

void Room::End(net::ByeReason reason) {
  if (over_) return;
  over_ = true;
  for (auto& q : peers_) {
    q->link->Send(Bye(reason));
    q->link->Close("the room ends");
  }
  peers_.clear();
  for (Machine& mk : machines_) mk.peer = nullptr;
  maker_ = nullptr;
}

}  // namespace server
