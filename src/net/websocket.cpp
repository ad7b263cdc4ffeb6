/*
 * Serves the host's end of WebSocket for one browser, without touching a socket. Feed first
 * gathers the HTTP request until ParseUpgrade accepts it, then gives the bytes to wslay, whose
 * callbacks read from in_, add outgoing frames to wire_ and collect message bodies in stream_. The
 * owner fetches the results with TakeWire and TakeStream after Feed, and with TakeWire after Send
 * or Close. A broken rule or a close ends the phase for good. SHA-1 and base64 serve the
 * handshake's accept value; the Emscripten build has stubs instead of the framing.
 */
#include "net/websocket.h"

#ifndef __EMSCRIPTEN__
#include <wslay/wslay.h>
#endif

#include <algorithm>
#include <cstring>
#include <vector>

namespace net {

// ---- SHA-1 and base64 ----

namespace {

// n must be from 1 to 31: a shift by 32 is undefined. The callers here use 1, 5 and 30.
std::uint32_t Rotl(std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

void Sha1Block(std::uint32_t h[5], const std::uint8_t* p) {
  std::uint32_t w[80];
  for (int i = 0; i < 16; ++i) {
    w[i] = static_cast<std::uint32_t>(p[4 * i]) << 24 |
           static_cast<std::uint32_t>(p[4 * i + 1]) << 16 |
           static_cast<std::uint32_t>(p[4 * i + 2]) << 8 | static_cast<std::uint32_t>(p[4 * i + 3]);
  }
  for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for (int i = 0; i < 80; ++i) {
    std::uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999u;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1u;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    const std::uint32_t t = Rotl(a, 5) + f + e + k + w[i];
    // Each register takes its neighbour's old value, so the moves run from e back to a; another
    // order would copy a new value on.
    e = d;
    d = c;
    c = Rotl(b, 30);
    b = a;
    a = t;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
}

// Fixed by the WebSocket standard; with any other text a browser rejects the accept value.
constexpr char WebSocketGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

}  // namespace

std::array<std::uint8_t, 20> Sha1(std::string_view bytes) {
  std::uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t whole = bytes.size() / 64 * 64;
  for (std::size_t at = 0; at < whole; at += 64) Sha1Block(h, p + at);
  // The tail, a one bit, zeros, and the length in bits (big-endian) in one or two blocks.
  std::uint8_t tail[128] = {};
  const std::size_t rest = bytes.size() - whole;
  std::memcpy(tail, p + whole, rest);
  tail[rest] = 0x80;
  // The 0x80 byte and the 8-byte length need 9 bytes more: a rest of 55 just fills one block, 56
  // needs a second.
  const std::size_t blocks = rest < 56 ? 1 : 2;
  const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
  for (int i = 0; i < 8; ++i)
    tail[blocks * 64 - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  for (std::size_t b = 0; b < blocks; ++b) Sha1Block(h, tail + 64 * b);
  std::array<std::uint8_t, 20> out{};
  for (int i = 0; i < 20; ++i) out[i] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
  return out;
}

std::string Base64(const std::uint8_t* data, std::size_t size) {
  static constexpr char Digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  for (std::size_t at = 0; at < size; at += 3) {
    const std::size_t n = std::min<std::size_t>(3, size - at);
    // Bytes missing from the last group count as zero bits, and the digits they would fill alone
    // become '='. The 20-byte hash ends in a group of 2, so it gets one '='.
    std::uint32_t v = static_cast<std::uint32_t>(data[at]) << 16;
    if (n > 1) v |= static_cast<std::uint32_t>(data[at + 1]) << 8;
    if (n > 2) v |= data[at + 2];
    out += Digits[v >> 18 & 63];
    out += Digits[v >> 12 & 63];
    out += n > 1 ? Digits[v >> 6 & 63] : '=';
    out += n > 2 ? Digits[v & 63] : '=';
  }
  return out;
}

std::string WebSocketAccept(std::string_view key) {
  std::string joined(key);
  joined += WebSocketGuid;
  const auto hash = Sha1(joined);
  return Base64(hash.data(), hash.size());
}

Opening SniffOpening(std::string_view first) {
  constexpr std::string_view Get = "GET ";
  // Compares as much as has come: "GE" matches so far and gives NotYet, as does nothing at all,
  // while "GX" is Native at once.
  const std::size_t n = std::min(first.size(), Get.size());
  if (first.substr(0, n) != Get.substr(0, n)) return Opening::Native;
  return n < Get.size() ? Opening::NotYet : Opening::Browser;
}

// ---- the upgrade request ----

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Whether a comma-separated header value holds the token (case-insensitively when asked).
bool ListHolds(std::string_view list, std::string_view token, bool anyCase) {
  while (true) {
    const std::size_t comma = list.find(',');
    // Without a comma substr takes the rest of the list. In "keep-alive, Upgrade" the second item
    // is trimmed to "Upgrade", which matches "upgrade" when case is ignored.
    const std::string_view item = Trim(list.substr(0, comma));
    if (anyCase ? SameWord(item, token) : item == token) return true;
    if (comma == std::string_view::npos) return false;
    list.remove_prefix(comma + 1);
  }
}

// strchr also finds the terminating zero, so c must not be 0; ParseUpgrade has refused control
// bytes before it looks at names.
bool TokenChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// The key is 16 bytes in base64: 22 digits and "==".
bool KeyShaped(std::string_view key) {
  if (key.size() != 24 || key.substr(22) != "==") return false;
  for (std::size_t i = 0; i < 22; ++i) {
    const char c = key[i];
    const bool digit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '+' || c == '/';
    if (!digit) return false;
  }
  // The last digit before the padding carries 2 bits; the 4 below them are zero.
  const char last = key[21];
  // 22 digits hold 132 bits for the key's 128, so the last digit's value must be a multiple of 16:
  // 0, 16, 32 or 48, which are A, Q, g and w.
  return std::strchr("AQgw", last) != nullptr;
}

}  // namespace

// Works on the whole request so far at every call and keeps nothing between calls. NeedMore leaves
// used, reply and error as they were; Bad sets reply and error; Done also sets used, the count of
// bytes that were the request.
Upgrade ParseUpgrade(std::string_view bytes, std::size_t& used, std::string& reply,
                     std::string& error) {
  const auto bad = [&](const std::string& why) {
    error = why;
    reply =
        "HTTP/1.1 400 Bad Request\r\nSec-WebSocket-Version: 13\r\nConnection: close\r\n"
        "Content-Length: 0\r\n\r\n";
    return Upgrade::Bad;
  };
  // An end of the head that lies beyond the limit is not seen, so a request too long is refused
  // even when it came complete.
  const std::string_view seen = bytes.substr(0, MaxUpgradeBytes);
  const std::size_t end = seen.find("\r\n\r\n");
  // Only printable ASCII, tabs and line ends belong in a request's head.
  for (char c : seen.substr(0, end)) {
    // Through unsigned char, so that byte 200 is 200 in the test and in the message even where
    // char is signed. A request still incomplete is checked too, and a wrong byte is refused
    // without waiting for the end.
    const auto u = static_cast<unsigned char>(c);
    if ((u < 32 && c != '\t' && c != '\r' && c != '\n') || u > 126) {
      return bad("a byte " + std::to_string(u) + " in its upgrade request");
    }
  }
  if (end == std::string_view::npos) {
    if (bytes.size() >= MaxUpgradeBytes) {
      return bad("an upgrade request over " + std::to_string(MaxUpgradeBytes) + " bytes");
    }
    return Upgrade::NeedMore;
  }
  std::string_view head = seen.substr(0, end + 2);  // every line ends in CRLF

  std::vector<std::string_view> lines;
  while (!head.empty()) {
    const std::size_t eol = head.find("\r\n");
    const std::string_view line = head.substr(0, eol);
    if (line.find('\r') != std::string_view::npos || line.find('\n') != std::string_view::npos) {
      return bad("a line of its upgrade request without CRLF");
    }
    lines.push_back(line);
    head.remove_prefix(eol + 2);
  }
  // "GET /path HTTP/1.1"
  const std::string_view first = lines[0];
  const std::size_t space1 = first.find(' '), space2 = first.rfind(' ');
  // For "GET / HTTP/1.1" the spaces are at 3 and 5 and the path is the one character between. The
  // tests run in this order so that first[space1 + 1] is read only when two different spaces were
  // found.
  if (first.substr(0, 4) != "GET " || space1 == space2 || first.substr(space2 + 1) != "HTTP/1.1" ||
      first[space1 + 1] != '/' ||
      first.substr(space1 + 1, space2 - space1 - 1).find(' ') != std::string_view::npos) {
    return bad("an upgrade request whose first line is not GET /PATH HTTP/1.1");
  }
  if (lines.size() - 1 > MaxUpgradeHeaders) {
    return bad("an upgrade request with over " + std::to_string(MaxUpgradeHeaders) + " headers");
  }
  // Counted so that a repeated header is refused even when its last value is right;
  // Sec-WebSocket-Protocol may repeat, and one offer of binary is enough.
  int upgrades = 0, connections = 0, versions = 0, keys = 0;
  bool websocket = false, upgrade = false, version13 = false, binary = false;
  std::string_view key;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return bad("a header line without a name");
    const std::string_view name = line.substr(0, colon);
    for (char c : name) {
      if (!TokenChar(c)) return bad("a header name that is not a token");
    }
    const std::string_view value = Trim(line.substr(colon + 1));
    if (SameWord(name, "Upgrade")) {
      ++upgrades;
      websocket = ListHolds(value, "websocket", true);
    } else if (SameWord(name, "Connection")) {
      ++connections;
      upgrade = ListHolds(value, "upgrade", true);
    } else if (SameWord(name, "Sec-WebSocket-Version")) {
      ++versions;
      version13 = value == "13";
    } else if (SameWord(name, "Sec-WebSocket-Key")) {
      ++keys;
      key = value;
    } else if (SameWord(name, "Sec-WebSocket-Protocol")) {
      binary = binary || ListHolds(value, "binary", false);  // subprotocols are case-sensitive
    }
  }
  if (upgrades != 1 || !websocket) return bad("an upgrade request not for websocket");
  if (connections != 1 || !upgrade) return bad("an upgrade request without Connection: Upgrade");
  if (versions != 1 || !version13) return bad("an upgrade request not of WebSocket version 13");
  if (keys != 1 || !KeyShaped(key))
    return bad("an upgrade request without one proper Sec-WebSocket-Key");
  if (!binary) return bad("an upgrade request that does not offer the binary subprotocol");
  used = end + 4;
  error.clear();
  reply =
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Accept: " +
      WebSocketAccept(key) + "\r\nSec-WebSocket-Protocol: binary\r\n\r\n";
  return Upgrade::Done;
}

// ---- the framing, by wslay ----
#ifndef __EMSCRIPTEN__

struct WebSocketCallbacks {
  static WebSocketPeer& Peer(void* self) { return *static_cast<WebSocketPeer*>(self); }

