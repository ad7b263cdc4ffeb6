#pragma once
// How a computer seat chooses its shot: a target (targets.h); for each candidate angle the power
// that brings a plain flight over the land heights onto it; the best of those flown with the
// game's own shot prediction (shields, falls, every weapon class, walls, wind) and scored by
// damage to the others minus damage to itself; corrections from the predicted burst; the
// weapons it carries weighed against each other. A shot that would repeat a miss on an unchanged
// battlefield for the third time, or one that reaches nobody, sends it looking wider; with nobody
// in reach it passes where passing is allowed, else fires the shot that harms itself least. Its
// aiming error is largest at the first shot at a target in a round and walks in with every shot
// at it after. The levels differ in how far they look, what they reckon with, how large their
// error is and how fast it walks in (level_traits.h). The predictions take a seed of the seat's
// own stream, never the game's.
#include "computer/level_traits.h"
#include "computer/seat_memory.h"
#include "computer/stream.h"
#include "computer/targets.h"
#include "computer/turn_keys.h"

struct ShotChoice {
  TurnAim aim;       // slot, degrees and power to type (the error included), or a pass
  int target = 0;    // the intended target's record
  long tried = 0;    // predictions made, in plain shells (a heavier weapon costs more)
  long flights = 0;  // plain flights worked out
};

// The whole decision of a turn for the current player; the shot is noted in the memory.
ShotChoice ChooseShot(int shooter, int level, SeatMemory& memory, ComputerStream& stream);

// The share of a first shot's aiming error that is left after `shots` shots at the same target
// in this round.
double ErrorLeft(const LevelTraits& traits, int shots);
