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
#include "screen/timer.h"
#include "screen/typist.h"

namespace {
constexpr std::size_t Capacity = 15;
std::deque<Keystroke> buffer;
std::deque<Keystroke> ahead;  // kept for the next read while the tap asks for it
int pendingScan = -1;         // the scan code still to be read after an extended key's 0
Typist typist;

bool Enter(Keystroke key) {
  if (buffer.size() >= Capacity) return false;
  buffer.push_back(key);
  if (InputTap* tap = CurrentInputTap()) tap->KeyEntered(key);
  return true;
}

// While a replay plays, the keys from outside (the host's, the key script's, the computer
// seats') are not the game's: the recording holds them already.
bool OutsideHeld() {
  InputTap* tap = CurrentInputTap();
  return tap && tap->OutsideKeysHeld();
}

// Asks the typist; true when it typed or holds the keyboard (the key script is then not asked),
// with the time of its next key in `until` (0: none known). Its keys enter the buffer like a
// person's, so a recording takes them down the same way.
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

// The typist first, then the key script; the time of the next key they know of (0: none).
std::uint32_t PumpOutside(bool blocking) {
  if (OutsideHeld()) return 0;
  std::uint32_t until = 0;
  if (AskTypist(blocking, until)) return until;
  return PumpKeyScript();
}
}  // namespace

void SetTypist(Typist t) { typist = std::move(t); }
void ClearTypist() { typist = Typist{}; }

namespace {
// A person's key (the host's or the key script's) into the buffer. While a computer has the
// keyboard a person's keys are not taken, except the ones it admits.
bool Admit(Keystroke key) {
  if (typist.holdsKeyboard && typist.holdsKeyboard() && !(typist.admit && typist.admit(key))) {
    return true;
  }
  return Enter(key);
}
}  // namespace

bool PushKeystroke(Keystroke key) {
  if (InputTap* tap = CurrentInputTap(); tap && tap->OutsideKeysHeld()) {
    if (!tap->KeepsKeysForNextRead()) {
      tap->ControlKey(key);
    } else if (ahead.size() < Capacity) {
      ahead.push_back(key);
    }
    return true;
  }
  return Admit(key);
}

void TakeKeysAhead(bool enter) {
  std::deque<Keystroke> keys;
  keys.swap(ahead);
  if (!enter) return;
  for (const Keystroke& k : keys) Admit(k);
}

void KeepWaitingKeysAhead() {
  for (const Keystroke& k : WaitingKeystrokes()) {
    if (ahead.size() < Capacity) ahead.push_back(k);
  }
  ClearKeyboard();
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
    if (buffer.empty()) PumpOutside(false);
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
      std::uint32_t outsideWait = PumpOutside(true);
      if (outsideWait) until = outsideWait;
    }
    if (!buffer.empty()) break;
    if (tap) {
      // The keys a page types under its even clock come as a key script; one that began while
      // the tap waited is read at once, not waited for again.
      const bool scripted = KeyScriptActive();
      tap->ReadWaits();
      if (!buffer.empty()) break;
      if (!scripted && KeyScriptActive()) continue;
    }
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
