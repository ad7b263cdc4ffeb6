#pragma once
// How a computer seat chooses its shot: a target by what any player can see (nearest, strongest,
// leader in points, who hit it last; never whether a seat is a person's); for each candidate
// angle the power that brings a plain flight over the land heights onto it; the best of those
// flown with the game's own shot prediction (shields, falls, every weapon class, walls, wind) and
// scored by damage to the others minus damage to itself; corrections from the predicted burst;
// the weapons it carries weighed against each other; and an aiming error of a bounded size that
// walks in over the shots at one target. The levels differ in how many candidates they may try,
// what they take into account, and how large their error is. The predictions take a seed of the
// seat's own stream, never the game's.
#include <cstdint>

#include "computer/stream.h"
#include "computer/turn_keys.h"
#include "base/game_state.h"

struct LevelTraits {
  int angles;           // candidate angles fitted on the plain flight path
  int predictions;      // shots it may try with the game's own prediction, in plain shells (a
                        // weapon of more projectiles or larger blasts costs more); 0: none
  bool wind;            // takes the wind into account
  bool walls;           // knows that the walls bounce
  bool weapons;         // weighs the weapons it carries against each other
  int corrections;      // times it corrects its best shot from where the prediction burst
  double angleError;    // the largest aiming error, degrees
  double powerError;    // the largest aiming error, a share of the power
  double walkIn;        // the error kept from the last shot at the same target (0: none kept)
  bool scan;            // when no direct shot comes near, looks at the whole fan of angles and
                        // powers on the plain path: over peaks, off the walls and the ceiling
};
const LevelTraits& TraitsOf(int level);  // 1 ... 4

// What a seat remembers between its turns in one match.
struct SeatMemory {
  int lastTarget = 0;  // the record it shot at (by player number, 0 none)
  double angleErr = 0, powerErr = 0;  // the error of that shot
  int hitMeLast = 0;   // the player number of the last one who damaged it
};

// How each seat picks whom to shoot at; a seat keeps one, given by its player number.
enum class TargetRule { Nearest, Strongest, Leader, HitMeLast };
TargetRule TargetRuleOf(int playerNumber);

// The record the seat aims at, by its rule; 0 when nobody else is alive.
int ChooseTarget(int shooter, TargetRule rule, const SeatMemory& memory);

struct ShotChoice {
  TurnAim aim;      // slot, degrees and power to type (the error included)
  int target = 0;   // the intended target's record
  long tried = 0;   // predictions made, in plain shells (a heavier weapon costs more)
  long flights = 0; // plain flights worked out
};

// The whole decision of a turn for the current player.
ShotChoice ChooseShot(int shooter, int level, SeatMemory& memory, ComputerStream& stream);

// The player number of a record (its tank colour), 0 for none.
int PlayerNumberOf(int record);
int RecordOfPlayerNumber(int number);
