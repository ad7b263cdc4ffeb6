#pragma once
// Faults the network tests set off on purpose. The game has none of them: this file's
// definition (test_hooks.cpp) answers "none", and only the tests' own build of the program
// (brunok-net-test, tests/net/net_test_hooks.cpp) reads them from its environment, so the build
// check between machines cannot be switched off in a release.
#include <cstdint>

namespace net {

struct NetTestHooks {
  int killAfterKeys = 0;          // this machine vanishes (SIGKILL) after typing this many keys
  int stopAfterKeys = 0;          // it falls silent (SIGSTOP) after this many
  int wrongShot = 0;              // its checksum of this shot is wrong
  const char* buildId = nullptr;  // it claims another build
  // Hosting: the match's luck drawn from this instead of the clock, so that a window's match
  // (whose clock is the wall's) is the same match at every run.
  bool fixedLuck = false;
  std::uint64_t luck = 0;
};

const NetTestHooks& TestHooks();

}  // namespace net
