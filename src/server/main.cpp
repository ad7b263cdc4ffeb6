// brunok-server: rooms of matches across machines, for browsers and the native game alike. Every
// machine reaches it by WebSocket at ws://HOST:PORT/?room=CODE (&create=1 to make the room), and
// the binary messages carry the game's own frames. One thread and Boost.Asio's event loop hold
// every connection; Boost.Beast reads the HTTP upgrade and does the WebSocket framing.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

// clang-format off
#include <utility>  // before Boost 1.74, which uses std::exchange without it
// clang-format on
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "net/protocol.h"
#include "net/room_code.h"
#include "server/limits.h"
#include "server/room.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using server::Room;

std::uint64_t NowUs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}
std::uint64_t NowMs() { return NowUs() / 1000; }

constexpr std::size_t MaxRequestBytes = 4096;
constexpr std::size_t MaxMessageBytes = 4096;  // a WebSocket message: a few of our frames
constexpr auto RequestTime = std::chrono::seconds(5);
constexpr auto CloseTime = std::chrono::seconds(3);

class Session;

// The rooms by code, the addresses, the figures.
struct Book {
  server::Limits limits;
  server::AddressBook addresses{limits};
  server::Stats stats;
  std::map<std::string, std::unique_ptr<Room>> rooms;
  std::map<std::string, std::string> roomMakers;  // code: the address that made it
  std::uint64_t fixedLuck = 0;                    // tests: every room's luck
  std::string statsFile;
  bool stopping = false;
  std::uint64_t receivedUs = 0;  // when the message being handled came in
  std::size_t waiting = 0;       // connections that have not asked for a room yet
  std::map<std::string, std::size_t> waitingFrom;

  std::uint64_t Luck() {
    if (fixedLuck != 0) return fixedLuck;
    std::random_device random;
    return (std::uint64_t{random()} << 32) ^ random();
  }
  void CountRooms() {
    stats.rooms = rooms.size();
    stats.mostRooms = std::max(stats.mostRooms, stats.rooms);
  }
  void WriteStats();
};

// The event loop comes after the book, so that it goes first at exit: the handlers it still holds
// then (connections open when the loop stopped) end their sessions while the book they give their
// addresses back to is there.
struct Server : Book {
  asio::io_context io;
  tcp::acceptor acceptor{io};
  // The sessions an event has given something to send, written together once it is handled: one
  // handler for the event, not one for each machine it reaches.
  std::vector<std::shared_ptr<Session>> toFlush;
  void FlushLater(std::shared_ptr<Session> session);
};

Server* TheServer = nullptr;

class Session final : public std::enable_shared_from_this<Session>, public server::Link {
 public:
  Session(Server& s, tcp::socket socket, std::string tcpAddress)
      : s_(s),
        ws_(std::move(socket)),
        tcpAddress_(std::move(tcpAddress)),
        pace_timer_(s.io),
        close_timer_(s.io) {}
  ~Session() override {
    if (!address_.empty()) s_.addresses.GiveConnection(address_);
    if (!asked_) LeaveWaiting();
    --s_.stats.connections;
  }

