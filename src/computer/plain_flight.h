#pragma once
// A plain shell's flight as a computer reckons it: the game's own steps (gravity, the wind, the
// walls, floor and ceiling) over the land heights, in doubles, stopping in the ground or in a
// tank's box. Shields, burrowing, splitting and rolling are left to the game's shot prediction;
// this only has to bring the candidates near.
#include "base/game_state.h"

struct PlainEnd {
  Real x = 0, y = 0;
  int tank = 0;  // the record whose box it stopped in, 0 for none
};

// From the shooter's muzzle at this angle (radians) and power; `flights` counts the work done.
PlainEnd PlainFlight(int shooter, Real angle, int power, bool wind, bool walls, long& flights);

// How far past the target (in the direction from the shooter to it) a plain shell comes down;
// negative when short, 0 in its box.
double PlainMiss(int shooter, int target, int degrees, int power, bool wind, bool walls,
                 long& flights);

// The power that brings a plain shell at this angle nearest the target, and how near.
struct Fit {
  int power = 0;
  double miss = 1e9;
};
Fit FitPower(int shooter, int target, int degrees, bool wind, bool walls, long& flights);

Real AngleOfDegrees(int degrees);