  // A rule broken inside a callback: nothing more is read, and the framing is ended afterwards.
  static void Refuse(WebSocketPeer& p, const std::string& why, std::uint16_t code) {
    // The first broken rule stands; a later one would hide its reason and code.
    if (p.closeCode_ != 0) return;
    p.error_ = why;
    p.closeCode_ = code;
  }

  static ssize_t Read(wslay_event_context_ptr ctx, std::uint8_t* buf, std::size_t len, int,
                      void* self) {
    WebSocketPeer& p = Peer(self);
    const std::size_t left = p.in_.size() - p.inAt_;
    // WOULDBLOCK tells wslay that there is no more for now, which is no failure. After a broken
    // rule the rest of in_ is withheld in the same way.
    if (p.closeCode_ != 0 || left == 0) {
      wslay_event_set_error(ctx, WSLAY_ERR_WOULDBLOCK);
      return -1;
    }
    const std::size_t n = std::min(len, left);
    std::memcpy(buf, p.in_.data() + p.inAt_, n);
    p.inAt_ += n;
    return static_cast<ssize_t>(n);
  }

  static ssize_t Write(wslay_event_context_ptr, const std::uint8_t* data, std::size_t len, int,
                       void* self) {
    Peer(self).wire_.append(reinterpret_cast<const char*>(data), len);
    return static_cast<ssize_t>(len);
  }

