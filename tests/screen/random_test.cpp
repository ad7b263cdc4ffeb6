// The game's random numbers: the same seed must give the same numbers with every compiler and
// library. The known values below were computed from the generator's definition alone, with
// Python's exact integers, not with the game's code:
//
//   M = 2**64
//   def splitmix(seed):
//       s = seed % M
//       while True:
//           s = (s + 0x9E3779B97F4A7C15) % M
//           z = s
//           z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) % M
//           z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) % M
//           yield z ^ (z >> 31)
//   def random(g, n):              # also counts the draws taken
//       draws = 0
//       while True:
//           x = next(g) >> 32; draws += 1
//           m = x * n
//           if m % 2**32 >= 2**32 % n: return m >> 32, draws
//
// The raw draws of seed 1234567 are also the published SplitMix64 reference values
// (6457827717110365317, 3203168211198807973, ...), so the generator itself is checked against a
// source outside this game.
#include "screen/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/timer.h"
#include "support.h"

namespace {

using RandomTest = GameTest;

struct KnownValues {
  const char* name;
  std::uint64_t seed;
  int n;
  std::vector<int> values;
};

class RandomKnownValues : public GameTest, public ::testing::WithParamInterface<KnownValues> {};

TEST_P(RandomKnownValues, SeedGivesTheTabledNumbers) {
  const KnownValues& c = GetParam();
  SeedRandom(c.seed);
  std::vector<int> got;
  for (std::size_t i = 0; i < c.values.size(); ++i) got.push_back(Random(c.n));
  EXPECT_EQ(got, c.values);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RandomKnownValues,
    ::testing::Values(
        // The top half of the published reference draws, reduced to the largest range there is.
        KnownValues{"Seed1234567Range15", 1234567, 15, {5, 2, 7, 3, 13, 6, 8, 4}},
        KnownValues{"Seed0Range7", 0, 7, {6, 3, 0, 6, 0, 2, 1, 5}},
        KnownValues{"Seed1Range2", 1, 2, {1, 1, 1, 0, 0, 1, 1, 1}},
        KnownValues{"Seed4242Range314", 4242, 314, {264, 112, 113, 219, 65, 308, 238, 228}},
        KnownValues{"LargestSeedRangeMillion",
                    0xFFFFFFFFFFFFFFFFull,
                    1000000,
                    {893942, 912597, 219481, 426234, 705570, 824671, 942614, 251428}},
        KnownValues{"Seed99LargestInt",
                    99,
                    2147483647,
                    {561632410, 67984523, 1792632857, 219729229, 365198801, 503938426, 1440732305,
                     1562277469}},
        // 2^32 mod n is about a third of 2^32 here, so draws are rejected: the first number takes
        // two draws, the third and fifth three each.
        KnownValues{"Seed6RejectsDraws",
                    6,
                    1431655766,
                    {638967611, 80663638, 1179237706, 275765907, 1301009987, 178134330}}),
    [](const ::testing::TestParamInfo<KnownValues>& p) { return std::string(p.param.name); });

TEST_F(RandomTest, RejectedDrawsAreConsumed) {
  // Seed 6 rejects one draw before its first number; seed 5 takes a single draw for each of its
  // first numbers, so the count of draws taken shows in what follows.
  SeedRandom(5);
  EXPECT_EQ(Random(1431655766), 553718702);
  EXPECT_EQ(Random(1431655766), 1077044676);
  SeedRandom(6);
  EXPECT_EQ(Random(1431655766), 638967611);  // two draws
  EXPECT_EQ(Random(1431655766), 80663638);   // the third
}

TEST_F(RandomTest, BeforeAnySeedTheStateIsOne) {
  SeedRandom(1);
  std::vector<int> seeded;
  for (int i = 0; i < 4; ++i) seeded.push_back(Random(1000000));
  EXPECT_EQ(seeded, (std::vector<int>{566561, 745781, 971002, 444359}));
}

TEST_F(RandomTest, RangesBelowOneGiveZeroAndTakeNoDraw) {
  for (int n : {0, -1, -2147483647 - 1}) {
    SeedRandom(0);
    EXPECT_EQ(Random(n), 0) << n;
    EXPECT_EQ(Random(7), 6) << "a range of " << n << " took a draw";
  }
}

TEST_F(RandomTest, RangeOneIsZeroAndTakesADraw) {
  SeedRandom(0);
  EXPECT_EQ(Random(1), 0);
  EXPECT_EQ(Random(7), 3);  // the second number of seed 0
}

TEST_F(RandomTest, RandomizeSeedsWithTheClockMilliseconds) {
  Delay(1234);
  const std::uint32_t now = Milliseconds();
  Randomize();
  std::vector<int> fromClock;
  for (int i = 0; i < 8; ++i) fromClock.push_back(Random(1000));
  SeedRandom(now);
  std::vector<int> fromSeed;
  for (int i = 0; i < 8; ++i) fromSeed.push_back(Random(1000));
  EXPECT_EQ(fromClock, fromSeed);
}

TEST_F(RandomTest, EverySmallRangeIsCoveredEvenly) {
  // 70,000 draws of each range the land painter uses: every result turns up, none far off its
  // share (a wrong reduction folds results onto a few values or off the end).
  SeedRandom(20241222);
  for (int n : {2, 3, 7, 13, 18}) {
    std::vector<int> count(static_cast<std::size_t>(n), 0);
    const int draws = 70000;
    for (int i = 0; i < draws; ++i) {
      const int r = Random(n);
      ASSERT_GE(r, 0);
      ASSERT_LT(r, n);
      ++count[static_cast<std::size_t>(r)];
    }
    for (int v = 0; v < n; ++v) {
      EXPECT_NEAR(count[static_cast<std::size_t>(v)], draws / n, draws / n / 10) << n << ": " << v;
    }
  }
}

}  // namespace
