// The fewest keys from one aim to another, found by a breadth-first search over the whole
// degrees (181) and the powers (0 ... MaxPower), with the match driver's own steps and stops.
#include "computer/turn_keys.h"

#include <array>
#include <cmath>
#include <deque>
#include <numbers>

#include "base/arithmetic.h"

namespace {

constexpr Real FineStep = std::numbers::pi_v<Real> / 180;
constexpr Real RoughStep = 4 * std::numbers::pi_v<Real> / 180;

Keystroke Extended(std::uint8_t scan) { return {scan, true}; }
Keystroke Plain(std::uint8_t c) { return {c, false}; }

// One step of the angle, in degrees, with the clamps' wrap: past 180 is 0, below 0 is 180.
int AngleStep(int d, int delta) {
  // From 178 Left lands on 0, not on 182 - 180 = 2.
  const int n = d + delta;
  if (n > 180) return 0;
  if (n < 0) return 180;
  return n;
}

std::vector<Keystroke> AngleKeys(int from, int to) {
  struct Move {
    int delta;
    Keystroke key;
  };
  const std::array<Move, 4> moves = {Move{4, Extended(ScanLeft)}, Move{-4, Extended(ScanRight)},
                                     Move{1, Plain('4')}, Move{-1, Plain('6')}};
  std::array<int, 181> prev{};
  std::array<int, 181> how{};
  // A prev of -1 marks a degree not reached yet, so from points at itself to count as reached.
  // Both arguments must lie in 0 ... 180, as they index these arrays.
  prev.fill(-1);
  std::deque<int> queue{from};
  prev[from] = from;
  while (!queue.empty() && prev[to] < 0) {
    const int d = queue.front();
    queue.pop_front();
    for (int m = 0; m < 4; ++m) {
      const int n = AngleStep(d, moves[m].delta);
      // The first arrival is by the fewest keys, so later ones are ignored; among equals the order
      // of moves decides.
      if (prev[n] >= 0) continue;
      prev[n] = d;
      how[n] = m;
      queue.push_back(n);
    }
  }
  std::vector<Keystroke> keys;
  // Walks back from the goal, so each key goes in at the front. From 0 to 178 this gives Right (to
  // 180), then 6 twice.
  for (int d = to; d != from; d = prev[d]) keys.insert(keys.begin(), moves[how[d]].key);
  return keys;
}

std::vector<Keystroke> PowerKeys(int from, int to, int max) {
  if (max < 0) max = 0;
  const int size = max + 1;
  std::vector<int> prev(size, -1), how(size, 0);
  struct Move {
    int kind;  // 0 relative, 1 to max, 2 to zero
    int delta;
    Keystroke key;
  };
  const std::array<Move, 6> moves = {
      Move{0, 25, Extended(ScanUp)},  Move{0, -25, Extended(ScanDown)},
      Move{0, 1, Plain('8')},         Move{0, -1, Plain('2')},
      Move{1, 0, Extended(ScanHome)}, Move{2, 0, Extended(ScanEnd)}};
  from = std::clamp(from, 0, max);
  to = std::clamp(to, 0, max);
  std::deque<int> queue{from};
  prev[from] = from;
  while (!queue.empty() && prev[to] < 0) {
    const int v = queue.front();
    queue.pop_front();
    for (int m = 0; m < 6; ++m) {
      // The clamp makes a stop a destination like any other. With a MaxPower of 1000, 500 to 975
      // is Home and Down instead of nineteen Ups.
      int n = moves[m].kind == 1 ? max : moves[m].kind == 2 ? 0 : v + moves[m].delta;
      n = std::clamp(n, 0, max);
      if (prev[n] >= 0) continue;
      prev[n] = v;
      how[n] = m;
      queue.push_back(n);
    }
  }
  std::vector<Keystroke> keys;
  for (int v = to; v != from; v = prev[v]) keys.insert(keys.begin(), moves[how[v]].key);
  return keys;
}

}  // namespace

int AngleDegrees(Real angle) { return RoundHalfEven(angle * 180 / std::numbers::pi); }

std::vector<Keystroke> TurnKeys(const PlayerRecord& p, const TurnAim& aim) {
  std::vector<Keystroke> keys;
  if (aim.pass) return {Plain('p')};
  const int slots = p.SlotCount;
  // An aim at a slot that does not exist types no weapon keys and leaves the selection as it is.
  if (slots >= 1 && aim.slot >= 1 && aim.slot <= slots && p.SelectedSlot != aim.slot) {
    const int from = std::clamp<int>(p.SelectedSlot, 1, slots);
    // The slots form a ring: of five, from 1 to 4 is three down but (1 - 4 + 5) % 5 = 2 up, so
    // PgUp twice. A tie goes to PgDn.
    const int down = (aim.slot - from + slots) % slots;
    const int up = (from - aim.slot + slots) % slots;
    if (down <= up) {
      keys.insert(keys.end(), static_cast<std::size_t>(down), Extended(ScanPgDn));
    } else {
      keys.insert(keys.end(), static_cast<std::size_t>(up), Extended(ScanPgUp));
    }
  }
  const int fromDegrees = std::clamp(AngleDegrees(p.Angle), 0, 180);
  const std::vector<Keystroke> angle = AngleKeys(fromDegrees, std::clamp(aim.degrees, 0, 180));
  keys.insert(keys.end(), angle.begin(), angle.end());
  const std::vector<Keystroke> power = PowerKeys(p.Power, aim.power, p.MaxPower);
  keys.insert(keys.end(), power.begin(), power.end());
  keys.push_back(Plain(' '));
  return keys;
}

// Adds the steps one by one in typed order, because rounding can make the sum differ from degrees
// times pi / 180. Weapon, power and Space keys are skipped.
Real AngleAfterKeys(Real angle, const std::vector<Keystroke>& keys) {
  for (const Keystroke& k : keys) {
    if (k.extended && k.code == ScanLeft)
      angle += RoughStep;
    else if (k.extended && k.code == ScanRight)
      angle -= RoughStep;
    else if (!k.extended && k.code == '4')
      angle += FineStep;
    else if (!k.extended && k.code == '6')
      angle -= FineStep;
    else
      continue;
    // Tested after each step, as AngleStep does, so a wrap takes effect before the next key. The
    // test sees rounded degrees: 180.3 stays as it is.
    if (AngleDegrees(angle) > 180) angle = 0;
    if (AngleDegrees(angle) < 0) angle = std::numbers::pi;
  }
  return angle;
}
