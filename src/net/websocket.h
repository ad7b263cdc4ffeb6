#pragma once
// Browsers join over WebSocket on the host's one port. A browser's first bytes are an HTTP
// upgrade request ("GET "), which is read here with hard size limits and answered with the
// `binary` subprotocol (browsers refuse an answer without the subprotocol they asked for). After
// that, the binary messages carry the ordinary frame stream (length, type, payload), so what a
// browser says goes through the same frame reader and flood guard as any other machine.
// Debian's libwslay does the WebSocket framing; the handshake, SHA-1 and base64 are our own.
//
// Only the host's side lives here: a browser's own WebSocket is made by the page (Emscripten
// turns connect() into one).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace net {

// SHA-1 of the bytes (the handshake's hash).
std::array<std::uint8_t, 20> Sha1(std::string_view bytes);
// Base64 with padding.
std::string Base64(const std::uint8_t* data, std::size_t size);
// Sec-WebSocket-Accept for a request's Sec-WebSocket-Key: base64 of the SHA-1 of the key and
// the protocol's own GUID.
std::string WebSocketAccept(std::string_view key);

// The first bytes a connection sends say whether it is a browser: a native machine's first frame
// has a length of at most 1 KiB, and "GE" would be 17735.
enum class Opening { Native, Browser, NotYet };
Opening SniffOpening(std::string_view first);

constexpr std::size_t MaxUpgradeBytes = 4096;  // the whole request, headers and all
constexpr std::size_t MaxUpgradeHeaders = 48;
// A browser's message holds a few of our frames (the page writes at most this much at once).
constexpr std::size_t MaxWebSocketMessageBytes = 4096;

// Reads an upgrade request at the start of `bytes`. Done: `used` is the request's length (the
// bytes after it are WebSocket frames already) and `reply` the 101 answer. NeedMore: the blank
// line has not come yet (and the request is still under MaxUpgradeBytes). Bad: `error` says why
// in one line, and `reply` is a 400 answer.
enum class Upgrade { Done, NeedMore, Bad };
Upgrade ParseUpgrade(std::string_view bytes, std::size_t& used, std::string& reply,
                     std::string& error);

// The host's end of one browser: bytes in from the socket, the frame stream out; our frame
// stream in, bytes for the socket out. Text messages, messages over MaxWebSocketMessageBytes,
// unmasked frames, unknown opcodes and anything else WebSocket does not allow end it for good.
class WebSocketPeer {
 public:
  WebSocketPeer();
  ~WebSocketPeer();
  WebSocketPeer(const WebSocketPeer&) = delete;
  WebSocketPeer& operator=(const WebSocketPeer&) = delete;

  // Takes bytes received. False once the browser must be dropped (Error says why) or has closed.
  bool Feed(const std::uint8_t* data, std::size_t size);
  // Our frame stream as the browser's binary messages carried it, since the last call.
  std::string TakeStream();
  // Control frames (ping, pong) received since the last call: they count against the flood
  // limit as frames.
  int TakeControlFrames();
  // One binary message of our frames (after the handshake; dropped before it).
  void Send(std::string_view bytes);
  // A close frame with `code` (1000 normal, 1008 a policy broken, ...), the last thing sent.
  void Close(std::uint16_t code);
  // What to write to the socket: the handshake's answer, our messages, pongs and the close.
  std::string TakeWire();

  bool Open() const { return phase_ == Phase::Open; }
  bool PeerClosed() const { return peerClosed_; }
  const std::string& Error() const { return error_; }

 private:
  enum class Phase { Request, Open, Over };
  // Ends the connection for good: `why` is the error, `code` the close frame's status.
  bool Fail(const std::string& why, std::uint16_t code);
  bool RunFraming();

  friend struct WebSocketCallbacks;  // wslay calls back into the peer

  Phase phase_ = Phase::Request;
  void* ctx_ = nullptr;  // wslay's event context, made once the handshake is done
  std::string request_;
  std::string in_;  // bytes received that wslay has not read yet
  std::size_t inAt_ = 0;
  std::string wire_;
  std::string stream_;
  std::uint64_t messageBytes_ = 0;  // of the binary message being received, over its frames
  int controlFrames_ = 0;
  std::uint16_t closeCode_ = 0;  // set by a callback that found the browser breaking a rule
  bool peerClosed_ = false;
  std::string error_;
};

}  // namespace net
