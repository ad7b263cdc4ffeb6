#pragma once
// How the computer levels differ: how far they look, what they reckon with, how large their
// aiming error is and how fast they walk it in on a target, and how they shop. One row a level
// in levels.cpp; a level's name and its place in the Tab cycle are in base/seats.h.
#include "base/seats.h"

struct ShoppingTraits {
  int armour;        // the best armour it wants, 0 none
  bool shield;       // a magnetic shield once it has armour
  int parachutes;    // how many it wants to carry
  double spend;      // the share of the balance it spends before the last round
  int weaponKinds;   // how many different weapons it buys in one visit, best value first
  int held;          // the most rounds of limited weapons it carries: it buys what it will fire
  bool armourFirst;  // armour (and its repair) may take the whole balance: a worn plate turns a
                     // killing hit into one it lives through, and the strength it keeps is reach
  bool killers;      // weapons by killing shots for the price rather than by damage
};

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
  ShoppingTraits shop;
};
const LevelTraits& TraitsOf(int level);  // 1 ... TopLevel
