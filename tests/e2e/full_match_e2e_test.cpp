// Whole matches played headless through the real program: every weapon class fired, the shop
// used, the statistics pages turned, the winner screen and back to the menu, at every resolution;
// a match won by shots that were aimed to hit; and the pause menu's four entries. Aims are found
// at run time: a headless run with a fixed seed is repeatable, so a test can run the program up
// to a turn, try a shot, read the state and keep the shot that does what it wants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "e2e/match_script.h"
#include "e2e/png_read.h"
#include "e2e/program_runner.h"

namespace {

using e2e::AimKeys;
using e2e::CountOf;
using e2e::Json;
using e2e::MatchRun;
using e2e::PlayerNamed;
using e2e::RecordOf;
using e2e::Repeat;
using e2e::SelectSlotKeys;
using e2e::SlotOf;
using e2e::TextDrawn;

constexpr int Missile = 0, Roller = 1, Leap = 2, Nitro = 3, Multishot = 4, Piercing = 5,
              Guiding = 6;

// Everything the program writes on a run that starts, plays and quits.
std::string CleanOutput(int width, int height) {
  return "BRUNOK GORVEX v1.0\nUse -h for help.\n\n"
         "Detecting required files...ok.\n"
         "Reading and decrypting:\n"
         "- weaponslist...done.\n"
         "- typelist...done.\n"
         "- itemlist...done.\n"
         "Loading tank.cfg...done.\n"
         "Initializing graphics driver svga256.bgi at " +
         std::to_string(width) + "x" + std::to_string(height) +
         ".\n"
         "Thank you for playing Brunok Gorvex v1.0\n"
         "Official website: https://brunok.example.org\n";
}

// "Round" of the game: to the nearest integer, exact halves to the even neighbour.
long RoundHalfEven(double v) {
  std::fesetround(FE_TONEAREST);
  return std::lrint(v);
}

const Json& Record(const Json& state, int index) {
  return state["PlayerTable"][static_cast<std::size_t>(index)];
}
const Json& Current(const Json& state) { return Record(state, state["CurrentPlayer"].Int() - 1); }
const Json& Weapon(const Json& state, int weapon) {
  return state["WeaponTable"][static_cast<std::size_t>(weapon - 1)];
}
const Json& Item(const Json& state, int item) {
  return state["ItemTable"][static_cast<std::size_t>(item - 1)];
}

// Shots a weapon counts: one per projectile and per leap.
int ShotsCounted(const Json& state, int weapon) {
  const Json& w = Weapon(state, weapon);
  if (w["class"].Int() == Multishot) return w["shots"].Int();
  if (w["class"].Int() == Leap) return w["leaps"].Int();
  return 1;
}

// The money of a round as the scoring pays it; `place` is Players - RankPoints.
long Income(const Json& roundStats, int place, int players, int economy) {
  static const long bonus[] = {0, 3000, 2500, 2000, 1750, 1500, 1200, 1000, 800};
  static const long factor[] = {0, 1, 2, 4, 8};
  const long base = bonus[place] + 300L * roundStats["Headshots"].Int() +
                    500L * roundStats["Frags"].Int() +
                    RoundHalfEven(roundStats["DamageGiven"].number / (2.0 * players));
  return base * factor[economy] / 2;
}

// The columns whose ground changed between two states: [first, last], or nothing.
std::optional<std::pair<int, int>> ChangedColumns(const Json& before, const Json& after) {
  const Json& a = before["LandHeight"];
  const Json& b = after["LandHeight"];
  int first = -1, last = -1;
  for (std::size_t x = 0; x < a.Size() && x < b.Size(); ++x) {
    if (a[x].Int() != b[x].Int()) {
      if (first < 0) first = static_cast<int>(x);
      last = static_cast<int>(x);
    }
  }
  if (first < 0) return std::nullopt;
  return std::make_pair(first, last);
}

// Weapon, aim and Space; then the flight's steering keys, if any.
std::string FireKeys(const Json& shooter, int weapon, int degrees, int power,
                     const std::string& steer = "") {
  return SelectSlotKeys(shooter, SlotOf(shooter, weapon)) + AimKeys(shooter, degrees, power) +
         "Space " + steer;
}
// A shot and a wait long enough for every flight, explosion, comment and debris to pass: the
// keys after it reach the next turn (or the statistics).
std::string ShotKeys(const Json& shooter, int weapon, int degrees, int power,
                     const std::string& steer = "") {
  return FireKeys(shooter, weapon, degrees, power, steer) + " wait:60000";
}

// The nearest other living tank of the player whose turn it is.
const Json* NearestEnemy(const Json& state) {
  const int me = state["CurrentPlayer"].Int() - 1;
  const Json* best = nullptr;
  for (int i = 0; i < state["Players"].Int(); ++i) {
    const Json& p = Record(state, i);
    if (i == me || p["MaxPower"].Int() <= 0) continue;
    if (best == nullptr || std::abs(p["X"].Int() - Record(state, me)["X"].Int()) <
                               std::abs((*best)["X"].Int() - Record(state, me)["X"].Int())) {
      best = &p;
    }
  }
  return best;
}

// Fires `weapon` for the player whose turn it is with the first of a few aims (away from the
// nearest enemy) after which every tank still lives; the shot's keys join the run. Returns the
// state at the next turn, or a null value (with a failure) when no aim did.
Json FireHarmlessly(MatchRun& run, int weapon, const std::string& steer = "",
                    const std::function<bool(const Json&)>& also = nullptr,
                    std::string* keysUsed = nullptr) {
  const Json before = run.Probe();
  if (before.IsNull()) {
    ADD_FAILURE() << "no state before the shot of weapon " << weapon;
    return Json{};
  }
  const int cp = before["CurrentPlayer"].Int();
  const Json& me = Current(before);
  const int count = CountOf(me, weapon);
  if (count == 0) {
    ADD_FAILURE() << me["Name"].text << " does not carry weapon " << weapon;
    return Json{};
  }
  const Json* enemy = NearestEnemy(before);
  const bool enemyRight = enemy != nullptr && (*enemy)["X"].Int() > me["X"].Int();
  struct Aim {
    int degrees, power;
  };
  for (const Aim aim : {Aim{60, 300}, Aim{45, 200}, Aim{75, 400}, Aim{30, 150}, Aim{50, 550},
                        Aim{85, 250}, Aim{20, 450}, Aim{65, 700}}) {
    const int degrees = enemyRight ? 180 - aim.degrees : aim.degrees;
    const std::string keys = ShotKeys(me, weapon, degrees, aim.power, steer);
    const Json after = run.Probe(keys);
    if (after.IsNull()) continue;
    const Json& shooter = Record(after, cp - 1);
    const int left = CountOf(shooter, weapon);
    const bool used = count < 0 ? left == count : left == count - 1;
    if (after["TanksAlive"].Int() == before["TanksAlive"].Int() &&
        after["CurrentPlayer"].Int() != cp && used && (!also || also(after))) {
      run.Add(keys);
      if (keysUsed) *keysUsed = keys;
      // One shot counted per projectile and per leap.
      EXPECT_EQ(shooter["RoundStats"]["Shots"].Int() - me["RoundStats"]["Shots"].Int(),
                ShotsCounted(before, weapon))
          << "weapon " << weapon;
      return after;
    }
  }
  ADD_FAILURE() << "no aim fired weapon " << weapon << " with every tank left alive";
  return Json{};
}

const std::string MassKill = "Esc Down Enter wait:30000 ";

// The statistics hint under the lower panel, in the colour of labels.
bool HintShown(const IndexedImage& shot, int page) {
  const std::string hint = page == 1
                               ? "Press space for next statistics or ESC to continue game."
                               : "Press space for previous statistics or ESC to continue game.";
  const int w = (shot.width - 1) / 2, h = (shot.height - 1) / 2;
  return TextDrawn(shot, w - static_cast<int>(8 * hint.size()) / 2, h + 224, hint, 43);
}

IndexedImage Picture(const GameFolder& game, const std::string& file) {
  IndexedImage image;
  EXPECT_TRUE(ReadIndexedPng(game.File(file).string(), image)) << file;
  return image;
}

// What one player does in one shop turn: weapons and items bought, weapons sold (one unit each).
struct ShopTurn {
  std::vector<int> weapons;
  std::vector<int> items;
  std::vector<int> sell;
};

// A for-sale row from the top: weapons 2 ... 40 are rows 1 ... 39, items 1 ... 7 rows 40 ... 46.
std::string BuyKeys(int row) { return "Home " + Repeat("Down", row - 1) + "Enter "; }

// The keys of a turn and, worked out by the shop's rules, the player's record after it.
std::string ShopKeys(const Json& state, const ShopTurn& turn, Json& player) {
  std::string keys;
  long balance = static_cast<long>(player["MatchStats"]["Money"].number);
  // The inventory as (weapon, count), kept sorted by weapon number like the shop keeps it.
  std::vector<std::pair<int, int>> inventory;
  for (const Json& slot : player["Inventory"].items) {
    inventory.emplace_back(slot["Weapon"].Int(), slot["Count"].Int());
  }
  for (int w : turn.weapons) {
    keys += BuyKeys(w - 1);
    const int qua = Weapon(state, w)["qua"].Int();
    balance -= Weapon(state, w)["cost"].Int();
    auto at = inventory.begin();
    while (at != inventory.end() && at->first < w) ++at;
    if (at != inventory.end() && at->first == w) {
      at->second += qua;
    } else {
      inventory.insert(at, {w, qua});
    }
  }
  int armour = player["Armour"].Int(), armourItem = player["ArmourItem"].Int();
  int parachutes = player["Parachutes"].Int();
  for (int n : turn.items) {
    keys += BuyKeys(39 + n);
    balance -= Item(state, n)["cost"].Int();
    if (n <= 4) {
      armourItem = n;
      armour = Item(state, n)["arm"].Int();
    } else if (n == 6) {
      ++parachutes;
    }
  }
  if (!turn.sell.empty()) {
    keys += "Right ";
    for (int w : turn.sell) {
      auto at = inventory.begin();
      while (at != inventory.end() && at->first != w) ++at;
      const int row = static_cast<int>(at - inventory.begin()) + 1;
      keys += "Home " + Repeat("Down", row - 1) + "Enter ";
      balance +=
          RoundHalfEven(Weapon(state, w)["cost"].number / (2.0 * Weapon(state, w)["qua"].Int()));
      if (--at->second == 0) inventory.erase(at);
    }
    keys += "Left ";
  }
  // Write the expectation into a copy of the record.
  player.fields["MatchStats"].fields["Money"].number = static_cast<double>(balance);
  player.fields["Armour"].number = armour;
  player.fields["ArmourItem"].number = armourItem;
  player.fields["Parachutes"].number = parachutes;
  player.fields["SlotCount"].number = static_cast<double>(inventory.size());
  Json& inv = player.fields["Inventory"];
  inv.items.clear();
  for (const auto& [w, c] : inventory) {
    Json slot;
    slot.kind = Json::Object;
    slot.fields["Weapon"].number = w;
    slot.fields["Count"].number = c;
    inv.items.push_back(slot);
  }
  return keys;
}

void ExpectSameKit(const Json& expect, const Json& actual) {
  const std::string who = actual["Name"].text;
  EXPECT_EQ(actual["MatchStats"]["Money"].Int(), expect["MatchStats"]["Money"].Int()) << who;
  EXPECT_EQ(actual["Armour"].Int(), expect["Armour"].Int()) << who;
  EXPECT_EQ(actual["ArmourItem"].Int(), expect["ArmourItem"].Int()) << who;
  EXPECT_EQ(actual["Parachutes"].Int(), expect["Parachutes"].Int()) << who;
  ASSERT_EQ(actual["SlotCount"].Int(), expect["SlotCount"].Int()) << who;
  for (std::size_t i = 0; i < expect["Inventory"].Size(); ++i) {
    EXPECT_EQ(actual["Inventory"][i]["Weapon"].Int(), expect["Inventory"][i]["Weapon"].Int())
        << who << " slot " << i + 1;
    EXPECT_EQ(actual["Inventory"][i]["Count"].Int(), expect["Inventory"][i]["Count"].Int())
        << who << " slot " << i + 1;
  }
}

// Searches an aim for `weapon` of the player whose turn it is at the named target, so that the
// state at the next turn satisfies `wanted`. For a few angles towards the target the power is
// scanned coarsely; where the crater passes the target between two powers the power is bisected,
// and around the power whose crater came nearest it is scanned finely. Returns the keys of the
// first shot that does what is wanted, or else, when `score` is given, of the shot that scored
// best above 0 (with `wanted` false).
struct FoundShot {
  std::string fire;  // up to Space
  std::string keys;  // with the wait
  Json after;
  bool wanted = false;
};
std::optional<FoundShot> SearchShot(MatchRun& run, const Json& before, int weapon,
                                    const std::string& target,
                                    const std::function<bool(const Json&)>& wanted,
                                    const std::function<int(const Json&)>& score = nullptr) {
  constexpr int budget = 160;
  const Json& me = Current(before);
  const int players = before["Players"].Int();
  const int tx = PlayerNamed(before, target, players)["X"].Int();
  const bool right = tx > me["X"].Int();
  int probes = 0, bestScore = 0;
  std::optional<FoundShot> found, best;
  auto done = [&] { return found.has_value() || probes >= budget; };
  // The offset of the crater from the target, or nothing when the shot left no crater.
  auto attempt = [&](int degrees, int power) -> std::optional<int> {
    if (power < 0 || power > 1000 || done()) return std::nullopt;
    ++probes;
    const std::string keys = ShotKeys(me, weapon, degrees, power);
    Json after = run.Probe(keys);
    if (after.IsNull()) return std::nullopt;
    if (wanted(after)) {
      found = FoundShot{FireKeys(me, weapon, degrees, power), keys, after, true};
      return 0;
    }
    if (score && score(after) > bestScore) {
      bestScore = score(after);
      best = FoundShot{FireKeys(me, weapon, degrees, power), keys, after, false};
    }
    const auto crater = ChangedColumns(before, after);
    if (!crater) return std::nullopt;
    return (crater->first + crater->second) / 2 - tx;
  };
  for (int a : {45, 60, 70, 35, 80, 25, 75}) {
    const int degrees = right ? a : 180 - a;
    std::vector<std::pair<int, int>> samples;  // power, offset
    for (int power = 100; power <= 1000 && !done(); power += 50) {
      if (auto off = attempt(degrees, power)) samples.emplace_back(power, *off);
    }
    // Where the crater crosses the target: bisect, then try the powers just around it.
    for (std::size_t i = 1; i < samples.size() && !done(); ++i) {
      int lo = samples[i - 1].first, hi = samples[i].first, loOff = samples[i - 1].second;
      if (hi - lo > 50 || (loOff < 0) == (samples[i].second < 0)) continue;
      while (hi - lo > 1 && !done()) {
        const int mid = (lo + hi) / 2;
        const auto off = attempt(degrees, mid);
        if (!off) break;
        if ((*off < 0) == (loOff < 0)) {
          lo = mid;
          loOff = *off;
        } else {
          hi = mid;
        }
      }
      for (int d = 1; d <= 4 && !done(); ++d) {
        attempt(degrees, lo - d);
        attempt(degrees, hi + d);
      }
    }
    // The nearest crater of the scan, if it came close: its neighbourhood more finely.
    auto nearest = std::min_element(samples.begin(), samples.end(), [](auto& x, auto& y) {
      return std::abs(x.second) < std::abs(y.second);
    });
    if (nearest != samples.end() && std::abs(nearest->second) < 60 && !done()) {
      int centre = nearest->first, off = std::abs(nearest->second);
      for (int p = nearest->first - 45; p <= nearest->first + 45 && !done(); p += 5) {
        if (p == nearest->first) continue;
        if (auto o = attempt(degrees, p); o && std::abs(*o) < off) {
          off = std::abs(*o);
          centre = p;
        }
      }
      for (int d = 1; d <= 4 && !done(); ++d) {
        attempt(degrees, centre - d);
        attempt(degrees, centre + d);
      }
    }
    if (done()) break;
  }
  std::cout << "[ aim ] " << me["Name"].text << " at " << target << " with weapon " << weapon
            << ": " << probes << " shots tried"
            << (found  ? ""
                : best ? ", kept the best"
                       : ", none did")
            << "\n";
  return found ? found : best;
}

// `shooter` fires at `target` until it is destroyed: each turn the shot that destroys it, or
// else the one that hurts it most (the heavy shell while there is one); the target answers each
// time with a shot that touches nobody. Returns the state on the statistics screen, the keys
// joined to the run, and the strength of the target before the last shot.
struct Kill {
  Json before;  // before the last shot
  Json after;
  int shots = 0;
  int strengthBefore = 0;
  int damageBefore = 0;
};
std::optional<Kill> Destroy(MatchRun& run, const std::string& shooter, const std::string& target) {
  Kill kill;
  for (int turn = 0; turn < 4; ++turn) {
    const Json before = run.Probe();
    if (before.IsNull() || Current(before)["Name"].text != shooter) return std::nullopt;
    const Json& me = Current(before);
    const int weapon = CountOf(me, 3) > 0 ? 3 : 1;
    auto strength = [&](const Json& s, const std::string& name) {
      return PlayerNamed(s, name, 2)["MaxPower"].Int();
    };
    const int mine = strength(before, shooter), theirs = strength(before, target);
    kill.strengthBefore = theirs;
    kill.damageBefore = me["RoundStats"]["DamageGiven"].Int();
    auto shot = SearchShot(
        run, before, weapon, target,
        [&](const Json& s) { return strength(s, target) <= 0 && strength(s, shooter) > 0; },
        [&](const Json& s) {
          if (s["TanksAlive"].Int() != 2 || strength(s, shooter) < mine) return 0;
          return theirs - strength(s, target);
        });
    if (!shot) return std::nullopt;
    run.Add(shot->keys);
    ++kill.shots;
    if (shot->wanted) {
      kill.before = before;
      kill.after = shot->after;
      return kill;
    }
    const int left = strength(shot->after, target);
    if (FireHarmlessly(run, 1, "", [&](const Json& s) {
          return strength(s, target) == left && strength(s, shooter) == mine;
        }).IsNull()) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}
// ---------------------------------------------------------------------------------------------
// A three-round match at each resolution: every weapon class fired, purchases and sales in the
// shop, both statistics pages, the winner screen, then the options screen and Quit.

struct Mode {
  int resolution, width, height;
};

class FullMatch : public ::testing::TestWithParam<Mode> {};

TEST_P(FullMatch, EveryWeaponClassShopStatisticsWinnerAndQuit) {
  const Mode mode = GetParam();
  GameFolder game;
  // Wealth pays 10000 for a shared place, enough for one of each weapon class and an extra.
  // Winners first reverses the records after every tie, so the turn order changes hands.
  const std::string settings = e2e::SettingsText({{"Resolution", std::to_string(mode.resolution)},
                                                  {"Rounds", "3"},
                                                  {"Economy", "4"},
                                                  {"StartOrder", "2"},
                                                  {"CommentDelay", "300"}});
  game.Write("brunok.cfg", settings);
  MatchRun run(game, 11);
  run.Add("Enter Enter \"Ann\" Enter \"Bob\" Enter state:banner1.json \"x\"");
  const std::vector<std::string> names = {"Ann", "Bob"};

  std::vector<int> classes;
  auto fire = [&](int weapon, const std::string& steer = "") {
    const Json after = FireHarmlessly(run, weapon, steer);
    if (!after.IsNull()) classes.push_back(Weapon(after, weapon)["class"].Int());
    return !after.IsNull();
  };
  // The statistics after a mass kill: both tanks share place 2, nobody gets rank points, and
  // the income is the place bonus and the round's damage, scaled by the economy.
  auto checkStatistics = [&](const Json& stats, const Json* previous) {
    EXPECT_EQ(stats["TanksAlive"].Int(), 0);
    for (const std::string& name : names) {
      const Json& p = PlayerNamed(stats, name, 2);
      EXPECT_EQ(p["MaxPower"].Int(), 0) << name;
      EXPECT_EQ(p["RoundStats"]["Place"].Int(), 2) << name;
      EXPECT_EQ(p["RoundStats"]["RankPoints"].Int(), 0) << name;
      EXPECT_EQ(p["RoundStats"]["Frags"].Int(), 0) << name;
      const long income = Income(p["RoundStats"], 2, 2, 4);
      EXPECT_EQ(p["RoundStats"]["Money"].Int(), income) << name;
      const long before =
          previous ? PlayerNamed(*previous, name, 2)["MatchStats"]["Money"].Int() : 0;
      EXPECT_EQ(p["MatchStats"]["Money"].Int(), before + income) << name;
    }
  };
  auto checkRoundStart = [&](const Json& banner, int round) {
    EXPECT_EQ(banner["screen"]["width"].Int(), mode.width);
    EXPECT_EQ(banner["screen"]["height"].Int(), mode.height);
    EXPECT_EQ(banner["CurrentRound"].Int(), round);
    EXPECT_EQ(banner["CurrentPlayer"].Int(), 1);
    EXPECT_EQ(banner["TanksAlive"].Int(), 2);
    EXPECT_EQ(static_cast<int>(banner["LandHeight"].Size()), mode.width);
    for (int i = 0; i < 2; ++i) {
      const Json& p = Record(banner, i);
      EXPECT_EQ(p["Power"].Int(), 500) << round;
      EXPECT_EQ(p["MaxPower"].Int(), 1000) << round;
      EXPECT_EQ(p["SelectedSlot"].Int(), 1) << round;
      EXPECT_EQ(p["RoundStats"]["Shots"].Int(), 0) << round;
      EXPECT_EQ(p["RoundStats"]["Place"].Int(), 1) << round;
    }
  };

  // Round 1: the starting weapons, a shell and a roller.
  ASSERT_TRUE(fire(1));
  ASSERT_TRUE(fire(2));
  run.Add(MassKill +
          "state:stats1.json shot:page1.png Space wait:3000 shot:page2.png Space wait:1000 "
          "shot:page1b.png Space Esc wait:3000 state:shop1.json");
  run.Probe();
  const Json banner1 = run.State("banner1.json");
  const Json stats1 = run.State("stats1.json");
  const Json shop1 = run.State("shop1.json");
  ASSERT_FALSE(stats1.IsNull());
  ASSERT_FALSE(shop1.IsNull());
  checkRoundStart(banner1, 1);
  checkStatistics(stats1, nullptr);
  // Space turns the page and back again; the hint under the tables says which page is shown.
  EXPECT_TRUE(HintShown(Picture(game, "page1.png"), 1));
  EXPECT_TRUE(HintShown(Picture(game, "page2.png"), 2));
  EXPECT_TRUE(HintShown(Picture(game, "page1b.png"), 1));
  EXPECT_FALSE(HintShown(Picture(game, "page2.png"), 1));

  // Shop 1, in the record order the start order has just set. The first player buys the five
  // missing classes and armour and sells a roller; the second the same weapons and a
  // parachute, and sells one of the nitro charges just bought.
  EXPECT_EQ(shop1["CurrentRound"].Int(), 2);
  Json first = Record(shop1, 0), second = Record(shop1, 1);
  const std::string firstName = first["Name"].text, secondName = second["Name"].text;
  EXPECT_EQ(first["MatchStats"]["Money"].Int(),
            PlayerNamed(stats1, firstName, 2)["MatchStats"]["Money"].Int());
  std::string shopKeys = ShopKeys(shop1, {{4, 5, 7, 8, 13}, {1}, {2}}, first) + "Space ";
  shopKeys += ShopKeys(shop1, {{4, 5, 7, 8, 13}, {6}, {4}}, second);
  run.Add(shopKeys + "Esc \"y\" wait:3000 state:banner2.json \"x\"");
  run.Probe();
  const Json banner2 = run.State("banner2.json");
  ASSERT_FALSE(banner2.IsNull());
  checkRoundStart(banner2, 2);
  ExpectSameKit(first, PlayerNamed(banner2, firstName, 2));
  ExpectSameKit(second, PlayerNamed(banner2, secondName, 2));

  // Round 2: nitro, multishot, leap.
  ASSERT_TRUE(fire(4));
  ASSERT_TRUE(fire(5));
  ASSERT_TRUE(fire(7));
  run.Add(MassKill +
          "state:stats2.json Esc wait:3000 Space Esc \"n\" Esc \"y\" wait:3000 "
          "state:banner3.json \"x\"");
  run.Probe();
  const Json stats2 = run.State("stats2.json");
  const Json banner3 = run.State("banner3.json");
  ASSERT_FALSE(banner3.IsNull());
  checkStatistics(stats2, &banner2);
  checkRoundStart(banner3, 3);
  // A shop in which nobody buys or sells changes no kit and no balance.
  for (const std::string& name : names)
    ExpectSameKit(PlayerNamed(stats2, name, 2), PlayerNamed(banner3, name, 2));

  // Round 3: piercing, and the guided missile steered a little on its way.
  ASSERT_TRUE(fire(8));
  {
    // The same shot unsteered, from a copy of the run before it: the steering moved the crater.
    MatchRun unsteered = run;
    std::string keys;
    const Json steered = FireHarmlessly(run, 13, "Left Left Left", nullptr, &keys);
    ASSERT_FALSE(steered.IsNull());
    classes.push_back(Guiding);
    const std::size_t at = keys.find("Space Left Left Left");
    ASSERT_NE(at, std::string::npos);
    const Json straight = unsteered.Probe(keys.replace(at, 20, "Space"));
    ASSERT_FALSE(straight.IsNull());
    EXPECT_EQ(straight["CurrentPlayer"].Int(), steered["CurrentPlayer"].Int());
    EXPECT_TRUE(ChangedColumns(straight, steered).has_value());
  }
  run.Add(MassKill +
          "state:stats3.json Esc wait:3000 state:winner.json shot:winner.png \"x\" "
          "wait:3000 state:menu.json");
  run.Probe();
  const Json stats3 = run.State("stats3.json");
  const Json winner = run.State("winner.json");
  const Json menu = run.State("menu.json");
  ASSERT_FALSE(menu.IsNull());
  checkStatistics(stats3, &banner3);
  EXPECT_EQ(winner["CurrentRound"].Int(), 4);
  for (const std::string& name : names) {
    int shots = 0;
    for (const Json* s : {&stats1, &stats2, &stats3}) {
      shots += PlayerNamed(*s, name, 2)["RoundStats"]["Shots"].Int();
    }
    EXPECT_EQ(PlayerNamed(winner, name, 2)["MatchStats"]["Shots"].Int(), shots) << name;
  }
  const std::string title = "T H E   W I N N E R   A N D   T H E   A W A R D S";
  EXPECT_TRUE(TextDrawn(Picture(game, "winner.png"),
                        (mode.width - 1) / 2 - static_cast<int>(8 * title.size()) / 2, 12, title,
                        79));
  EXPECT_TRUE(menu["MatchOver"].flag);
  EXPECT_EQ(menu["MenuChoice"].Int(), 1);

  std::sort(classes.begin(), classes.end());
  EXPECT_EQ(classes,
            (std::vector<int>{Missile, Roller, Leap, Nitro, Multishot, Piercing, Guiding}));

  // The options screen, entered and left with Esc, then Quit from the menu.
  run.Add("Down Enter wait:1000 state:options.json Esc wait:1000 state:menu2.json");
  run.Probe();
  const Json menu2 = run.State("menu2.json");
  ASSERT_FALSE(menu2.IsNull());
  EXPECT_EQ(menu2["MenuChoice"].Int(), 2);
  EXPECT_EQ(menu2["screen"]["width"].Int(), mode.width);
  const RunResult r = run.Run(Repeat("Down", 4 - menu2["MenuChoice"].Int()) + "Enter");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, CleanOutput(mode.width, mode.height));
  EXPECT_EQ(r.err, "");
  // Esc on the options screen saves nothing.
  EXPECT_EQ(game.Read("brunok.cfg"), settings);
  std::cout << "[ match ] " << mode.width << "x" << mode.height << ": " << run.Runs()
            << " runs of the program\n";
}

INSTANTIATE_TEST_SUITE_P(Resolutions, FullMatch,
                         ::testing::Values(Mode{2, 640, 480}, Mode{3, 800, 600}, Mode{4, 1024, 768},
                                           Mode{6, 1280, 1024}),
                         [](const ::testing::TestParamInfo<Mode>& p) {
                           return std::to_string(p.param.width) + "x" +
                                  std::to_string(p.param.height);
                         });

// ---------------------------------------------------------------------------------------------
// A two-round match decided by aimed shots: a hit that the victim survives (with its comment on
// the screen), a miss, a kill; and a kill in the second round by the other player.

// The verb of a comment on blast damage: the strongest step the total passes.
std::string Verb(int total, int headshots) {
  if (headshots == 1) return "made a HEADSHOT on ";
  static const std::pair<int, const char*> steps[] = {
      {2000, "vaporized "}, {1800, "atomized "},  {1600, "annihilated "}, {1400, "obliterated "},
      {1200, "massacred "}, {1000, "butchered "}, {800, "slaughtered "},  {600, "smashed "},
      {500, "shredded "},   {400, "fractured "},  {300, "cracked "},      {250, "wounded "},
      {200, "injured "},    {150, "bruised "},    {100, "scratched "}};
  for (const auto& [above, verb] : steps) {
    if (total > above) return verb;
  }
  if (total > 75) return "dented ";
  if (total > 50) return "almost scared ";
  return "barely touched ";
}

// The left end of the comment's text when a comment is on the screen: its box is a bar framed
// in colour 86 from row 22 to row 34, centred on the screen, reaching 8 pixels left of the text.
std::optional<int> CommentLeft(const IndexedImage& image) {
  const int mid = (image.width - 1) / 2;
  for (int x = mid - 40; x <= mid + 40; ++x) {
    if (image.At(x, 22) != 86 || image.At(x, 34) != 86 || image.At(x, 23) == 86) {
      return std::nullopt;
    }
  }
  int left = mid, right = mid;
  while (left > 0 && image.At(left - 1, 22) == 86) --left;
  while (right + 1 < image.width && image.At(right + 1, 22) == 86) ++right;
  if (image.At(left, 28) != 86 || image.At(right, 28) != 86) return std::nullopt;
  // From left - 8 to GetMaxX - left.
  if (right != image.width - 1 - (left + 8)) return std::nullopt;
  return left + 8;
}

TEST(AimedMatch, HitsCommentsAndKillsDecideTwoRounds) {
  GameFolder game;
  const std::string settings =
      e2e::SettingsText({{"CommentDelay", "2000"}, {"StartOrder", "1"}, {"Economy", "2"}});
  game.Write("brunok.cfg", settings);
  MatchRun run(game, 5);
  run.Add("Enter Enter \"Ann\" Enter \"Bob\" Enter \"x\"");
  auto strength = [](const Json& s, const char* name) {
    return PlayerNamed(s, name, 2)["MaxPower"].Int();
  };

  // Round 1, Ann: a shell that Bob survives.
  const Json start = run.Probe();
  ASSERT_FALSE(start.IsNull());
  ASSERT_EQ(Current(start)["Name"].text, "Ann");
  const auto hit = SearchShot(run, start, 1, "Bob", [&](const Json& s) {
    return s["TanksAlive"].Int() == 2 && strength(s, "Bob") > 0 && strength(s, "Bob") < 1000;
  });
  ASSERT_TRUE(hit.has_value());
  const Json& afterHit = hit->after;
  const Json& bob0 = PlayerNamed(start, "Bob", 2);
  const Json& bob1 = PlayerNamed(afterHit, "Bob", 2);
  const Json& ann1 = PlayerNamed(afterHit, "Ann", 2);
  const int damage = 1000 - bob1["MaxPower"].Int();
  EXPECT_EQ(bob1["Power"].Int(), std::min(500, bob1["MaxPower"].Int()));
  EXPECT_EQ(ann1["RoundStats"]["Shots"].Int(), 1);
  EXPECT_EQ(ann1["RoundStats"]["Misses"].Int(), 0);
  EXPECT_EQ(ann1["RoundStats"]["DamageGiven"].Int(), damage);
  EXPECT_EQ(ann1["RoundStats"]["Frags"].Int(), 0);
  EXPECT_EQ(ann1["MaxPower"].Int(), 1000);
  EXPECT_EQ(afterHit["CurrentPlayer"].Int(), RecordOf(afterHit, "Bob", 2) + 1);
  // The crater: the ground changed only around Bob, within the shell's blast radius.
  const int radius = Weapon(start, 1)["dam"].Int();
  const auto crater = ChangedColumns(start, afterHit);
  ASSERT_TRUE(crater.has_value());
  EXPECT_LE(crater->second - crater->first, 2 * radius + 2);
  EXPECT_LE(std::abs((crater->first + crater->second) / 2 - bob0["X"].Int()), radius + 4);

  // The same shot again, with screenshots every 50 ms of game time: the comment is on the
  // screen for the 2 s of the comment delay.
  std::string series;
  for (int i = 1; i <= 160; ++i) series += "wait:50 shot:c" + std::to_string(i) + ".png ";
  run.Run(hit->fire + series);
  int shown = 0;
  for (int i = 1; i <= 160 && shown == 0; ++i) {
    IndexedImage image;
    if (ReadIndexedPng(game.File("c" + std::to_string(i) + ".png").string(), image) &&
        CommentLeft(image)) {
      shown = i;
    }
  }
  ASSERT_GT(shown, 0) << "no comment on the screen in 8 s after the shot";
  const std::string file = "c" + std::to_string(shown) + ".png";
  const std::filesystem::path kept =
      std::filesystem::temp_directory_path() / "brunok_e2e_comment.png";
  std::filesystem::copy_file(game.File(file), kept,
                             std::filesystem::copy_options::overwrite_existing);
  std::cout << "[ comment ] " << 50 * shown << " ms after the shot, kept as " << kept.string()
            << "\n";
  const IndexedImage comment = Picture(game, file);
  const int left = *CommentLeft(comment);
  // "Ann", the verb, "Bob": the names in their tanks' colours, the verb in the light colour.
  EXPECT_TRUE(TextDrawn(comment, left, 24, "Ann", 5));
  const std::string verb = Verb(damage, ann1["RoundStats"]["Headshots"].Int());
  // The verb goes by blast and fall together once there was blast damage at all, which is
  // certain when the damage is more than the 5 points per pixel of Bob's fall could give.
  if (damage > 5 * (std::abs(bob1["Y"].Int() - bob0["Y"].Int()) + 2)) {
    EXPECT_TRUE(TextDrawn(comment, left + 8 + 8 * 3, 24, verb, 215)) << verb << damage;
  }
  EXPECT_TRUE(TextDrawn(comment, left + 8 + 8 * (3 + static_cast<int>(verb.size())), 24, "Bob", 30))
      << verb << damage;
  // Two seconds later the strip under it is back.
  IndexedImage later;
  ASSERT_TRUE(ReadIndexedPng(
      game.File("c" + std::to_string(std::min(160, shown + 45)) + ".png").string(), later));
  EXPECT_FALSE(CommentLeft(later).has_value());
  run.Add(hit->keys);

  // Bob: a miss that touches nobody.
  const Json afterMiss = FireHarmlessly(run, 1, "", [&](const Json& s) {
    return strength(s, "Ann") == 1000 && strength(s, "Bob") == bob1["MaxPower"].Int();
  });
  ASSERT_FALSE(afterMiss.IsNull());
  const Json& bobMiss = PlayerNamed(afterMiss, "Bob", 2)["RoundStats"];
  EXPECT_EQ(bobMiss["Shots"].Int(), 1);
  EXPECT_EQ(bobMiss["Misses"].Int(), 1);
  EXPECT_EQ(bobMiss["DamageGiven"].Int(), 0);

  // Ann finishes Bob, her heavy shell first. The state after it is the statistics screen's.
  const auto kill = Destroy(run, "Ann", "Bob");
  ASSERT_TRUE(kill.has_value());
  {
    const Json& s = kill->after;
    const Json& ann = PlayerNamed(s, "Ann", 2);
    const Json& bob = PlayerNamed(s, "Bob", 2);
    EXPECT_EQ(s["TanksAlive"].Int(), 1);
    // The turn went on to the destroyed tank, whose strength below 0 is set to 0.
    EXPECT_EQ(bob["MaxPower"].Int(), 0);
    EXPECT_EQ(ann["RoundStats"]["Shots"].Int(), 1 + kill->shots);
    EXPECT_EQ(ann["RoundStats"]["Misses"].Int(), 0);
    EXPECT_EQ(ann["RoundStats"]["Frags"].Int(), 1);
    EXPECT_GE(ann["RoundStats"]["DamageGiven"].Int() - kill->damageBefore, kill->strengthBefore);
    EXPECT_EQ(bob["RoundStats"]["Shots"].Int(), kill->shots);
    EXPECT_EQ(ann["RoundStats"]["Place"].Int(), 1);
    EXPECT_EQ(bob["RoundStats"]["Place"].Int(), 2);
    EXPECT_EQ(CountOf(ann, 3), 0);  // the one heavy shell is spent and its slot gone
    EXPECT_EQ(ann["SlotCount"].Int(), 2);
    // Scored: the survivor first, paid for place, frag, headshots and damage.
    EXPECT_EQ(ann["RoundStats"]["RankPoints"].Int(), 1);
    EXPECT_EQ(bob["RoundStats"]["RankPoints"].Int(), 0);
    EXPECT_EQ(ann["RoundStats"]["Money"].Int(), Income(ann["RoundStats"], 1, 2, 2));
    EXPECT_EQ(bob["RoundStats"]["Money"].Int(), Income(bob["RoundStats"], 2, 2, 2));
    EXPECT_EQ(ann["MatchStats"]["Money"].Int(), ann["RoundStats"]["Money"].Int());
    EXPECT_EQ(ann["MatchStats"]["Frags"].Int(), 1);
    const auto hole = ChangedColumns(kill->before, s);
    ASSERT_TRUE(hole.has_value());
    EXPECT_LE(
        std::abs((hole->first + hole->second) / 2 - PlayerNamed(kill->before, "Bob", 2)["X"].Int()),
        Weapon(s, 3)["dam"].Int() + 4);
  }
  run.Add("Esc wait:3000 Esc \"y\" wait:3000 state:round2.json \"x\"");

  // Round 2: losers first, so Bob moves first, and he returns the favour.
  const Json round2 = run.Probe();
  ASSERT_FALSE(round2.IsNull());
  EXPECT_EQ(round2["CurrentRound"].Int(), 2);
  ASSERT_EQ(Current(round2)["Name"].text, "Bob");
  EXPECT_EQ(CountOf(Current(round2), 3), 1);
  const auto revenge = Destroy(run, "Bob", "Ann");
  ASSERT_TRUE(revenge.has_value());
  {
    const Json& s = revenge->after;
    const Json& ann = PlayerNamed(s, "Ann", 2);
    const Json& bob = PlayerNamed(s, "Bob", 2);
    EXPECT_EQ(s["CurrentRound"].Int(), 2);
    EXPECT_EQ(s["TanksAlive"].Int(), 1);
    EXPECT_EQ(ann["MaxPower"].Int(), 0);
    EXPECT_EQ(bob["RoundStats"]["Frags"].Int(), 1);
    EXPECT_EQ(bob["RoundStats"]["Shots"].Int(), revenge->shots);
    EXPECT_EQ(ann["RoundStats"]["Shots"].Int(), revenge->shots - 1);
    EXPECT_GE(bob["RoundStats"]["DamageGiven"].Int() - revenge->damageBefore,
              revenge->strengthBefore);
    EXPECT_EQ(ann["RoundStats"]["Place"].Int(), 2);
    EXPECT_EQ(bob["RoundStats"]["Place"].Int(), 1);
    // The match so far: one frag and one round's rank point each, every shot counted.
    EXPECT_EQ(ann["MatchStats"]["Frags"].Int(), 1);
    EXPECT_EQ(bob["MatchStats"]["Frags"].Int(), 1);
    EXPECT_EQ(ann["MatchStats"]["Shots"].Int(), 1 + kill->shots + revenge->shots - 1);
    EXPECT_EQ(bob["MatchStats"]["Shots"].Int(), kill->shots + revenge->shots);
    EXPECT_EQ(ann["MatchStats"]["RankPoints"].Int(), 1);
    EXPECT_EQ(bob["MatchStats"]["RankPoints"].Int(), 1);
  }
  run.Add("Esc wait:3000 state:winner.json \"x\" wait:3000 state:menu.json Esc");
  const RunResult r = run.Run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, CleanOutput(640, 480));
  EXPECT_EQ(run.State("winner.json")["CurrentRound"].Int(), 3);
  EXPECT_TRUE(run.State("menu.json")["MatchOver"].flag);
  std::cout << "[ match ] " << run.Runs() << " runs of the program\n";
}