  void Start() {
    ++s_.stats.connections;
    ++s_.stats.connectionsInAll;
    s_.stats.mostConnections = std::max(s_.stats.mostConnections, s_.stats.connections);
    parser_.header_limit(MaxRequestBytes);
    parser_.body_limit(0);
    beast::get_lowest_layer(ws_).expires_after(RequestTime);
    http::async_read(beast::get_lowest_layer(ws_), buffer_, parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                       self->OnRequest(ec, n);
                     });
  }

  // ---- server::Link ----
  void Send(const net::Message& m) override {
    if (closing_ || gone_) return;  // a link the room has closed hears no more
    // Keys keep their pace on every link, and what comes after a key waiting for its turn waits
    // behind it, so that the order holds (a mark must never pass the keys it covers).
    if (!paced_.empty() || (m.type == net::Type::Key && !pace_.Take(NowMs()))) {
      paced_.emplace_back(m, s_.receivedUs);
      ArmPace();
      return;
    }
    Put(net::Encode(m), m.type == net::Type::Key ? s_.receivedUs : 0);
  }
  void Close(const std::string&) override {
    if (closing_ || gone_) return;
    // What it was sent goes first, keys waiting for their turn too (a machine's last keys and the
    // bye after them); the close waits at most CloseTime.
    closing_ = true;
    room_ = nullptr;
    close_timer_.expires_after(CloseTime);
    close_timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec) beast::get_lowest_layer(self->ws_).close();
    });
    if (!writing_) Flush();
  }

 private:
  void Put(std::string frame, std::uint64_t keyBornUs) {
    pending_ += frame;
    if (keyBornUs != 0) keysBorn_.push_back(keyBornUs);
    if (pending_.size() > s_.limits.unsentBytes) {
      // It does not read what it is sent: it is dropped once the room is done with this event.
      asio::post(s_.io,
                 [self = shared_from_this()] { self->Fail("it does not read what it is sent"); });
      return;
    }
    if (!flushPosted_ && !writing_) {
      flushPosted_ = true;  // everything this event sends goes in one message
      s_.FlushLater(shared_from_this());
    }
  }

 public:
  void FlushNow() {
    flushPosted_ = false;
    Flush();
  }

 private:
  void ArmPace() {
    if (pacing_) return;
    pacing_ = true;
    pace_timer_.expires_after(std::chrono::milliseconds(net::KeyPace::EveryMs / 4));
    pace_timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      self->pacing_ = false;
      if (ec || self->gone_) return;
      while (!self->paced_.empty()) {
        const auto& [m, born] = self->paced_.front();
        if (m.type == net::Type::Key && !self->pace_.Take(NowMs())) break;
        self->Put(net::Encode(m), m.type == net::Type::Key ? born : 0);
        self->paced_.pop_front();
      }
      if (!self->paced_.empty()) self->ArmPace();
    });
  }

  void Flush() {
    if (writing_ || gone_) return;
    if (pending_.empty()) {
      if (!paced_.empty()) return;  // the pace's timer writes them, then closes
      if (closing_ && open_) {
        writing_ = true;
        ws_.async_close(websocket::close_code::normal,
                        [self = shared_from_this()](beast::error_code) {
                          self->writing_ = false;
                          self->Finish();
                        });
      } else if (closing_) {
        Finish();
      }
      return;
    }
    if (!open_) return;
    out_.swap(pending_);
    pending_.clear();
    const std::uint64_t now = NowUs();
    for (std::uint64_t born : keysBorn_) s_.stats.Delay(now - born);
    keysBorn_.clear();
    writing_ = true;
    ws_.async_write(asio::buffer(out_),
                    [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                      self->writing_ = false;
                      self->s_.stats.bytesOut += n;
                      if (ec) return self->Fail("it could not be written to: " + ec.message());
                      self->Flush();
                    });
  }

  void Finish() {
    gone_ = true;
    close_timer_.cancel();
    pace_timer_.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws_).close();
  }

  // The connection is over from its side (or broke a rule): the room hears of it, and it closes.
  void Fail(const std::string& why) {
    if (gone_) return;
    if (room_) {
      Room* room = room_;
      room_ = nullptr;
      room->Closed(this, why, NowMs());
    }
    if (!closing_) {
      closing_ = true;
      pending_.clear();
      paced_.clear();
    }
    if (!writing_) Finish();
  }

  void LeaveWaiting() {
    asked_ = true;
    --s_.waiting;
    if (--s_.waitingFrom[tcpAddress_] == 0) s_.waitingFrom.erase(tcpAddress_);
  }

  void Refuse(http::status status, const std::string& why) {
    auto res = std::make_shared<http::response<http::string_body>>(status, 11);
    res->set(http::field::content_type, "text/plain");
    res->set(http::field::connection, "close");
    res->body() = "brunok-server: " + why + "\n";
    res->prepare_payload();
    http::async_write(beast::get_lowest_layer(ws_), *res,
                      [self = shared_from_this(), res](beast::error_code, std::size_t) {
                        self->gone_ = true;
                        beast::get_lowest_layer(self->ws_).close();
                      });
  }

  // The address a machine comes from: a server in front on this machine (nginx) names it.
  std::string ClientAddress(const http::request<http::empty_body>& req) const {
    beast::error_code ec;
    const auto peer = beast::get_lowest_layer(ws_).socket().remote_endpoint(ec).address();
    if (!ec && peer.is_loopback()) {
      const auto real = req.find("X-Real-IP");
      if (real != req.end()) {
        const auto given = asio::ip::make_address(std::string(real->value()), ec);
        if (!ec) return given.to_string();
      }
    }
    return tcpAddress_;
  }

  void OnRequest(beast::error_code ec, std::size_t n) {
    s_.stats.bytesIn += n;
    LeaveWaiting();
    if (ec) return Finish();
    const auto& req = parser_.get();
    if (!websocket::is_upgrade(req)) return Refuse(http::status::bad_request, "WebSocket only");
    // ?room=CODE, &create=1 to make it.
    const std::string target(req.target());
    const auto q = target.find('?');
    std::string code;
    bool create = false;
    for (std::size_t at = q == std::string::npos ? target.size() : q + 1; at < target.size();) {
      std::size_t end = target.find('&', at);
      if (end == std::string::npos) end = target.size();
      const std::string item = target.substr(at, end - at);
      if (item.rfind("room=", 0) == 0 && !net::ReadRoomCode(item.substr(5), code)) code.clear();
      if (item == "create=1") create = true;
      at = end + 1;
    }
    if (code.empty()) return Refuse(http::status::bad_request, "no room code (?room=CODE)");
    address_ = ClientAddress(req);
    if (!s_.addresses.TakeConnection(address_)) {
      address_.clear();
      return Refuse(http::status::service_unavailable, "too many connections from one address");
    }
    beast::get_lowest_layer(ws_).expires_never();
    // The room says when a machine has gone silent (pings keep an honest one heard), so the stream
    // keeps no idle time of its own; the handshakes keep theirs.
    ws_.set_option(
        websocket::stream_base::timeout{RequestTime, websocket::stream_base::none(), false});
    const bool binary =
        req[http::field::sec_websocket_protocol].find("binary") != beast::string_view::npos;
    ws_.set_option(websocket::stream_base::decorator([binary](websocket::response_type& res) {
      res.set(http::field::server, "brunok-server");
      if (binary) res.set(http::field::sec_websocket_protocol, "binary");
    }));
    ws_.read_message_max(MaxMessageBytes);
    ws_.binary(true);
    ws_.control_callback([this](websocket::frame_type, beast::string_view) { ++controls_; });
    ws_.async_accept(req, [self = shared_from_this(), code, create](beast::error_code e) {
      if (e) return self->Finish();
      self->open_ = true;
      self->Enter(code, create);
      self->Read();
    });
  }

  void Enter(const std::string& code, bool create) {
    const std::uint64_t now = NowMs();
    const auto refuse = [&](net::RefuseReason why) {
      net::Message r;
      r.type = net::Type::Refuse;
      r.reason = static_cast<std::uint8_t>(why);
      Send(r);
      Close("refused");
    };
    if (s_.stopping) return refuse(net::RefuseReason::Busy);
    if (!s_.addresses.MayAsk(address_, now)) return refuse(net::RefuseReason::Busy);
    auto it = s_.rooms.find(code);
    if (create) {
      if (it != s_.rooms.end()) return refuse(net::RefuseReason::Taken);
      if (!s_.addresses.TakeRoom(address_)) return refuse(net::RefuseReason::Busy);
      it = s_.rooms.emplace(code, std::make_unique<Room>(code, s_.Luck(), now)).first;
      s_.roomMakers[code] = address_;
      ++s_.stats.roomsMade;
      s_.CountRooms();
    } else if (it == s_.rooms.end()) {
      s_.addresses.WrongCode(address_, now);
      return refuse(net::RefuseReason::NoRoom);
    }
    room_ = it->second.get();
    if (!room_->Enter(this, now)) room_ = nullptr;
  }

  void Read() {
    ws_.async_read(in_, [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      self->OnRead(ec, n);
    });
  }

  void OnRead(beast::error_code ec, std::size_t n) {
    s_.stats.bytesIn += n;
    if (ec) {
      if (ec == websocket::error::closed) open_ = false;
      return Fail(ec == websocket::error::closed ? "it closed the connection"
                                                 : "its connection failed: " + ec.message());
    }
    if (gone_) return;
    if (!ws_.got_binary()) return Fail("it sent a text message");
    const std::uint64_t nowUs = NowUs();
    s_.receivedUs = nowUs;
    const auto data = in_.data();
    reader_.Feed(static_cast<const std::uint8_t*>(data.data()), data.size());
    in_.consume(in_.size());
    // Pings and pongs of WebSocket count as frames against the limit.
    for (; controls_ > 0 && room_; --controls_) {
      net::Message ping;
      ping.type = net::Type::Pong;
      if (!guard_.Admit(ping.type, nowUs / 1000)) return Fail("it sent too many control frames");
    }
    net::Message m;
    for (;;) {
      const auto r = reader_.Next(m);
      if (r == net::FrameReader::NeedMore) break;
      if (r == net::FrameReader::Bad) return Fail("it broke the protocol: " + reader_.Error());
      if (!room_) break;  // refused or closing: what it says is not heard
      room_->Receive(this, m, nowUs / 1000);
    }
    if (!gone_) Read();
  }

  Server& s_;
  websocket::stream<beast::tcp_stream> ws_;
  std::string tcpAddress_, address_;
  beast::flat_buffer buffer_;
  http::request_parser<http::empty_body> parser_;
  beast::flat_buffer in_;
  net::FrameReader reader_;
  net::FloodGuard guard_;  // control frames
  int controls_ = 0;
  Room* room_ = nullptr;
  std::string pending_, out_;
  std::vector<std::uint64_t> keysBorn_;
  std::deque<std::pair<net::Message, std::uint64_t>> paced_;
  net::KeyPace pace_;
  asio::steady_timer pace_timer_, close_timer_;
  bool asked_ = false, open_ = false, writing_ = false, flushPosted_ = false, pacing_ = false;
  bool closing_ = false, gone_ = false;
};

