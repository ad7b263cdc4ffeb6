// The computer's aim: target, candidates fitted on a plain flight path, the best of them flown
// with the game's own shot prediction, corrections, weapons, score, error.
#include "computer/aiming.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/arithmetic.h"
#include "screen/graphics.h"
#include "base/seats.h"
#include "shot/prediction.h"

namespace {

// Novice: still air, walls unknown, no prediction of the real shot, a wide error.
// Gunner: the wind and the walls, a few predictions, a middling error that walks in.
// Marksman: more predictions, corrections from the burst, the weapons weighed, a small error.
// Sharpshooter: many predictions and corrections, a very small error, and the whole fan of shots
// looked at on the plain path when no direct one comes near.
constexpr LevelTraits Traits[TopLevel + 1] = {
    {0, 0, false, false, false, 0, 0, 0, 0, false},
    {3, 0, false, false, false, 0, 10.0, 0.20, 0.0, false},
    {8, 5, true, true, false, 1, 1.5, 0.03, 0.5, false},
    {14, 10, true, true, true, 3, 0.6, 0.01, 0.4, false},
    {24, 26, true, true, true, 6, 0.0, 0.003, 0.3, true},
};

constexpr Real Pi = std::numbers::pi_v<Real>;

bool Alive(int t) { return t >= 1 && t <= Players && PlayerTable[t].MaxPower > 0; }
double Strength(int t) { return PlayerTable[t].MaxPower + PlayerTable[t].Armour; }
Real AngleOf(int degrees) { return degrees * Pi / 180; }

// Where a plain shell would end: the flight's own steps (gravity, wind, the walls, floor and
// ceiling) over the land heights, stopping in the ground or in a tank's box. Shields, burrowing,
// splitting and rolling are left to the prediction.
struct PlainEnd {
  Real x = 0, y = 0;
  int tank = 0;  // the record whose box it stopped in, 0 for none
};

PlainEnd PlainFlight(int shooter, Real angle, int power, bool wind, bool walls, long& flights) {
  ++flights;
  const PlayerRecord& me = PlayerTable[shooter];
  const int W = GetMaxX(), H = GetMaxY();
  // In doubles: it only has to bring the candidates near; the prediction flies them exactly.
  const double c = static_cast<double>(Cos(angle)), s = static_cast<double>(Sin(angle));
  double x = me.X + RoundHalfEven(6 * c);
  double y = me.Y - RoundHalfEven(6 * s) - 3;
  const double speed = power / 650.0;
  double vx = c * speed, vy = -s * speed;
  const double wa = wind ? Wind / 100000.0 : 0;
  // The rows where a tank's box may stop it.
  int top = H, bottom = -1;
  for (int t = 1; t <= Players; ++t) {
    const PlayerRecord& k = PlayerTable[t];
    if (k.MaxPower <= 0) continue;
    top = std::min<int>(top, k.Y - 2);
    bottom = std::max<int>(bottom, k.Y + 1);
  }
  PlainEnd e;
  for (int step = 0; step < 40000; ++step) {
    vy += 0.001;
    vx += wa;
    if (walls && (x + vx > W - 2 || x + vx < 2)) vx = -vx * 0.9;
    x += vx;
    if (y + vy > H - 19) vy = -vy * 0.5;
    if (y + vy < 19) vy = -vy * 0.9;
    y += vy;
    const int px = RoundHalfEven(x), py = RoundHalfEven(y);
    if (px < 0 || px > W) {
      if (!walls) break;  // as far as it knows, gone for good
      continue;
    }
    bool stop = py >= LandHeight[std::min(px, MaxColumns - 1)];
    if (py >= top && py <= bottom) {
      for (int t = 1; t <= Players; ++t) {
        const PlayerRecord& k = PlayerTable[t];
        if (k.MaxPower > 0 && px >= k.X - 4 && px <= k.X + 4 && py >= k.Y - 2 && py <= k.Y + 1) {
          e.tank = t;
          stop = true;
        }
      }
    }
    if (std::abs(vy) < 0.08 && y + vy > H - 19) stop = true;
    if (stop) break;
  }
  e.x = x;
  e.y = y;
  return e;
}

// How far past the target (in the direction of the shot) a plain shell comes down; 0 in its box.
double PlainMiss(int shooter, int target, int degrees, int power, bool wind, bool walls,
                 long& flights) {
  const PlayerRecord& me = PlayerTable[shooter];
  const PlayerRecord& t = PlayerTable[target];
  const PlainEnd e = PlainFlight(shooter, AngleOf(degrees), power, wind, walls, flights);
  if (e.tank == target) return 0;
  const int dir = t.X >= me.X ? 1 : -1;
  return static_cast<double>((e.x - t.X) * dir);
}

// The power that brings a plain shell at this angle nearest the target, and how near.
struct Fit {
  int power = 0;
  double miss = 1e9;
};

Fit FitPower(int shooter, int target, int degrees, bool wind, bool walls, long& flights) {
  const int top = PlayerTable[shooter].MaxPower;
  Fit f;
  if (top < 1) return f;
  auto miss = [&](int p) { return PlainMiss(shooter, target, degrees, p, wind, walls, flights); };
  int lo = 1, hi = top;
  double mlo = miss(lo), mhi = miss(hi);
  if (mhi < 0) return {hi, std::abs(mhi)};  // short even at full power
  if (mlo >= 0) return {lo, std::abs(mlo)};
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    const double m = miss(mid);
    if (m < 0) {
      lo = mid;
      mlo = m;
    } else {
      hi = mid;
      mhi = m;
    }
  }
  return std::abs(mlo) < std::abs(mhi) ? Fit{lo, std::abs(mlo)} : Fit{hi, std::abs(mhi)};
}

