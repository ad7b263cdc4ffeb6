#pragma once
// TCP for a shared match: a listening port on the host, one connection per peer, both
// non-blocking and waited on with poll(). Frames go out in order; what comes in is read through
// the frame reader and the flood guard, and the first wrong frame closes the connection. A
// connection the host accepted may be a browser's: its first bytes tell, and then our frames
// travel inside WebSocket's binary messages (net/websocket.h), the rest being the same.
//
// In the browser build the socket calls are Emscripten's, which make a WebSocket of connect():
// connecting never blocks there, and every wait yields to the page.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "net/protocol.h"

namespace net {

std::uint64_t WallMs();  // a steady clock for the network alone; the game never sees it

// A peer is pinged this often, in the lobby and the match; one not heard from for SilentMs has
// gone (its machine or its line), whatever its socket says.
constexpr std::uint64_t PingMs = 1000;
constexpr std::uint64_t SilentMs = 10000;

class WebSocketPeer;

class Connection {
 public:
  // Joining: the host speaks our frames. Accepted: a native machine or a browser, as it opens.
  enum class Side { Joining, Accepted };
  explicit Connection(int fd, Side side = Side::Joining);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Queues a message. Keys keep KeyPace, and what is sent after a key waiting for its turn waits
  // behind it, so the order holds.
  void Send(const Message& m);
  // Writes what the socket and the keys' pace allow now; false once the connection is gone.
  bool Flush();
  // Reads what is there into `inbox`; false when the peer closed, failed or sent a wrong frame
  // (Error says which). Messages read before that are kept in the inbox.
  bool Receive(std::deque<Message>& inbox);
  // Blocks up to `ms` until everything queued is written (for the last words before leaving).
  void Drain(int ms);
  bool Pending() const { return !out_.empty() || !paced_.empty(); }
  void Close();
  // Says the last word: nothing more is written, but what the peer still sends can be read.
  void ShutdownWrite();

  int Fd() const { return fd_; }
  bool Open() const { return fd_ >= 0; }
  bool WantsWrite() const { return !out_.empty(); }
  const std::string& Error() const { return error_; }
  std::uint64_t LastHeardMs() const { return lastHeard_; }
  bool Browser() const { return ws_ != nullptr; }

 private:
  enum class Speaks { Frames, NotYet, WebSocket };
  bool Fail(const std::string& error);
  bool Take(const std::uint8_t* data, std::size_t size, std::deque<Message>& inbox);
  bool TakeFrames(const std::uint8_t* data, std::size_t size, std::deque<Message>& inbox);
  void Wrap(const std::string& frames);
  void Put(const Message& m);

  int fd_;
  Speaks speaks_;
  std::unique_ptr<WebSocketPeer> ws_;
  std::string opening_;  // the first bytes of an accepted peer, until they tell what it speaks
  std::string held_;     // our frames for it meanwhile
  std::string out_;
  std::deque<Message> paced_;  // from the first key that waits for its turn on
  KeyPace pace_;
  FrameReader reader_;
  FloodGuard guard_;
  std::string error_;
  std::uint64_t lastHeard_;
};

// The host's port (all addresses); -1 with `error` on failure.
int Listen(std::uint16_t port, std::string& error);
// A new peer on the listening socket, non-blocking, or -1; `address`, when given, is where it
// comes from ("192.0.2.7").
int Accept(int listenFd, std::string* address = nullptr);
// Connects (blocking, up to 5 s) and makes the socket non-blocking; -1 with `error`.
int ConnectTo(const std::string& host, std::uint16_t port, std::string& error);
// Splits "HOST[:PORT]".
bool ParseAddress(const std::string& text, std::string& host, std::uint16_t& port);

// Closes a socket that never became a connection (one turned away at the door, or the port).
void CloseSocket(int fd);
// A socket closed with unread bytes in it is reset, and the reset throws away what the peer has
// not read yet (on a lossy link the last marks and the Bye are often still on their way): what
// comes in is read and left unheeded until every one of these peers has closed too, for at most
// `ms`.
void LingerUntilClosed(const std::vector<Connection*>& connections, int ms);

// Waits up to `ms` for any of the connections (or the listening socket, -1 for none) to have
// something to read or room to write what it holds.
void WaitForTraffic(const std::vector<Connection*>& connections, int listenFd, int ms);

}  // namespace net
