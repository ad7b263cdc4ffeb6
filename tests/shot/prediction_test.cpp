// Predicting a shot: the game's own flight, blasts, settling and damage run on a copy, and the
// real game is left exactly as it was — state, screen, random numbers, clock, keyboard, speaker.
// Fired afterwards, the real shot ends where the prediction said, with the same damage.
#include "shot/prediction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "base/game_state.h"
#include "battlefield/land.h"
#include "battlefield/tanks.h"
#include "data/list_files.h"
#include "match/game_setup.h"
#include "match/round_setup.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/host/host.h"
#include "screen/keyboard.h"
#include "screen/random.h"
#include "screen/timer.h"
#include "shell/state_json.h"
#include "shot/projectile.h"
#include "shot/shot_sequence.h"
#include "support.h"

namespace {

// A host that counts what the game asks of it. Its clock moves only when the game waits, as the
// headless host's does, so a real shot's settling re-seeds from a later clock than its launch.
class CountingHost final : public Host {
 public:
  explicit CountingHost(std::uint32_t start) : clock(start) {}
  int OpenScreen(int, int) override { return grOk; }
  void ResizeScreen(int, int) override {}
  void CloseScreen() override {}
  void Poll() override { ++polls; }
  void WaitEvent(std::uint32_t until) override {
    ++waits;
    if (until != UINT32_MAX) SleepUntil(until);
  }
  std::uint32_t Now() override { return clock; }
  void SleepUntil(std::uint32_t ms) override {
    ++sleeps;
    if (static_cast<std::int32_t>(ms - clock) > 0) clock = ms;
  }
  void Tone(std::uint32_t, int) override { ++tones; }
  bool Headless() const override { return false; }

  std::uint32_t clock;
  long polls = 0, waits = 0, sleeps = 0, tones = 0;
};

// What the host has been asked so far.
struct HostCalls {
  std::uint32_t clock;
  long polls, waits, sleeps, tones;
  bool operator==(const HostCalls&) const = default;
};

// Everything of the game a shot could touch, byte for byte, beside the state dump.
struct Snapshot {
  std::string state;
  std::vector<std::uint8_t> screen;
  std::uint64_t screenChanges = 0;
  std::vector<std::uint8_t> shot;  // the projectile table, the first leaps, the shot globals
  int drawColor = 0, fillColor = 0;

  static Snapshot Take() {
    Snapshot s;
    s.state = GameStateJson();
    s.screen = Screen().pixels;
    s.screenChanges = Screen().changes;
    Append(s.shot, ProjectileTable);
    Append(s.shot, FirstLeap);
    Append(s.shot, ShotProjectiles);
    Append(s.shot, ShotLeaps);
    Append(s.shot, ShotImpacts);
    Append(s.shot, Gravity);
    Append(s.shot, WindAccel);
    Append(s.shot, GuideFuel);
    Append(s.shot, GuideRate);
    Append(s.shot, SplitDone);
    Append(s.shot, PastApex);
    s.drawColor = GetColor();
    s.fillColor = GetFillColor();
    return s;
  }
  template <class T>
  static void Append(std::vector<std::uint8_t>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
  }
};

// The outcome of the real shot, read off the game state around FireShot.
struct RealOutcome {
  std::vector<ProjectileEnd> ends;
  TankOutcome tanks[MaxPlayers + 1];
  int tanksAliveAfter = 0;
};

const char* ClassName(int c) {
  static const char* const names[] = {"Missile",   "Roller",   "Leap",   "Nitro",
                                      "Multishot", "Piercing", "Guiding"};
  return names[c];
}

struct PredictionCase {
  int mode;   // 2: 640x480, 6: 1280x1024
  int index;  // chooses everything else
  int weaponClass() const { return index % 7; }
};

std::string CaseName(const ::testing::TestParamInfo<PredictionCase>& info) {
  const PredictionCase& c = info.param;
  char number[8];
  std::snprintf(number, sizeof number, "%03d", c.index);
  return std::string(c.mode == 2 ? "Mode640x480" : "Mode1280x1024") + "_" +
         ClassName(c.weaponClass()) + "_Shot" + number;
}

std::vector<PredictionCase> Cases() {
  std::vector<PredictionCase> cases;
  for (int mode : {2, 6}) {
    for (int i = 0; i < 126; ++i) cases.push_back({mode, i});
  }
  return cases;
}

class PredictionTest : public GameTest {
 protected:
  CountingHost* host = nullptr;
  std::mt19937 rng;

  void SetUp() override {
    GameTest::SetUp();
    UseHost(0);
    std::string list = ReadWholeFile(std::string(BRUNOK_ASSETS_DIR) + "/wep.txt");
    ASSERT_TRUE(ParseWeaponText(list, WeaponTable).ok());
  }

