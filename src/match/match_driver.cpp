// The match: setup, the first round's screen, then one key at a time for the player whose turn
// it is, with the round end tested at the top of every pass.
#include "match/match_driver.h"

#include <algorithm>
#include <iterator>
#include <numbers>

#include "base/arithmetic.h"
#include "base/game_state.h"
#include "base/seats.h"
#include "battlefield/field_overlay.h"
#include "battlefield/land.h"
#include "battlefield/tanks.h"
#include "battlefield/weapon_list.h"
#include "between/shop.h"
#include "between/shop_state.h"
#include "between/statistics.h"
#include "computer/computer_seats.h"
#include "match/game_setup.h"
#include "match/round_setup.h"
#include "match/stand_off.h"
#include "match/winner_screen.h"
#include "replay/replay_session.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/palette.h"
#include "screen/panels.h"
#include "screen/random.h"
#include "shot/pause_menu.h"
#include "shot/shot_sequence.h"

namespace {

// One degree in radians; RoughStep below is four.
constexpr Real FineStep = std::numbers::pi_v<Real> / 180;
constexpr Real RoughStep = 4 * std::numbers::pi_v<Real> / 180;

MatchCalls RealCalls() {
  MatchCalls c;
  c.drawStatusBar = DrawStatusBar;
  c.drawCannon = DrawCannon;
  c.drawMarker = DrawMarker;
  c.blinkMarker = BlinkMarker;
  c.beep = Beep;
  c.fireShot = FireShot;
  c.nextPlayer = NextPlayer;
  c.pauseMenu = PauseMenu;
  c.showWeaponList = ShowWeaponList;
  return c;
}

PlayerRecord& Current() { return PlayerTable[CurrentPlayer]; }

// The range test comes first because CurrentWeapon indexes WeaponTable directly.
bool CurrentWeaponGuided() {
  return CurrentWeapon >= 1 && CurrentWeapon <= MaxWeapons &&
         WeaponTable[CurrentWeapon].class_ == ClassGuiding;
}

// Adds the step without a limit of its own; Clamp, which ends every HandleMatchKey, brings the
// angle back into range.
void Turn(Real step, int hz) {
  MatchCalls& c = MatchDriverCalls;
  Current().Angle += step;
  c.beep(hz, 1);
  c.drawStatusBar("Angle");
}

// Power may leave its range here for a moment: 990 pushed by 25 becomes 1015, and Clamp then cuts
// it to a MaxPower of 1000.
void Push(int step, int hz) {
  MatchCalls& c = MatchDriverCalls;
  PlayerRecord& p = Current();
  p.Power = static_cast<Int>(p.Power + step);
  c.beep(hz, 1);
  c.drawStatusBar("Power");
}

void SetPower(Int power) {
  Current().Power = power;
  MatchDriverCalls.drawStatusBar("Power");
}

void ChangeWeapon(bool previous) {
  MatchCalls& c = MatchDriverCalls;
  PlayerRecord& p = Current();
  c.beep(400, 2);
  if (CurrentWeaponGuided()) c.drawStatusBar("NotGuidiance");
  if (previous) {
    p.SelectedSlot = p.SelectedSlot - 1 >= 1 ? static_cast<Int>(p.SelectedSlot - 1) : p.SlotCount;
  } else {
    p.SelectedSlot =
        p.SelectedSlot + 1 <= p.SlotCount ? static_cast<Int>(p.SelectedSlot + 1) : Int{1};
  }
  UpdateCurrentWeapon();
  c.drawStatusBar("Weapon");
  if (CurrentWeaponGuided()) c.drawStatusBar("Guidiance");
}

void Fire() {
  MatchCalls& c = MatchDriverCalls;
  const PlayerRecord& shooter = Current();
  // An empty slot leaves the turn as it is: no shot, and TurnSerial does not move.
  if (shooter.Inventory[shooter.SelectedSlot].Count == 0) return;
  {
    KeyMomentScope shot(KeyMoment::Shot);
    c.fireShot();
  }
  ++TurnSerial;
  if (TanksAlive > 1) c.blinkMarker(CurrentPlayer);
  // Looked up afresh, since the shot may have moved CurrentPlayer on while shooter still refers to
  // the record that fired.
  PlayerRecord& next = Current();
  if (next.MaxPower < 0) {
    next.MaxPower = 0;
    next.Power = 0;
    c.drawStatusBar("Power");
  }
}

// The marker and cannon calls must precede nextPlayer, as they need the number of the player who
// is leaving. HandleMatchKey has already erased that cannon, and Clamp will redraw only the new
// player's.
void PassTurn() {
  MatchCalls& c = MatchDriverCalls;
  c.drawMarker(CurrentPlayer, 0);
  c.drawCannon(CurrentPlayer, Colour::Cannon);
  c.nextPlayer();
  ++TurnSerial;
  c.blinkMarker(CurrentPlayer);
}

// Angle and power back into range after every character, for whoever is current now.
void Clamp() {
  MatchCalls& c = MatchDriverCalls;
  PlayerRecord& p = Current();
  // The test is on whole degrees, so small rounding errors at the ends do no harm. Going past one
  // end lands on the other: 178 plus a rough step is 182, which becomes 0, and below 0 becomes
  // 180.
  if (RoundHalfEven(p.Angle * 180 / std::numbers::pi) > 180) {
    p.Angle = 0;
    c.drawStatusBar("Angle");
  }
  if (RoundHalfEven(p.Angle * 180 / std::numbers::pi) < 0) {
    p.Angle = std::numbers::pi;
    c.drawStatusBar("Angle");
  }
  // The upper limit goes first; should MaxPower be negative, the test for less than 0 still leaves
  // power at 0.
  if (p.Power > p.MaxPower) {
    p.Power = p.MaxPower;
    c.drawStatusBar("Power");
  }
  if (p.Power < 0) {
    p.Power = 0;
    c.drawStatusBar("Power");
  }
  if (p.MaxPower > 0) c.drawCannon(CurrentPlayer, Colour::Cannon);
  LastKey = 0;
}

// The first round's screen, built here rather than by StartNextRound: no key is discarded
// before the banner.
void StartFirstRound() {
  // A match starts on the land of a fresh program. The land's generation never reaches the last
  // two columns, but a tank that drifts down on its parachute recounts them: left as an earlier
  // match of this run made them, they would reach this match's checksums, and its recording
  // would not check alone.
  std::fill(std::begin(LandHeight), std::end(LandHeight), Int{0});
  std::fill(std::begin(SettleFlags), std::end(SettleFlags), Flag{0});
  LoadPalette("Gfx\\game.pal");
  HidePalette(FadePalette);
  SetFillStyle(SolidFill, Colour::Sky);
  Bar(0, 0, GetMaxX(), GetMaxY());
  Randomize();

  PlaceTanks();
  CurrentPlayer = 1;
  GenerateLand();
  ResetMatchState();
  UpdateCurrentWeapon();

  DrawStatusBar("All");
  DrawLand();
  DrawFrame();
  const int players = Players < MaxPlayers ? Players : MaxPlayers;
  for (int i = 1; i <= players; ++i) {
    DrawTankBody(i, PlayerTable[i].Color);
    DrawCannon(i, Colour::Cannon);
  }
  SetFieldShown(true);
  FadeIn(1, FadePalette);
  ShowRoundBanner();
  BlinkMarker(CurrentPlayer);
}

}  // namespace

