// The end of a round that only computers are left in and nobody hits anybody any more.
#include "match/stand_off.h"

#include <string_view>

#include "base/seats.h"
#include "screen/graphics.h"
#include "screen/timer.h"
#include "shot/commentary.h"
#include "shot/pause_menu.h"

namespace {
constexpr long TurnsEach = 10;
}  // namespace

const char* const StandOffText = "No hits in ten turns each: the round is a draw.";

void StandOffWatch::RoundBegins() {
  quietTurns_ = 0;
  Remember();
}

// Takes the base that the next TurnEnded compares with. A MaxPower below 0 counts as 0, and
// records past Players are stored as 0.
void StandOffWatch::Remember() {
  for (int r = 1; r <= MaxPlayers; ++r) {
    const PlayerRecord& p = PlayerTable[r];
    strength_[r] =
        r <= Players ? static_cast<Int>((p.MaxPower > 0 ? p.MaxPower : 0) + p.Armour) : 0;
  }
}

void StandOffWatch::TurnEnded() {
  bool lost = false;
  for (int r = 1; r <= Players && r <= MaxPlayers; ++r) {
    const PlayerRecord& p = PlayerTable[r];
    const Int now = static_cast<Int>((p.MaxPower > 0 ? p.MaxPower : 0) + p.Armour);
    if (now < strength_[r]) lost = true;
  }
  // One loss restarts the count for the whole table. Going from 900 + 50 to 880 + 50 is a loss; a
  // sum that grows or stays equal is quiet. Remember has to come after the comparison, or no loss
  // would show.
  quietTurns_ = lost ? 0 : quietTurns_ + 1;
  Remember();
}

bool StandOffWatch::StandOff() const {
  int alive = 0;
  for (int r = 1; r <= Players && r <= MaxPlayers; ++r) {
    if (PlayerTable[r].MaxPower <= 0) continue;
    if (!ComputerRecord(r)) return false;
    ++alive;
  }
  // Three computers alive need 30 quiet turns, two need 20.
  return alive >= 2 && quietTurns_ >= TurnsEach * alive;
}

void EndStandOff() {
  // Centres the line for characters 8 pixels wide: 47 of them take 188 off the middle.
  const int left = GetMaxX() / 2 - 4 * static_cast<int>(std::string_view(StandOffText).size());
  DrawCommentBox(left);
  DrawShadowText(StandOffText, left, Colour::Light);
  Delay(2000);
  MassKill();
}
