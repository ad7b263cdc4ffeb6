// The computer's turn: target, the level's own search, something wider when that fails, a pass
// or the least harm when nobody is in reach, the aiming error, and a last look at its own safety.
#include "computer/aiming.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "computer/plain_flight.h"
#include "computer/shot_search.h"

namespace {

// The plain shells a scan may fly past the budget: a hit found there is rare and worth it.
constexpr long ScanExtra = 10;
// A fan is a few thousand plain flights: a new one starts only below this many in the turn.
constexpr long ScanFlights = 1200;
// The shells a hunt for a killing hit may fly past the budget.
constexpr long HuntExtra = 6;
// Past every budget it still looks at the shot it types, twice at most.
constexpr long LookExtra = 2;
// A plain path that ends this near a target reaches it, as the Novice judges.
constexpr double PlainReach = 60;

class Turn {
 public:
  Turn(int shooter, int level, SeatMemory& memory, ComputerStream& stream)
      : shooter_(shooter),
        me_(PlayerTable[shooter]),
        traits_(TraitsOf(level)),
        memory_(memory),
        stream_(stream),
        search_(shooter, traits_, stream.Next()),
        field_(FieldSignature()) {}

  ShotChoice Decide(int target);

 private:
  bool Predicts() const { return traits_.predictions > 0; }
  long Extra() const { return (traits_.scan ? ScanExtra : 0) + traits_.widen; }
  bool MayLook() const { return search_.predictions < traits_.predictions + Extra() + LookExtra; }

  std::vector<int> TargetsInOrder(int first) const;
  bool SearchTargets(const std::vector<int>& targets, Candidate& best, int& target);
  Candidate PlainBest(int t);
  Candidate PredictedBest(int t);
  void ScanFor(int t, Candidate& top);
  void TryNeighbours(int t, Candidate& top);
  void TryWeapons(int t, Candidate& top);
  void Hunt(int t, Candidate& top);

  bool Reaches(const Candidate& c) const;
  FiredShot AsFired(int slot, int degrees, int power) const {
    return {field_, me_.Inventory[slot].Weapon, degrees, power};
  }
  bool MissedTwice(const Candidate& c) const {
    return memory_.TimesMissed(AsFired(c.slot, c.degrees, c.power)) >= 2;
  }
  bool Widen(Candidate& best, int& target);
  Candidate LeastHarm(int target);
  bool ClearOfMe(const TurnAim& aim) const;
  TurnAim Aimed(const Candidate& best, int target);
  bool SafeForMe(const TurnAim& aim, int target, const Candidate& best);
  bool Harmless(const Candidate& c) const;
  // The game's prediction of an aim it is about to type.
  Candidate PredictAim(const TurnAim& aim, int target) {
    Candidate c;
    c.slot = aim.slot;
    c.degrees = aim.degrees;
    c.power = aim.power;
    search_.Predict(c, target);
    return c;
  }
  void NoRepeat(TurnAim& aim) const;