  void UseHost(std::uint32_t start) {
    auto h = std::make_unique<CountingHost>(start);
    host = h.get();
    SetHost(std::move(h));
    ResetDelayClock();
  }

  HostCalls Calls() const {
    return {host->clock, host->polls, host->waits, host->sleeps, host->tones};
  }

  // A number 0 ... n-1 from the case's own stream (the raw generator: the same everywhere).
  int Pick(int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); }

  // The weapons of a class in the shipped list, by record number.
  static std::vector<int> WeaponsOfClass(int c) {
    std::vector<int> found;
    for (int w = 1; w <= MaxWeapons; ++w) {
      if (WeaponTable[w].class_ == c) found.push_back(w);
    }
    return found;
  }

  // A battlefield as a first round builds it: the game's own placement, land and reset, drawn;
  // then armour, shields, parachutes and old wounds on some tanks, and a few already destroyed.
  void BuildBattlefield(int players) {
    Players = static_cast<Int>(players);
    SetFillStyle(SolidFill, 1);
    Bar(0, 0, GetMaxX(), GetMaxY());
    SeedRandom(rng());
    PlaceTanks();
    CurrentPlayer = 1;
    GenerateLand();
    ResetMatchState();
    for (int t = 1; t <= players; ++t) {
      PlayerRecord& p = PlayerTable[t];
      p.Name = "Tank " + std::to_string(t);
      p.Color = TankColors[t];
      p.ShadeColor = TankShadeColors[t];
      if (Pick(3) == 0) p.Armour = static_cast<Int>(50 + Pick(450));
      if (p.Armour > 0 && Pick(2) == 0) p.MagShield = 1;
      if (Pick(3) == 0) p.Parachutes = static_cast<Byte>(1 + Pick(3));
      if (Pick(3) == 0) p.MaxPower = static_cast<Int>(10 + Pick(300));
      p.Power = static_cast<Int>(std::min<int>(p.Power, p.MaxPower));
      if (players > 2 && t > 1 && Pick(6) == 0) {
        p.MaxPower = 0;
        p.Power = 0;
        --TanksAlive;
      }
    }
    UpdateCurrentWeapon();
    DrawStatusBar("All");
    DrawLand();
    DrawFrame();
    for (int t = 1; t <= players; ++t) {
      if (PlayerTable[t].MaxPower <= 0) continue;
      DrawTankBody(t, PlayerTable[t].Color);
      DrawCannon(t, 215);
    }
  }

  // The shooter's second slot holds the weapon; the plan fires it.
  ShotPlan Arm(int weapon) {
    PlayerRecord& p = PlayerTable[CurrentPlayer];
    p.Inventory[2] = {static_cast<Int>(Pick(2) == 0 ? -1 : 1 + Pick(5)), static_cast<Int>(weapon)};
    p.SlotCount = 2;
    ShotPlan plan;
    plan.slot = 2;
    plan.angle = Pick(18001) / 100.0 * std::numbers::pi / 180;
    plan.power = Pick(p.MaxPower + 1);
    return plan;
  }

  // The fire key on the plan's aim: the barrel off, the aim set, the shot.
  static RealOutcome FireForReal(const ShotPlan& plan) {
    RealOutcome out;
    const int p = CurrentPlayer;
    DrawCannon(p, 0);
    PlayerTable[p].SelectedSlot = static_cast<Int>(plan.slot);
    PlayerTable[p].Angle = plan.angle;
    PlayerTable[p].Power = static_cast<Int>(plan.power);
    UpdateCurrentWeapon();
    PlayerRecord before[MaxPlayers + 1];
    std::memcpy(static_cast<void*>(before), PlayerTable, sizeof before);
    FireShot();
    for (int q = 1; q <= ShotLeaps; ++q) {
      for (int j = 1; j <= ShotProjectiles; ++j) {
        if (RecordFlown(j, q)) {
          out.ends.push_back({j, q, ProjectileTable[j][q].X, ProjectileTable[j][q].Y});
        }
      }
    }
    for (int t = 1; t <= Players; ++t) {
      TankOutcome& o = out.tanks[t];
      o.inPlay = before[t].MaxPower > 0;
      o.armourLost = before[t].Armour - PlayerTable[t].Armour;
      o.strengthLost = before[t].MaxPower - PlayerTable[t].MaxPower;
      o.destroyed = o.inPlay && PlayerTable[t].MaxPower < 1;
      o.x = PlayerTable[t].X;
      o.y = PlayerTable[t].Y;
    }
    out.tanksAliveAfter = TanksAlive;
    return out;
  }
};

