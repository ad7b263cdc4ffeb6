// The keyboard buffer: 15 keystrokes at most, as on DOS; an extended key is read as 0 and then
// its scan code, so a screen that forgets one character leaves the scan code waiting.
#include "screen/keyboard.h"

#include <cstdint>
#include <deque>

#include "screen/host/host.h"
#include "screen/keyscript.h"
#include "screen/rehearsal.h"
#include "screen/system.h"

namespace {
constexpr std::size_t Capacity = 15;
std::deque<Keystroke> buffer;
int pendingScan = -1;  // the scan code still to be read after an extended key's 0
}  // namespace

bool PushKeystroke(Keystroke key) {
  if (buffer.size() >= Capacity) return false;
  buffer.push_back(key);
  return true;
}

void ClearKeyboard() {
  buffer.clear();
  pendingScan = -1;
}

bool KeyWaiting() { return pendingScan >= 0 || !buffer.empty(); }

bool KeyPressed() {
  if (Rehearsing()) return RehearsalKeyPressed();
  if (pendingScan >= 0) return true;
  CurrentHost().Poll();
  if (buffer.empty()) PumpKeyScript();
  return !buffer.empty();
}

std::uint8_t ReadKey() {
  if (Rehearsing()) return RehearsalReadKey();
  if (pendingScan >= 0) {
    auto c = static_cast<std::uint8_t>(pendingScan);
    pendingScan = -1;
    return c;
  }
  for (;;) {
    CurrentHost().Poll();
    std::uint32_t until = UINT32_MAX;
    if (buffer.empty()) {
      std::uint32_t scriptWait = PumpKeyScript();
      if (scriptWait) until = scriptWait;
    }
    if (!buffer.empty()) break;
    CurrentHost().WaitEvent(until);
  }
  Keystroke k = buffer.front();
  buffer.pop_front();
  if (k.extended) {
    pendingScan = k.code;
    return 0;
  }
  return k.code;
}
