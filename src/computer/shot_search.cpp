// The candidates of a computer's turn and their predictions.
#include "computer/shot_search.h"

#include <algorithm>
#include <cmath>

#include "computer/plain_flight.h"
#include "computer/targets.h"
#include "computer/turn_keys.h"
#include "shot/prediction.h"

namespace {

// Nearest first, none within 3 degrees and 60 of power of one kept before it.
std::vector<Candidate> Spread(std::vector<Candidate> c) {
  std::stable_sort(c.begin(), c.end(), [](const Candidate& a, const Candidate& b) {
    return a.plainMiss < b.plainMiss;
  });
  std::vector<Candidate> out;
  for (const Candidate& n : c) {
    bool close = false;
    for (const Candidate& o : out) {
      // Both limits must hold for a shot to be dropped. With 45 degrees and power 400 kept, 48
      // degrees at 459 goes, while 48 at 460 and 49 at 400 stay.
      close = close || (std::abs(o.degrees - n.degrees) <= 3 && std::abs(o.power - n.power) < 60);
    }
    if (!close) out.push_back(n);
  }
  return out;
}

// The slot must already hold a valid weapon number, since it indexes WeaponTable unchecked. Shots
// or leaps of 0 count as one, so they do not wipe out the damage.
long WeaponStrength(const PlayerRecord& p, int s) {
  const WeaponRecord& w = WeaponTable[p.Inventory[s].Weapon];
  return static_cast<long>(w.dam) * std::max<int>(1, w.shots) * std::max<int>(1, w.leaps);
}

}  // namespace

double ScoreOf(const ShotPrediction& p, int shooter, int target, bool kills) {
  double s = 0;
  for (int t = 1; t <= Players; ++t) {
    const TankOutcome& o = p.tanks[static_cast<std::size_t>(t)];
    if (!o.inPlay) continue;
    const double d = std::min<double>(o.Damage(), StrengthOf(t));
    if (t == shooter) {
      s -= 3 * d;
      if (o.destroyed) s -= 100000;
    } else {
      s += t == target ? 2 * d : d;
      // Destroying the target when it has 300 left gives 2 * 300 + 1000 = 1600. The kills flag
      // changes the bonus for the other tanks alone.
      if (o.destroyed) s += t == target ? 1000 : kills ? 1500 : 500;
    }
  }
  return s;
}

bool Better(const Candidate& a, const Candidate& b) {
  if (a.score != b.score) return a.score > b.score;
  return std::abs(a.miss) < std::abs(b.miss);
}

std::vector<int> LimitedSlots(const PlayerRecord& p) {
  std::vector<int> slots;
  for (int s = 1; s <= p.SlotCount && s <= MaxWeapons; ++s) {
    const int w = p.Inventory[s].Weapon;
    // A negative count means unlimited rounds and is left out along with empty slots. The weapon
    // number is checked here because the sort below looks it up.
    if (p.Inventory[s].Count > 0 && w >= 1 && w <= MaxWeapons) slots.push_back(s);
  }
  std::stable_sort(slots.begin(), slots.end(),
                   [&](int a, int b) { return WeaponStrength(p, a) > WeaponStrength(p, b); });
  return slots;
}

int RollerSlot(const PlayerRecord& p) {
  for (int s = 1; s <= p.SlotCount && s <= MaxWeapons; ++s) {
    const int w = p.Inventory[s].Weapon;
    if (p.Inventory[s].Count != 0 && w >= 1 && w <= MaxWeapons &&
        WeaponTable[w].class_ == ClassRoller) {
      return s;
    }
  }
  return 0;
}

Search::Search(int shooter, const LevelTraits& traits, std::uint64_t seed)
    : shooter_(shooter), me_(PlayerTable[shooter]), traits_(traits), seed_(seed) {}

int Search::UnlimitedSlot() const {
  for (int s = 1; s <= me_.SlotCount; ++s) {
    if (me_.Inventory[s].Count < 0) return s;
  }
  return 1;
}

long Search::Cost(int slot) const {
  const int w = me_.Inventory[slot].Weapon;
  if (w < 1 || w > MaxWeapons) return 1;
  const WeaponRecord& r = WeaponTable[w];
  // The blast term grows with the square of the damage: 30 gives 2 and 60 gives 5, so three shots
  // of 60 cost 15 plain shells.
  const double blast = 1 + static_cast<double>(r.dam) * r.dam / 900;
  return std::max(1L, std::lround(std::max<int>(1, r.shots) * std::max<int>(1, r.leaps) * blast));
}

