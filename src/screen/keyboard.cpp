// The keyboard buffer: 15 keystrokes at most, as on DOS; an extended key is read as 0 and then
// its scan code, so a screen that forgets one character leaves the scan code waiting.
#include "screen/keyboard.h"

#include <cstdint>
#include <deque>

#include "screen/host/host.h"
#include "screen/keyscript.h"
#include "screen/rehearsal.h"
#include "screen/system.h"
#include "screen/timer.h"
#include "screen/typist.h"

namespace {
constexpr std::size_t Capacity = 15;
std::deque<Keystroke> buffer;
int pendingScan = -1;  // the scan code still to be read after an extended key's 0
Typist typist;

bool Enter(Keystroke key) {
  if (buffer.size() >= Capacity) return false;
  buffer.push_back(key);
  return true;
}

// Asks the typist; true when it typed or holds the keyboard (the key script is then not asked),
// with the time of its next key in `until` (0: none known).
bool AskTypist(bool blocking, std::uint32_t& until) {
  until = 0;
  if (!typist.ask) return false;
  const TypistReply r = typist.ask(Milliseconds(), blocking);
  switch (r.kind) {
    case TypistReply::Type: Enter(r.key); return true;
    case TypistReply::Hold: until = r.until; return true;
    case TypistReply::Pass: return false;
  }
  return false;
}
}  // namespace

void SetTypist(Typist t) { typist = std::move(t); }
void ClearTypist() { typist = Typist{}; }

bool PushKeystroke(Keystroke key) {
  // While a computer has the keyboard a person's keys are not taken, except the ones it admits.
  if (typist.holdsKeyboard && typist.holdsKeyboard() && !(typist.admit && typist.admit(key))) {
    return true;
  }
  return Enter(key);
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
  if (buffer.empty()) {
    std::uint32_t until = 0;
    if (!AskTypist(false, until)) PumpKeyScript();
  }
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
      std::uint32_t typistWait = 0;
      if (AskTypist(true, typistWait)) {
        if (typistWait) until = typistWait;
      } else if (std::uint32_t scriptWait = PumpKeyScript()) {
        until = scriptWait;
      }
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
