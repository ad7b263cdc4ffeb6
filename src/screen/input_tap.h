#pragma once
// The points where input from outside comes into the game: the keys that enter the key buffer,
// the game's reads of the keyboard, and the clock values that Randomize seeds from. A recording
// of a match listens here, and a replay feeds the game from here. Without a tap nothing changes.
#include <cstdint>

#include "screen/keyboard.h"

class InputTap {
 public:
  virtual ~InputTap() = default;
  // A read of the keyboard (ReadKey when blocking, KeyPressed otherwise) is about to look at the
  // key buffer.
  virtual void ReadBegins(bool blocking) = 0;
  // ReadKey found nothing and is about to wait for the host or the key script.
  virtual void ReadWaits() = 0;
  // The read has looked at the buffer and is returning.
  virtual void ReadEnds() = 0;
  // While true, the host's keys are not the game's (the tap gets them with ControlKey) and the
  // key script is not asked for keys.
  virtual bool OutsideKeysHeld() = 0;
  virtual void ControlKey(Keystroke key) = 0;
  // While true, a held key from outside is kept by the keyboard for the next read instead of
  // going to ControlKey (a match across machines: whose key it is, the read says); the tap lets
  // the kept keys in or go with TakeKeysAhead.
  virtual bool KeepsKeysForNextRead() { return false; }
  // A keystroke went into the buffer (from the host, the key script or the tap itself).
  virtual void KeyEntered(Keystroke key) = 0;
  // Randomize takes its seed from the clock: the tap sees the value and may give another.
  virtual std::uint32_t SeedClock(std::uint32_t now) = 0;
};

void SetInputTap(InputTap* tap);  // nullptr: none
InputTap* CurrentInputTap();
