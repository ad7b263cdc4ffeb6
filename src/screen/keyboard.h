#pragma once
// A DOS-like keyboard buffer of at most 15 keystrokes. An extended key is read as 0 and then its
// scan code.
#include <cstdint>
#include <vector>

#include "base/keys.h"

struct Keystroke {
  std::uint8_t code = 0;  // the character, or the scan code of an extended key
  bool extended = false;
};

// While a rehearsal lasts both see only the rehearsal's keys, and ReadKey never waits.
std::uint8_t ReadKey();  // waits for a key
bool KeyPressed();       // true when a key is waiting; never consumes

// For the hosts and the key script: false when the buffer was full and the key was dropped.
// While a replay plays, the host's keys are its controls and not the game's.
bool PushKeystroke(Keystroke key);
// A key that a replay gives the game; false when the buffer was full.
bool InsertKeystroke(Keystroke key);
// The keys the tap had kept for the next read (InputTap::KeepsKeysForNextRead), at the start of
// that read: into the buffer as typed now when the read is this keyboard's (`enter`), else gone.
void TakeKeysAhead(bool enter);
// What the buffer holds goes to the keys kept for the next read (keys typed before a match
// across machines began, for this machine's first read of it).
void KeepWaitingKeysAhead();
// What the next reads will get, in order (a scan code still to come first, as a plain key).
std::vector<Keystroke> WaitingKeystrokes();
void ClearKeyboard();
bool KeyWaiting();  // the buffer alone, without asking the host or the script
