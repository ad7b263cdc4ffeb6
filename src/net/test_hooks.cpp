// The game's answer: no faults. Kept alone in its file, so that the tests' build, which
// defines TestHooks itself, never links this one.
#include "net/test_hooks.h"

namespace net {

const NetTestHooks& TestHooks() {
  static const NetTestHooks none;
  return none;
}

}  // namespace net