// The score of a predicted shot: damage done to the others (no more than they have), the
// intended target counted double, minus damage to itself counted thrice, a kill a bonus and a
// death of its own worst of all.
double Score(const ShotPrediction& p, int shooter, int target) {
  double s = 0;
  for (int t = 1; t <= Players; ++t) {
    const TankOutcome& o = p.tanks[static_cast<std::size_t>(t)];
    if (!o.inPlay) continue;
    const double d = std::min<double>(o.Damage(), Strength(t));
    if (t == shooter) {
      s -= 3 * d;
      if (o.destroyed) s -= 100000;
    } else {
      s += t == target ? 2 * d : d;
      if (o.destroyed) s += t == target ? 1000 : 500;
    }
  }
  return s;
}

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
  double miss = 1e9;     // signed distance of the predicted first burst past the target
};

bool Better(const Candidate& a, const Candidate& b) {
  if (a.score != b.score) return a.score > b.score;
  return std::abs(a.miss) < std::abs(b.miss);
}

int UnlimitedSlot(const PlayerRecord& p) {
  for (int s = 1; s <= p.SlotCount; ++s) {
    if (p.Inventory[s].Count < 0) return s;
  }
  return 1;
}

// A slot holding a roller, 0 for none.
int RollerSlot(const PlayerRecord& p) {
  for (int s = 1; s <= p.SlotCount && s <= MaxWeapons; ++s) {
    const int w = p.Inventory[s].Weapon;
    if (p.Inventory[s].Count != 0 && w >= 1 && w <= MaxWeapons && WeaponTable[w].class_ == ClassRoller)
      return s;
  }
  return 0;
}

// The slots other than `except` with the most damage a shot (blast times projectiles), at most n.
std::vector<int> StrongestSlots(const PlayerRecord& p, int except, std::size_t n) {
  std::vector<int> slots;
  for (int s = 1; s <= p.SlotCount && s <= MaxWeapons; ++s) {
    const int w = p.Inventory[s].Weapon;
    if (s != except && p.Inventory[s].Count != 0 && w >= 1 && w <= MaxWeapons) slots.push_back(s);
  }
  auto strength = [&](int s) {
    const WeaponRecord& w = WeaponTable[p.Inventory[s].Weapon];
    return static_cast<long>(w.dam) * std::max<int>(1, w.shots);
  };
  std::stable_sort(slots.begin(), slots.end(), [&](int a, int b) { return strength(a) > strength(b); });
  if (slots.size() > n) slots.resize(n);
  return slots;
}

// The whole thinking of one turn: the seat, its target, its budget of predictions.
class Search {
 public:
  Search(int shooter, const LevelTraits& traits, std::uint64_t seed)
      : shooter_(shooter), me_(PlayerTable[shooter]), traits_(traits), seed_(seed) {}

  long predictions = 0;
  long flights = 0;

  bool CanPredict() const { return predictions < traits_.predictions; }
  // The plain shells a scan may fly past the budget: a hit found there is rare and worth it.
  static constexpr int ScanExtra = 10;
  bool MayScan() const { return traits_.scan && predictions < traits_.predictions + ScanExtra; }
  // Past its budget a seat still looks at the shot it types, twice at most.
  bool MayLook() const { return predictions < traits_.predictions + (traits_.scan ? ScanExtra : 0) + 2; }

