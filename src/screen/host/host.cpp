// Chooses the host: BRUNOK_VIDEO=headless for runs without a window, SDL2 otherwise.
#include "screen/host/host.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
std::unique_ptr<Host> current;
}

Host& CurrentHost() {
  if (!current) {
    const char* video = std::getenv("BRUNOK_VIDEO");
    if (video && std::strcmp(video, "headless") == 0) {
      // The program checks the seed before it starts (a bad one is a script error).
      const char* seed = std::getenv("BRUNOK_SEED");
      std::uint32_t start = 0;
      if (seed != nullptr && !ParseSeed(seed, start)) start = 0;
      current = MakeHeadlessHost(start);
    } else {
#ifdef __EMSCRIPTEN__
      current = MakeWebHost();
#else
      current = MakeSdlHost();
#endif
    }
  }
  return *current;
}

bool ParseSeed(std::string_view text, std::uint32_t& seed) {
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return false;
  seed = static_cast<std::uint32_t>(value);
  return true;
}

void SetHost(std::unique_ptr<Host> host) { current = std::move(host); }

std::unique_ptr<Host> TakeHost() {
  CurrentHost();
  return std::move(current);
}
