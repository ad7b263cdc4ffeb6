#pragma once
// A round that only computers are left in ends when nobody gains anything by it any more: when
// no tank has lost strength or armour for ten turns of each tank still in it, the round is a
// draw, as if a person had chosen Mass kill, with a line on the screen that says why. Everything
// it looks at is the match's own state, so a replay and every machine of a shared match end the
// round at the same turn.
#include "base/game_state.h"

class StandOffWatch {
 public:
  // A new round: nothing seen yet.
  void RoundBegins();
  // A turn has ended (a shot or a pass): whether any tank lost strength or armour in it.
  void TurnEnded();
  // True when the round is a stand-off and must end now.
  bool StandOff() const;

 private:
  long quietTurns_ = 0;
  Int strength_[MaxPlayers + 1] = {};  // by record, strength and armour at the last turn's end
  void Remember();
};

// The text of the line shown when such a round ends.
extern const char* const StandOffText;
// Shows the line, then ends the round as a draw.
void EndStandOff();
