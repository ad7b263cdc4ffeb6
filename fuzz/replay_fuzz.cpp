// The replay reader on any text. Whatever it accepts, writing the result out again must give a
// file that reads back to the same replay; whatever it refuses, it says so in one line. The
// events never take more than a few times the text's own size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "replay/replay_file.h"
#include "replay/replay_lines.h"

namespace {

// As the recorder writes it: a digested line's digest is that of the text written before it. A
// file of the first format is written in it again, one event a line.
std::string Write(const Replay& r) {
  std::string text = ReplayHeaderText(r);
  if (r.version != 1) {
    ReplayLines lines;
    lines.SetHeader(text);
    for (const ReplayEvent& e : r.events) lines.Add(e);
    return text + lines.TakeLines();
  }
  std::uint64_t at = 0;
  for (ReplayEvent e : r.events) {
    if (e.digested) {
      e.digested = false;
      std::string line = ReplayEventLine(e, at);
      line.pop_back();
      ReplayDigest d;
      d.Add(text);
      e.digested = true;
      e.digest = d.Of(line);
    }
    text += ReplayEventLine(e, at);
    at = ReplayEventLast(e);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSetUp();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Replay replay;
  std::string error;
  if (!ParseReplay(text, replay, error)) {
    if (error.empty() || error.find('\n') != std::string::npos) {
      FuzzFail("a refusal must be one line: " + error);
    }
    return 0;
  }
  if (replay.events.size() > size / 2) FuzzFail("more events than the text has lines");
  const std::string written = Write(replay);
  Replay again;
  if (!ParseReplay(written, again, error))
    FuzzFail("the written replay does not read back: " + error);
  if (Write(again) != written) FuzzFail("the written replay reads back differently:\n" + written);
  return 0;
}