void Server::FlushLater(std::shared_ptr<Session> session) {
  toFlush.push_back(std::move(session));
  if (toFlush.size() > 1) return;
  asio::post(io, [this] {
    std::vector<std::shared_ptr<Session>> now;
    now.swap(toFlush);
    for (auto& due : now) due->FlushNow();
  });
}

void Accept(Server& s) {
  s.acceptor.async_accept([&s](beast::error_code ec, tcp::socket socket) {
    if (ec) {
      if (!s.stopping) Accept(s);
      return;
    }
    beast::error_code e;
    const auto peer = socket.remote_endpoint(e);
    const std::string address = e ? std::string("?") : peer.address().to_string();
    const bool local = !e && peer.address().is_loopback();
    // Connections that have not asked for a room yet, from one address (one in front on this
    // machine excepted: it brings everybody's) and in all.
    if (s.stats.connections >= s.limits.connections ||
        (!local && s.waitingFrom[address] >= s.limits.waitingPerAddress)) {
      if (s.waitingFrom[address] == 0) s.waitingFrom.erase(address);
      socket.close(e);
    } else {
      socket.set_option(tcp::no_delay(true), e);
      ++s.waiting;
      ++s.waitingFrom[address];
      std::make_shared<Session>(s, std::move(socket), address)->Start();
    }
    Accept(s);
  });
}

