// A computer seat's memory of its own shots in the round.
#include "computer/seat_memory.h"

#include "computer/stream.h"

namespace {
// More than a round can hold on one field; the oldest go first.
constexpr std::size_t MissedKept = 256;
}  // namespace

// Takes in every column and each tank's state, because TimesMissed matches a shot only when its
// field value is identical.
std::uint64_t FieldSignature() {
  std::uint64_t h = 0xC6A4A7935BD1E995ull;
  for (int x = 0; x < MaxColumns; ++x) h = MixSeed(h, static_cast<std::uint16_t>(LandHeight[x]));
  h = MixSeed(h, static_cast<std::uint16_t>(Wind));
  for (int t = 1; t <= Players && t <= MaxPlayers; ++t) {
    const PlayerRecord& p = PlayerTable[t];
    h = MixSeed(h, static_cast<std::uint16_t>(p.X));
    h = MixSeed(h, static_cast<std::uint16_t>(p.Y));
    h = MixSeed(h, static_cast<std::uint16_t>(p.MaxPower));
    h = MixSeed(h, static_cast<std::uint16_t>(p.Armour));
  }
  return h;
}

// hitMeLast is left alone and so outlasts the round. Dropping pending keeps an old round's shot
// from being judged in the new one.
void SeatMemory::RoundIs(int current) {
  if (round == current) return;
  round = current;
  for (int& n : shotsAt) n = 0;
  missed.clear();
  futile = 0;
  for (bool& w : watched) w = false;
  pending = false;
}

int SeatMemory::TimesMissed(const FiredShot& shot) const {
  for (const Missed& m : missed) {
    if (m.shot == shot) return m.times;
  }
  return 0;
}

void SeatMemory::Fires(const FiredShot& shot, int target) {
  if (target >= 1 && target <= MaxPlayers) ++shotsAt[target];
  pending = true;
  last = shot;
  lastTarget = target;
}

// Pending lets each shot be judged once. Two misses make futile 2, and a hit then sets it to 0 but
// leaves the recorded misses.
void SeatMemory::Outcome(bool targetHurt) {
  if (!pending) return;
  pending = false;
  futile = targetHurt ? 0 : futile + 1;
  if (targetHurt) return;
  for (Missed& m : missed) {
    if (m.shot == last) {
      ++m.times;
      return;
    }
  }
  // Entries stand in order of their first miss; a repeat raises the count without moving the
  // entry.
  if (missed.size() >= MissedKept) missed.erase(missed.begin());
  missed.push_back({last, 1});
}

void SeatsSeeTurn(SeatMemory memory[MaxPlayers + 1], int shooter, const int loss[MaxPlayers + 1],
                  int round) {
  for (int n = 1; n <= MaxPlayers; ++n) {
    // This must come before the marks below, or a change of round would wipe the watched flag just
    // set. Damage a shooter does to itself leaves no mark.
    memory[n].RoundIs(round);
    if (n == shooter || loss[n] <= 0 || shooter < 1 || shooter > MaxPlayers) continue;
    memory[n].hitMeLast = shooter;
    memory[n].watched[shooter] = true;
  }
}
