// The computer levels' first shots and the time each turn's search takes.
//
// First shots: 200 seeded set-ups at 1024x768, two tanks, the target at a short (a tenth to a
// quarter of the screen), middle (to a half) or long (to 85 %) distance, in still air and in a
// wind of 5 to 20 either way. Each level chooses its first shot there and the shot is then flown
// as the game would fly it (the game's own prediction with a seed of the game's, not the seat's);
// the table gives the share that damaged the intended target and the share that killed the
// shooter itself.
//
// Time per turn: the CPU the top level's whole search takes for one turn at 1280x1024 with eight
// tanks, over 200 seeded battlefields in the wind, with the match's opening inventory and with
// one of every weapon of the list; each turn the least of three runs of the same search.
//
// Usage: bench_first_shot [SETUPS]   (200 by default)
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "computer/aiming.h"
#include "computer/stream.h"
#include "computer/turn_keys.h"
#include "computer_fixture.h"
#include "shot/prediction.h"

namespace {

using namespace bench_computer;

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Cell {
  int shots = 0, hits = 0, selfKills = 0;
};

// The shot the seat would type, flown as the game flies it.
ShotPrediction Fly(const TurnAim& aim, std::uint64_t gameSeed) {
  const PlayerRecord& me = PlayerTable[CurrentPlayer];
  ShotPlan plan;
  plan.slot = aim.slot;
  plan.angle = AngleAfterKeys(me.Angle, TurnKeys(me, aim));
  plan.power = aim.power;
  plan.seed = gameSeed;
  return PredictShot(plan);
}

void FirstShots(int setups) {
  if (!OpenScreen(4)) {
    std::fprintf(stderr, "no 1024x768 screen or no weapon list\n");
    std::exit(1);
  }
  const int W = GetMaxX();
  static const char* RangeName[3] = {"short", "middle", "long"};
  const double low[3] = {0.10, 0.25, 0.50}, high[3] = {0.25, 0.50, 0.85};
  Cell cells[TopLevel + 1][3][2];
  double cpu[TopLevel + 1] = {};
  double cpuMax[TopLevel + 1] = {};
  int turns[TopLevel + 1] = {};
  for (int s = 1; s <= setups; ++s) {
    for (int range = 0; range < 3; ++range) {
      for (int windy = 0; windy < 2; ++windy) {
        ComputerStream place(MixSeed(MixSeed(0xB5E7ull, s), range * 2 + windy));
        const int d = static_cast<int>(
            W * (low[range] + (high[range] - low[range]) * (place.Signed() + 1) / 2));
        const int x1 = 20 + static_cast<int>(place.Below(static_cast<std::uint32_t>(W - 40 - d)));
        const bool leftFirst = place.Below(2) == 0;
        const std::vector<int> xs =
            leftFirst ? std::vector<int>{x1, x1 + d} : std::vector<int>{x1 + d, x1};
        int wind = 0;
        if (windy) {
          wind = 5 + static_cast<int>(place.Below(16));
          if (place.Below(2)) wind = -wind;
        }
        NewBattlefield(static_cast<std::uint64_t>(s) * 7919 + range * 31 + windy, 2, xs, wind);
        for (int level = 1; level <= TopLevel; ++level) {
          SeatMemory memory;
          ComputerStream stream(MixSeed(MixSeed(0x5EA7ull, s * 8 + range * 2 + windy), level));
          const double t0 = CpuMs();
          const ShotChoice c = ChooseShot(1, level, memory, stream);
          const double ms = CpuMs() - t0;
          cpu[level] += ms;
          cpuMax[level] = std::max(cpuMax[level], ms);
          ++turns[level];
          const ShotPrediction p = Fly(c.aim, MixSeed(0x6A3Eull, s * 8 + range * 2 + windy));
          Cell& cell = cells[level][range][windy];
          ++cell.shots;
          if (c.target >= 1 && p.tanks[static_cast<std::size_t>(c.target)].Damage() > 0)
            ++cell.hits;
          if (p.fired && p.Shooter().destroyed) ++cell.selfKills;
        }
      }
    }
  }
  std::printf("First shots that damage the intended target, %d set-ups at %dx%d, two tanks\n",
              setups, W + 1, GetMaxY() + 1);
  std::printf("%-14s", "level");
  for (int r = 0; r < 3; ++r)
    std::printf(" %8s %8s", (std::string(RangeName[r]) + "").c_str(), "+wind");
  std::printf(" %8s %8s %9s %9s %9s\n", "still", "wind", "selfkill", "cpu mean", "cpu max");
  for (int level = 1; level <= TopLevel; ++level) {
    std::printf("%-14s", std::string(SeatLabel(static_cast<SeatKind>(level)).substr(10)).c_str());
    Cell all[2];
    int kills = 0, shots = 0;
    for (int r = 0; r < 3; ++r) {
      for (int w = 0; w < 2; ++w) {
        const Cell& c = cells[level][r][w];
        std::printf(" %7.0f%%", 100.0 * c.hits / std::max(c.shots, 1));
        all[w].hits += c.hits;
        all[w].shots += c.shots;
        kills += c.selfKills;
        shots += c.shots;
      }
    }
    std::printf(" %7.0f%% %7.0f%% %8.1f%% %7.1fms %7.1fms\n",
                100.0 * all[0].hits / std::max(all[0].shots, 1),
                100.0 * all[1].hits / std::max(all[1].shots, 1), 100.0 * kills / std::max(shots, 1),
                cpu[level] / std::max(turns[level], 1), cpuMax[level]);
  }
  CloseGraph();
}

// `later`: a later turn of the round, the seat having fired at every tank and its last two turns
// come to nothing: it weighs its weapons, and a turn with no direct shot looks wider (every
// tank's fan, its weapons) before it would pass.
void TurnTime(int setups, bool everyWeapon, bool later = false) {
  if (!OpenScreen(6)) {
    std::fprintf(stderr, "no 1280x1024 screen or no weapon list\n");
    std::exit(1);
  }
  std::vector<double> times;
  double plain = 0;  // one plain missile predicted on the same battlefield, for the ratio
  long predictions = 0, flights = 0;
  for (int s = 1; s <= setups; ++s) {
    ComputerStream w(MixSeed(0x71AEull, s));
    int wind = 5 + static_cast<int>(w.Below(16));
    if (w.Below(2)) wind = -wind;
    NewBattlefield(static_cast<std::uint64_t>(s) * 104729, 8, {}, wind);
    if (everyWeapon) {
      PlayerRecord& me = PlayerTable[1];
      me.SlotCount = MaxWeapons;
      for (int i = 1; i <= MaxWeapons; ++i)
        me.Inventory[i] = {static_cast<Int>(i == 1 ? -1 : 1), static_cast<Int>(i)};
    }
    // The search is the same work every time on the same battlefield (it leaves the game as it
    // was), so each turn is timed three times and the least counts: a busy machine's stalls
    // then add nothing to it.
    ShotChoice c;
    double least = 1e9;
    for (int run = 0; run < 3; ++run) {
      SeatMemory memory;
      memory.RoundIs(CurrentRound);
      if (later) {
        memory.futile = 2;
        for (int& n : memory.shotsAt) n = 1;
      }
      ComputerStream stream(MixSeed(0x7E11ull, s));
      const double t0 = CpuMs();
      c = ChooseShot(1, TopLevel, memory, stream);
      least = std::min(least, CpuMs() - t0);
    }
    times.push_back(least);
    ShotPlan one;
    one.slot = 1;
    one.angle = PlayerTable[1].Angle;
    one.power = 500;
    one.seed = 1;
    const double t1 = CpuMs();
    PredictShot(one);
    plain += CpuMs() - t1;
    predictions += c.tried;
    flights += c.flights;
  }
  std::sort(times.begin(), times.end());
  double sum = 0;
  for (double t : times) sum += t;
  const auto at = [&](double q) {
    return times[std::min(times.size() - 1, static_cast<std::size_t>(q * times.size()))];
  };
  std::printf("%-34s %8.1fms %8.1fms %8.1fms %8.1fms %7.1f %8.0f %8.2fms\n",
              later         ? "every weapon, a later turn"
              : everyWeapon ? "every weapon, one of each"
                            : "the opening inventory",
              sum / times.size(), at(0.5), at(0.95), times.back(),
              static_cast<double>(predictions) / setups, static_cast<double>(flights) / setups,
              plain / setups);
  CloseGraph();
}

}  // namespace

int main(int argc, char** argv) {
  const int setups = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  FirstShots(setups);
  std::printf("\nTop level's search per turn, CPU, 1280x1024, 8 tanks, wind, %d battlefields\n",
              setups);
  std::printf("%-34s %10s %10s %10s %10s %7s %8s %10s\n", "inventory", "mean", "median", "95%",
              "max", "predict", "flights", "1 missile");
  TurnTime(setups, false);
  TurnTime(setups, true);
  TurnTime(setups, true, true);
  SetHost(nullptr);
}