MatchCalls MatchDriverCalls = RealCalls();

void UseRealMatchCalls() { MatchDriverCalls = RealCalls(); }

void HandleMatchKey() {
  MatchCalls& c = MatchDriverCalls;
  if (Current().MaxPower > 0) c.drawCannon(CurrentPlayer, Colour::Erase);

  switch (LastKey) {
    case '4': Turn(FineStep, 100); break;
    case '6': Turn(-FineStep, 100); break;
    case ScanLeft: Turn(RoughStep, 200); break;
    case ScanRight: Turn(-RoughStep, 200); break;
    case '8': Push(1, 300); break;
    case '2': Push(-1, 300); break;
    case ScanUp: Push(25, 400); break;
    case ScanDown: Push(-25, 400); break;
    case ScanHome: SetPower(Current().MaxPower); break;
    case ScanEnd: SetPower(0); break;
    case KeyTab:
      c.beep(150, 4);
      c.showWeaponList();
      break;
    case ScanPgUp: ChangeWeapon(true); break;
    case ScanPgDn: ChangeWeapon(false); break;
    case ' ': Fire(); break;
    case 'p':
      if (PBut == 0) PassTurn();
      break;
    case KeyEsc: {
      KeyMomentScope pause(KeyMoment::Pause);  // the pause menu is a person's
      c.pauseMenu();
      break;
    }
    default: break;
  }
  Clamp();
}

void FinishRound() {
  SetFieldShown(false);  // the statistics are drawn over the battlefield
  {
    KeyMomentScope statistics(KeyMoment::Statistics);
    ShowRoundStatistics();
  }
  FadeOut(1);
  const bool lastRound = CurrentRound >= Rounds;
  if (CurrentRound < 32767) ++CurrentRound;
  ++TurnSerial;
  if (lastRound) {
    KeyMomentScope winner(KeyMoment::Winner);
    ShowWinnerScreen();
    MatchOver = 1;
  } else {
    {
      KeyMomentScope shop(KeyMoment::Shop, [] { return PlayerNumberOfRecord(ShopPlayer); });
      RunShop();
    }
    ++TurnSerial;
    StartNextRound();
  }
}

void PlayRound() {
  StandOffWatch standOff;
  standOff.RoundBegins();
  while (!MatchOver) {
    if (TanksAlive >= 2 && standOff.StandOff()) EndStandOff();
    if (TanksAlive < 2) return;
    LastKey = ReadKey();
    const long serial = TurnSerial;
    HandleMatchKey();
    if (TurnSerial != serial) standOff.TurnEnded();
  }
}

void RunMatch() {
  ReplayMatchBegins();
  InstallFieldOverlay();
  FadeOut(1);
  ClearViewPort();
  MatchOver = 0;
  if (!GameSetupScreen()) {
    ReplayMatchEnds();
    return;
  }
  ReplaySetupConfirmed();
  // From here on the keys are the players' turns, except where a screen says otherwise.
  KeyMomentScope turns(KeyMoment::Turn);
  ComputerSeatsMatchBegins();
  ++TurnSerial;
  StartFirstRound();
  while (!MatchOver) {
    PlayRound();
    if (MatchOver) break;
    FinishRound();
  }
  FadeOut(1);
  SetFieldShown(false);
  ReplayMatchEnds();
}
