#pragma once
// A game pad as keys of the game's own keyboard. Both the window (SDL's game controllers) and the
// page (the browser's standard gamepad) hand over what a pad holds, and this one mapping turns it
// into keystrokes for the key buffer, so a recording, a checksum or a shared match sees only keys.
//
//   d-pad, left stick        Up Down Left Right           repeat while held
//   right stick              4 6 (angle by 1) 8 2 (power by 1)   repeat while held
//   A                        Space where Space fires or turns the page (aiming, the statistics),
//                            Enter everywhere else (menus, the shop, the banner)
//   B  Esc    X  Space    Y  Tab (the weapon list; the seat's kind on the name entry)
//   shoulders                PgUp (left) PgDn (right)     repeat while held
//   triggers                 Home (left) End (right)      repeat while held
//   Start  y    Back  n      (the questions)
//
// A held direction repeats as a held key does: after KeyRepeatDelayMs, then every
// KeyRepeatIntervalMs; only the last one pressed repeats.
#include <array>
#include <cstdint>
#include <vector>

#include "screen/keyboard.h"

// The buttons of a pad with the usual layout (A at the bottom of the four, B to its right).
enum PadButton : int {
  PadA,
  PadB,
  PadX,
  PadY,
  PadBack,
  PadStart,
  PadLeftShoulder,
  PadRightShoulder,
  PadUp,
  PadDown,
  PadLeft,
  PadRight,
  PadButtonCount
};
// Sticks from -32768 to 32767 (down and right positive), triggers from 0 to 32767.
enum PadAxis : int {
  PadLeftX,
  PadLeftY,
  PadRightX,
  PadRightY,
  PadLeftTrigger,
  PadRightTrigger,
  PadAxisCount
};

struct PadState {
  std::uint32_t buttons = 0;  // bit PadButton set while the button is down
  std::array<int, PadAxisCount> axes{};

  bool operator==(const PadState&) const = default;
};

// The repeat of a held key, for the pads here and the page's touch controls.
constexpr std::uint32_t KeyRepeatDelayMs = 500;
constexpr std::uint32_t KeyRepeatIntervalMs = 40;

class PadKeys {
 public:
  // The pad now holds `state`: the keys of every control that went down are added to `keys`.
  void Update(const PadState& state, std::uint32_t now, std::vector<Keystroke>& keys);
  // The repeat of the held direction, when one is due by now.
  void Tick(std::uint32_t now, std::vector<Keystroke>& keys);
  // When the next repeat is due; false when nothing repeats.
  bool NextRepeat(std::uint32_t& at) const;

  // What the pad does: the buttons, and the sticks' and triggers' directions.
  enum Control : int {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    LeftTrigger,
    RightTrigger,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    LeftUp,
    LeftDown,
    LeftLeft,
    LeftRight,
    RightUp,
    RightDown,
    RightLeft,
    RightRight,
    ControlCount
  };

 private:
  std::array<bool, ControlCount> held_{};
  int repeating_ = -1;  // the control whose key repeats, -1 for none
  Keystroke repeatKey_;
  std::uint32_t due_ = 0;
};
