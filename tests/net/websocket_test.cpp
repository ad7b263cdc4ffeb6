// Browsers on the host's port: the handshake's hash and text against the published examples, the
// upgrade request read with its limits, and the framing that carries our frames, which drops a
// browser for text, for messages that are too long and for frames WebSocket does not allow. A
// connection the host accepts tells a browser from a native machine by its first bytes.
#include "net/websocket.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "case_name.h"
#include "net/protocol.h"
#include "net/transport.h"

using namespace net;

namespace {

// Tests the browser's way into the host from the bottom up: Sha1 and Base64, the accept value made
// with them, SniffOpening and ParseUpgrade, then WebSocketPeer, and last a Connection over a
// socket pair that uses them together. BrowserRequest and ClientFrame play the browser and produce
// its bytes. A WebSocketPeer must be fed the request before any frame; after that TakeStream gives
// the unwrapped bytes, TakeWire what is to be sent back, and both empty what they return. Refusals
// are checked by a part of the error text, so rewording an error can fail a test here.
std::string Hex(const std::array<std::uint8_t, 20>& h) {
  std::string s;
  // Two hex digits and the zero that snprintf adds.
  char buf[3];
  for (std::uint8_t b : h) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    s += buf;
  }
  return s;
}

struct HashCase {
  const char* name;
  std::string input;
  const char* sha1;
};

