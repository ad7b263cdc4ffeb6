/*
 * Carries framed messages over non-blocking TCP sockets. Going out, Send puts a message in paced_
 * or hands it to Put, which encodes it into out_ (or held_ while the peer's way of speaking is
 * unknown), and Flush writes out_ to the socket. Coming in, Receive passes bytes to Take, which
 * strips WebSocket when a browser is there, and TakeFrames turns them into messages. Send just
 * queues, so the owner has to keep calling Flush. A failure closes the socket and sets fd_ to -1,
 * which the methods test as the sign of a dead connection.
 */
#include "net/transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "net/websocket.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace net {

std::uint64_t WallMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace {
void NonBlocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  // Key frames are tiny; without this Nagle's algorithm could hold one back until the data before
  // it is acknowledged.
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

#ifdef __EMSCRIPTEN__
// Waits a little, giving the page its turn (the browser's poll never waits).
void Pause(int ms) { emscripten_sleep(static_cast<unsigned>(ms)); }
#endif

// A connect() that has not finished at once: the browser's always (its WebSocket opens later).
// True once it is open within 5 s; otherwise errno says why not.
bool OpenedInTime(int fd, int connectError) {
#ifdef __EMSCRIPTEN__
  if (connectError != EINPROGRESS) return false;
  const std::uint64_t until = WallMs() + 5000;
  while (WallMs() < until) {
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, 0);
    // Trouble is looked for before POLLOUT, since a failed socket may be reported writable as
    // well. errno is set by hand because ConnectTo makes its error text from it.
    if (p.revents & (POLLHUP | POLLERR)) {
      errno = ECONNREFUSED;
      return false;
    }
    if (p.revents & POLLOUT) return true;
    Pause(10);
  }
  errno = ETIMEDOUT;
  return false;
#else
  (void)fd;
  errno = connectError;
  return false;
#endif
}
}  // namespace

// Takes over the descriptor, which Close and so the destructor will close. Silence is counted from
// now, so a new peer does not look long silent before its first byte.
Connection::Connection(int fd, Side side)
    : fd_(fd),
      speaks_(side == Side::Accepted ? Speaks::NotYet : Speaks::Frames),
      lastHeard_(WallMs()) {}
Connection::~Connection() { Close(); }

void Connection::Close() {
  if (fd_ < 0) return;
  if (ws_ && ws_->Open()) {
    // A browser is told that it is let go; what the socket does not take now is left.
    ws_->Close(1000);
    out_ += ws_->TakeWire();
  }
  // One try without blocking, for a browser's close frame or a refusal's reply. For a native peer
  // unsent bytes are dropped here, so last words need Drain first.
  if (ws_ && !out_.empty()) ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::close(fd_);
  fd_ = -1;
}

bool Connection::Fail(const std::string& error) {
  error_ = error;
  Close();
  return false;
}

void Connection::Wrap(const std::string& frames) {
  ws_->Send(frames);
  out_ += ws_->TakeWire();
}

void Connection::Send(const Message& m) {
  if (fd_ < 0) return;
  // pace_ is asked only for a key with nothing queued ahead of it. With key K waiting, a mark sent
  // next is queued behind K although marks have no pace of their own.
  if (!paced_.empty() || (m.type == Type::Key && !pace_.Take(WallMs()))) {
    paced_.push_back(m);
    return;
  }
  Put(m);
}

void Connection::Put(const Message& m) {
  switch (speaks_) {
    case Speaks::Frames: out_ += Encode(m); break;
    case Speaks::NotYet: held_ += Encode(m); break;
    case Speaks::WebSocket: Wrap(Encode(m)); break;
  }
}

bool Connection::Flush() {
  const std::uint64_t now = WallMs();
  // Stops at the first key whose turn has not come and leaves everything behind it, so a mark
  // cannot overtake its keys.
  while (fd_ >= 0 && !paced_.empty() && (paced_.front().type != Type::Key || pace_.Take(now))) {
    Put(paced_.front());
    paced_.pop_front();
  }
  while (fd_ >= 0 && !out_.empty()) {
    std::size_t size = out_.size();
#ifdef __EMSCRIPTEN__
    // Each send is one WebSocket message, which the host takes up to a size.
    size = std::min(size, MaxWebSocketMessageBytes);
#endif
    const ssize_t n = ::send(fd_, out_.data(), size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A full socket buffer is no failure; the rest stays in out_ for the next Flush.
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      error_ = std::string("the connection failed: ") + std::strerror(errno);
      Close();
      return false;
    }
    out_.erase(0, static_cast<std::size_t>(n));
  }
  return fd_ >= 0;
}

