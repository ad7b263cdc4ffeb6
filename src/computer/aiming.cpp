// The computer's aim: target, candidates on a plain flight path, forecasts, score, error.
#include "computer/aiming.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "computer/forecast.h"
#include "screen/graphics.h"
#include "shell/seats.h"
#include "base/arithmetic.h"

namespace {

// Novice: still air, walls unknown, no forecast of the real shot, a wide error.
// Gunner: the wind, a few forecasts, a middling error that walks in.
// Marksman: more forecasts, the weapons weighed, a small error.
// Sharpshooter: many forecasts, neighbours of its best tried, a very small error.
constexpr LevelTraits Traits[TopLevel + 1] = {
    {0, 0, false, false, false, 0, 0, 0},
    {3, 0, false, false, false, 9.0, 0.16, 0.0},
    {6, 4, true, false, false, 3.5, 0.06, 0.5},
    {10, 12, true, true, true, 1.5, 0.025, 0.4},
    {16, 28, true, true, true, 0.0, 0.004, 0.3},
};

constexpr Real Pi = std::numbers::pi_v<Real>;

bool Alive(int t) { return t >= 1 && t <= Players && PlayerTable[t].MaxPower > 0; }

// Where a plain flight, no land in the way, comes down through the target's row, as a signed
// distance past the target in the direction of the shot; walls bounce when `walls`.
double PlainMiss(const PlayerRecord& me, const PlayerRecord& target, Real angle, int power,
                 bool wind) {
  const int W = GetMaxX();
  Real x = me.X + RoundHalfEven(6 * std::cos(angle));
  Real y = me.Y - RoundHalfEven(6 * std::sin(angle)) - 3;
  const Real c = power / 650.0L;
  Real vx = std::cos(angle) * c, vy = -std::sin(angle) * c;
  const Real wa = wind ? Wind / 100000.0L : 0;
  const int dir = target.X >= me.X ? 1 : -1;
  const Real row = target.Y - 1;
  for (int step = 0; step < 60000; ++step) {
    vy += 0.001L;
    vx += wa;
    x += vx;
    y += vy;
    if (vy > 0 && y >= row) return static_cast<double>((x - target.X) * dir);
    if (x < -2 * W || x > 3 * W) break;
  }
  return static_cast<double>((x - target.X) * dir);
}

// The power that brings a plain flight at this angle onto the target; 0 when out of reach.
int PowerFor(const PlayerRecord& me, const PlayerRecord& target, Real angle, bool wind) {
  int lo = 1, hi = me.MaxPower;
  if (hi < 1) return 0;
  if (PlainMiss(me, target, angle, hi, wind) < 0) return 0;
  if (PlainMiss(me, target, angle, lo, wind) > 0) return lo;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (PlainMiss(me, target, angle, mid, wind) < 0) lo = mid;
    else hi = mid;
  }
  return hi;
}

double Strength(int t) { return PlayerTable[t].MaxPower + PlayerTable[t].Armour; }

// The score of a forecast: damage done to the others (no more than they have), the intended
// target counted double, minus damage to itself counted thrice, and a death of its own worst.
double Score(const Forecast& f, int shooter, int target) {
  double s = 0;
  for (int t = 1; t <= Players; ++t) {
    if (!Alive(t)) continue;
    const double d = std::min<double>(f.damage[t], Strength(t));
    if (t == shooter) {
      s -= 3 * d;
      if (f.dies[t]) s -= 100000;
    } else {
      s += t == target ? 2 * d : d;
      if (f.dies[t]) s += 500;
    }
  }
  return s;
}

struct Candidate {
  int slot;
  int degrees;
  int power;
  double score;
  bool hitsTarget;
  double nearMiss;  // distance of the end from the target, for a shot that reaches nobody
};

Real AngleOf(int degrees) { return degrees * Pi / 180; }

int UnlimitedSlot(const PlayerRecord& p) {
  for (int s = 1; s <= p.SlotCount; ++s) {
    if (p.Inventory[s].Count < 0) return s;
  }
  return 1;
}

Candidate Evaluate(int shooter, int target, int slot, int degrees, int power, bool wind,
                   long& tried) {
  ++tried;
  const Forecast f = ForecastShot(shooter, slot, AngleOf(degrees), static_cast<Int>(power), wind);
  Candidate c{slot, degrees, power, Score(f, shooter, target), f.damage[target] > 0, 0};
  const PlayerRecord& t = PlayerTable[target];
  c.nearMiss = std::hypot(f.endX - t.X, f.endY - t.Y);
  return c;
}