// Every room's clocks, and the rooms that are over taken away.
void Tick(Server& s, asio::steady_timer& timer) {
  timer.expires_after(std::chrono::milliseconds(50));
  timer.async_wait([&s, &timer](beast::error_code ec) {
    if (ec) return;
    const std::uint64_t now = NowMs();
    for (auto it = s.rooms.begin(); it != s.rooms.end();) {
      it->second->Tick(now);
      if (it->second->Over()) {
        s.addresses.GiveRoom(s.roomMakers[it->first]);
        s.roomMakers.erase(it->first);
        it = s.rooms.erase(it);
      } else {
        ++it;
      }
    }
    s.CountRooms();
    if (s.stopping && s.stats.connections == 0) return s.io.stop();
    Tick(s, timer);
  });
}

// The figures go to their file whole: a new file beside it, then renamed over it, and never
// through a link planted in its place.
void Book::WriteStats() {
  if (statsFile.empty()) return;
  const std::string text = stats.Text();
  const std::string next = statsFile + ".new";
  ::unlink(next.c_str());
  const int fd = ::open(next.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
            ::fsync(fd) == 0;
  if (fd >= 0) ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(next.c_str(), statsFile.c_str()) == 0;
  if (!ok) {
    std::fprintf(stderr, "I/O error: %s: %s\n", statsFile.c_str(), std::strerror(errno));
    ::unlink(next.c_str());
  }
}

void Watch(Server& s, asio::signal_set& report) {
  report.async_wait([&s, &report](beast::error_code ec, int) {
    if (ec) return;
    s.WriteStats();
    Watch(s, report);
  });
}

constexpr const char* Help =
    "usage: brunok-server [--listen ADDR:PORT] [--stats FILE] [--per-address N]\n"
    "Holds rooms of matches across machines; browsers and the game join them by WebSocket at\n"
    "ws://ADDR:PORT/?room=CODE (the game's \"create a room\" adds &create=1).\n"
    "  --listen ADDR:PORT  where to listen (127.0.0.1:7421)\n"
    "  --stats FILE        the server's figures, written at exit and on SIGUSR1\n"
    "  --per-address N     connections one address may hold (32)\n"
    "SIGTERM or SIGINT ends every room, telling its machines, and the server.\n";

}  // namespace

