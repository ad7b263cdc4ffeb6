#pragma once
// What a computer seat remembers between its turns in one match: who hit it last and, of the
// round under way, how many shots it fired at each target and which of its shots missed on a
// battlefield that has not changed since (so that it tries something else, as a person does).
#include <cstdint>
#include <vector>

#include "base/game_state.h"

// A shot as fired: the battlefield it was fired at, the weapon, the angle and the power.
struct FiredShot {
  std::uint64_t field = 0;  // FieldSignature() when it was fired
  int weapon = 0;
  int degrees = 0;
  int power = 0;
  bool operator==(const FiredShot&) const = default;
};

// Everything a shot's outcome depends on: the land, the tanks' places, strength and armour, the
// wind. Two turns with the same signature see the same battlefield.
std::uint64_t FieldSignature();

struct SeatMemory {
  int hitMeLast = 0;  // the player number of the last one who damaged it, 0 none

  int round = 0;                     // the round the rest is about
  int shotsAt[MaxPlayers + 1] = {};  // its shots this round at each player number
  struct Missed {
    FiredShot shot;
    int times = 0;
  };
  std::vector<Missed> missed;  // this round's shots that left their target unharmed
  int futile = 0;  // its turns in a row this round that hurt no target (misses and passes)
  // The tanks whose shell it has watched come at it this round (by player number): the flight
  // the other way over the same ground tells it half of what a shot of its own would.
  bool watched[MaxPlayers + 1] = {};

  bool pending = false;  // its last shot, until the next turn shows what it did
  FiredShot last;
  int lastTarget = 0;  // player number

  // A new round forgets the shots of the last one.
  void RoundIs(int current);
  int TimesMissed(const FiredShot& shot) const;
  // The shot it is firing now, at a player number.
  void Fires(const FiredShot& shot, int target);
  // What the last shot did: whether its target lost strength or armour.
  void Outcome(bool targetHurt);
  void Passes() { ++futile; }
};

// A turn has ended in round `round`: every seat that lost strength or armour in it (`loss`, by
// player number) was hit by the one whose turn it was, and has watched that one's shell.
void SeatsSeeTurn(SeatMemory memory[MaxPlayers + 1], int shooter, const int loss[MaxPlayers + 1],
                  int round);