bool Better(const Candidate& a, const Candidate& b) {
  if (a.score != b.score) return a.score > b.score;
  return a.nearMiss < b.nearMiss;
}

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

  // Every other living tank in order of distance, the chosen one first: when the chosen one
  // is out of reach, the next one is tried.
  std::vector<int> targets{target};
  for (int t = 1; t <= Players; ++t) {
    if (t != shooter && t != target && Alive(t)) targets.push_back(t);
  }
  std::sort(targets.begin() + 1, targets.end(), [&](int a, int b) {
    return std::abs(PlayerTable[a].X - me.X) < std::abs(PlayerTable[b].X - me.X);
  });

  Candidate best{baseSlot, 90, std::min<int>(me.MaxPower, 100), -1e18, false, 1e18};
  bool found = false;
  long tried = 0;
  for (int t : targets) {
    const PlayerRecord& tp = PlayerTable[t];
    const bool right = tp.X >= me.X;
    // Angles from a low 20 degrees to a high 80 degrees towards the target.
    std::vector<Candidate> plain;
    const int n = std::max(traits.angles, 1);
    for (int i = 0; i < n; ++i) {
      const int elevation = n == 1 ? 45 : 20 + (60 * i) / (n - 1);
      const int degrees = right ? elevation : 180 - elevation;
      const int power = PowerFor(me, tp, AngleOf(degrees), traits.wind);
      if (power <= 0) continue;
      plain.push_back({baseSlot, degrees, power, 0, false, 0});
    }
    if (plain.empty()) continue;
    if (traits.forecasts == 0) {
      // Thinks no further than the plain path: the middle one of its candidates.
      const Candidate& c = plain[plain.size() / 2];
      best = c;
      found = true;
      target = t;
      break;
    }
    // The forecasts go to the candidates spread evenly over the angles.
    std::vector<Candidate> scored;
    const int budget = std::min<int>(traits.forecasts, static_cast<int>(plain.size()));
    for (int i = 0; i < budget; ++i) {
      const Candidate& c = plain[(i * plain.size()) / budget];
      scored.push_back(Evaluate(shooter, t, c.slot, c.degrees, c.power, traits.wind, tried));
    }
    Candidate top = *std::min_element(scored.begin(), scored.end(),
                                      [](const Candidate& a, const Candidate& b) { return Better(a, b); });
    if (traits.refine && !top.hitsTarget) {
      for (int dp : {-40, -20, -10, -5, 5, 10, 20, 40}) {
        const int p = std::clamp(top.power + dp, 1, static_cast<int>(me.MaxPower));
        const Candidate c = Evaluate(shooter, t, top.slot, top.degrees, p, traits.wind, tried);
        if (Better(c, top)) top = c;
      }
    }
    if (traits.weapons && top.score > 0) {
      for (int s = 1; s <= me.SlotCount; ++s) {
        if (s == top.slot || me.Inventory[s].Count == 0) continue;
        const Candidate c = Evaluate(shooter, t, s, top.degrees, top.power, traits.wind, tried);
        if (c.score > top.score + 1) top = c;
      }
    }
    if (!found || Better(top, best)) {
      best = top;
      target = t;
      found = true;
    }
    if (best.hitsTarget && best.score > 0) break;
  }

  if (!found) {
    // Nobody in reach on a plain path (a weak cannon, a tank boxed in or buried): the most
    // useful shot it has, the least harm to itself and then the nearest to its target, out of a
    // fan of angles at full power.
    best.score = -1e18;
    for (int degrees = 0; degrees <= 180; degrees += 15) {
      Candidate c = Evaluate(shooter, target, baseSlot, degrees, me.MaxPower, true, tried);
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
  // Every level looks once at where its shot, error and all, would go: a shot that would hurt
  // itself is pulled back towards the one it meant, which it would not have chosen otherwise.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const double share = attempt == 3 ? 0 : 1.0 / (1 << attempt);
    choice.aim.degrees =
        std::clamp(static_cast<int>(std::lround(best.degrees + angleErr * share)), 0, 180);
    choice.aim.power = std::clamp(static_cast<int>(std::lround(best.power * (1 + powerErr * share))),
                                  0, static_cast<int>(me.MaxPower));
    ++tried;
    const Forecast f = ForecastShot(shooter, choice.aim.slot, AngleOf(choice.aim.degrees),
                                    static_cast<Int>(choice.aim.power), true);
    if (f.damage[shooter] == 0) break;
  }
  choice.tried = tried;
  return choice;
}