  static void FrameStart(wslay_event_context_ptr, const wslay_event_on_frame_recv_start_arg* arg,
                         void* self) {
    WebSocketPeer& p = Peer(self);
    const std::string tooLong =
        "a message over " + std::to_string(MaxWebSocketMessageBytes) + " bytes";
    switch (arg->opcode) {
      case WSLAY_BINARY_FRAME:
        p.messageBytes_ = 0;
        if (arg->payload_length == 0) ++p.controlFrames_;  // nothing of ours: counts as a frame
        [[fallthrough]];
      case WSLAY_CONTINUATION_FRAME:
        // The frame's own length is tested before the sum, so a 64-bit length cannot wrap the sum
        // round to a small number. Pieces add up: a binary frame restarts the count and its
        // continuations go on with it.
        if (arg->payload_length > MaxWebSocketMessageBytes ||
            p.messageBytes_ + arg->payload_length > MaxWebSocketMessageBytes) {
          Refuse(p, tooLong, WSLAY_CODE_MESSAGE_TOO_BIG);
        }
        p.messageBytes_ += arg->payload_length;
        break;
      case WSLAY_TEXT_FRAME: Refuse(p, "a text message", WSLAY_CODE_UNSUPPORTED_DATA); break;
      case WSLAY_PING:
      case WSLAY_PONG: ++p.controlFrames_; break;
      case WSLAY_CONNECTION_CLOSE: break;
      default:
        Refuse(p, "a WebSocket frame of opcode " + std::to_string(arg->opcode),
               WSLAY_CODE_PROTOCOL_ERROR);
    }
  }

