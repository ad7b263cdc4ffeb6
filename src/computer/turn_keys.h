#pragma once
// The keys of a turn: from the current player's weapon, angle and power to the chosen ones by
// the fewest key presses a person would use (PgUp/PgDn; Left/Right 4 degrees, keypad 4/6 one;
// Up/Down 25, keypad 8/2 one, Home and End), then Space. The keys act exactly as the match
// driver's key table says, wrap of the angle and stops of the power included.
#include <optional>
#include <vector>

#include "base/game_state.h"
#include "screen/keyboard.h"

struct TurnAim {
  int slot = 1;       // inventory slot to fire from
  int degrees = 45;   // 0 ... 180
  int power = 500;    // 0 ... MaxPower
  bool pass = false;  // no shot: the turn passed with P
};

// The angle in whole degrees as the status bar and the clamps see it.
int AngleDegrees(Real angle);

// Every key from the player's state to the aim, Space last; a pass is P alone.
std::vector<Keystroke> TurnKeys(const PlayerRecord& p, const TurnAim& aim);

// The angle after the turn's angle keys, worked out as the match driver does it (the sums of the
// steps in the game's reals, 0 and pi exactly at the wraps): what the shot will really fly with.
Real AngleAfterKeys(Real angle, const std::vector<Keystroke>& keys);