  int shooter_;
  const PlayerRecord& me_;
  const LevelTraits& traits_;
  SeatMemory& memory_;
  ComputerStream& stream_;
  Search search_;
  std::uint64_t field_;
};

// The chosen one first, then the two nearest others: when it is out of reach, the next one.
std::vector<int> Turn::TargetsInOrder(int first) const {
  std::vector<int> targets{first};
  for (int t = 1; t <= Players; ++t) {
    if (t != shooter_ && t != first && AliveRecord(t)) targets.push_back(t);
  }
  std::sort(targets.begin() + 1, targets.end(), [&](int a, int b) {
    return std::abs(PlayerTable[a].X - me_.X) < std::abs(PlayerTable[b].X - me_.X);
  });
  if (targets.size() > 3) targets.resize(3);
  return targets;
}

// It trusts the plain path: the first of its angles that lands near and not on itself.
Candidate Turn::PlainBest(int t) {
  std::vector<Candidate> fitted = search_.Fitted(t);
  Candidate pick = fitted.front();
  for (const Candidate& c : fitted) {
    const PlainEnd e =
        PlainFlight(shooter_, AngleOfDegrees(c.degrees), c.power, false, false, search_.flights);
    if (std::abs(static_cast<double>(e.x) - me_.X) > 40 && c.plainMiss < 30) return c;
  }
  return pick;
}

// The nearest few on the plain path flown for real (half the budget at most), the best walked in
// from where it burst, then the level's further looks.
Candidate Turn::PredictedBest(int t) {
  const std::vector<Candidate> fitted = search_.Fitted(t);
  const int first =
      std::max(1, std::min<int>(static_cast<int>(fitted.size()), traits_.predictions / 2));
  Candidate top;
  bool any = false;
  for (int i = 0; i < first && search_.CanPredict(); ++i) {
    Candidate c = fitted[static_cast<std::size_t>(i)];
    if (c.plainMiss > 400 && any) break;
    search_.Predict(c, t);
    if (!any || Better(c, top)) top = c;
    any = true;
    if (c.killsTarget && !c.hurtsSelf) break;
  }
  if (!any) return top;
  for (int k = 0; k < traits_.corrections && !top.hitsTarget; ++k) {
    if (!search_.Correct(top, t)) break;
  }
  if (traits_.scan && !top.hitsTarget && search_.flights < ScanFlights) ScanFor(t, top);
  TryNeighbours(t, top);
  TryWeapons(t, top);
  if (traits_.hunt && top.hitsTarget && !top.killsTarget) Hunt(t, top);
  return top;
}

// No direct shot near: the whole fan on the plain path, the nearest few flown for real, and a
// roller it carries landed above the target.
void Turn::ScanFor(int t, Candidate& top) {
  std::vector<Candidate> uphill;
  for (Candidate c : search_.Scanned(t, traits_.walls, uphill)) {
    if (!search_.AffordsWith(c.slot, ScanExtra)) break;
    search_.Predict(c, t);
    if (Better(c, top)) top = c;
    if (c.hitsTarget) break;
  }
  const int roller = RollerSlot(me_);
  for (std::size_t i = 0; i < uphill.size() && i < 3 && roller > 0 && !top.hitsTarget; ++i) {
    Candidate c = uphill[i];
    c.slot = roller;
    if (!search_.Affords(roller)) break;
    search_.Predict(c, t);
    if (Better(c, top)) top = c;
  }
  for (int k = 0; k < traits_.corrections && !top.hitsTarget; ++k) {
    if (!search_.Correct(top, t)) break;
  }
}

// The neighbouring angles, fitted and corrected, while it still misses.
void Turn::TryNeighbours(int t, Candidate& top) {
  for (int dd : {2, -2, 4, -4}) {
    if (top.hitsTarget || traits_.corrections == 0 || !search_.CanPredict()) break;
    Candidate c = top;
    c.degrees = std::clamp(top.degrees + dd, 0, 180);
    c.power = FitPower(shooter_, t, c.degrees, traits_.wind, traits_.walls, search_.flights).power;
    search_.Predict(c, t);
    for (int k = 0; k < traits_.corrections && !c.hitsTarget; ++k) {
      if (!search_.Correct(c, t)) break;
    }
    if (Better(c, top)) top = c;
  }
}

// The limited weapons it carries, strongest first, at the aim found when the target would live
// or the shell burst near it: one that does at least as well is fired, for it was bought to be.
void Turn::TryWeapons(int t, Candidate& top) {
  if (traits_.weapons == 0 || top.killsTarget || !(top.hitsTarget || std::abs(top.miss) < 80)) {
    return;
  }
  // Like a person it keeps its heavy rounds until it has the range: not on its first shot at a
  // tank.
  if (memory_.shotsAt[PlayerNumberOfRecord(t)] == 0) return;
  int tried = 0;
  const Candidate base = top;
  for (int s : LimitedSlots(me_)) {
    if (tried >= traits_.weapons) break;
    if (s == base.slot || !search_.Affords(s)) continue;
    ++tried;
    Candidate c = base;
    c.slot = s;
    search_.Predict(c, t);
    if (c.hitsTarget && !c.hurtsSelf && c.score >= top.score) top = c;
  }
}

// A hit that leaves the target alive: the powers and angles beside it, for the shell that comes
// down on the tank itself (a direct hit costs far more than any blast).
void Turn::Hunt(int t, Candidate& top) {
  static constexpr int Steps[][2] = {{0, 1}, {0, -1}, {0, 2}, {0, -2},  {1, 0},  {-1, 0},
                                     {0, 3}, {0, -3}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
  const Candidate around = top;
  for (const auto& step : Steps) {
    if (!search_.AffordsWith(around.slot, (traits_.scan ? ScanExtra : 0) + HuntExtra)) break;
    Candidate c = around;
    c.degrees = std::clamp(around.degrees + step[0], 0, 180);
    c.power = std::clamp(around.power + step[1], 1, static_cast<int>(me_.MaxPower));
    search_.Predict(c, t);
    if (Better(c, top)) top = c;
    if (top.killsTarget && !top.hurtsSelf) break;
  }
}

// The level's own search over its targets; false when it found no candidate at all.
bool Turn::SearchTargets(const std::vector<int>& targets, Candidate& best, int& target) {
  bool found = false;
  for (int t : targets) {
    const Candidate top = Predicts() ? PredictedBest(t) : PlainBest(t);
    if (Predicts() && !top.predicted) continue;
    const bool better = Predicts() ? Better(top, best) : top.plainMiss < best.plainMiss;
    if (!found || better) {
      best = top;
      target = t;
      found = true;
    }
    if (!Predicts() && best.plainMiss < PlainReach) break;
    // A hit ends the search; the top level goes on to the others for a kill while it may.
    if (Predicts() && best.hitsTarget && best.score > 0 &&
        (!traits_.scan || best.killsTarget || !search_.CanPredict())) {
      break;
    }
  }
  return found;
}

// Whether the candidate does what a shot is for, as the level can tell: hurts another tank more
// than itself (predicted), or comes down near a target (the plain path).
bool Turn::Reaches(const Candidate& c) const {
  if (!Predicts()) return c.plainMiss < PlainReach;
  return c.predicted && c.worstOther > 0 && c.score > 0 && !c.killsSelf &&
         c.selfDamage <= c.worstOther;
}

// Something else, as a person tries when a shot keeps failing: the whole fan of every living
// tank (off the walls and the ceiling, higher arcs) and then the weapons it carries, within the
// level's budget for it. True when it found a shot that reaches and has not missed twice.
bool Turn::Widen(Candidate& best, int& target) {
  std::vector<int> all;
  for (int t = 1; t <= Players; ++t) {
    if (t != shooter_ && AliveRecord(t)) all.push_back(t);
  }
  std::sort(all.begin(), all.end(), [&](int a, int b) {
    return std::abs(PlayerTable[a].X - me_.X) < std::abs(PlayerTable[b].X - me_.X);
  });
  if (all.size() > 3) all.resize(3);
  const long budget = traits_.predictions + Extra();
  bool found = false;
  Candidate wide;
  int wideTarget = 0;
  for (int t : all) {
    std::vector<Candidate> uphill;
    for (Candidate c : search_.Scanned(t, true, uphill)) {
      if (MissedTwice(c)) continue;
      if (!Predicts()) {
        if (!found || c.plainMiss < wide.plainMiss) wide = c, wideTarget = t, found = true;
        break;
      }
      if (search_.predictions + search_.Cost(c.slot) > budget) break;
      search_.Predict(c, t);
      if (Reaches(c) && (!found || Better(c, wide))) wide = c, wideTarget = t, found = true;
      if (c.hitsTarget) break;
    }
    if (found && wide.hitsTarget) break;
  }
  if (Predicts() && found) {
    const Candidate at = wide;
    for (int s : LimitedSlots(me_)) {
      if (s == at.slot || search_.predictions + search_.Cost(s) > budget) continue;
      Candidate c = at;
      c.slot = s;
      search_.Predict(c, wideTarget);
      if (Reaches(c) && !MissedTwice(c) && Better(c, wide)) wide = c;
    }
  }
  if (!found || !Reaches(wide)) return false;
  best = wide;
  target = wideTarget;
  return true;
}

// Nobody in reach and no pass allowed: of a fan of angles at full and half power the shot that
// harms itself least (for the Novice, the one that comes down furthest from itself).
Candidate Turn::LeastHarm(int target) {
  Candidate best;
  bool found = false;
  double furthest = -1;
  for (int degrees = 10; degrees <= 170; degrees += 20) {
    for (int power : {static_cast<int>(me_.MaxPower), static_cast<int>(me_.MaxPower) / 2}) {
      Candidate c;
      c.slot = search_.UnlimitedSlot();
      c.degrees = degrees;
      c.power = std::max(power, 0);
      if (MissedTwice(c)) continue;
      if (Predicts() && MayLook()) {
        search_.Predict(c, target);
        if (!found || Better(c, best)) best = c;
        found = true;
        continue;
      }
      const PlainEnd e =
          PlainFlight(shooter_, AngleOfDegrees(degrees), c.power, false, false, search_.flights);
      const double away = std::abs(static_cast<double>(e.x) - me_.X);
      if (!found || away > furthest) best = c, furthest = away;
      found = true;
    }
  }
  return best;
}

// Whether a plain shell of this aim comes down clear of its own blast, as the Novice judges.
bool Turn::ClearOfMe(const TurnAim& aim) const {
  const int w = me_.Inventory[aim.slot].Weapon;
  const double blast = w >= 1 && w <= MaxWeapons ? WeaponTable[w].diameter / 2.0 : 30;
  long flights = 0;
  const PlainEnd e =
      PlainFlight(shooter_, AngleOfDegrees(aim.degrees), aim.power, false, false, flights);
  return std::abs(static_cast<double>(e.x) - me_.X) > std::max(30.0, blast + 10);
}

// The aim it types: the best shot with its aiming error, pulled back towards the shot it meant
// when the error would hurt it more than the others.
TurnAim Turn::Aimed(const Candidate& best, int target) {
  const int number = PlayerNumberOfRecord(target);
  const double left = ErrorLeft(traits_, memory_.shotsAt[number]) *
                      (memory_.watched[number] ? traits_.watchIn : 1.0);
  const double sign = stream_.Below(2) == 0 ? 1 : -1;
  // A first shot is off by a half to the whole of the largest error; later ones by anything up
  // to what is left of it.
  const double drawn = (stream_.Signed() + 1) / 2;
  const double size = memory_.shotsAt[number] == 0 ? 0.5 + 0.5 * drawn : drawn;
  const double powerErr = sign * size * traits_.powerError * left;
  const double angleErr = stream_.Signed() * traits_.angleError * left;
  TurnAim aim{best.slot, best.degrees, best.power};
  for (int attempt = 0; attempt < 3; ++attempt) {
    const double share = attempt == 2 ? 0 : 1.0 / (1 << attempt);
    aim.degrees =
        std::clamp(static_cast<int>(std::lround(best.degrees + angleErr * share)), 0, 180);
    aim.power = std::clamp(static_cast<int>(std::lround(best.power * (1 + powerErr * share))), 0,
                           static_cast<int>(me_.MaxPower));
    if (attempt == 2) break;
    if (!Predicts()) {
      if (ClearOfMe(aim)) break;
      continue;
    }
    if (aim.degrees == best.degrees && aim.power == best.power && best.predicted) break;
    if (!MayLook()) break;
    const Candidate c = PredictAim(aim, target);
    if (!c.killsSelf && c.selfDamage <= std::max(c.worstOther, best.selfDamage)) break;
  }
  return aim;
}

// A try that costs it nothing: no harm to itself, and not a shot that has missed twice here.
bool Turn::Harmless(const Candidate& c) const {
  if (MissedTwice(c)) return false;
  if (!Predicts()) return ClearOfMe({c.slot, c.degrees, c.power});
  return c.predicted && !c.hurtsSelf && c.score > -1e16;
}

// Whether the shot it is about to type leaves it alive, as far as its level can tell: the
// prediction, or for the Novice where the plain path comes down.
bool Turn::SafeForMe(const TurnAim& aim, int target, const Candidate& best) {
  if (!Predicts()) return ClearOfMe(aim);
  if (aim.slot == best.slot && aim.degrees == best.degrees && aim.power == best.power &&
      best.predicted) {
    return !best.killsSelf;
  }
  if (!MayLook()) return true;
  return !PredictAim(aim, target).killsSelf;
}

// Never the same weapon, angle and power a third time on a field where it missed twice: the
// nearest power that has not.
void Turn::NoRepeat(TurnAim& aim) const {
  const int top = me_.MaxPower;
  for (int step = 0; step <= 2 * top + 2; ++step) {
    const int d = (step + 1) / 2 * (step % 2 == 0 ? -1 : 1);
    const int power = aim.power + d;
    if (power < 0 || power > top) continue;
    if (memory_.TimesMissed(AsFired(aim.slot, aim.degrees, power)) < 2) {
      aim.power = power;
      return;
    }
  }
}

ShotChoice Turn::Decide(int target) {
  ShotChoice choice;
  const int baseSlot = search_.UnlimitedSlot();
  choice.aim = {baseSlot, AngleDegrees(me_.Angle), me_.Power};
  if (target == 0) {
    // Nobody else left (the round is about to end): a harmless shot straight up.
    choice.aim.degrees = 90;
    choice.aim.power = std::min<int>(me_.MaxPower, 100);
    return choice;
  }
  Candidate best;
  best.slot = baseSlot;
  best.power = std::min<int>(me_.MaxPower, 100);
  const bool found = SearchTargets(TargetsInOrder(target), best, target);
  bool reaches = found && Reaches(best) && !MissedTwice(best);
  // The top level looks wider at once; the others after two turns that came to nothing.
  bool widened = false;
  if (!reaches && (!found || traits_.scan || memory_.futile >= 2 || MissedTwice(best))) {
    widened = true;
    reaches = Widen(best, target);
  }
  // Before it has looked wider a level fires its best try, when that spares itself: where the
  // shell comes down tells it more.
  const bool trial = !reaches && !widened && Harmless(best);
  const bool mayPass = PBut == 0;
  if (!reaches && !trial && mayPass) {
    choice.aim.pass = true;
  } else {
    if (!reaches && !trial) best = LeastHarm(target);
    // The Novice now and then fires a weapon it carries, where its blast stays clear of it.
    if (!Predicts()) {
      const std::vector<int> limited = LimitedSlots(me_);
      const std::uint32_t pick = stream_.Below(static_cast<std::uint32_t>(2 * limited.size() + 2));
      if (pick < limited.size() && reaches) {
        const int slot = limited[pick];
        if (ClearOfMe({slot, best.degrees, best.power})) best.slot = slot;
      }
    }
    choice.aim =
        reaches || trial ? Aimed(best, target) : TurnAim{best.slot, best.degrees, best.power};
    NoRepeat(choice.aim);
    if (!SafeForMe(choice.aim, target, best)) {
      // Its own reckoning says this one kills it: a pass where it may, else the least harm.
      choice.aim = mayPass ? TurnAim{baseSlot, 0, 0, true} : TurnAim{};
      if (!mayPass) {
        const Candidate least = LeastHarm(target);
        choice.aim = {least.slot, least.degrees, least.power};
      }
    }
  }
  choice.target = target;
  choice.tried = search_.predictions;
  choice.flights = search_.flights;
  if (choice.aim.pass) {
    memory_.Passes();
  } else {
    memory_.Fires(AsFired(choice.aim.slot, choice.aim.degrees, choice.aim.power),
                  PlayerNumberOfRecord(target));
  }
  return choice;
}

}  // namespace

double ErrorLeft(const LevelTraits& traits, int shots) {
  return std::pow(traits.walkIn, std::max(shots, 0));
}

ShotChoice ChooseShot(int shooter, int level, SeatMemory& memory, ComputerStream& stream) {
  memory.RoundIs(CurrentRound);
  const LevelTraits& traits = TraitsOf(level);
  const int self = PlayerNumberOfRecord(shooter);
  const int target = traits.hunt ? ThreatTarget(shooter, memory)
                                 : ChooseTarget(shooter, TargetRuleOf(self), memory);
  Turn turn(shooter, level, memory, stream);
  return turn.Decide(target);
}