class SeededShotTest : public PredictionTest,
                       public ::testing::WithParamInterface<PredictionCase> {};

// A seeded set-up of 2 to 8 tanks, a weapon of the case's class with a random aim, with and
// without wind; a guided missile gets some steering keys waiting in the keyboard.
TEST_P(SeededShotTest, PredictionLeavesTheGameAsItWasAndAgreesWithTheRealShot) {
  const PredictionCase c = GetParam();
  rng.seed(static_cast<std::uint32_t>(c.mode * 1000 + c.index));
  OpenScreen(c.mode);
  UseHost(static_cast<std::uint32_t>(Pick(1000000)));
  NoWind = static_cast<Flag>(Pick(3) == 0);
  SoundOn = static_cast<Flag>(Pick(2));
  Tracers = static_cast<Flag>(Pick(2));
  TraceColAsTank = static_cast<Flag>(Pick(2));
  FastShot = static_cast<Flag>(Pick(2));
  CommentDelay = static_cast<Int>(Pick(3) * 20);
  BuildBattlefield(2 + Pick(7));
  std::vector<int> alive;
  for (int t = 1; t <= Players; ++t) {
    if (PlayerTable[t].MaxPower > 0) alive.push_back(t);
  }
  CurrentPlayer =
      static_cast<Int>(alive[static_cast<std::size_t>(Pick(static_cast<int>(alive.size())))]);
  UpdateCurrentWeapon();

  const std::vector<int> weapons = WeaponsOfClass(c.weaponClass());
  ASSERT_FALSE(weapons.empty());
  const int weapon = weapons[static_cast<std::size_t>(c.index / 7) % weapons.size()];
  ShotPlan plan = Arm(weapon);
  if (c.weaponClass() == ClassGuiding) {
    for (int k = Pick(8); k > 0; --k) {
      const Keystroke key{static_cast<std::uint8_t>(Pick(2) == 0 ? ScanLeft : ScanRight), true};
      plan.keys.push_back(key);
      PushKeystroke(key);
    }
  }
  SCOPED_TRACE(std::string(WeaponTable[weapon].name.view()) + ", " + std::to_string(Players) +
               " tanks, shooter " + std::to_string(CurrentPlayer) + ", wind " +
               std::to_string(Wind) + ", power " + std::to_string(plan.power));

  const std::uint64_t randomSeed = rng();
  SeedRandom(randomSeed);
  const Snapshot before = Snapshot::Take();
  const HostCalls calls = Calls();
  const std::uint64_t launchSeed = ClockSeed();

  const ShotPrediction predicted = PredictShot(plan);

  const Snapshot after = Snapshot::Take();
  EXPECT_EQ(after.state, before.state);
  EXPECT_TRUE(after.screen == before.screen) << "the screen was drawn on";
  EXPECT_EQ(after.screenChanges, before.screenChanges);
  EXPECT_TRUE(after.shot == before.shot) << "the shot globals were left changed";
  EXPECT_EQ(after.drawColor, before.drawColor);
  EXPECT_EQ(after.fillColor, before.fillColor);
  EXPECT_EQ(Calls(), calls) << "the prediction waited, polled or sounded";
  std::vector<int> draws, expected;
  for (int i = 0; i < 4; ++i) draws.push_back(Random(1 << 30));
  SeedRandom(randomSeed);
  for (int i = 0; i < 4; ++i) expected.push_back(Random(1 << 30));
  EXPECT_EQ(draws, expected) << "the prediction moved the random numbers";

  ASSERT_TRUE(predicted.fired);
  EXPECT_EQ(predicted.seed, launchSeed);
  const RealOutcome real = FireForReal(plan);

  ASSERT_EQ(predicted.ends.size(), real.ends.size());
  for (std::size_t i = 0; i < real.ends.size(); ++i) {
    EXPECT_EQ(predicted.ends[i].projectile, real.ends[i].projectile) << i;
    EXPECT_EQ(predicted.ends[i].leap, real.ends[i].leap) << i;
    EXPECT_EQ(predicted.ends[i].x, real.ends[i].x) << i;
    EXPECT_EQ(predicted.ends[i].y, real.ends[i].y) << i;
  }
  for (int t = 1; t <= Players; ++t) {
    const TankOutcome& p = predicted.tanks[t];
    const TankOutcome& r = real.tanks[t];
    EXPECT_EQ(p.inPlay, r.inPlay) << "tank " << t;
    EXPECT_EQ(p.armourLost, r.armourLost) << "tank " << t;
    EXPECT_EQ(p.strengthLost, r.strengthLost) << "tank " << t;
    EXPECT_EQ(p.destroyed, r.destroyed) << "tank " << t;
    EXPECT_EQ(p.x, r.x) << "tank " << t;
    EXPECT_EQ(p.y, r.y) << "tank " << t;
  }
  EXPECT_EQ(predicted.tanksAliveAfter, real.tanksAliveAfter);
}