  // What a prediction of the weapon in a slot costs, in plain shells: its projectiles and leaps,
  // and the area of its blasts.
  long Cost(int slot) const {
    const int w = me_.Inventory[slot].Weapon;
    if (w < 1 || w > MaxWeapons) return 1;
    const WeaponRecord& r = WeaponTable[w];
    const double blast = 1 + static_cast<double>(r.dam) * r.dam / 900;
    return std::max(1L, std::lround(std::max<int>(1, r.shots) * std::max<int>(1, r.leaps) * blast));
  }
  bool Affords(int slot) const { return predictions + Cost(slot) <= traits_.predictions; }

  // The prediction of one candidate: the keys decide the angle the shot really flies with.
  void Predict(Candidate& c, int target) {
    predictions += Cost(c.slot);
    ShotPlan plan;
    plan.slot = c.slot;
    plan.angle = AimAngle(c.degrees);
    plan.power = c.power;
    plan.seed = seed_;
    const ShotPrediction p = PredictShot(plan);
    c.predicted = true;
    if (!p.fired) {
      c.score = -1e17;
      return;
    }
    c.score = Score(p, shooter_, target);
    const TankOutcome& t = p.tanks[static_cast<std::size_t>(target)];
    c.hitsTarget = t.Damage() > 0;
    c.killsTarget = t.destroyed;
    c.hurtsSelf = p.Shooter().Damage() > 0;
    const PlayerRecord& tp = PlayerTable[target];
    const int dir = tp.X >= me_.X ? 1 : -1;
    c.miss = 1e9;
    if (!p.ends.empty()) c.miss = static_cast<double>((p.ends.front().x - tp.X) * dir);
    if (c.hitsTarget) c.miss = 0;
  }

