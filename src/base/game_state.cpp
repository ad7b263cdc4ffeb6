/*
 * Gives the shared game globals their one definition and zeroes them again on request;
 * CurrentWeapon is the one value here derived from others, copied out of the player table.
 */
#include "base/game_state.h"

#include <cstring>

#include "base/seats.h"

Flag NoWind, FastShot, Tracers, TraceColAsTank, SoundOn;
Int Players, Rounds, LandComplex, LandSmooth, Resolution, CommentDelay, StartOrder;
Flag FStartOrder;
Int Economy, WinCondit;
Flag PBut, Fading;

PlayerRecord PlayerTable[MaxPlayers + 1];
WeaponRecord WeaponTable[MaxWeapons + 1];
TypeRecord TypeTable[MaxTypes + 1];
ItemRecord ItemTable[MaxItems + 1];

Int CurrentPlayer, CurrentWeapon, Wind, CurrentRound;
Byte TanksAlive;
Flag MatchOver;
Byte LastKey;
float Version;
Int LandHeight[MaxColumns];
// One element longer than LandHeight: columns here count up to 1280 itself, while LandHeight ends
// at index 1279.
Flag SettleFlags[MaxColumns + 1];
Int LandColor, LandEdgeColor;
Int FadePalette[256][3];

Int MenuChoice, GraphDriver;

// Call after changing CurrentPlayer, SelectedSlot or that slot's Weapon, or the copy goes stale;
// neither index is range-checked.
void UpdateCurrentWeapon() {
  const PlayerRecord& p = PlayerTable[CurrentPlayer];
  CurrentWeapon = p.Inventory[p.SelectedSlot].Weapon;
}

// Globals are listed by hand, so a new one must be added or its value survives into the next test.
void ResetGameState() {
  NoWind = FastShot = Tracers = TraceColAsTank = SoundOn = FStartOrder = PBut = Fading = 0;
  Players = Rounds = LandComplex = LandSmooth = Resolution = CommentDelay = StartOrder = 0;
  Economy = WinCondit = 0;
  for (auto& p : PlayerTable) p = PlayerRecord{};
  for (auto& w : WeaponTable) w = WeaponRecord{};
  for (auto& t : TypeTable) t = TypeRecord{};
  for (auto& i : ItemTable) i = ItemRecord{};
  CurrentPlayer = CurrentWeapon = Wind = CurrentRound = 0;
  TanksAlive = 0;
  MatchOver = 0;
  LastKey = 0;
  // Zero, not GameVersion.
  Version = 0.0f;
  std::memset(LandHeight, 0, sizeof LandHeight);
  std::memset(SettleFlags, 0, sizeof SettleFlags);
  LandColor = LandEdgeColor = 0;
  std::memset(FadePalette, 0, sizeof FadePalette);
  MenuChoice = GraphDriver = 0;
  ResetSeats();
}
