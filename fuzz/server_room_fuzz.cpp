// The match server's rooms on any stream of frames from up to four machines: the bytes are read
// as the server reads a machine's messages, and every message taken goes to the room, with the
// clock moving on. Nothing may crash or leak, and the room never speaks to a link it has closed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "net/protocol.h"
#include "server/room.h"

namespace {
struct FuzzLink final : server::Link {
  bool closed = false;
  void Send(const net::Message&) override {
    if (closed) FuzzFail("the room spoke to a link it had closed");
  }
  void Close(const std::string&) override { closed = true; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSetUp();
  server::Room room("BAKO-TIRU-MESA", 7, 0);
  FuzzLink links[4];
  net::FrameReader readers[4];
  std::uint64_t now = 0;
  for (FuzzLink& l : links) room.Enter(&l, now);
  // Pieces: a byte for the machine and the clock's step, one for the length, then the bytes.
  for (std::size_t at = 0; at + 2 <= size && !room.Over();) {
    const std::size_t who = data[at] % 4;
    now += data[at] / 4 * 50;
    const std::size_t n = std::min<std::size_t>(data[at + 1], size - at - 2);
    at += 2;
    if (links[who].closed) {
      at += n;
      continue;
    }
    readers[who].Feed(data + at, n);
    at += n;
    net::Message m;
    for (net::FrameReader::Result r; (r = readers[who].Next(m)) != net::FrameReader::NeedMore;) {
      if (r == net::FrameReader::Bad) {
        room.Closed(&links[who], readers[who].Error(), now);
        links[who].closed = true;
        break;
      }
      room.Receive(&links[who], m, now);
      if (links[who].closed) break;
    }
    room.Tick(now);
  }
  return 0;
}