INSTANTIATE_TEST_SUITE_P(EveryWeaponClass, SeededShotTest, ::testing::ValuesIn(Cases()), CaseName);

// Four tanks on a generated 640x480 battlefield, tank 1 to fire.
class FourTanksTest : public PredictionTest {
 protected:
  void SetUp() override {
    PredictionTest::SetUp();
    OpenScreen(2);
    rng.seed(4);
    BuildBattlefield(4);
    for (int t = 1; t <= 4; ++t) {
      PlayerTable[t].MaxPower = 1000;
      PlayerTable[t].Power = 500;
    }
    TanksAlive = 4;
    CurrentPlayer = 1;
  }
  ShotPlan Plan(int weapon, int count = -1) {
    PlayerTable[1].Inventory[2] = {static_cast<Int>(count), static_cast<Int>(weapon)};
    PlayerTable[1].SlotCount = 2;
    ShotPlan plan;
    plan.slot = 2;
    plan.angle = std::numbers::pi / 3;
    plan.power = 450;
    return plan;
  }
  static int FirstOfClass(int c) { return WeaponsOfClass(c).front(); }
};

// The fire key does nothing on an empty slot, and there is no slot past the last one nor a shot
// from a destroyed tank: nothing is predicted and nothing changes.
TEST_F(FourTanksTest, NoShotIsPredictedWhereTheFireKeyWouldFireNone) {
  struct Case {
    const char* what;
    int count, slot, shooterStrength;
  };
  for (const Case& c : {Case{"empty slot", 0, 2, 1000}, Case{"slot past the last", -1, 3, 1000},
                        Case{"slot 0", -1, 0, 1000}, Case{"destroyed shooter", -1, 2, 0}}) {
    SCOPED_TRACE(c.what);
    ShotPlan plan = Plan(FirstOfClass(ClassMissile), c.count);
    plan.slot = c.slot;
    PlayerTable[1].MaxPower = static_cast<Int>(c.shooterStrength);
    const Snapshot before = Snapshot::Take();
    const ShotPrediction p = PredictShot(plan);
    EXPECT_FALSE(p.fired);
    EXPECT_TRUE(p.ends.empty());
    EXPECT_EQ(Snapshot::Take().state, before.state);
  }
}

// The hops of a leaping weapon go in random directions: the seed decides where it ends, the
// same seed always gives the same ends, and without one the seed is the launch's from the clock.
TEST_F(FourTanksTest, TheSeedDecidesTheHopsOfALeapingWeapon) {
  ShotPlan plan = Plan(FirstOfClass(ClassLeap));
  plan.seed = 7;
  const ShotPrediction a = PredictShot(plan);
  const ShotPrediction again = PredictShot(plan);
  plan.seed = 8;
  const ShotPrediction b = PredictShot(plan);
  ASSERT_GT(a.ends.size(), 1u);
  EXPECT_EQ(a.seed, 7u);
  EXPECT_EQ(a.ends.back().x, again.ends.back().x);
  EXPECT_EQ(a.ends.back().y, again.ends.back().y);
  EXPECT_EQ(a.ends.front().x, b.ends.front().x) << "the first leap is not random";
  EXPECT_NE(a.ends.back().x, b.ends.back().x);

  host->clock = 12345;
  plan.seed.reset();
  const ShotPrediction fromClock = PredictShot(plan);
  EXPECT_EQ(fromClock.seed, 12345u) << "Randomize seeds with the clock's milliseconds";
}

// A guided missile turns on the keys waiting as it flies; the prediction reads the plan's keys
// and leaves those in the real keyboard where they are, for the real shot.
TEST_F(FourTanksTest, AGuidedMissileIsSteeredByThePlansKeysAndTheRealKeysStayWaiting) {
  const ShotPlan unsteered = Plan(FirstOfClass(ClassGuiding));
  ShotPlan steered = unsteered;
  for (int i = 0; i < 6; ++i) steered.keys.push_back({ScanRight, true});
  PushKeystroke({ScanLeft, true});

  const ShotPrediction straight = PredictShot(unsteered);
  const ShotPrediction turned = PredictShot(steered);
  ASSERT_EQ(straight.ends.size(), 1u);
  ASSERT_EQ(turned.ends.size(), 1u);
  EXPECT_NE(straight.ends[0].x, turned.ends[0].x);

  ASSERT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), ScanLeft);
  EXPECT_FALSE(KeyWaiting());
}

}  // namespace
