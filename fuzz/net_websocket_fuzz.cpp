// A browser's side of the host's port on any bytes: the upgrade request and then the WebSocket
// framing, fed in pieces as a socket gives them, with our frame reader behind it as the host has.
// The request is either the input's own bytes or, to get at the framing at once, a browser's
// request put before them. Whatever the bytes, a refusal is one line and final, no more of our
// frames come out than went in, and what goes back stays small.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "net/protocol.h"
#include "net/websocket.h"

namespace {

constexpr char BrowserRequest[] =
    "GET / HTTP/1.1\r\nHost: 127.0.0.1:7315\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
    "Sec-WebSocket-Protocol: binary\r\n\r\n";

void CheckRequestAlone(const std::string& bytes) {
  std::size_t used = 0;
  std::string reply, error;
  switch (net::ParseUpgrade(bytes, used, reply, error)) {
    case net::Upgrade::Done:
      if (used > bytes.size() || used > net::MaxUpgradeBytes ||
          bytes.compare(used - 4, 4, "\r\n\r\n") != 0) {
        FuzzFail("a request taken up to the wrong end");
      }
      if (reply.find("\r\nSec-WebSocket-Protocol: binary\r\n") == std::string::npos) {
        FuzzFail("a 101 answer without the binary subprotocol");
      }
      break;
    case net::Upgrade::NeedMore:
      if (bytes.size() >= net::MaxUpgradeBytes)
        FuzzFail("waiting for more past the request's limit");
      break;
    case net::Upgrade::Bad:
      if (error.empty() || error.find('\n') != std::string::npos)
        FuzzFail("a refusal must be one line: " + error);
      if (reply.rfind("HTTP/1.1 400 ", 0) != 0) FuzzFail("a refusal without its 400 answer");
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSetUp();
  if (size < 2) return 0;
  // The first byte chooses the piece size, the second whether a browser's request comes first.
  const std::size_t piece = 1 + data[0] % 64;
  const bool framed = (data[1] & 1) != 0;
  std::string input = framed ? std::string(BrowserRequest) : std::string();
  input.append(reinterpret_cast<const char*>(data + 2), size - 2);
  CheckRequestAlone(input);

  net::WebSocketPeer peer;
  net::FrameReader reader;
  std::size_t streamBytes = 0, wireBytes = 0;
  bool over = false;
  for (std::size_t at = 0; at < input.size(); at += piece) {
    const std::size_t n = input.size() - at < piece ? input.size() - at : piece;
    const bool fine = peer.Feed(reinterpret_cast<const std::uint8_t*>(input.data() + at), n);
    const std::string stream = peer.TakeStream();
    wireBytes += peer.TakeWire().size();
    peer.TakeControlFrames();
    if (over && (fine || !stream.empty())) FuzzFail("a browser let go went on");
    streamBytes += stream.size();
    reader.Feed(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size());
    net::Message m;
    while (reader.Next(m) == net::FrameReader::Frame) {
    }
    if (!fine && !over) {
      over = true;
      if (!peer.PeerClosed() &&
          (peer.Error().empty() || peer.Error().find('\n') != std::string::npos)) {
        FuzzFail("a refusal must be one line: " + peer.Error());
      }
    }
  }
  if (streamBytes > input.size()) FuzzFail("more of our frames came out than bytes went in");
  // The 101 answer, pongs (each no longer than its ping) and one close.
  if (wireBytes > 512 + 2 * input.size()) FuzzFail("the answers grew past what came in");
  return 0;
}