  // Candidates for one target, fitted on the plain path, nearest first.
  std::vector<Candidate> Fitted(int target) {
    const PlayerRecord& tp = PlayerTable[target];
    const bool right = tp.X >= me_.X;
    const int n = std::max(traits_.angles, 1);
    std::vector<Candidate> out;
    for (int i = 0; i < n; ++i) {
      const int elevation = n == 1 ? 45 : 18 + (66 * i) / (n - 1);
      Candidate c;
      c.slot = UnlimitedSlot(me_);
      c.degrees = right ? elevation : 180 - elevation;
      const Fit f = FitPower(shooter_, target, c.degrees, traits_.wind, traits_.walls, flights);
      c.power = f.power;
      c.plainMiss = f.miss;
      out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Candidate& a, const Candidate& b) { return a.plainMiss < b.plainMiss; });
    return out;
  }

  // Every angle (both ways, 3 degrees apart) at powers 40 apart on the plain path, and between
  // two powers whose shells come down on either side of the target the power bisected: the
  // shots whose plain path ends in the target's box or beside it, nearest first, no two within
  // 3 degrees and 60 of power of each other.
  // Beside them, in `uphill`, the shots that come down on the land above the target and within
  // 150 columns of it, for a roller to come down the rest of the way.
  std::vector<Candidate> Scanned(int target, std::vector<Candidate>& uphill) {
    const PlayerRecord& tp = PlayerTable[target];
    const int top = me_.MaxPower;
    std::vector<Candidate> near;
    auto look = [&](int degrees, int power) {
      const PlainEnd e = PlainFlight(shooter_, AngleOf(degrees), power, traits_.wind, traits_.walls,
                                     flights);
      const double dx = static_cast<double>(e.x) - tp.X, dy = static_cast<double>(e.y) - tp.Y;
      const double miss = e.tank == target ? 0 : std::hypot(dx, dy);
      if (miss < 24 && std::abs(static_cast<double>(e.x) - me_.X) > 30) {
        Candidate c;
        c.slot = UnlimitedSlot(me_);
        c.degrees = degrees;
        c.power = power;
        c.plainMiss = miss;
        near.push_back(c);
      } else if (e.tank == 0 && std::abs(dx) < 150 && dy < -4 &&
                 std::abs(static_cast<double>(e.x) - me_.X) > 30) {
        Candidate c;
        c.degrees = degrees;
        c.power = power;
        c.plainMiss = std::abs(dx);
        uphill.push_back(c);
      }
      return dx;
    };
    for (int degrees = 0; degrees <= 180; degrees += 3) {
      int lo = 0;
      double dlo = 0;
      for (int power = 40; power <= top + 39; power += 40) {
        const int p = std::min(power, top);
        const double d = look(degrees, p);
        if (lo > 0 && (d > 0) != (dlo > 0)) {
          // The crossing, bisected on the plain path.
          int a = lo, b = p;
          double da = dlo;
          while (b - a > 2) {
            const int mid = (a + b) / 2;
            const double dm = look(degrees, mid);
            if ((dm > 0) == (da > 0)) {
              a = mid;
              da = dm;
            } else {
              b = mid;
            }
          }
        }
        lo = p;
        dlo = d;
        if (p == top) break;
      }
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const Candidate& a, const Candidate& b) { return a.plainMiss < b.plainMiss; });
    std::stable_sort(uphill.begin(), uphill.end(),
                     [](const Candidate& a, const Candidate& b) { return a.plainMiss < b.plainMiss; });
    uphill = Spread(uphill);
    return Spread(near);
  }

  // Nearest first, none within 3 degrees and 60 of power of one kept before it.
  static std::vector<Candidate> Spread(const std::vector<Candidate>& sorted) {
    std::vector<Candidate> out;
    for (const Candidate& c : sorted) {
      bool close = false;
      for (const Candidate& o : out) {
        close = close || (std::abs(o.degrees - c.degrees) <= 3 && std::abs(o.power - c.power) < 60);
      }
      if (!close) out.push_back(c);
    }
    return out;
  }

  // A predicted burst short or long of the target: the power moved by the miss over the plain
  // path's change of distance per power.
  bool Correct(Candidate& c, int target) {
    if (c.hitsTarget || std::abs(c.miss) > 5000 || !CanPredict()) return false;
    const int top = me_.MaxPower;
    const int d = 4;
    const double a = PlainMiss(shooter_, target, c.degrees, std::max(1, c.power - d), traits_.wind,
                               traits_.walls, flights);
    const double b = PlainMiss(shooter_, target, c.degrees, std::min(top, c.power + d), traits_.wind,
                               traits_.walls, flights);
    const double slope = (b - a) / (2 * d);
    if (!(slope > 0.05)) return false;
    const int step = static_cast<int>(std::lround(c.miss / slope));
    int power = std::clamp(c.power - (step == 0 ? (c.miss > 0 ? 1 : -1) : step), 1, top);
    if (power == c.power) return false;
    Candidate n = c;
    n.power = power;
    Predict(n, target);
    if (Better(n, c) || (n.score == c.score && std::abs(n.miss) <= std::abs(c.miss))) {
      c = n;
      return true;
    }
    return false;
  }

  Real AimAngle(int degrees) const {
    TurnAim aim{me_.SelectedSlot, degrees, me_.Power};
    return AngleAfterKeys(me_.Angle, TurnKeys(me_, aim));
  }

 private:
  int shooter_;
  const PlayerRecord& me_;
  const LevelTraits& traits_;
  std::uint64_t seed_;
};

}  // namespace

const LevelTraits& TraitsOf(int level) { return Traits[std::clamp(level, 1, TopLevel)]; }

int PlayerNumberOf(int record) {
  if (record < 1 || record > MaxPlayers) return 0;
  for (int n = 1; n <= MaxPlayers; ++n) {
    if (TankColors[n] == PlayerTable[record].Color) return n;
  }
  return 0;
}

int RecordOfPlayerNumber(int number) {
  if (number < 1 || number > MaxPlayers) return 0;
  for (int r = 1; r <= Players && r <= MaxPlayers; ++r) {
    if (PlayerTable[r].Color == TankColors[number]) return r;
  }
  return 0;
}

TargetRule TargetRuleOf(int playerNumber) {
  static constexpr TargetRule Rules[4] = {TargetRule::Nearest, TargetRule::HitMeLast,
                                          TargetRule::Leader, TargetRule::Strongest};
  return Rules[(playerNumber + 3) % 4];
}

