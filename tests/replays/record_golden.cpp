// Records the golden replays of tests/replays/: four whole matches played headless through the
// real program, one per resolution, with 2, 3, 5 and 8 players. Every match fires every weapon
// class, buys and sells in the shop, ends every round but the last with the pause menu's Mass
// kill; the 8-player match ends with End game. The keys are worked out at run time from the
// state (a headless run with a fixed seed is repeatable); a seed whose match does not fire every
// class is passed over for the next one.
//
//   record_golden OUTPUT_FOLDER      (scripts/record_golden.sh runs it)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "e2e/match_script.h"
#include "e2e/program_runner.h"

namespace {

using e2e::Json;
using e2e::MatchRun;

constexpr int Missile = 0, Roller = 1, Leap = 2, Nitro = 3, Multishot = 4, Piercing = 5,
              Guiding = 6;
// Weapons of each class that the shop sells cheaply (the list's numbers).
constexpr int Bought[] = {4, 5, 7, 8, 13};  // nitro, multishot, leap, piercing, guiding

struct Golden {
  const char* name;
  int resolution, width, players, rounds;
  bool endGame;  // the last round ends with End game instead of the winner screen
};
constexpr Golden Matches[] = {
    {"640x480_2players", 2, 640, 2, 3, false},
    {"800x600_3players", 3, 800, 3, 2, false},
    {"1024x768_5players", 4, 1024, 5, 2, false},
    {"1280x1024_8players", 6, 1280, 8, 2, true},
};

const Json& Current(const Json& s) {
  return s["PlayerTable"][static_cast<std::size_t>(s["CurrentPlayer"].Int() - 1)];
}

int ClassOf(const Json& s, int weapon) {
  return s["WeaponTable"][static_cast<std::size_t>(weapon - 1)]["class"].Int();
}

// One turn: select the weapon (when carried), aim towards the middle, fire, let the shot end.
void Shoot(MatchRun& run, const Json& s, int weapon, int width, std::set<int>& fired) {
  const Json& p = Current(s);
  int slot = e2e::SlotOf(p, weapon);
  if (slot == 0 || e2e::CountOf(p, weapon) == 0) slot = 1;
  const int w = p["Inventory"][static_cast<std::size_t>(slot - 1)]["Weapon"].Int();
  const int degrees = p["X"].Int() < width / 2 ? 62 : 118;
  const int power = ClassOf(s, w) == Nitro ? 100 : 300;
  run.Add(e2e::SelectSlotKeys(p, slot) + e2e::AimKeys(p, degrees, power) + "Space wait:30000");
  fired.insert(ClassOf(s, w));
}

bool Record(const Golden& g, unsigned seed, const std::filesystem::path& out) {
  GameFolder game;
  game.Write("brunok.cfg", e2e::SettingsText({{"Players", std::to_string(g.players)},
                                              {"Rounds", std::to_string(g.rounds)},
                                              {"Resolution", std::to_string(g.resolution)},
                                              {"Economy", "4"}}));
  MatchRun run(game, seed);
  run.Add("Enter Enter");  // Start Game, the setup screen as the settings have it
  for (int i = 1; i <= g.players; ++i) run.Add("\"Gunner " + std::to_string(i) + "\" Enter");
  std::set<int> fired;
  bool sold = false, boughtAny = false;
  for (int r = 1; r <= g.rounds; ++r) {
    run.Add("\"x\"");  // the round banner
    const int turns = r == 1 ? g.players : std::max(g.players, 5);
    for (int t = 0; t < turns; ++t) {
      const Json s = run.Probe();
      if (s.IsNull() || s["TanksAlive"].Int() < 2) break;
      const int weapon = r == 1 ? (t % 2 == 0 ? 1 : 2) : Bought[t % 5];
      Shoot(run, s, weapon, g.width, fired);
    }
    const Json s = run.Probe();
    if (s.IsNull()) return false;
    const bool last = r == g.rounds;
    if (last && g.endGame) {
      run.Add("Esc Down Down Down Enter wait:3000 Esc");  // End game, then quit from the menu
      break;
    }
    if (s["TanksAlive"].Int() >= 2) run.Add("Esc Down Enter wait:30000");  // Mass kill
    run.Add("Space Esc wait:3000");                                        // both statistics pages
    if (last) {
      run.Add("\"x\" wait:3000 Esc");  // the winner screen, then quit from the menu
      break;
    }
    // The shop: every player sells one of the rollers and buys one of each class bought.
    for (int i = 1; i <= g.players; ++i) {
      const Json before = run.Probe();
      run.Add("Right Down Enter Left");
      const Json after = run.Probe();
      std::string keys;
      for (int w : Bought) keys += "Home " + e2e::Repeat("Down", w - 2) + "Enter ";
      run.Add(keys);
      const Json bought = run.Probe();
      long moneyBefore = 0, moneyAfterSale = 0, moneyAfter = 0;
      for (int k = 0; k < g.players; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k);
        moneyBefore += before["PlayerTable"][kk]["MatchStats"]["Money"].Int();
        moneyAfterSale += after["PlayerTable"][kk]["MatchStats"]["Money"].Int();
        moneyAfter += bought["PlayerTable"][kk]["MatchStats"]["Money"].Int();
      }
      if (moneyAfterSale > moneyBefore) sold = true;
      if (moneyAfter < moneyAfterSale) boughtAny = true;
      run.Add(i < g.players ? "Space" : "Esc \"y\" wait:3000");
    }
  }
  const RunResult result = run.Run();
  const std::string replay = game.Read("replays/last.bgr");
  const bool everyClass = fired.size() == 7;
  std::fprintf(stderr, "%s seed %u: %zu classes fired, %s, %s, exit %d\n", g.name, seed,
               fired.size(), sold ? "sold" : "nothing sold",
               boughtAny ? "bought" : "nothing bought", result.status);
  if (!everyClass || !sold || !boughtAny || result.status != 0 || replay.empty() ||
      replay.find("\ne ") == std::string::npos) {
    return false;
  }
  std::ofstream(out / (std::string(g.name) + ".bgr"), std::ios::binary) << replay;
  std::ofstream(out / (std::string(g.name) + ".keys"), std::ios::binary)
      << "; the key script that recorded " << g.name << ".bgr (BRUNOK_SEED=" << seed << ")\n"
      << run.Keys();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: record_golden OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  for (const Golden& g : Matches) {
    bool done = false;
    for (unsigned seed = 1; seed <= 60 && !done; ++seed) done = Record(g, seed, out);
    if (!done) {
      std::fprintf(stderr, "%s: no seed gave a match that fires every class\n", g.name);
      return 1;
    }
  }
  return 0;
}
