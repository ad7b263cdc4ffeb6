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
      const char* seed = std::getenv("BRUNOK_SEED");
      current = MakeHeadlessHost(seed ? static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10))
                                      : 0u);
    } else {
      current = MakeSdlHost();
    }
  }
  return *current;
}

void SetHost(std::unique_ptr<Host> host) { current = std::move(host); }

std::unique_ptr<Host> TakeHost() {
  CurrentHost();
  return std::move(current);
}