// ---------------------------------------------------------------------------------------------
// The pause menu of a three-player match: Continue and Controls change nothing, Mass kill ends
// the round with every tank in one place, End game goes back to the menu without statistics.

// The state dump without LastKey, which the key that closed a window leaves behind.
std::string WithoutLastKey(std::string state) {
  const std::size_t at = state.find("\"LastKey\":");
  if (at != std::string::npos) state.erase(at, state.find(',', at) + 1 - at);
  return state;
}

TEST(PauseMenuProgram, ContinueControlsMassKillAndEndGame) {
  GameFolder game;
  game.Write("brunok.cfg", e2e::SettingsText({{"Players", "3"}, {"StartOrder", "4"}}));
  MatchRun run(game, 3);
  // W = 639, H = 479: the menu from (260, 170), the help window from (134, 170) to (504, 287).
  constexpr int menuLeft = 260, menuTop = 170, helpLeft = 134, helpTop = 170;
  run.Add(
      "Enter Enter \"Ann\" Enter \"Bob\" Enter \"Cy\" Enter \"x\" state:a.json shot:a.png "
      // Continue, after Down four times has come round to it again.
      "Esc shot:menu1.png Down Down Down Down shot:menu2.png Enter state:b.json shot:b.png "
      // Controls: scrolled to its last page (Down stops there) and closed with Esc.
      "Esc Down Down Enter shot:help1.png Down Down Down shot:help2.png " +
      Repeat("Down", 6) + "shot:help3.png Enter Space Esc state:c.json shot:c.png");
  run.Probe();
  const std::string a = game.Read("a.json");
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(WithoutLastKey(game.Read("b.json")), WithoutLastKey(a));
  EXPECT_EQ(WithoutLastKey(game.Read("c.json")), WithoutLastKey(a));
  // The windows put back what they covered, pixel for pixel.
  const IndexedImage before = Picture(game, "a.png");
  EXPECT_EQ(Picture(game, "b.png").pixels, before.pixels);
  EXPECT_EQ(Picture(game, "c.png").pixels, before.pixels);

  const IndexedImage menu1 = Picture(game, "menu1.png"), menu2 = Picture(game, "menu2.png");
  EXPECT_TRUE(TextDrawn(menu1, 319 - 20, menuTop + 6, "Pause", 43));
  const char* entries[] = {"Continue", "Mass kill", "Controls", "End game"};
  for (int i = 1; i <= 4; ++i) {
    const std::string text = entries[i - 1];
    EXPECT_TRUE(
        TextDrawn(menu1, 319 - static_cast<int>(4 * text.size()), menuTop + 20 * i + 21, text, 215))
        << text;
    const int bar = i == 1 ? 72 : 0;
    EXPECT_EQ(menu1.At(menuLeft + 14, menuTop + 20 * i + 19), bar) << text;
    EXPECT_EQ(menu2.At(menuLeft + 14, menuTop + 20 * i + 19), bar) << text;
  }
  const IndexedImage help1 = Picture(game, "help1.png"), help2 = Picture(game, "help2.png"),
                     help3 = Picture(game, "help3.png");
  EXPECT_TRUE(TextDrawn(help1, helpLeft + 3, helpTop + 4, "Controls:", 43));
  EXPECT_TRUE(
      TextDrawn(help1, helpLeft + 10, helpTop + 20, "Up     : Increase Power, rough (+25)", 215));
  EXPECT_TRUE(TextDrawn(help2, helpLeft + 10, helpTop + 20,
                        "Right  : Adjust Angle, rough (4 deg. right)", 215));
  // The last page: lines 8 to 16, the pass key enabled.
  EXPECT_TRUE(TextDrawn(help3, helpLeft + 10, helpTop + 20,
                        "Num 6  : Adjust Angle, fine (1 deg. right)", 215));
  EXPECT_TRUE(
      TextDrawn(help3, helpLeft + 10, helpTop + 90, "P      : Pass turn to next player.", 215));
  EXPECT_TRUE(TextDrawn(help3, helpLeft + 10, helpTop + 100, "Esc    : Pause/Quit", 215));

  // Mass kill: all three tanks go at once and share the last place; nobody scores a frag.
  run.Add(MassKill + "state:killed.json Esc wait:3000 Esc \"y\" wait:3000 \"x\"");
  run.Probe();
  const Json killed = run.State("killed.json");
  ASSERT_FALSE(killed.IsNull());
  EXPECT_EQ(killed["TanksAlive"].Int(), 0);
  EXPECT_EQ(killed["CurrentRound"].Int(), 1);
  for (int i = 0; i < 3; ++i) {
    const Json& p = Record(killed, i);
    EXPECT_EQ(p["MaxPower"].Int(), 0) << i;
    EXPECT_EQ(p["RoundStats"]["Place"].Int(), 3) << i;
    EXPECT_EQ(p["RoundStats"]["Frags"].Int(), 0) << i;
    EXPECT_EQ(p["RoundStats"]["DamageGiven"].Int(), 0) << i;
    EXPECT_EQ(p["RoundStats"]["RankPoints"].Int(), 0) << i;
    EXPECT_EQ(p["RoundStats"]["Money"].Int(), 2000) << i;  // the third place's bonus
    EXPECT_EQ(p["MatchStats"]["Money"].Int(), 2000) << i;
  }

  // Round 2: one shot, then End game (Up from Continue wraps to it).
  ASSERT_FALSE(FireHarmlessly(run, 1).IsNull());
  run.Add("state:round2.json Esc Up Enter wait:3000 state:menu.json");
  run.Probe();
  const Json round2 = run.State("round2.json");
  const Json menu = run.State("menu.json");
  ASSERT_FALSE(menu.IsNull());
  EXPECT_TRUE(menu["MatchOver"].flag);
  EXPECT_EQ(menu["MenuChoice"].Int(), 1);
  EXPECT_EQ(menu["CurrentRound"].Int(), 2);
  EXPECT_EQ(menu["TanksAlive"].Int(), 3);
  int shots = 0;
  for (int i = 0; i < 3; ++i) {
    const Json& was = Record(round2, i);
    const Json& now = Record(menu, i);
    EXPECT_EQ(now["Name"].text, was["Name"].text);
    shots += now["RoundStats"]["Shots"].Int();
    // The round was never scored: nothing of it reached the match totals.
    for (const char* field :
         {"Shots", "Headshots", "Misses", "DamageGiven", "Frags", "Place", "RankPoints", "Money"}) {
      EXPECT_EQ(now["MatchStats"][field].Int(), was["MatchStats"][field].Int())
          << was["Name"].text << " " << field;
    }
  }
  EXPECT_EQ(shots, 1);
  // On the menu Esc quits.
  const RunResult r = run.Run("Esc");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, CleanOutput(640, 480));
}

}  // namespace
