// The socket of a room on a match server. The server speaks WebSocket only (so that a server in
// front can send a room's code to the process that holds it). In the browser, Emscripten's
// sockets are WebSockets already, and the address carries the room (ws://HOST:PORT/?room=...).
// Natively, Boost.Beast speaks the WebSocket on a thread of its own, and the game has the other
// end of a socket pair with the plain frame stream on it, as a direct join has.
#include "net/room_client.h"
#include "net/transport.h"

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
// clang-format off
#include <utility>  // before Boost 1.74, which uses std::exchange without it
// clang-format on
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <thread>
#endif

namespace net {

#ifdef __EMSCRIPTEN__

int OpenRoomSocket(const std::string& host, std::uint16_t port, const std::string& target,
                   std::string& error) {
  // The page's socket layer puts what follows the host's name after the port of its URL.
  return ConnectTo(host + target, port, error);
}

#else

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Both ways at once on one thread: the server's messages onto the pair, the game's bytes from the
// pair into messages. Either end closing closes the other.
struct Bridge : std::enable_shared_from_this<Bridge> {
  asio::io_context io;
  websocket::stream<tcp::socket> ws{io};
  asio::local::stream_protocol::socket pair{io};
  beast::flat_buffer in;
  std::array<char, 4096> out{};
  bool over = false;

  void End() {
    if (over) return;
    over = true;
    beast::error_code ec;
    pair.shutdown(asio::socket_base::shutdown_send, ec);
    ws.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {
      beast::error_code e;
      self->ws.next_layer().close(e);
      self->pair.close(e);
    });
  }
  void FromServer() {
    ws.async_read(in, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) {
        beast::error_code e;
        self->over = true;
        self->pair.shutdown(asio::socket_base::shutdown_send, e);
        self->pair.close(e);
        return;
      }
      asio::async_write(self->pair, self->in.data(), [self](beast::error_code e, std::size_t) {
        self->in.consume(self->in.size());
        if (e) return self->End();
        self->FromServer();
      });
    });
  }
  void FromGame() {
    pair.async_read_some(asio::buffer(out),
                         [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                           if (ec) return self->End();
                           self->ws.async_write(asio::buffer(self->out.data(), n),
                                                [self](beast::error_code e, std::size_t) {
                                                  if (e) return self->End();
                                                  self->FromGame();
                                                });
                         });
  }
};

}  // namespace

int OpenRoomSocket(const std::string& host, std::uint16_t port, const std::string& target,
                   std::string& error) {
  const int fd = ConnectTo(host, port, error);
  if (fd < 0) return -1;
  auto bridge = std::make_shared<Bridge>();
  beast::error_code ec;
  sockaddr_storage name{};
  socklen_t size = sizeof name;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&name), &size);
  bridge->ws.next_layer().assign(name.ss_family == AF_INET6 ? tcp::v6() : tcp::v4(), fd, ec);
  if (ec) {
    ::close(fd);
    error = ec.message();
    return -1;
  }
  bridge->ws.next_layer().set_option(tcp::no_delay(true), ec);
  bridge->ws.set_option(websocket::stream_base::decorator([](websocket::request_type& req) {
    req.set(beast::http::field::sec_websocket_protocol, "binary");
  }));
  bridge->ws.binary(true);
  // The handshake waits at most 5 s for the server's answer.
  bool done = false;
  bridge->ws.async_handshake(host + ":" + std::to_string(port), target, [&](beast::error_code e) {
    ec = e;
    done = true;
  });
  bridge->io.run_for(std::chrono::seconds(5));
  if (!done || ec) {
    error = host + ":" + std::to_string(port) + ": the match server did not answer" +
            (done ? ": " + ec.message() : std::string(" within 5 s"));
    return -1;
  }
  bridge->io.restart();
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    error = "no socket pair";
    return -1;
  }
  bridge->pair.assign(asio::local::stream_protocol(), ends[1], ec);
  bridge->ws.read_message_max(64 * 1024);
  bridge->FromServer();
  bridge->FromGame();
  std::thread([bridge] { bridge->io.run(); }).detach();
  // The game's end is non-blocking, as a connected socket of ConnectTo is.
  ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  return ends[0];
}

#endif

}  // namespace net
