// The network tests' build of the program (brunok-net-test): the game with the faults of
// net/test_hooks.h read from the environment. BRUNOK_NET_KILL_AFTER_KEYS=N and
// BRUNOK_NET_STOP_AFTER_KEYS=N kill or stop the machine after the N-th key it types in its turn,
// BRUNOK_NET_WRONG_CHECKSUM=N spoils its checksum of shot N, BRUNOK_BUILD_ID=TEXT is its build id,
// BRUNOK_NET_LUCK=N is a host's luck (the seeds of its match) in place of the clock's.
#include <cstdlib>

#include "net/test_hooks.h"

namespace net {

namespace {
int Number(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : 0;
}
}  // namespace

const NetTestHooks& TestHooks() {
  static const NetTestHooks hooks = [] {
    NetTestHooks h;
    h.killAfterKeys = Number("BRUNOK_NET_KILL_AFTER_KEYS");
    h.stopAfterKeys = Number("BRUNOK_NET_STOP_AFTER_KEYS");
    h.wrongShot = Number("BRUNOK_NET_WRONG_CHECKSUM");
    const char* id = std::getenv("BRUNOK_BUILD_ID");
    h.buildId = id && *id ? id : nullptr;
    if (const char* luck = std::getenv("BRUNOK_NET_LUCK"); luck && *luck) {
      h.fixedLuck = true;
      h.luck = std::strtoull(luck, nullptr, 10);
    }
    return h;
  }();
  return hooks;
}

}  // namespace net