bool Connection::Receive(std::deque<Message>& inbox) {
  if (fd_ < 0) return false;
  std::uint8_t buf[4096];
  for (;;) {
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n == 0) {
      if (error_.empty()) error_ = "the connection was closed";
      Close();
      return false;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      error_ = std::string("the connection failed: ") + std::strerror(errno);
      Close();
      return false;
    }
    lastHeard_ = WallMs();
    if (!Take(buf, static_cast<std::size_t>(n), inbox)) return false;
  }
}

// Bytes received: a browser's go through WebSocket first, then everything through the frames.
bool Connection::Take(const std::uint8_t* data, std::size_t size, std::deque<Message>& inbox) {
  if (speaks_ == Speaks::NotYet) {
    opening_.append(reinterpret_cast<const char*>(data), size);
    const Opening o = SniffOpening(opening_);
    if (o == Opening::NotYet) return true;
    // The sniffed bytes belong to the request or the first frame, so they go through Take again.
    // speaks_ is settled by then, which keeps the recursion one level deep.
    std::string first;
    first.swap(opening_);
    if (o == Opening::Browser) {
      speaks_ = Speaks::WebSocket;
      ws_ = std::make_unique<WebSocketPeer>();
    } else {
      speaks_ = Speaks::Frames;
      out_ += held_;
      held_.clear();
    }
    return Take(reinterpret_cast<const std::uint8_t*>(first.data()), first.size(), inbox);
  }
  if (speaks_ == Speaks::Frames) return TakeFrames(data, size, inbox);
  const bool wasOpen = ws_->Open();
  const bool fine = ws_->Feed(data, size);
  // The upgrade's reply has to be in out_ before the held frames are wrapped below, or the browser
  // would get WebSocket frames ahead of its 101 answer.
  out_ += ws_->TakeWire();
  if (!wasOpen && ws_->Open() && !held_.empty()) {
    Wrap(held_);
    held_.clear();
  }
  // Control frames never reach the frame reader, so they are charged to the flood guard here, each
  // as a ping.
  for (int i = ws_->TakeControlFrames(); i > 0; --i) {
    if (!guard_.Admit(Type::Ping, lastHeard_)) return Fail("it sent too much in one second");
  }
  const std::string stream = ws_->TakeStream();
  if (!TakeFrames(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size(), inbox))
    return false;
  // Judged after the stream, so messages completed before the fault still reach the inbox.
  if (!fine) {
    if (ws_->PeerClosed()) return Fail("the connection was closed");
    return Fail("it sent " + ws_->Error());
  }
  return true;
}

bool Connection::TakeFrames(const std::uint8_t* data, std::size_t size,
                            std::deque<Message>& inbox) {
  reader_.Feed(data, size);
  Message m;
  for (;;) {
    const FrameReader::Result r = reader_.Next(m);
    if (r == FrameReader::NeedMore) return true;
    if (r == FrameReader::Bad) return Fail("it sent " + reader_.Error());
    if (!guard_.Admit(m.type, lastHeard_)) return Fail("it sent too much in one second");
    inbox.push_back(m);
  }
}

void Connection::Drain(int ms) {
  const std::uint64_t until = WallMs() + static_cast<std::uint64_t>(ms);
  while (fd_ >= 0 && Pending() && WallMs() < until) {
    // With only paced keys left no event is asked for: an idle socket is nearly always writable,
    // and POLLOUT would turn this wait into a busy loop.
    pollfd p{fd_, static_cast<short>(out_.empty() ? 0 : POLLOUT), 0};
    ::poll(&p, 1, out_.empty() ? 5 : 20);  // a key waiting for its turn: a moment's sleep
    if (!Flush()) return;
  }
}

