// Scoring a finished round. The round is ranked by the criterion chosen at setup, the ranking
// gives rank points, the rank points rank the match, and the round's place, hits, frags and
// damage pay the income that the shop spends.
#include "between/scoring.h"

#include <cstdint>

#include "base/arithmetic.h"
#include "screen/random.h"

Int RoundOrder[MaxPlayers + 1];
Int RoundRankNo[MaxPlayers + 1];
Int MatchOrder[MaxPlayers + 1];
Int MatchRankNo[MaxPlayers + 1];

namespace {

// The key of one StatsRecord; Survival is handled by the callers, since the round and the match
// read different fields for it.
Real StatsKey(const StatsRecord& s) {
  switch (WinCondit) {
    case PointsMostHits:
      return s.Shots == 0 ? 0.0 : static_cast<Real>(s.Shots - s.Misses) / s.Shots;
    case PointsMostFrags: return s.Frags;
    case PointsMostDamage: return s.DamageGiven;
    case PointsBestDamPerShot:
      return s.Shots == 0 ? 0.0 : static_cast<Real>(s.DamageGiven) / s.Shots;
    case PointsMostHeadshots: return s.Headshots;
    default: return 0.0;
  }
}

// 32-bit sums that wrap as the game's longs do, without signed overflow.
Long AddLong(Long a, std::int64_t b) {
  return static_cast<Long>(static_cast<std::uint32_t>(static_cast<std::int64_t>(a) + b));
}

Int AddInt(Int a, Int b) { return static_cast<Int>(a + b); }

// Inserts the players 1 ... Players one after another: each goes in front of the first player
// already placed that it beats or equals, so equals end up with the higher record number first.
template <class Before>
void InsertInRecordOrder(Int order[], Before before) {
  int placed = 0;
  for (int p = 1; p <= Players; ++p) {
    int at = placed + 1;
    for (int row = 1; row <= placed; ++row) {
      if (before(p, order[row])) {
        at = row;
        break;
      }
    }
    for (int row = placed; row >= at; --row) order[row + 1] = order[row];
    order[at] = static_cast<Int>(p);
    ++placed;
  }
}

}  // namespace

Real RoundKey(int player) {
  const StatsRecord& s = PlayerTable[player].RoundStats;
  if (WinCondit == PointsSurvival) return Players - s.Place + 1;
  return StatsKey(s);
}

Real MatchKey(int player) {
  const StatsRecord& s = PlayerTable[player].MatchStats;
  if (WinCondit == PointsSurvival) return s.RankPoints;
  return StatsKey(s);
}

Long PlaceBonus(int place) {
  static constexpr Long Bonus[MaxPlayers + 1] = {0, 3000, 2500, 2000, 1750, 1500, 1200, 1000, 800};
  return place >= 1 && place <= MaxPlayers ? Bonus[place] : 0;
}

Long EconomyFactor(int economy) {
  switch (economy) {
    case EconomyPoor: return 1;
    case EconomyNormal: return 2;
    case EconomyRich: return 4;
    case EconomyWealth: return 8;
    default: return 0;
  }
}

void ScoreRound() {
  AccumulateRound();
  RankPlayers();
  PayIncome();
}

void AccumulateRound() {
  for (int p = 1; p <= Players; ++p) {
    const StatsRecord& r = PlayerTable[p].RoundStats;
    StatsRecord& m = PlayerTable[p].MatchStats;
    m.Shots = AddInt(m.Shots, r.Shots);
    m.Headshots = AddInt(m.Headshots, r.Headshots);
    m.Misses = AddInt(m.Misses, r.Misses);
    m.DamageGiven = AddLong(m.DamageGiven, r.DamageGiven);
    m.Frags = AddInt(m.Frags, r.Frags);
    m.Place = static_cast<Byte>(m.Place + r.Place);
  }
}

void RankPlayers() {
  Real roundKey[MaxPlayers + 1] = {};
  for (int p = 1; p <= Players; ++p) roundKey[p] = RoundKey(p);
  InsertInRecordOrder(RoundOrder, [&](int a, int b) { return roundKey[b] <= roundKey[a]; });

  // Runs of equal keys: everyone in a run gets the points of its last row and the number of its
  // first row.
  for (int first = 1; first <= Players;) {
    int last = first;
    while (last < Players && roundKey[RoundOrder[last + 1]] == roundKey[RoundOrder[first]]) ++last;
    for (int row = first; row <= last; ++row) {
      PlayerTable[RoundOrder[row]].RoundStats.RankPoints = static_cast<Int>(Players - last);
      RoundRankNo[row] = static_cast<Int>(first);
    }
    first = last + 1;
  }

  for (int p = 1; p <= Players; ++p) {
    StatsRecord& m = PlayerTable[p].MatchStats;
    m.RankPoints = AddInt(m.RankPoints, PlayerTable[p].RoundStats.RankPoints);
  }

  Real matchKey[MaxPlayers + 1] = {};
  for (int p = 1; p <= Players; ++p) matchKey[p] = MatchKey(p);
  auto points = [](int p) { return PlayerTable[p].MatchStats.RankPoints; };
  InsertInRecordOrder(MatchOrder, [&](int a, int b) {
    return points(a) > points(b) || (points(a) == points(b) && matchKey[a] >= matchKey[b]);
  });
  auto same = [&](int a, int b) { return points(a) == points(b) && matchKey[a] == matchKey[b]; };
  for (int row = 1; row <= Players; ++row) {
    int first = row;
    while (first > 1 && same(MatchOrder[first - 1], MatchOrder[row])) --first;
    MatchRankNo[row] = static_cast<Int>(first);
  }
}

void PayIncome() {
  const Long factor = EconomyFactor(Economy);
  for (int p = 1; p <= Players; ++p) {
    StatsRecord& r = PlayerTable[p].RoundStats;
    const int place = Players - r.RankPoints;
    const std::int64_t base = static_cast<std::int64_t>(PlaceBonus(place)) + 300 * r.Headshots +
                              500 * r.Frags +
                              RoundHalfEven(static_cast<Real>(r.DamageGiven) / (2.0 * Players));
    // The game's longs: the product wraps at 32 bits, and the halving truncates toward zero.
    const Long scaled = static_cast<Long>(static_cast<std::uint32_t>(base * factor));
    r.Money = scaled / 2;
    PlayerTable[p].MatchStats.Money = AddLong(PlayerTable[p].MatchStats.Money, r.Money);
  }
}

void ApplyStartOrder() {
  Randomize();
  PlayerRecord moved[MaxPlayers + 1];
  switch (StartOrder) {
    case OrderLosersFirst:  // the round's last moves first
      for (int k = 1; k <= Players; ++k) moved[k] = PlayerTable[RoundOrder[Players - k + 1]];
      for (int k = 1; k <= Players; ++k) PlayerTable[k] = moved[k];
      break;
    case OrderWinnersFirst:
      for (int k = 1; k <= Players; ++k) moved[k] = PlayerTable[RoundOrder[k]];
      for (int k = 1; k <= Players; ++k) PlayerTable[k] = moved[k];
      break;
    case OrderRandom:
      if (Players < 2) break;  // nobody to swap with
      for (int n = 1; n <= Players; ++n) {
        const int a = Random(Players) + 1;
        int b = Random(Players) + 1;
        while (b == a) b = Random(Players) + 1;
        const PlayerRecord held = PlayerTable[a];
        PlayerTable[a] = PlayerTable[b];
        PlayerTable[b] = held;
      }
      break;
    default: break;  // OrderByPlayerNumber: the order stays
  }
}
