// The computer's choice of target.
#include "computer/targets.h"

#include <cmath>

#include "base/seats.h"

bool AliveRecord(int t) { return t >= 1 && t <= Players && PlayerTable[t].MaxPower > 0; }
double StrengthOf(int t) { return PlayerTable[t].MaxPower + PlayerTable[t].Armour; }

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
  if (rule == TargetRule::HitMeLast) {
    const int r = RecordOfPlayerNumber(memory.hitMeLast);
    if (r != shooter && AliveRecord(r)) return r;
    rule = TargetRule::Nearest;
  }
  int best = 0;
  double bestKey = 0;
  for (int t = 1; t <= Players; ++t) {
    if (t == shooter || !AliveRecord(t)) continue;
    const PlayerRecord& p = PlayerTable[t];
    const double distance = std::abs(p.X - me.X);
    double key = -distance;
    if (rule == TargetRule::Strongest) key = StrengthOf(t) * 10000 - distance;
    if (rule == TargetRule::Leader) {
      key = (p.MatchStats.RankPoints * 1000.0 + p.MatchStats.Money / 100.0) * 10000 - distance;
    }
    if (best == 0 || key > bestKey) {
      best = t;
      bestKey = key;
    }
  }
  return best;
}

namespace {

// In the last round, the one with the most points of the others when this round's points could
// carry it past the shooter's: the rival for the match. 0 for none.
int Rival(int shooter) {
  if (CurrentRound < Rounds) return 0;
  int rival = 0;
  for (int t = 1; t <= Players; ++t) {
    if (t == shooter || !AliveRecord(t)) continue;
    if (rival == 0 ||
        PlayerTable[t].MatchStats.RankPoints > PlayerTable[rival].MatchStats.RankPoints) {
      rival = t;
    }
  }
  if (rival != 0 && PlayerTable[rival].MatchStats.RankPoints + Players - 1 <
                        PlayerTable[shooter].MatchStats.RankPoints) {
    rival = 0;
  }
  return rival;
}

// Whether this tank's nearest living neighbour is the shooter.
bool NearestIs(int t, int shooter) {
  const PlayerRecord& p = PlayerTable[t];
  const double mine = std::abs(PlayerTable[shooter].X - p.X);
  for (int o = 1; o <= Players; ++o) {
    if (o == t || o == shooter || !AliveRecord(o)) continue;
    if (std::abs(PlayerTable[o].X - p.X) < mine) return false;
  }
  return true;
}

}  // namespace

int ThreatTarget(int shooter, const SeatMemory& memory) {
  const PlayerRecord& me = PlayerTable[shooter];
  const int grudge = RecordOfPlayerNumber(memory.hitMeLast);
  const int rival = Rival(shooter);
  int best = 0;
  double bestKey = 0;
  for (int t = 1; t <= Players; ++t) {
    if (t == shooter || !AliveRecord(t)) continue;
    const PlayerRecord& p = PlayerTable[t];
    // How far its strongest shell carries on level ground (a tank's power is capped by its
    // strength): one that cannot reach the shooter is no threat to it yet.
    const double reach = static_cast<double>(p.MaxPower) * p.MaxPower / 422.5;
    const bool outOfReach = std::abs(p.X - me.X) > reach * 1.2;
    const double key = (t == grudge ? 4 : 0) + (NearestIs(t, shooter) ? 2 : 0) +
                       (t == rival ? 3 : 0) - (outOfReach ? 5 : 0) + StrengthOf(t) / 2000.0 -
                       std::abs(p.X - me.X) / 100000.0;
    if (best == 0 || key > bestKey) {
      best = t;
      bestKey = key;
    }
  }
  return best;
}
