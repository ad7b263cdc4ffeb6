/*
 * Finds where shots end by parsing ever longer prefixes of the recording, each cut after a
 * newline, and noting where the number of Check events changes.
 */
#include "replay/recorded_shots.h"

#include "replay/replay_file.h"

std::vector<ShotLine> ShotLines(const std::string& text) {
  std::vector<ShotLine> shots;
  std::size_t checks = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos;
       end = text.find('\n', end + 1)) {
    Replay r;
    std::string error;
    if (!ParseReplay(std::string_view(text).substr(0, end + 1), r, error)) continue;
    std::size_t seen = 0;
    const ReplayEvent* last = nullptr;
    for (const ReplayEvent& e : r.events) {
      if (e.kind != ReplayEvent::Check) continue;
      ++seen;
      last = &e;
    }
    // Before the first checksum both counts are 0, so last is not used while null.
    if (seen == checks) continue;
    checks = seen;
    shots.push_back({end + 1, "shot " + std::to_string(last->shot) + " of round " +
                                  std::to_string(last->round)});
  }
  return shots;
}
