// The network's frame reader on any bytes, fed in pieces as a socket gives them. Whatever it
// takes as a message must encode to the very bytes it came in; whatever it refuses, it says so
// in one line and refuses everything after.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "net/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSetUp();
  if (size == 0) return 0;
  // The first byte chooses the piece size, the rest is the stream.
  const std::size_t piece = 1 + data[0] % 64;
  ++data;
  --size;
  net::FrameReader reader;
  std::size_t consumed = 0;  // bytes of whole frames taken
  for (std::size_t at = 0; at < size; at += piece) {
    const std::size_t n = size - at < piece ? size - at : piece;
    reader.Feed(data + at, n);
    net::Message m;
    for (;;) {
      const auto r = reader.Next(m);
      if (r == net::FrameReader::NeedMore) break;
      if (r == net::FrameReader::Bad) {
        if (reader.Error().empty() || reader.Error().find('\n') != std::string::npos) {
          FuzzFail("a refusal must be one line: " + reader.Error());
        }
        if (reader.Next(m) != net::FrameReader::Bad) FuzzFail("a refused stream went on");
        return 0;
      }
      const std::string again = net::Encode(m);
      if (consumed + again.size() > size ||
          again != std::string(reinterpret_cast<const char*>(data + consumed), again.size())) {
        FuzzFail("a message read does not encode to its own bytes");
      }
      consumed += again.size();
    }
  }
  return 0;
}
