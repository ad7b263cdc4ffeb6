#include "net/transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace net {

std::uint64_t WallMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace {
void NonBlocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}
}  // namespace

Connection::Connection(int fd) : fd_(fd), lastHeard_(WallMs()) {}
Connection::~Connection() { Close(); }

void Connection::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void Connection::Send(const Message& m) {
  if (fd_ < 0) return;
  out_ += Encode(m);
}

bool Connection::Flush() {
  while (fd_ >= 0 && !out_.empty()) {
    const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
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
    reader_.Feed(buf, static_cast<std::size_t>(n));
    Message m;
    for (;;) {
      const FrameReader::Result r = reader_.Next(m);
      if (r == FrameReader::NeedMore) break;
      if (r == FrameReader::Bad) {
        error_ = "it sent " + reader_.Error();
        Close();
        return false;
      }
      if (!guard_.Admit(m.type, lastHeard_)) {
        error_ = "it sent too much in one second";
        Close();
        return false;
      }
      inbox.push_back(m);
    }
  }
}

void Connection::Drain(int ms) {
  const std::uint64_t until = WallMs() + static_cast<std::uint64_t>(ms);
  while (fd_ >= 0 && !out_.empty() && WallMs() < until) {
    pollfd p{fd_, POLLOUT, 0};
    ::poll(&p, 1, 20);
    if (!Flush()) return;
  }
}

int Listen(std::uint16_t port, std::string& error) {
  const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("no socket: ") + std::strerror(errno);
    return -1;
  }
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

int Accept(int listenFd) {
  const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0) NonBlocking(fd);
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
    timeval t{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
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
  if (colon != std::string::npos && text.find(':') == colon) {
    host = text.substr(0, colon);
    const std::string digits = text.substr(colon + 1);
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
      fds.push_back({c->Fd(), static_cast<short>(POLLIN | (c->WantsWrite() ? POLLOUT : 0)), 0});
    }
  }
  ::poll(fds.data(), fds.size(), ms);
}

}  // namespace net
