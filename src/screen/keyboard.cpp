// The keyboard buffer: 15 keystrokes at most, as on DOS; an extended key is read as 0 and then
// its scan code, so a screen that forgets one character leaves the scan code waiting.
#include "screen/keyboard.h"

#include <cstdint>
#include <deque>

#include "screen/host/host.h"
#include "screen/input_tap.h"
#include "screen/keyscript.h"
#include "screen/rehearsal.h"
#include "screen/system.h"

namespace {
constexpr std::size_t Capacity = 15;
std::deque<Keystroke> buffer;
int pendingScan = -1;  // the scan code still to be read after an extended key's 0

bool Enter(Keystroke key) {
  if (buffer.size() >= Capacity) return false;
  buffer.push_back(key);
  if (InputTap* tap = CurrentInputTap()) tap->KeyEntered(key);
  return true;
}

// The key script is asked only while the keys from outside are the game's.
std::uint32_t PumpOutside() {
  InputTap* tap = CurrentInputTap();
  if (tap && tap->OutsideKeysHeld()) return 0;
  return PumpKeyScript();
}
}  // namespace

bool PushKeystroke(Keystroke key) {
  if (InputTap* tap = CurrentInputTap(); tap && tap->OutsideKeysHeld()) {
    tap->ControlKey(key);
    return true;
  }
  return Enter(key);
}

bool InsertKeystroke(Keystroke key) { return Enter(key); }

void ClearKeyboard() {
  buffer.clear();
  pendingScan = -1;
}

bool KeyWaiting() { return pendingScan >= 0 || !buffer.empty(); }

std::vector<Keystroke> WaitingKeystrokes() {
  std::vector<Keystroke> keys;
  if (pendingScan >= 0) keys.push_back({static_cast<std::uint8_t>(pendingScan), false});
  keys.insert(keys.end(), buffer.begin(), buffer.end());
  return keys;
}

bool KeyPressed() {
  // A rehearsal's reads are not the game's: they see only its own keys and are never counted.
  if (Rehearsing()) return RehearsalKeyPressed();
  InputTap* tap = CurrentInputTap();
  if (tap) tap->ReadBegins(false);
  bool waiting = pendingScan >= 0;
  if (!waiting) {
    CurrentHost().Poll();
    if (buffer.empty()) PumpOutside();
    waiting = !buffer.empty();
  }
  if (tap) tap->ReadEnds();
  return waiting;
}

std::uint8_t ReadKey() {
  if (Rehearsing()) return RehearsalReadKey();
  InputTap* tap = CurrentInputTap();
  if (tap) tap->ReadBegins(true);
  if (pendingScan >= 0) {
    auto c = static_cast<std::uint8_t>(pendingScan);
    pendingScan = -1;
    if (tap) tap->ReadEnds();
    return c;
  }
  for (;;) {
    CurrentHost().Poll();
    std::uint32_t until = UINT32_MAX;
    if (buffer.empty()) {
      std::uint32_t scriptWait = PumpOutside();
      if (scriptWait) until = scriptWait;
    }
    if (!buffer.empty()) break;
    if (tap) tap->ReadWaits();
    if (!buffer.empty()) break;
    CurrentHost().WaitEvent(until);
  }
  Keystroke k = buffer.front();
  buffer.pop_front();
  if (tap) tap->ReadEnds();
  if (k.extended) {
    pendingScan = k.code;
    return 0;
  }
  return k.code;
}
