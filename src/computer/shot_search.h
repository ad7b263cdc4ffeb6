#pragma once
// The candidates of a computer's turn and the game's own prediction of each: fitted on the plain
// path at a few angles, the whole fan of angles and powers, corrections from where a predicted
// shell burst, and the score that compares them. A budget in plain shells bounds the work.
#include <cstdint>
#include <vector>

#include "computer/level_traits.h"

struct Candidate {
  int slot = 1;
  int degrees = 90;
  int power = 100;
  double plainMiss = 1e9;  // of the plain flight
  bool predicted = false;
  double score = -1e18;
  bool hitsTarget = false;
  bool killsTarget = false;
  bool hurtsSelf = false;
  bool killsSelf = false;
  double selfDamage = 0;    // its own strength and armour lost
  double othersDamage = 0;  // the others' strength and armour lost, all of them
  double worstOther = 0;    // the most any one of the others loses
  double miss = 1e9;        // signed distance of the predicted first burst past the target
};

struct ShotPrediction;
// The score of a predicted shot: damage done to the others (no more than they have), the
// intended target counted double, minus damage to itself counted thrice, a kill a bonus (of any
// tank nearly as much as of the target, for the top level: `kills`) and a death of its own worst
// of all.
double ScoreOf(const ShotPrediction& p, int shooter, int target, bool kills);

// Higher score first, then the nearer miss.
bool Better(const Candidate& a, const Candidate& b);

class Search {
 public:
  Search(int shooter, const LevelTraits& traits, std::uint64_t seed);

  long predictions = 0;  // spent, in plain shells
  long flights = 0;      // plain flights worked out

  // What a prediction of the weapon in a slot costs, in plain shells: its projectiles and leaps,
  // and the area of its blasts.
  long Cost(int slot) const;
  bool CanPredict() const { return predictions < traits_.predictions; }
  bool Affords(int slot) const { return predictions + Cost(slot) <= traits_.predictions; }
  // Past the budget by `extra` plain shells at most.
  bool AffordsWith(int slot, long extra) const {
    return predictions + Cost(slot) <= traits_.predictions + extra;
  }

  // The game's own prediction of a candidate against a target; the keys it would type decide
  // the angle it really flies with.
  void Predict(Candidate& c, int target);

  // Candidates for one target fitted on the plain path at the level's angles, nearest first.
  std::vector<Candidate> Fitted(int target);

  // Every angle (both ways, 3 degrees apart) at powers 40 apart on the plain path, the crossings
  // of the target bisected: the shots that end in its box or beside it, nearest first, no two
  // within 3 degrees and 60 of power. In `uphill` the shots that come down on the land above the
  // target within 150 columns of it, for a roller to do the rest.
  std::vector<Candidate> Scanned(int target, bool walls, std::vector<Candidate>& uphill);

  // A predicted burst short or long of the target: the power moved by the miss over the plain
  // path's change of distance per power. True when the new one is at least as good.
  bool Correct(Candidate& c, int target);

  int UnlimitedSlot() const;

 private:
  int shooter_;
  const PlayerRecord& me_;
  const LevelTraits& traits_;
  std::uint64_t seed_;
};

// The limited weapons it carries (slots with rounds left), the most damage a shot first.
std::vector<int> LimitedSlots(const PlayerRecord& p);
// A slot holding a roller, 0 for none.
int RollerSlot(const PlayerRecord& p);
