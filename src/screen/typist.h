#pragma once
// A typist beside the person at the keyboard: the computer seats. When the game reads or tests
// the keyboard and the buffer is empty, the typist is asked before the key script. It may type
// one keystroke now, hold the keyboard until a time (its next key is not due yet, or its shot is
// still running: the key script is not asked meanwhile and its end does not end the program), or
// pass (the person, or the key script, has the keyboard). While it holds the keyboard, keys from
// the host are let through only when the typist admits them (Esc, so that a person can always
// stop the match).
#include <cstdint>
#include <functional>

#include "screen/keyboard.h"

struct TypistReply {
  enum Kind { Pass, Type, Hold } kind = Pass;
  Keystroke key;            // Type: the keystroke
  std::uint32_t until = 0;  // Hold: the time of the next key; 0 for none known (wait for events)
};

struct Typist {
  // now: the game clock; blocking: ReadKey (true) or KeyPressed (false).
  std::function<TypistReply(std::uint32_t now, bool blocking)> ask;
  // True while the typist has the keyboard: host keys then need admit.
  std::function<bool()> holdsKeyboard;
  std::function<bool(Keystroke)> admit;
};

void SetTypist(Typist typist);  // an empty one: none
void ClearTypist();