int Listen(std::uint16_t port, std::string& error) {
  const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("no socket: ") + std::strerror(errno);
    return -1;
  }
  // Address reuse lets a restarted host bind the port while old connections linger in TIME_WAIT;
  // with V6ONLY off the one socket takes IPv4 peers too.
  int one = 1, zero = 0;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_addr = in6addr_any;
  a.sin6_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0) {
    error = "port " + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  NonBlocking(fd);
  return fd;
}

int Accept(int listenFd, std::string* address) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
  if (fd < 0) return fd;
  NonBlocking(fd);
  if (address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (peer.ss_family == AF_INET) {
      ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&peer)->sin_addr, text, sizeof text);
    } else if (peer.ss_family == AF_INET6) {
      ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&peer)->sin6_addr, text, sizeof text);
    }
    *address = text;
  }
  return fd;
}

int ConnectTo(const std::string& host, std::uint16_t port, std::string& error) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    error = host + ": " + ::gai_strerror(rc);
    return -1;
  }
  int fd = -1;
  error = host + ":" + service + ": no answer";
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // On Linux the send timeout bounds a blocking connect() as well, here 5 s for each address.
    timeval t{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0 && !OpenedInTime(fd, errno)) {
      error = host + ":" + service + ": " + std::strerror(errno);
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd >= 0) NonBlocking(fd);
  return fd;
}

bool ParseAddress(const std::string& text, std::string& host, std::uint16_t& port) {
  port = DefaultPort;
  host = text;
  const auto colon = text.rfind(':');
  // Just one colon marks a port: "::1" has more and is taken whole as a host with the default
  // port.
  if (colon != std::string::npos && text.find(':') == colon) {
    host = text.substr(0, colon);
    const std::string digits = text.substr(colon + 1);
    // Five digits keep v at 99999 at most, so it cannot overflow; 70000 gets this far and fails
    // the range test below.
    if (digits.empty() || digits.size() > 5) return false;
    unsigned long v = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + static_cast<unsigned long>(c - '0');
    }
    if (v == 0 || v > 65535) return false;
    port = static_cast<std::uint16_t>(v);
  }
  return !host.empty();
}

void WaitForTraffic(const std::vector<Connection*>& connections, int listenFd, int ms) {
  std::vector<pollfd> fds;
  if (listenFd >= 0) fds.push_back({listenFd, POLLIN, 0});
  for (Connection* c : connections) {
    if (c && c->Open()) {
      // Room to write is asked for only with bytes in out_, since an idle socket would end the
      // poll at once.
      fds.push_back({c->Fd(), static_cast<short>(POLLIN | (c->WantsWrite() ? POLLOUT : 0)), 0});
    }
  }
#ifdef __EMSCRIPTEN__
  // The page's poll only looks: the wait is made of short sleeps that let the page run.
  const std::uint64_t until = WallMs() + static_cast<std::uint64_t>(ms < 0 ? 0 : ms);
  while (::poll(fds.data(), fds.size(), 0) == 0 && WallMs() < until) {
    Pause(static_cast<int>(std::min<std::uint64_t>(5, until - WallMs())));
  }
#else
  ::poll(fds.data(), fds.size(), ms);
#endif
}

void Connection::ShutdownWrite() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

void CloseSocket(int fd) {
  if (fd >= 0) ::close(fd);
}

void LingerUntilClosed(const std::vector<Connection*>& connections, int ms) {
  const std::uint64_t until = WallMs() + static_cast<std::uint64_t>(ms);
  std::vector<pollfd> fds;
  for (Connection* c : connections) {
    if (c && c->Open()) fds.push_back({c->Fd(), POLLIN, 0});
  }
  while (!fds.empty() && WallMs() < until) {
    if (::poll(fds.data(), fds.size(), static_cast<int>(until - WallMs())) <= 0) break;
    for (std::size_t i = 0; i < fds.size();) {
      char buf[4096];
      // A socket without news gets a made-up 1, so it stays in the list without a recv().
      const ssize_t n = fds[i].revents != 0 ? ::recv(fds[i].fd, buf, sizeof buf, 0) : 1;
      if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR))) {
        ++i;
      } else {
        fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));  // closed, or failed
      }
    }
  }
}

}  // namespace net