  static void Message(wslay_event_context_ptr, const wslay_event_on_msg_recv_arg* arg, void* self) {
    WebSocketPeer& p = Peer(self);
    if (p.closeCode_ != 0) return;
    if (arg->opcode == WSLAY_BINARY_FRAME) {
      // Message borders are dropped: to the reader this is one run of bytes, and a frame of ours
      // may be split over two messages.
      p.stream_.append(reinterpret_cast<const char*>(arg->msg), arg->msg_length);
    } else if (arg->opcode == WSLAY_TEXT_FRAME) {
      Refuse(p, "a text message", WSLAY_CODE_UNSUPPORTED_DATA);
    }
  }
};

WebSocketPeer::WebSocketPeer() = default;

WebSocketPeer::~WebSocketPeer() {
  if (ctx_) wslay_event_context_free(static_cast<wslay_event_context_ptr>(ctx_));
}

bool WebSocketPeer::Fail(const std::string& why, std::uint16_t code) {
  error_ = why;
  // A close frame can go only while the framing is open; with the phase already Over just the
  // reason is kept.
  if (ctx_ && phase_ == Phase::Open) {
    auto* ctx = static_cast<wslay_event_context_ptr>(ctx_);
    wslay_event_queue_close(ctx, code, nullptr, 0);
    wslay_event_send(ctx);
  }
  phase_ = Phase::Over;
  return false;
}

bool WebSocketPeer::Feed(const std::uint8_t* data, std::size_t size) {
  if (phase_ == Phase::Over) return false;
  if (phase_ == Phase::Open) {
    in_.append(reinterpret_cast<const char*>(data), size);
    return RunFraming();
  }
  // The request: never more of it kept than the limit and a little.
  request_.append(reinterpret_cast<const char*>(data), std::min(size, MaxUpgradeBytes + 1));
  std::size_t used = 0;
  std::string reply, why;
  switch (ParseUpgrade(request_, used, reply, why)) {
    case Upgrade::NeedMore: return true;
    case Upgrade::Bad:
      wire_ += reply;
      phase_ = Phase::Over;
      error_ = why;
      return false;
    case Upgrade::Done: break;
  }
  wire_ += reply;
  // What came after the request is WebSocket already (and whatever was cut off above).
  in_.assign(request_, used, std::string::npos);
  // The append above took at most the limit and one byte; the rest of a long piece was set aside
  // and joins in_ here. A request still unfinished at the limit was refused, so NeedMore loses no
  // bytes.
  if (size > MaxUpgradeBytes + 1) {
    in_.append(reinterpret_cast<const char*>(data) + MaxUpgradeBytes + 1,
               size - MaxUpgradeBytes - 1);
  }
  request_.clear();
  request_.shrink_to_fit();
  // The places are wslay's: read, write, mask maker, frame start, frame chunk, frame end, whole
  // message. A server does not mask what it sends, so the third stays empty.
  static constexpr wslay_event_callbacks Calls = {WebSocketCallbacks::Read,
                                                  WebSocketCallbacks::Write,
                                                  nullptr,
                                                  WebSocketCallbacks::FrameStart,
                                                  nullptr,
                                                  nullptr,
                                                  WebSocketCallbacks::Message};
  wslay_event_context_ptr ctx = nullptr;
  // wslay hands this pointer back to each callback, so the peer must not move while the context
  // lives.
  if (wslay_event_context_server_init(&ctx, &Calls, this) != 0) {
    phase_ = Phase::Over;
    error_ = "no memory for its WebSocket";
    return false;
  }
  ctx_ = ctx;
  wslay_event_config_set_max_recv_msg_length(ctx, MaxWebSocketMessageBytes);
  phase_ = Phase::Open;
  return RunFraming();
}

bool WebSocketPeer::RunFraming() {
  auto* ctx = static_cast<wslay_event_context_ptr>(ctx_);
  const int r = wslay_event_recv(ctx);
  in_.erase(0, inAt_);
  inAt_ = 0;
  // Our own refusal comes first: it has the precise reason and close code, while wslay itself just
  // saw its input run dry.
  if (closeCode_ != 0) return Fail(error_, closeCode_);
  if (wslay_event_get_close_received(ctx)) {
    wslay_event_send(ctx);  // the close frame's answer
    peerClosed_ = true;
    phase_ = Phase::Over;
    error_ = "the browser closed the connection";
    return false;
  }
  if (r != 0 || !wslay_event_get_read_enabled(ctx)) {
    // wslay found what WebSocket does not allow (a message over the limit, an unmasked frame,
    // reserved bits or opcodes, a control frame too long or in pieces) and may have queued its
    // own close; otherwise ours goes.
    wslay_event_send(ctx);
    // Asked after wslay_event_send, as a close counts as sent only once it has been written.
    const bool tooLong = wslay_event_get_close_sent(ctx) &&
                         wslay_event_get_status_code_sent(ctx) == WSLAY_CODE_MESSAGE_TOO_BIG;
    const std::string why =
        tooLong ? "a message over " + std::to_string(MaxWebSocketMessageBytes) + " bytes"
                : "a WebSocket frame the protocol does not allow";
    // With wslay's close already out, the phase is set first so that Fail does not queue a second
    // one.
    if (wslay_event_get_close_sent(ctx)) phase_ = Phase::Over;
    return Fail(why, WSLAY_CODE_PROTOCOL_ERROR);
  }
  wslay_event_send(ctx);  // pongs
  return true;
}

std::string WebSocketPeer::TakeStream() {
  std::string out;
  out.swap(stream_);
  return out;
}

int WebSocketPeer::TakeControlFrames() {
  const int n = controlFrames_;
  controlFrames_ = 0;
  return n;
}

void WebSocketPeer::Send(std::string_view bytes) {
  // Before the upgrade is done and after the end, bytes are dropped without a word; Connection
  // keeps its frames in held_ until Open.
  if (phase_ != Phase::Open || bytes.empty()) return;
  auto* ctx = static_cast<wslay_event_context_ptr>(ctx_);
  const wslay_event_msg m{WSLAY_BINARY_FRAME, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                          bytes.size()};
  wslay_event_queue_msg(ctx, &m);
  wslay_event_send(ctx);
}

void WebSocketPeer::Close(std::uint16_t code) {
  if (phase_ != Phase::Open) return;
  auto* ctx = static_cast<wslay_event_context_ptr>(ctx_);
  wslay_event_queue_close(ctx, code, nullptr, 0);
  wslay_event_send(ctx);
  // Over from here on, so a second Close does nothing; the frame still has to be fetched with
  // TakeWire.
  phase_ = Phase::Over;
}

std::string WebSocketPeer::TakeWire() {
  std::string out;
  out.swap(wire_);
  return out;
}

#else
// The browser build joins and never hosts: no browser ever speaks to it.
WebSocketPeer::WebSocketPeer() = default;
WebSocketPeer::~WebSocketPeer() = default;
bool WebSocketPeer::Fail(const std::string& why, std::uint16_t) {
  error_ = why;
  phase_ = Phase::Over;
  return false;
}
bool WebSocketPeer::Feed(const std::uint8_t*, std::size_t) {
  return Fail("a browser build does not host", 0);
}
bool WebSocketPeer::RunFraming() { return false; }
// Connection calls these in both builds, so they need bodies here; they have nothing to give or to
// send.
std::string WebSocketPeer::TakeStream() { return {}; }
int WebSocketPeer::TakeControlFrames() { return 0; }
void WebSocketPeer::Send(std::string_view) {}
void WebSocketPeer::Close(std::uint16_t) {}
std::string WebSocketPeer::TakeWire() { return {}; }
#endif

}  // namespace net
