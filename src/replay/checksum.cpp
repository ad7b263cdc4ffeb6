/*
 * Hashes the wind, the land and the players' state, so that equal battlefields give equal numbers.
 */
#include "replay/checksum.h"

#include <algorithm>

#include "base/game_state.h"
#include "screen/graphics.h"

std::uint64_t BattlefieldChecksum() {
  Fnv1a64 h;
  h.Int16(Wind);
  const int columns = std::clamp(GetMaxX() + 1, 0, MaxColumns);
  h.Int16(static_cast<std::int16_t>(columns));
  for (int x = 0; x < columns; ++x) h.Int16(LandHeight[x]);
  const int players = std::clamp<int>(Players, 0, MaxPlayers);
  // Each count is hashed before its items; changing order or widths changes the checksums.
  h.Int16(static_cast<std::int16_t>(players));
  for (int i = 1; i <= players; ++i) {
    const PlayerRecord& p = PlayerTable[i];
    h.Int16(p.X);
    h.Int16(p.Y);
    h.Int16(p.Armour);
    h.Int16(p.MaxPower);
    h.Int32(p.MatchStats.Money);
  }
  return h.Value();
}
