// A shot run in rehearsal: the game state is copied aside, the shot flies on a copy of the
// screen, the outcome is read off, and the state is put back.
#include "shot/prediction.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "base/arithmetic.h"
#include "battlefield/tanks.h"
#include "screen/framebuffer.h"
#include "screen/random.h"
#include "screen/rehearsal.h"
#include "shot/projectile.h"
#include "shot/shot_sequence.h"

namespace {

using Colour::Erase;

// Everything of the game state a shot writes, copied aside when made and put back when it goes.
class SavedShotState {
 public:
  SavedShotState() {
    std::memcpy(players_, PlayerTable, sizeof PlayerTable);
    std::memcpy(landHeight_, LandHeight, sizeof LandHeight);
    std::memcpy(settleFlags_, SettleFlags, sizeof SettleFlags);
    std::memcpy(projectiles_, ProjectileTable, sizeof ProjectileTable);
    std::memcpy(firstLeap_, FirstLeap, sizeof FirstLeap);
    currentPlayer_ = CurrentPlayer;
    currentWeapon_ = CurrentWeapon;
    wind_ = Wind;
    tanksAlive_ = TanksAlive;
    matchOver_ = MatchOver;
    lastKey_ = LastKey;
    shotProjectiles_ = ShotProjectiles;
    shotLeaps_ = ShotLeaps;
    shotImpacts_ = ShotImpacts;
    gravity_ = Gravity;
    windAccel_ = WindAccel;
    guideFuel_ = GuideFuel;
    guideRate_ = GuideRate;
    splitDone_ = SplitDone;
    pastApex_ = PastApex;
  }
  ~SavedShotState() {
    std::memcpy(PlayerTable, players_, sizeof PlayerTable);
    std::memcpy(LandHeight, landHeight_, sizeof LandHeight);
    std::memcpy(SettleFlags, settleFlags_, sizeof SettleFlags);
    std::memcpy(ProjectileTable, projectiles_, sizeof ProjectileTable);
    std::memcpy(FirstLeap, firstLeap_, sizeof FirstLeap);
    CurrentPlayer = currentPlayer_;
    CurrentWeapon = currentWeapon_;
    Wind = wind_;
    TanksAlive = tanksAlive_;
    MatchOver = matchOver_;
    LastKey = lastKey_;
    ShotProjectiles = shotProjectiles_;
    ShotLeaps = shotLeaps_;
    ShotImpacts = shotImpacts_;
    Gravity = gravity_;
    WindAccel = windAccel_;
    GuideFuel = guideFuel_;
    GuideRate = guideRate_;
    SplitDone = splitDone_;
    PastApex = pastApex_;
  }
  SavedShotState(const SavedShotState&) = delete;
  SavedShotState& operator=(const SavedShotState&) = delete;

 private:
  // Copied byte for byte, padding and all, so that they come back exactly as they were.
  static_assert(std::is_trivially_copyable_v<PlayerRecord>);
  static_assert(std::is_trivially_copyable_v<Projectile>);
  PlayerRecord players_[MaxPlayers + 1];
  Int landHeight_[MaxColumns];
  Flag settleFlags_[MaxColumns + 1];
  Projectile projectiles_[MaxProjectiles + 1][MaxLeaps + 1];
  Int firstLeap_[MaxProjectiles + 1];
  Int currentPlayer_, currentWeapon_, wind_;
  Byte tanksAlive_;
  Flag matchOver_;
  Byte lastKey_;
  Int shotProjectiles_, shotLeaps_, shotImpacts_;
  Real gravity_, windAccel_, guideFuel_;
  Int guideRate_;
  Byte splitDone_, pastApex_;
};

bool CanFire(const ShotPlan& plan) {
  if (CurrentPlayer < 1 || CurrentPlayer > MaxPlayers) return false;
  const PlayerRecord& p = PlayerTable[CurrentPlayer];
  if (p.MaxPower <= 0) return false;
  if (plan.slot < 1 || plan.slot > p.SlotCount || plan.slot > MaxWeapons) return false;
  return p.Inventory[plan.slot].Count != 0;  // the fire key does nothing on an empty slot
}

// The screen copy of the predictions, kept so that its memory is reused.
Framebuffer& Canvas() {
  static Framebuffer canvas;
  return canvas;
}

}  // namespace

int ShotPrediction::Deaths() const {
  return static_cast<int>(
      std::count_if(tanks.begin(), tanks.end(), [](const TankOutcome& t) { return t.destroyed; }));
}

ShotPlan CurrentAim() {
  ShotPlan plan;
  if (CurrentPlayer < 1 || CurrentPlayer > MaxPlayers) return plan;
  const PlayerRecord& p = PlayerTable[CurrentPlayer];
  plan.slot = p.SelectedSlot;
  plan.angle = p.Angle;
  plan.power = p.Power;
  return plan;
}

ShotPrediction PredictShot(const ShotPlan& plan) {
  ShotPrediction out;
  out.shooter = CurrentPlayer;
  if (!CanFire(plan)) return out;
  out.fired = true;
  out.seed = plan.seed.value_or(ClockSeed());

  const int players = Clamp<int>(Players, 0, MaxPlayers);
  for (int t = 1; t <= players; ++t) {
    out.tanks[static_cast<std::size_t>(t)].inPlay = PlayerTable[t].MaxPower > 0;
  }

  const SavedShotState saved;
  Framebuffer ownCanvas;  // a prediction inside another one keeps off the outer one's canvas
  Framebuffer& canvas = Rehearsing() ? ownCanvas : Canvas();
  const Rehearsal rehearsal(canvas, out.seed, plan.keys);

  const int shooter = CurrentPlayer;
  DrawCannon(shooter, Erase);  // the fire key takes the barrel off before the shot draws it
  PlayerRecord& p = PlayerTable[shooter];
  p.SelectedSlot = static_cast<Int>(plan.slot);
  p.Angle = plan.angle;
  p.Power = static_cast<Int>(plan.power);
  UpdateCurrentWeapon();

  Int armour[MaxPlayers + 1] = {}, strength[MaxPlayers + 1] = {};
  for (int t = 1; t <= players; ++t) {
    armour[t] = PlayerTable[t].Armour;
    strength[t] = PlayerTable[t].MaxPower;
  }

  FlyShot();

  for (int q = 1; q <= ShotLeaps; ++q) {
    for (int j = 1; j <= ShotProjectiles; ++j) {
      if (!RecordFlown(j, q)) continue;
      const Projectile& r = ProjectileTable[j][q];
      out.ends.push_back(ProjectileEnd{j, q, r.X, r.Y});
    }
  }
  for (int t = 1; t <= players; ++t) {
    TankOutcome& o = out.tanks[static_cast<std::size_t>(t)];
    const PlayerRecord& tank = PlayerTable[t];
    o.armourLost = armour[t] - tank.Armour;
    o.strengthLost = strength[t] - tank.MaxPower;
    o.destroyed = o.inPlay && tank.MaxPower < 1;
    o.x = tank.X;
    o.y = tank.Y;
  }
  out.tanksAliveAfter = TanksAlive;
  return out;
}