int ChooseTarget(int shooter, TargetRule rule, const SeatMemory& memory) {
  const PlayerRecord& me = PlayerTable[shooter];
  int best = 0;
  double bestKey = 0;
  if (rule == TargetRule::HitMeLast) {
    const int r = RecordOfPlayerNumber(memory.hitMeLast);
    if (r != shooter && Alive(r)) return r;
    rule = TargetRule::Nearest;
  }
  for (int t = 1; t <= Players; ++t) {
    if (t == shooter || !Alive(t)) continue;
    const PlayerRecord& p = PlayerTable[t];
    const double distance = std::abs(p.X - me.X);
    double key = 0;
    switch (rule) {
      case TargetRule::Nearest: key = -distance; break;
      case TargetRule::Strongest: key = Strength(t) * 10000 - distance; break;
      case TargetRule::Leader:
        key = (p.MatchStats.RankPoints * 1000.0 + p.MatchStats.Money / 100.0) * 10000 - distance;
        break;
      case TargetRule::HitMeLast: break;
    }
    if (best == 0 || key > bestKey) {
      best = t;
      bestKey = key;
    }
  }
  return best;
}

ShotChoice ChooseShot(int shooter, int level, SeatMemory& memory, ComputerStream& stream) {
  const LevelTraits& traits = TraitsOf(level);
  const PlayerRecord& me = PlayerTable[shooter];
  ShotChoice choice;
  const int self = PlayerNumberOf(shooter);
  int target = ChooseTarget(shooter, TargetRuleOf(self), memory);
  const int baseSlot = UnlimitedSlot(me);
  choice.aim = {baseSlot, AngleDegrees(me.Angle), me.Power};
  if (target == 0) {
    // Nobody else left (the round is about to end): a harmless shot straight up.
    choice.aim.degrees = 90;
    choice.aim.power = std::min<int>(me.MaxPower, 100);
    return choice;
  }
  // The seed of every prediction this turn: the seat's own, never the game's.
  Search search(shooter, traits, stream.Next());

  // The chosen one first, then the others by distance: when it is out of reach, the next one.
  std::vector<int> targets{target};
  for (int t = 1; t <= Players; ++t) {
    if (t != shooter && t != target && Alive(t)) targets.push_back(t);
  }
  std::sort(targets.begin() + 1, targets.end(), [&](int a, int b) {
    return std::abs(PlayerTable[a].X - me.X) < std::abs(PlayerTable[b].X - me.X);
  });
  if (targets.size() > 3) targets.resize(3);

  Candidate best;
  best.slot = baseSlot;
  best.power = std::min<int>(me.MaxPower, 100);
  bool found = false;
  for (int t : targets) {
    std::vector<Candidate> fitted = search.Fitted(t);
    if (fitted.empty()) continue;
    if (traits.predictions == 0) {
      // It trusts the plain path: the middle of its angles that lands nearest, and never one
      // that would come down on itself.
      Candidate pick = fitted.front();
      for (const Candidate& c : fitted) {
        const PlainEnd e = PlainFlight(shooter, AngleOf(c.degrees), c.power, false, false,
                                       search.flights);
        if (Abs(e.x - me.X) > 40 && c.plainMiss < 30) {
          pick = c;
          break;
        }
      }
      if (pick.plainMiss < 60) {
        best = pick;
        target = t;
        found = true;
        break;
      }
      if (!found || pick.plainMiss < best.plainMiss) {
        best = pick;
        target = t;
        found = true;
      }
      continue;
    }
    // The nearest few on the plain path are flown for real, half the budget at most.
    const int first = std::max(1, std::min<int>(static_cast<int>(fitted.size()),
                                                traits.predictions / 2));
    Candidate top;
    bool any = false;
    for (int i = 0; i < first && search.CanPredict(); ++i) {
      Candidate c = fitted[static_cast<std::size_t>(i)];
      if (c.plainMiss > 400 && any) break;
      search.Predict(c, t);
      if (!any || Better(c, top)) top = c;
      any = true;
      if (c.killsTarget && !c.hurtsSelf) break;
    }
    if (!any) continue;
    // Walking the best one in from where it burst.
    for (int k = 0; k < traits.corrections && !top.hitsTarget; ++k) {
      if (!search.Correct(top, t)) break;
    }
    // No direct shot near: the whole fan on the plain path, the nearest few flown for real.
    if (traits.scan && !top.hitsTarget) {
      std::vector<Candidate> uphill;
      for (Candidate c : search.Scanned(t, uphill)) {
        if (!search.MayScan()) break;
        search.Predict(c, t);
        if (Better(c, top)) top = c;
        if (c.hitsTarget) break;
      }
      // Still nothing: a roller it carries, landed above the target, the nearest few.
      const int roller = RollerSlot(me);
      for (std::size_t i = 0; i < uphill.size() && i < 3 && roller > 0 && !top.hitsTarget; ++i) {
        Candidate c = uphill[i];
        c.slot = roller;
        if (!search.Affords(roller)) break;
        search.Predict(c, t);
        if (Better(c, top)) top = c;
      }
      for (int k = 0; k < traits.corrections && !top.hitsTarget; ++k) {
        if (!search.Correct(top, t)) break;
      }
    }
    // The neighbouring angles, fitted and corrected, while it still misses.
    for (int dd : {2, -2, 4, -4}) {
      if (top.hitsTarget || traits.corrections == 0 || !search.CanPredict()) break;
      Candidate c = top;
      c.degrees = std::clamp(top.degrees + dd, 0, 180);
      const Fit f = FitPower(shooter, t, c.degrees, traits.wind, traits.walls, search.flights);
      c.power = f.power;
      search.Predict(c, t);
      for (int k = 0; k < traits.corrections && !c.hitsTarget; ++k) {
        if (!search.Correct(c, t)) break;
      }
      if (Better(c, top)) top = c;
    }
    // The strongest few weapons it carries, at the aim found, while the target would live.
    if (traits.weapons && top.hitsTarget && !top.killsTarget) {
      for (int s : StrongestSlots(me, top.slot, 3)) {
        if (!search.Affords(s)) continue;
        Candidate c = top;
        c.slot = s;
        search.Predict(c, t);
        if (c.score > top.score + 1) top = c;
      }
    }
    if (!found || Better(top, best)) {
      best = top;
      target = t;
      found = true;
    }
    // A hit ends the search; the top level goes on to the others for a kill while it may.
    if (best.hitsTarget && best.score > 0 && (!traits.scan || best.killsTarget || !search.CanPredict())) break;
  }

  if (!found || (best.predicted && best.score < 0)) {
    // Nobody in reach (a weak cannon, a tank boxed in or buried): the most useful shot it has,
    // the least harm to itself and then the nearest to its target, out of a fan of angles at
    // full power.
    for (int degrees = 30; degrees <= 150 && search.MayLook(); degrees += 30) {
      Candidate c;
      c.slot = baseSlot;
      c.degrees = degrees;
      c.power = me.MaxPower;
      search.Predict(c, target);
      if (!found || Better(c, best)) best = c;
      found = true;
    }
  }

  // The aiming error: fresh, or at the same target what is left of the last one.
  double angleErr = stream.Signed() * traits.angleError;
  double powerErr = stream.Signed() * traits.powerError;
  const int targetNumber = PlayerNumberOf(target);
  if (traits.walkIn > 0 && memory.lastTarget == targetNumber) {
    angleErr = memory.angleErr * traits.walkIn + angleErr * (1 - traits.walkIn) * 0.5;
    powerErr = memory.powerErr * traits.walkIn + powerErr * (1 - traits.walkIn) * 0.5;
  }
  memory.lastTarget = targetNumber;
  memory.angleErr = angleErr;
  memory.powerErr = powerErr;

  choice.target = target;
  choice.aim.slot = best.slot;
  // A shot that, error and all, would hurt itself is pulled back towards the one it meant: the
  // levels that predict look, the lowest only on its plain path.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const double share = attempt == 2 ? 0 : 1.0 / (1 << attempt);
    choice.aim.degrees =
        std::clamp(static_cast<int>(std::lround(best.degrees + angleErr * share)), 0, 180);
    choice.aim.power = std::clamp(static_cast<int>(std::lround(best.power * (1 + powerErr * share))),
                                  0, static_cast<int>(me.MaxPower));
    if (attempt == 2) break;
    if (traits.predictions == 0) {
      const PlainEnd e = PlainFlight(shooter, AngleOf(choice.aim.degrees), choice.aim.power, false,
                                     false, search.flights);
      if (Abs(e.x - me.X) > 30) break;
      continue;
    }
    if (angleErr == 0 && powerErr == 0 && best.predicted) break;  // already looked at
    if (!search.MayLook()) break;
    Candidate c;
    c.slot = choice.aim.slot;
    c.degrees = choice.aim.degrees;
    c.power = choice.aim.power;
    search.Predict(c, target);
    if (!c.hurtsSelf || (best.predicted && best.hurtsSelf)) break;
  }
  choice.tried = search.predictions;
  choice.flights = search.flights;
  return choice;
}
