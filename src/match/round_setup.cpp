// Tank placement and the resets at the start of a match and of every round.
#include "match/round_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

#include "base/arithmetic.h"
#include "base/game_state.h"
#include "battlefield/field_overlay.h"
#include "battlefield/land.h"
#include "battlefield/tanks.h"
#include "battlefield/weapon_list.h"
#include "screen/graphics.h"
#include "screen/palette.h"
#include "screen/panels.h"
#include "screen/random.h"

namespace {

constexpr int PlacementTries = 100;

// Records 1 ... Players, never more than the table holds (a hand-edited settings file may ask).
int PlayersInUse() { return Clamp<int>(Players, 0, MaxPlayers); }

// The row just above the ground. A column without ground has its surface on the bottom bar's
// edge; the tank then stands one row higher at a new match and two rows higher later.
Int StandingRow(Int x, int rowsAboveBar) {
  const int h = GetMaxY();
  const int surface = LandHeight[Clamp<int>(x, 0, MaxColumns - 1)];
  if (surface == h - 18) return static_cast<Int>(h - 18 - rowsAboveBar);
  return static_cast<Int>(surface - 1);
}

void ResetRoundFields(PlayerRecord& p) {
  p.Power = 500;
  p.MaxPower = 1000;
  p.Angle = std::numbers::pi_v<Real> / 4;
  p.SelectedSlot = 1;
}

}  // namespace

void PlaceTanksWith(const RandomSource& random) {
  const int players = PlayersInUse();
  if (players < 1) return;
  const int w = GetMaxX();
  const int d = w / (2 * players);
  bool lastInTime = false;
  // A last player that needed every try starts the whole placement again.
  while (!lastInTime) {
    for (int i = 1; i <= players; ++i) {
      int tries = 0;
      bool apart = false;
      do {
        const Int x = static_cast<Int>(random(w - 20) + 10);
        PlayerTable[i].X = x;
        apart = true;
        for (int j = 1; j < i; ++j) {
          if (std::abs(x - PlayerTable[j].X) < d) apart = false;
        }
        ++tries;
      } while (!apart && tries < PlacementTries);
      if (i == players) lastInTime = apart && tries < PlacementTries;
    }
  }
}

void PlaceTanks() { PlaceTanksWith(Random); }

void ShufflePlayersWith(const RandomSource& random) {
  const int players = PlayersInUse();
  // With a single record there is nothing to swap it with.
  if (players < 2) return;
  for (int n = 0; n < players; ++n) {
    const int a = random(players) + 1;
    int b = 0;
    do {
      b = random(players) + 1;
    } while (b == a);
    std::swap(PlayerTable[a], PlayerTable[b]);
  }
}

void ResetMatchState() {
  LandColor = Colour::Land;
  LandEdgeColor = Colour::LandEdge;
  Randomize();
  Wind = NoWind ? Int{0} : static_cast<Int>(Random(2 * MaxWind + 1) - MaxWind);
  for (int x = 2; x <= MaxColumns; ++x) SettleFlags[x] = 0;
  TanksAlive = static_cast<Byte>(PlayersInUse());
  CurrentRound = 1;

  for (int i = 1; i <= PlayersInUse(); ++i) {
    PlayerRecord& p = PlayerTable[i];
    p.Y = StandingRow(p.X, 1);
    ResetRoundFields(p);
    p.Armour = 0;
    p.Parachutes = 0;
    p.MagShield = 0;
    p.ArmourItem = NoArmourItem;
    p.SlotCount = 3;
    p.Inventory[1] = {UnlimitedCount, 1};
    p.Inventory[2] = {5, 2};
    p.Inventory[3] = {1, 3};
    p.RoundStats = StatsRecord{};
    p.RoundStats.Place = 1;
    p.MatchStats = StatsRecord{};
    p.MatchStats.Place = 1;
  }

  if (FStartOrder) ShufflePlayersWith(Random);
}

void ResetRoundState() {
  TanksAlive = static_cast<Byte>(PlayersInUse());
  for (int i = 1; i <= PlayersInUse(); ++i) {
    PlayerRecord& p = PlayerTable[i];
    p.Y = StandingRow(p.X, 2);
    ResetRoundFields(p);
    // The rank points stay until the scoring of this round sets them anew.
    const Int rankPoints = p.RoundStats.RankPoints;
    p.RoundStats = StatsRecord{};
    p.RoundStats.Place = 1;
    p.RoundStats.RankPoints = rankPoints;
  }
}

void StartNextRound() {
  ClearViewPort();
  LoadPalette("Gfx\\game.pal");
  HidePalette(FadePalette);
  SetFillStyle(SolidFill, Colour::Sky);
  Bar(0, 0, GetMaxX(), GetMaxY());

  PlaceTanks();
  CurrentPlayer = 1;
  GenerateLand();

  ResetRoundState();
  UpdateCurrentWeapon();

  DrawStatusBar("All");
  DrawLand();
  DrawFrame();
  for (int i = 1; i <= PlayersInUse(); ++i) {
    DrawTankBody(i, PlayerTable[i].Color);
    DrawCannon(i, Colour::Cannon);
  }
  SetFieldShown(true);
  DiscardKey();
  FadeIn(1, FadePalette);
  ShowRoundBanner();
  BlinkMarker(CurrentPlayer);
}
