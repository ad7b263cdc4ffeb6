#pragma once
// How the computer levels differ in how they think: how far they look, what they reckon with,
// how large their aiming error is and how fast they walk it in on a target.
#include "base/seats.h"

struct LevelTraits {
  int angles;         // candidate angles fitted on the plain flight path
  int predictions;    // shots it may try with the game's own prediction, in plain shells (a
                      // weapon of more projectiles or larger blasts costs more); 0: none
  bool wind;          // takes the wind into account
  bool walls;         // knows that the walls bounce
  int weapons;        // limited weapons it weighs against its shell at an aim that hits
  int corrections;    // times it corrects its best shot from where the prediction burst
  double angleError;  // the largest aiming error of a first shot at a target, degrees
  double powerError;  // the same, a share of the power
  double walkIn;      // the share of the error left after each shot at that target this round
  double watchIn;     // the share left once it has watched that target's shell come at it
  bool scan;          // when no direct shot comes near, looks at the whole fan of angles and
                      // powers on the plain path: over peaks, off the walls and the ceiling
  bool hunt;          // after a hit that would leave the target alive, looks beside it for one
                      // that kills
  int widen;          // predictions (plain shells) for trying something else when its shot
                      // would repeat a miss or reaches nobody
};
const LevelTraits& TraitsOf(int level);  // 1 ... TopLevel