int main(int argc, char** argv) {
  Server s;
  TheServer = &s;
  std::string listen = "127.0.0.1:" + std::to_string(net::DefaultServerPort);
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::printf("%s", Help);
      return 0;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "%s", Help);
      return 1;
    }
    const std::string v = argv[++i];
    if (a == "--listen") {
      listen = v;
    } else if (a == "--stats") {
      s.statsFile = v;
    } else if (a == "--per-address" && !v.empty() && v.size() < 7 &&
               v.find_first_not_of("0123456789") == std::string::npos && std::stoul(v) > 0) {
      s.limits.connectionsPerAddress = std::stoul(v);
      s.limits.roomsPerAddress = std::max<std::size_t>(16, s.limits.connectionsPerAddress / 2);
      s.limits.connections = std::max(s.limits.connections, s.limits.connectionsPerAddress);
    } else {
      std::fprintf(stderr, "%s", Help);
      return 1;
    }
  }
  if (const char* luck = std::getenv("BRUNOK_SERVER_LUCK"))
    s.fixedLuck = std::strtoull(luck, nullptr, 10);
  const auto colon = listen.rfind(':');
  beast::error_code ec;
  const auto address =
      asio::ip::make_address(listen.substr(0, colon == std::string::npos ? 0 : colon), ec);
  const unsigned long port =
      colon == std::string::npos ? 0 : std::strtoul(listen.c_str() + colon + 1, nullptr, 10);
  if (ec || port == 0 || port > 65535) {
    std::fprintf(stderr, "brunok-server: --listen ADDR:PORT, as 127.0.0.1:7421 (not %s)\n",
                 listen.c_str());
    return 1;
  }
  // Every connection is a file: as many as the system lets this process have.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  const tcp::endpoint where(address, static_cast<std::uint16_t>(port));
  s.acceptor.open(where.protocol(), ec);
  if (!ec) s.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) s.acceptor.bind(where, ec);
  if (!ec) s.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    std::fprintf(stderr, "brunok-server: %s: %s\n", listen.c_str(), ec.message().c_str());
    return 1;
  }
  std::printf("brunok-server: listening on %s\n", listen.c_str());
  std::fflush(stdout);
  Accept(s);
  asio::steady_timer timer(s.io);
  Tick(s, timer);
  asio::signal_set report(s.io, SIGUSR1);
  Watch(s, report);
  asio::signal_set stop(s.io, SIGTERM, SIGINT);
  asio::steady_timer last(s.io);
  stop.async_wait([&](beast::error_code e, int) {
    if (e) return;
    s.stopping = true;
    s.acceptor.close(e);
    std::fprintf(stderr, "brunok-server: stopping; every room is told so\n");
    for (auto& [code, room] : s.rooms) room->End(net::ByeReason::ServerEnds);
    last.expires_after(std::chrono::seconds(4));
    last.async_wait([&](beast::error_code) { s.io.stop(); });
  });
  s.io.run();
  s.WriteStats();
  return 0;
}