// The standard's examples, and lengths either side of the padding's block boundaries.
std::vector<HashCase> HashCases() {
  // SHA-1 pads with one marker byte and eight length bytes up to a multiple of 64. 55 + 9 = 64
  // just fits one block, 56 spills into a second, and 120 + 9 = 129 needs a third. 63, 64 and 65
  // straddle the point where the data itself fills a block.
  return {
      {"Empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"Abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"TwoBlockExample", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"A55", std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
      {"A56", std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
      {"A63", std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
      {"A64", std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
      {"A65", std::string(65, 'a'), "11655326c708d70319be2610e8a57d9a5b959d3b"},
      {"A120", std::string(120, 'a'), "f34c1488385346a55709ba056ddd08280dd4c6d6"},
      {"MillionA", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
}

class Sha1Digest : public ::testing::TestWithParam<HashCase> {};

TEST_P(Sha1Digest, IsTheStandardOne) { EXPECT_EQ(Hex(Sha1(GetParam().input)), GetParam().sha1); }

INSTANTIATE_TEST_SUITE_P(Examples, Sha1Digest, ::testing::ValuesIn(HashCases()),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(Base64, GivesTheStandardsExamples) {
  // The inputs end in one, two or three bytes of a group, which gives two, one or no "=". The last
  // one has bytes above 127, which would go wrong if they were treated as signed.
  const std::vector<std::pair<std::string, std::string>> cases = {{"", ""},
                                                                  {"f", "Zg=="},
                                                                  {"fo", "Zm8="},
                                                                  {"foo", "Zm9v"},
                                                                  {"foob", "Zm9vYg=="},
                                                                  {"fooba", "Zm9vYmE="},
                                                                  {"foobar", "Zm9vYmFy"},
                                                                  {"\xff\xfe\xfd", "//79"}};
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(Base64(reinterpret_cast<const std::uint8_t*>(in.data()), in.size()), out) << in;
  }
}

TEST(WebSocketHandshake, AcceptsTheProtocolsOwnExampleKey) {
  // BrowserRequest sends this same key, so the same accept value is expected in the full reply
  // further down.
  EXPECT_EQ(WebSocketAccept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(WebSocketHandshake, FirstBytesTellABrowserFromANativeMachine) {
  const std::string hello = Encode([] {
    Message m;
    m.type = Type::Ping;
    return m;
  }());
  // The bytes are judged as a prefix of "GET ", capitals and space included. While they still
  // match, the answer is NotYet; the first byte that differs settles it as Native, so "GEX" needs
  // no fourth byte and the first byte of a ping is enough.
  const std::vector<std::pair<std::string, Opening>> cases = {
      {"", Opening::NotYet},
      {"G", Opening::NotYet},
      {"GET", Opening::NotYet},
      {"GET ", Opening::Browser},
      {"GET /x HTTP/1.1", Opening::Browser},
      {"GEX", Opening::Native},
      {"get ", Opening::Native},
      {"POST", Opening::Native},
      {hello, Opening::Native},
      {hello.substr(0, 1), Opening::Native}};
  for (const auto& [bytes, opening] : cases) EXPECT_EQ(SniffOpening(bytes), opening) << bytes;
}

// A request as a browser sends it (Chromium's headers, the page's own subprotocol).
std::string BrowserRequest(const std::string& extra = "", const std::string& protocol = "binary") {
  // The headers end with a blank line, so anything passed in extra must be whole lines, each with
  // its own CRLF. An empty protocol leaves the subprotocol header out altogether.
  return "GET / HTTP/1.1\r\nHost: 127.0.0.1:7315\r\nConnection: Upgrade\r\nPragma: no-cache\r\n"
         "Upgrade: websocket\r\nOrigin: http://127.0.0.1:8080\r\nSec-WebSocket-Version: 13\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n" +
         (protocol.empty() ? "" : "Sec-WebSocket-Protocol: " + protocol + "\r\n") +
         "Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits\r\n" + extra +
         "\r\n";
}

TEST(WebSocketHandshake, ABrowsersRequestIsAnsweredWithTheBinarySubprotocol) {
  const std::string request = BrowserRequest();
  std::size_t used = 0;
  std::string reply, error;
  // The two added bytes are the start of a frame that came in the same read. ParseUpgrade must
  // leave them to the caller, and used tells where they begin.
  ASSERT_EQ(ParseUpgrade(request + "\x82\x80", used, reply, error), Upgrade::Done) << error;
  EXPECT_EQ(used, request.size());  // the frame after it is not the request's
  EXPECT_EQ(reply,
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\nSec-WebSocket-Protocol: "
            "binary\r\n\r\n");
  // Until the blank line it waits, however the bytes come.
  for (std::size_t n = 0; n + 1 < request.size(); n += 17) {
    EXPECT_EQ(ParseUpgrade(request.substr(0, n), used, reply, error), Upgrade::NeedMore) << n;
  }
}

struct RequestCase {
  const char* name;
  std::string request;
  Upgrade result;
  const char* error;  // a part of the error; "" when it is taken
};

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  // Only the first match is replaced, and when there is none the text comes back unchanged. A row
  // that expects Done would then pass without testing its variation, so the from text has to
  // follow BrowserRequest when that changes.
  const std::size_t at = s.find(from);
  return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

std::vector<RequestCase> RequestCases() {
  const std::string r = BrowserRequest();
  std::string manyHeaders;
  // 49 is over the limit of 48 even before the request's own nine headers are counted. The lines
  // are short, so the total stays far below 4096 bytes and it is the header count that refuses the
  // request.
  for (int i = 0; i < 49; ++i) manyHeaders += "X-" + std::to_string(i) + ": y\r\n";
  // Most rows change one thing in a good request, so the error can be put down to that change.
  // KeyTooShort is valid Base64 but decodes to 10 bytes instead of 16. NulByte passes its size, 8,
  // since the text would otherwise end at the zero; HighByte starts with 0xc3, the 195 in the
  // error. Of the last two rows, one never has a blank line and must be refused instead of waited
  // for, the other has it but too late.
  return {
      // What other browsers send is taken too.
      {"FirefoxConnectionList",
       Replace(r, "Connection: Upgrade", "Connection: keep-alive, Upgrade"), Upgrade::Done, ""},
      {"SeveralSubprotocols", BrowserRequest("", "chat, binary"), Upgrade::Done, ""},
      {"HeaderNamesInAnyCase", Replace(r, "Upgrade: websocket", "UPGRADE: WebSocket"),
       Upgrade::Done, ""},
      // Refused.
      {"NoSubprotocol", BrowserRequest("", ""), Upgrade::Bad, "binary subprotocol"},
      {"OtherSubprotocol", BrowserRequest("", "base64"), Upgrade::Bad, "binary subprotocol"},
      {"SubprotocolInCapitals", BrowserRequest("", "Binary"), Upgrade::Bad, "binary subprotocol"},
      {"Post", Replace(r, "GET /", "POST /"), Upgrade::Bad, "first line"},
      {"Http10", Replace(r, "HTTP/1.1", "HTTP/1.0"), Upgrade::Bad, "first line"},
      {"PathWithoutSlash", Replace(r, "GET / ", "GET x "), Upgrade::Bad, "first line"},
      {"NotWebSocket", Replace(r, "Upgrade: websocket", "Upgrade: h2c"), Upgrade::Bad,
       "not for websocket"},
      {"NoConnectionUpgrade", Replace(r, "Connection: Upgrade", "Connection: keep-alive"),
       Upgrade::Bad, "Connection: Upgrade"},
      {"Version8", Replace(r, "Version: 13", "Version: 8"), Upgrade::Bad, "version 13"},
      {"KeyTooShort", Replace(r, "dGhlIHNhbXBsZSBub25jZQ==", "dGhlIHNhbXBsZQ=="), Upgrade::Bad,
       "Sec-WebSocket-Key"},
      {"KeyNotBase64", Replace(r, "dGhlIHNhbXBsZSBub25jZQ==", "dGhlIHNhbXBsZSBub25jZ!=="),
       Upgrade::Bad, "Sec-WebSocket-Key"},
      {"TwoKeys", BrowserRequest("Sec-WebSocket-Key: AAAAAAAAAAAAAAAAAAAAAA==\r\n"), Upgrade::Bad,
       "Sec-WebSocket-Key"},
      {"HeaderWithoutColon", BrowserRequest("Broken header\r\n"), Upgrade::Bad, "without a name"},
      {"BareLineFeeds", Replace(r, "Pragma: no-cache\r\n", "Pragma: no-cache\n"), Upgrade::Bad,
       "CRLF"},
      {"NulByte", Replace(r, "no-cache", std::string("no\0cache", 8)), Upgrade::Bad, "a byte 0"},
      {"HighByte", Replace(r, "no-cache", "no\xc3\xa5"), Upgrade::Bad, "a byte 195"},
      {"TooManyHeaders", BrowserRequest(manyHeaders), Upgrade::Bad, "over 48 headers"},
      {"NoEndWithinTheLimit", "GET / HTTP/1.1\r\nX: " + std::string(MaxUpgradeBytes, 'y'),
       Upgrade::Bad, "over 4096 bytes"},
      {"EndPastTheLimit", BrowserRequest("X-Pad: " + std::string(MaxUpgradeBytes, 'y') + "\r\n"),
       Upgrade::Bad, "over 4096 bytes"},
  };
}

class UpgradeRequest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(UpgradeRequest, IsTakenOrRefusedWithItsReason) {
  const RequestCase& c = GetParam();
  std::size_t used = 0;
  std::string reply, error;
  ASSERT_EQ(ParseUpgrade(c.request, used, reply, error), c.result) << error;
  if (c.result == Upgrade::Done) {
    // The request is the whole input here, so all of it must be used up.
    EXPECT_EQ(used, c.request.size());
    EXPECT_NE(reply.find("Sec-WebSocket-Protocol: binary\r\n"), std::string::npos);
  } else {
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // rfind with position 0 can match only at the start, which makes it a test for a prefix. A
    // refused browser still gets an HTTP answer.
    EXPECT_EQ(reply.rfind("HTTP/1.1 400 ", 0), 0u) << reply;
  }
}

INSTANTIATE_TEST_SUITE_P(Requests, UpgradeRequest, ::testing::ValuesIn(RequestCases()),
                         [](const auto& c) { return std::string(c.param.name); });

// ---- the framing ----

constexpr std::uint8_t Continuation = 0x0, Text = 0x1, Binary = 0x2, Close = 0x8, Ping = 0x9;

// A frame as a browser sends it: masked (unless told not to), with the shortest length field.
std::string ClientFrame(std::uint8_t opcode, const std::string& payload, bool fin = true,
                        bool mask = true, std::uint8_t rsv = 0) {
  std::string f;
  // The top bit marks the last frame of a message, the next three are reserved, the low four are
  // the opcode: a whole binary message starts with 0x80 | 0x2 = 0x82. An rsv of 4 becomes 0x40,
  // the highest reserved bit.
  f += static_cast<char>((fin ? 0x80 : 0) | rsv << 4 | opcode);
  const std::uint8_t maskBit = mask ? 0x80 : 0;
  const std::size_t n = payload.size();
  // Up to 125 the length sits in the second byte; 126 there announces two more bytes and 127 eight
  // more. They go highest byte first, the opposite of our own frames: 300 is 126, 0x01, 0x2c.
  if (n < 126) {
    f += static_cast<char>(maskBit | n);
  } else if (n < 65536) {
    f += static_cast<char>(maskBit | 126);
    f += static_cast<char>(n >> 8);
    f += static_cast<char>(n & 0xFF);
  } else {
    f += static_cast<char>(maskBit | 127);
    for (int i = 7; i >= 0; --i)
      f += static_cast<char>((static_cast<std::uint64_t>(n) >> (8 * i)) & 0xFF);
  }
  // Any four bytes will do as a key, since it travels in the frame and the receiver applies the
  // same XOR to get the payload back. A fixed one keeps the tests repeatable.
  const char key[4] = {0x12, 0x34, 0x56, 0x78};
  if (mask) f.append(key, 4);
  for (std::size_t i = 0; i < n; ++i)
    f += mask ? static_cast<char>(payload[i] ^ key[i % 4]) : payload[i];
  return f;
}

bool Feed(WebSocketPeer& p, const std::string& bytes) {
  return p.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// A seed frame of 11 bytes followed by a key frame of 14, so cuts at 5 and 8 both fall inside the
// first.
std::string OurFrames() {
  Message m;
  m.type = Type::Seed;
  m.index = 3;
  m.seed = 0xdeadbeef;
  Message k;
  k.type = Type::Key;
  k.machine = 1;
  k.at = 12;
  k.key = {'a', false};
  return Encode(m) + Encode(k);
}

TEST(WebSocketFraming, BinaryMessagesCarryOurFramesHoweverTheyAreCut) {
  const std::string frames = OurFrames();
  // Two WebSocket messages: the first 5 bytes, then the rest as a frame of 3 and a continuation.
  // Neither message starts or ends where our first frame does, so WebSocket boundaries must not
  // matter to the stream.
  const std::string wire = BrowserRequest() + ClientFrame(Binary, frames.substr(0, 5)) +
                           ClientFrame(Binary, frames.substr(5, 3), false) +
                           ClientFrame(Continuation, frames.substr(8));
  // The whole input at once, byte by byte, and in sevens. The request is part of it, so the
  // handshake is cut up too, and some pieces hold the end of one thing and the start of the next.
  for (std::size_t piece : {wire.size(), std::size_t{1}, std::size_t{7}}) {
    WebSocketPeer p;
    std::string stream;
    for (std::size_t at = 0; at < wire.size(); at += piece) {
      ASSERT_TRUE(Feed(p, wire.substr(at, piece))) << p.Error();
      stream += p.TakeStream();
    }
    EXPECT_EQ(stream, frames) << "pieces of " << piece;
    EXPECT_EQ(p.TakeWire().rfind("HTTP/1.1 101 Switching Protocols\r\n", 0), 0u);
  }
}

TEST(WebSocketFraming, OurFramesGoOutAsOneUnmaskedBinaryMessageAndPingsAreAnswered) {
  WebSocketPeer p;
  ASSERT_TRUE(Feed(p, BrowserRequest()));
  // Throws away the handshake's reply, so that the comparisons below see frames only.
  p.TakeWire();
  p.Send("abc");
  // The literal is split because a, b and c are hex digits: written together they would be read as
  // part of the escape \x03. The second byte is a bare 3 with no mask bit, as a server's frames go
  // unmasked.
  EXPECT_EQ(p.TakeWire(), std::string("\x82\x03"
                                      "abc"));
  ASSERT_TRUE(Feed(p, ClientFrame(Ping, "hi")));
  // 0x8a is a pong in a single frame, and it must carry the ping's payload back.
  EXPECT_EQ(p.TakeWire(), std::string("\x8a\x02"
                                      "hi"));
  EXPECT_EQ(p.TakeControlFrames(), 1);  // a ping counts against the flood limit
  const std::string big(300, 'x');
  p.Send(big);
  // 300 no longer fits the short form, so 0x7e (126) announces the two bytes 0x01 and 0x2c, which
  // are 256 + 44.
  EXPECT_EQ(p.TakeWire(), std::string("\x82\x7e\x01\x2c", 4) + big);
}

struct DropCase {
  const char* name;
  std::string frames;  // after the handshake
  const char* error;
  int closeCode;  // of the close frame sent back; 0: one without a status (wslay's own)
};

std::vector<DropCase> DropCases() {
  const std::string most(MaxWebSocketMessageBytes, 'x');
  std::string hugeHeader = "\x82\xff";  // a 64-bit length of 2^40: refused at its first bytes
  // The size 8 is needed for the zero bytes. Only four bytes of payload follow the mask, so the
  // refusal has to come from the announced length and not from counting what arrived.
  hugeHeader += std::string("\x00\x00\x01\x00\x00\x00\x00\x00", 8) + "\x12\x34\x56\x78" + "abcd";
  // The close code tells the browser why: 1003 for a kind of data not taken, 1009 for a message
  // too big, 1002 for a breach of the protocol. PiecesTooLongTogether shows that the limit is on
  // the message and not on a frame: 4096 bytes pass as the first piece and a single byte more is
  // refused.
  return {
      {"TextMessage", ClientFrame(Text, "hello"), "a text message", 1003},
      {"TextInPieces", ClientFrame(Text, "hel", false) + ClientFrame(Continuation, "lo"),
       "a text message", 1003},
      {"MessageOneByteTooLong", ClientFrame(Binary, most + "x"), "a message over 4096 bytes", 1009},
      {"PiecesTooLongTogether", ClientFrame(Binary, most, false) + ClientFrame(Continuation, "x"),
       "a message over 4096 bytes", 1009},
      {"LengthOfATerabyte", hugeHeader, "a message over 4096 bytes", 1009},
      {"Unmasked", ClientFrame(Binary, "ab", true, false), "the protocol does not allow", 1002},
      {"ReservedBit", ClientFrame(Binary, "ab", true, true, 4), "the protocol does not allow",
       1002},
      {"ReservedOpcode", ClientFrame(0x3, "ab"), "the protocol does not allow", 1002},
      {"ContinuationWithoutStart", ClientFrame(Continuation, "ab"), "the protocol does not allow",
       1002},
      {"PingInPieces", ClientFrame(Ping, "ab", false), "the protocol does not allow", 0},
      {"PingOver125Bytes", ClientFrame(Ping, std::string(126, 'p')), "the protocol does not allow",
       0},
  };
}

class WebSocketDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(WebSocketDrop, EndsTheConnectionWithAClose) {
  const DropCase& c = GetParam();
  WebSocketPeer p;
  ASSERT_TRUE(Feed(p, BrowserRequest()));
  p.TakeWire();
  // One honest message first: it is kept.
  ASSERT_TRUE(Feed(p, ClientFrame(Binary, "ok")));
  EXPECT_FALSE(Feed(p, c.frames));
  EXPECT_NE(p.Error().find(c.error), std::string::npos) << "error: " << p.Error();
  // The host ended this one; PeerClosed is for a browser that sent a close itself.
  EXPECT_FALSE(p.PeerClosed());
  const std::string wire = p.TakeWire();
  ASSERT_GE(wire.size(), 2u);
  EXPECT_EQ(static_cast<std::uint8_t>(wire[0]), 0x88);  // close
  // Two bytes are the bare header of a close frame with no payload, hence no status.
  if (c.closeCode == 0) {
    EXPECT_EQ(wire.size(), 2u);
  } else {
    ASSERT_GE(wire.size(), 4u);
    // The status follows the two header bytes, highest byte first: 0x03 and 0xeb make 1003.
    EXPECT_EQ((static_cast<std::uint8_t>(wire[2]) << 8) | static_cast<std::uint8_t>(wire[3]),
              c.closeCode);
  }
  // What came before the bad frame is still delivered, and nothing of the bad frame itself, not
  // even the first piece of a message that grew too long.
  EXPECT_EQ(p.TakeStream(), "ok");
  // Nothing more is taken.
  EXPECT_FALSE(Feed(p, ClientFrame(Binary, "more")));
  EXPECT_EQ(p.TakeStream(), "");
}

INSTANTIATE_TEST_SUITE_P(Frames, WebSocketDrop, ::testing::ValuesIn(DropCases()),
                         [](const auto& c) { return std::string(c.param.name); });

// The page writes at most MaxWebSocketMessageBytes at once, and exactly that much whenever its
// outbox holds more: such a message, whole or in pieces, is taken byte for byte, and the count
// starts again with the next message; one byte more drops the browser.
struct LimitCase {
  const char* name;
  std::vector<std::size_t> pieces;  // the frames of one message, the first a binary frame
  int messages;                     // sent one after the other
  bool taken;
};

class WebSocketLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(WebSocketLimit, TakesAMessageOfTheLimitAndNotOneByteMore) {
  const LimitCase& c = GetParam();
  WebSocketPeer p;
  ASSERT_TRUE(Feed(p, BrowserRequest()));
  p.TakeWire();
  std::string sent, wire;
  for (int m = 0; m < c.messages; ++m) {
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      std::string piece;
      // The value depends on the byte's place in everything sent, not in its piece, and repeats
      // only after 251 bytes. A piece lost, doubled or swapped therefore shows in the comparison.
      // sent grows only after the loop, so its size is a fixed offset here.
      for (std::size_t k = 0; k < c.pieces[i]; ++k)
        piece += static_cast<char>((sent.size() + k) * 7 % 251);
      sent += piece;
      // The first piece carries the opcode, later ones are continuations, and only the last has
      // the final bit set.
      wire += ClientFrame(i == 0 ? Binary : Continuation, piece, i + 1 == c.pieces.size());
    }
  }
  // All messages go in with one call, so the count has to restart between messages inside a single
  // Feed.
  const bool fed = Feed(p, wire);
  if (c.taken) {
    EXPECT_TRUE(fed) << p.Error();
    EXPECT_EQ(p.TakeStream(), sent);
  } else {
    EXPECT_FALSE(fed);
    EXPECT_NE(p.Error().find("a message over 4096 bytes"), std::string::npos) << p.Error();
  }
}

constexpr std::size_t Limit = MaxWebSocketMessageBytes;
// In pieces, 1000 + (Limit - 1001) + 1 is exactly the limit and 1000 + (Limit - 1000) + 1 is one
// over, so there the last single byte decides. The third row sends twice the limit in total and
// still passes, because each message, Limit - 96 and 96, only just fills it.
INSTANTIATE_TEST_SUITE_P(
    Sizes, WebSocketLimit,
    ::testing::Values(LimitCase{"TheLimitInOneFrame", {Limit}, 1, true},
                      LimitCase{"TheLimitInPieces", {1000, Limit - 1001, 1}, 1, true},
                      LimitCase{"TheLimitTwiceOverInTwoMessages", {Limit - 96, 96}, 2, true},
                      LimitCase{"OneByteMoreInOneFrame", {Limit + 1}, 1, false},
                      LimitCase{"OneByteMoreInPieces", {1000, Limit - 1000, 1}, 1, false}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(WebSocketFraming, ABrowserThatClosesIsAnsweredAndGone) {
  WebSocketPeer p;
  ASSERT_TRUE(Feed(p, BrowserRequest()));
  p.TakeWire();
  // The payload is the status 1000, 0x03e8. Feed returns false for an orderly close as well as for
  // an error, so a caller needs PeerClosed to tell them apart.
  EXPECT_FALSE(Feed(p, ClientFrame(Close, std::string("\x03\xe8", 2))));
  EXPECT_TRUE(p.PeerClosed());
  // The answer repeats the browser's status, unmasked.
  EXPECT_EQ(p.TakeWire(), std::string("\x88\x02\x03\xe8", 4));
}

TEST(WebSocketFraming, ABadRequestIsAnsweredWith400AndNothingElseIsRead) {
  WebSocketPeer p;
  // The frame after the request is a good one, so an empty stream below shows that it was not
  // read.
  EXPECT_FALSE(Feed(p, BrowserRequest("", "") + ClientFrame(Binary, "ab")));
  EXPECT_NE(p.Error().find("binary subprotocol"), std::string::npos);
  EXPECT_EQ(p.TakeWire().rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u);
  EXPECT_EQ(p.TakeStream(), "");
}

// ---- a connection the host accepted, over a socket pair ----

struct Pair {
  int host = -1, peer = -1;
  Pair() {
    int fds[2];
    // If the call fails both ends stay -1, which each test checks before it goes on. Only the
    // host's end is made non-blocking.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
      host = fds[0];
      peer = fds[1];
      ::fcntl(host, F_SETFL, ::fcntl(host, F_GETFL) | O_NONBLOCK);
    }
  }
  // Closes the test's end only; the host's end is handed to the Connection that each test makes.
  ~Pair() {
    if (peer >= 0) ::close(peer);
  }
  void Write(const std::string& s) const {
    // The peer's end blocks and nothing reads while this runs, so the text has to fit the socket's
    // buffer or the test would hang. ASSERT_EQ returns from Write alone, not from the test that
    // called it.
    ASSERT_EQ(::write(peer, s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }
  std::string Read() const {
    char buf[65536];
    // MSG_DONTWAIT keeps a test from hanging when the host sent nothing; an empty string then
    // comes back, as it does on an error or a closed connection.
    const ssize_t n = ::recv(peer, buf, sizeof buf, MSG_DONTWAIT);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
  }
};

Message APing(std::uint32_t token) {
  Message m;
  m.type = Type::Ping;
  m.token = token;
  return m;
}

TEST(AcceptedConnection, ABrowserGetsOurFramesInsideWebSocket) {
  Pair pair;
  ASSERT_GE(pair.host, 0);
  Connection c(pair.host, Connection::Side::Accepted);
  c.Send(APing(1));  // before the browser has said what it is: held back
  std::deque<Message> inbox;
  // The request and the first message arrive together, so one Receive has to do the handshake and
  // also deliver the ping behind it.
  pair.Write(BrowserRequest() + ClientFrame(Binary, Encode(APing(7))));
  ASSERT_TRUE(c.Receive(inbox)) << c.Error();
  ASSERT_TRUE(c.Flush());
  EXPECT_TRUE(c.Browser());
  ASSERT_EQ(inbox.size(), 1u);
  EXPECT_EQ(inbox[0].token, 7u);
  const std::string frame = Encode(APing(1));
  // The ping is shorter than 126 bytes, so its length is a single byte after 0x82.
  const std::string expected = "\x82" + std::string(1, static_cast<char>(frame.size())) + frame;
  const std::string got = pair.Read();
  ASSERT_EQ(got.rfind("HTTP/1.1 101 ", 0), 0u);
  // The ping that was held back must come after the handshake's reply, wrapped as a binary
  // message; + 4 steps over the blank line that ends the reply.
  EXPECT_EQ(got.substr(got.find("\r\n\r\n") + 4), expected);
}

TEST(AcceptedConnection, ANativeMachineSpeaksPlainFrames) {
  Pair pair;
  ASSERT_GE(pair.host, 0);
  Connection c(pair.host, Connection::Side::Accepted);
  c.Send(APing(1));
  std::deque<Message> inbox;
  pair.Write(Encode(APing(7)));
  ASSERT_TRUE(c.Receive(inbox)) << c.Error();
  ASSERT_TRUE(c.Flush());
  EXPECT_FALSE(c.Browser());
  ASSERT_EQ(inbox.size(), 1u);
  // The whole of what was sent is the plain frame, with no handshake and no wrapping.
  EXPECT_EQ(pair.Read(), Encode(APing(1)));
}

struct AcceptedDrop {
  const char* name;
  std::string bytes;
  const char* error;
};

std::vector<AcceptedDrop> AcceptedDrops() {
  std::string pings;
  // A ping without payload gives our stream no bytes at all, so a flood of them can be noticed
  // only by counting control frames.
  for (int i = 0; i < 201; ++i) pings += ClientFrame(Ping, "");
  std::string ourPings;
  for (std::uint32_t i = 0; i < 201; ++i) ourPings += Encode(APing(i));
  std::string messages;  // each of our pings in a message of its own
  // The same 201 pings come packed into two messages and one to a message. Both are refused, so
  // the limit counts our frames, however the browser bundles them.
  for (std::uint32_t i = 0; i < 201; ++i) messages += ClientFrame(Binary, Encode(APing(i)));
  // In OurUnknownTypeInside the WebSocket part is in order and the fault lies in our frame: length
  // 2, type 0x63 (99) and one byte of payload. Its size is passed because of the zero bytes.
  return {
      {"TextMessage", BrowserRequest() + ClientFrame(Text, "hi"), "it sent a text message"},
      {"OurUnknownTypeInside",
       BrowserRequest() + ClientFrame(Binary, std::string("\x02\x00\x63\x00", 4)),
       "it sent an unknown message type 99"},
      {"WebSocketPingFlood", BrowserRequest() + pings, "too much in one second"},
      {"OurPingFloodInOneMessage",
       BrowserRequest() + ClientFrame(Binary, ourPings.substr(0, 700)) +
           ClientFrame(Binary, ourPings.substr(700)),
       "too much in one second"},
      {"OurPingFloodInMessages", BrowserRequest() + messages, "too much in one second"},
      {"BadRequest", BrowserRequest("", ""), "it sent an upgrade request that does not offer"},
  };
}

class AcceptedConnectionDrop : public ::testing::TestWithParam<AcceptedDrop> {};

TEST_P(AcceptedConnectionDrop, ClosesWithTheReason) {
  Pair pair;
  ASSERT_GE(pair.host, 0);
  Connection c(pair.host, Connection::Side::Accepted);
  std::deque<Message> inbox;
  // Everything is written before the one Receive, so the floods reach the host well within a
  // second.
  pair.Write(GetParam().bytes);
  EXPECT_FALSE(c.Receive(inbox));
  // A failed Receive must also leave the connection closed, with the reason still to be read from
  // Error.
  EXPECT_FALSE(c.Open());
  EXPECT_NE(c.Error().find(GetParam().error), std::string::npos) << c.Error();
}

INSTANTIATE_TEST_SUITE_P(Peers, AcceptedConnectionDrop, ::testing::ValuesIn(AcceptedDrops()),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