void Search::Predict(Candidate& c, int target) {
  predictions += Cost(c.slot);
  ShotPlan plan;
  plan.slot = c.slot;
  // Keeping the present slot and power leaves only angle keys and Space. Replaying them gives the
  // angle with the rounding of its steps, which can differ slightly from the whole degrees asked
  // for.
  const TurnAim aim{me_.SelectedSlot, c.degrees, me_.Power};
  plan.angle = AngleAfterKeys(me_.Angle, TurnKeys(me_, aim));
  plan.power = c.power;
  plan.seed = seed_;
  const ShotPrediction p = PredictShot(plan);
  c.predicted = true;
  if (!p.fired) {
    c.score = -1e17;
    return;
  }
  c.score = ScoreOf(p, shooter_, target, traits_.hunt);
  c.othersDamage = 0;
  c.worstOther = 0;
  for (int t = 1; t <= Players; ++t) {
    const TankOutcome& o = p.tanks[static_cast<std::size_t>(t)];
    if (t == shooter_ || !o.inPlay) continue;
    c.othersDamage += o.Damage();
    c.worstOther = std::max<double>(c.worstOther, o.Damage());
  }
  const TankOutcome& t = p.tanks[static_cast<std::size_t>(target)];
  c.hitsTarget = t.Damage() > 0;
  c.killsTarget = t.destroyed;
  c.selfDamage = p.Shooter().Damage();
  c.hurtsSelf = c.selfDamage > 0;
  c.killsSelf = p.Shooter().destroyed;
  const PlayerRecord& tp = PlayerTable[target];
  // Makes the miss positive past the target on either side. From 400 at a target at 100, a burst
  // at 80 gives (80 - 100) * -1 = 20.
  const int dir = tp.X >= me_.X ? 1 : -1;
  c.miss = 1e9;
  if (!p.ends.empty()) c.miss = static_cast<double>((p.ends.front().x - tp.X) * dir);
  if (c.hitsTarget) c.miss = 0;
}

std::vector<Candidate> Search::Fitted(int target) {
  const bool right = PlayerTable[target].X >= me_.X;
  const int n = std::max(traits_.angles, 1);
  std::vector<Candidate> out;
  for (int i = 0; i < n; ++i) {
    // Four angles give 18, 40, 62 and 84. A single one is handled apart, as n - 1 would divide by
    // zero.
    const int elevation = n == 1 ? 45 : 18 + (66 * i) / (n - 1);
    Candidate c;
    c.slot = UnlimitedSlot();
    c.degrees = right ? elevation : 180 - elevation;
    const Fit f = FitPower(shooter_, target, c.degrees, traits_.wind, traits_.walls, flights);
    c.power = f.power;
    c.plainMiss = f.miss;
    out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
    return a.plainMiss < b.plainMiss;
  });
  return out;
}

std::vector<Candidate> Search::Scanned(int target, bool walls, std::vector<Candidate>& uphill) {
  const PlayerRecord& tp = PlayerTable[target];
  const int top = me_.MaxPower;
  std::vector<Candidate> near;
  // Flies one plain shot, files it under near or uphill if it fits, and returns its signed column
  // offset for the crossing test. The bisection's probes are filed too, which is how the refined
  // shots reach the result.
  auto look = [&](int degrees, int power) {
    const PlainEnd e =
        PlainFlight(shooter_, AngleOfDegrees(degrees), power, traits_.wind, walls, flights);
    const double dx = static_cast<double>(e.x) - tp.X, dy = static_cast<double>(e.y) - tp.Y;
    const double miss = e.tank == target ? 0 : std::hypot(dx, dy);
    const bool clearOfMe = std::abs(static_cast<double>(e.x) - me_.X) > 30;
    Candidate c;
    c.slot = UnlimitedSlot();
    c.degrees = degrees;
    c.power = power;
    if (miss < 24 && clearOfMe) {
      c.plainMiss = miss;
      near.push_back(c);
    } else if (e.tank == 0 && std::abs(dx) < 150 && dy < -4 && clearOfMe) {
      c.plainMiss = std::abs(dx);
      uphill.push_back(c);
    }
    return dx;
  };
  for (int degrees = 0; degrees <= 180; degrees += 3) {
    int lo = 0;
    double dlo = 0;
    // Running to top + 39 makes sure full power is tried: with a top of 1010 the last step, 1040,
    // is cut to 1010.
    for (int power = 40; power <= top + 39; power += 40) {
      const int p = std::min(power, top);
      const double d = look(degrees, p);
      if (lo > 0 && (d > 0) != (dlo > 0)) {
        // The crossing, bisected on the plain path.
        int a = lo, b = p;
        double da = dlo;
        // The end a keeps the sign of da and b the other one, so the crossing stays between them.
        // A gap of 40 closes in five probes at most.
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
  uphill = Spread(uphill);
  return Spread(near);
}

bool Search::Correct(Candidate& c, int target) {
  if (c.hitsTarget || std::abs(c.miss) > 5000 || !CanPredict()) return false;
  const int top = me_.MaxPower;
  const int d = 4;
  const double a = PlainMiss(shooter_, target, c.degrees, std::max(1, c.power - d), traits_.wind,
                             traits_.walls, flights);
  const double b = PlainMiss(shooter_, target, c.degrees, std::min(top, c.power + d), traits_.wind,
                             traits_.walls, flights);
  const double slope = (b - a) / (2 * d);
  if (!(slope > 0.05)) return false;
  // Past by 40 with 5 columns gained per unit of power, the step is 8 and a power of 400 becomes
  // 392. A step rounded to 0 still moves by one.
  const int step = static_cast<int>(std::lround(c.miss / slope));
  const int power = std::clamp(c.power - (step == 0 ? (c.miss > 0 ? 1 : -1) : step), 1, top);
  if (power == c.power) return false;
  Candidate n = c;
  n.power = power;
  Predict(n, target);
  // c changes only when the new shot is accepted, but the prediction is paid for either way.
  if (Better(n, c) || (n.score == c.score && std::abs(n.miss) <= std::abs(c.miss))) {
    c = n;
    return true;
  }
  return false;
}
