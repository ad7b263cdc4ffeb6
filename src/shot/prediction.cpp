// A shot run in rehearsal: the game state is copied aside, the shot flies on a copy of the
// screen, the outcome is read off, and the state is put back.
#include "shot/prediction.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "base/arithmetic.h"
#include "battlefield/tanks.h"
#include "screen/framebuffer.h"
#include "screen/random.h"
#include "screen/rehearsal.h"
#include "shot/projectile.h"
#include "shot/shot_sequence.h"

namespace {

using Colour::Erase;

// One piece of the game state, as the bytes it is made of (padding and all, so that it comes
// back exactly as it was).
struct Region {
  void* at;
  std::size_t size;
};

template <class T>
Region Of(T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  return {&value, sizeof value};
}

// Everything of the game state a shot writes.
const std::vector<Region>& ShotWrites() {
  static const std::vector<Region> regions = {
      Of(PlayerTable),   Of(LandHeight),      Of(SettleFlags), Of(ProjectileTable), Of(FirstLeap),
      Of(CurrentPlayer), Of(CurrentWeapon),   Of(Wind),        Of(TanksAlive),      Of(MatchOver),
      Of(LastKey),       Of(ShotProjectiles), Of(ShotLeaps),   Of(ShotImpacts),     Of(Gravity),
      Of(WindAccel),     Of(GuideFuel),       Of(GuideRate),   Of(SplitDone),       Of(PastApex),
  };
  return regions;
}

// The game state a shot writes, copied aside when made and put back when it goes.
class SavedShotState {
 public:
  SavedShotState() {
    for (const Region& r : ShotWrites()) {
      const auto* from = static_cast<const unsigned char*>(r.at);
      bytes_.insert(bytes_.end(), from, from + r.size);
    }
  }
  ~SavedShotState() {
    const unsigned char* from = bytes_.data();
    for (const Region& r : ShotWrites()) {
      std::memcpy(r.at, from, r.size);
      from += r.size;
    }
  }
  SavedShotState(const SavedShotState&) = delete;
  SavedShotState& operator=(const SavedShotState&) = delete;

 private:
  std::vector<unsigned char> bytes_;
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
