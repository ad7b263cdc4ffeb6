#pragma once
// A battlefield built from the state for the computer players' tests: a screen of the given mode,
// the shipped weapon list, the land given column by column, the tanks at the given columns
// standing on it at full strength with the match's opening inventory, computer seats at the given
// levels (0: a person), still air, player 1 to play. Nothing of it comes from a lucky seed.
#include <functional>
#include <string>
#include <vector>

#include "base/game_state.h"
#include "base/seats.h"
#include "battlefield/land.h"
#include "battlefield/tanks.h"
#include "data/list_files.h"
#include "match/round_setup.h"
#include "screen/graphics.h"
#include "support.h"

class ComputerField : public GameTest {
 protected:
  void Build(const std::function<int(int)>& surface, const std::vector<int>& xs,
             const std::vector<int>& levels = {}, int mode = 2) {
    OpenScreen(mode);
    const std::string list = ReadWholeFile(std::string(BRUNOK_ASSETS_DIR) + "/wep.txt");
    ASSERT_TRUE(ParseWeaponText(list, WeaponTable).ok());
    Players = static_cast<Int>(xs.size());
    NoWind = 1;
    FastShot = 1;
    SoundOn = 0;
    CommentDelay = 0;
    PBut = 0;
    for (int x = 0; x < MaxColumns; ++x) LandHeight[x] = static_cast<Int>(surface(x));
    for (std::size_t i = 0; i < xs.size(); ++i) PlayerTable[i + 1].X = static_cast<Int>(xs[i]);
    ResetMatchState();  // tanks standing on the land, the opening inventories, full strength
    Wind = 0;
    CurrentRound = 1;
    Rounds = 3;
    SetFillStyle(SolidFill, 1);
    Bar(0, 0, GetMaxX(), GetMaxY());
    for (int t = 1; t <= Players; ++t) {
      PlayerRecord& p = PlayerTable[t];
      p.Name = "Tank " + std::to_string(t);
      p.Color = TankColors[t];
      p.ShadeColor = TankShadeColors[t];
      const int level = static_cast<std::size_t>(t - 1) < levels.size() ? levels[t - 1] : 0;
      SeatTable[t] = static_cast<SeatKind>(level);
    }
    CurrentPlayer = 1;
    UpdateCurrentWeapon();
    DrawLand();
    DrawFrame();
    for (int t = 1; t <= Players; ++t) {
      DrawTankBody(t, PlayerTable[t].Color);
      DrawCannon(t, 215);
    }
  }
  // Only the unlimited shell: what a heavier weapon's blast would do is no part of the case.
  static void ShellsOnly() {
    for (int t = 1; t <= Players; ++t) PlayerTable[t].SlotCount = 1;
  }
  static int Flat(int) { return 440; }
};
