// The keys a computer seat types: the fewest presses from the aim it has to the one it wants, as
// the match driver's key table moves the cannon (4 and 1 degree steps, the wrap past 180 and
// below 0; 25 and 1 power steps, Home and End), and the shop cursor's shortest way.
#include "computer/turn_keys.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "computer/shopping.h"

namespace {

std::string Names(const std::vector<Keystroke>& keys) {
  std::string s;
  for (const Keystroke& k : keys) {
    if (!s.empty()) s += ' ';
    if (k.extended) {
      switch (k.code) {
        case ScanLeft: s += "Left"; break;
        case ScanRight: s += "Right"; break;
        case ScanUp: s += "Up"; break;
        case ScanDown: s += "Down"; break;
        case ScanHome: s += "Home"; break;
        case ScanEnd: s += "End"; break;
        case ScanPgUp: s += "PgUp"; break;
        case ScanPgDn: s += "PgDn"; break;
        default: s += "?"; break;
      }
    } else if (k.code == ' ') {
      s += "Space";
    } else {
      s += static_cast<char>(k.code);
    }
  }
  return s;
}

PlayerRecord Tank(int degrees, int power, int maxPower = 1000, int slot = 1, int slots = 3) {
  PlayerRecord p{};
  p.Angle = degrees * std::numbers::pi_v<Real> / 180;
  p.Power = static_cast<Int>(power);
  p.MaxPower = static_cast<Int>(maxPower);
  p.SelectedSlot = static_cast<Int>(slot);
  p.SlotCount = static_cast<Int>(slots);
  return p;
}

struct KeyCase {
  const char* name;
  PlayerRecord from;
  TurnAim aim;
  const char* keys;
};

class TurnKeyCases : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TurnKeyCases, TypesTheFewestKeys) {
  EXPECT_EQ(Names(TurnKeys(GetParam().from, GetParam().aim)), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Aims, TurnKeyCases,
    ::testing::Values(
        KeyCase{"AlreadyAimed", Tank(45, 500), {1, 45, 500}, "Space"},
        KeyCase{"RoughThenFine", Tank(45, 500), {1, 55, 500}, "Left Left 4 4 Space"},
        // 178 + 4 is past 180 and wraps to exactly 0: one key, then two fine steps up.
        KeyCase{"WrapPast180", Tank(178, 500), {1, 2, 500}, "Left 4 4 Space"},
        // 1 - 4 is below 0 and wraps to exactly 180: one key, then one fine step down.
        KeyCase{"WrapBelow0", Tank(1, 500), {1, 179, 500}, "Right 6 Space"},
        // 176 + 4 is 180 itself, which does not wrap.
        KeyCase{"Reaches180", Tank(176, 500), {1, 180, 500}, "Left Space"},
        KeyCase{"Pass", Tank(45, 500), {1, 90, 900, true}, "p"},
        KeyCase{"HomeForFullPower", Tank(45, 500, 640), {1, 45, 640}, "Home Space"},
        KeyCase{"EndThenUp", Tank(45, 500), {1, 45, 26}, "End Up 8 Space"},
        KeyCase{"PowerDownFine", Tank(45, 500), {1, 45, 473}, "Down 2 2 Space"},
        KeyCase{"SlotBackwardsIsShorter", Tank(45, 500, 1000, 1, 5), {5, 45, 500}, "PgUp Space"},
        KeyCase{"SlotForwards", Tank(45, 500, 1000, 1, 5), {3, 45, 500}, "PgDn PgDn Space"}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

TEST(AngleAfterKeys, FollowsTheDriversSumsAndWraps) {
  const Real start = 178 * std::numbers::pi_v<Real> / 180;
  EXPECT_EQ(AngleAfterKeys(start, TurnKeys(Tank(178, 500), {1, 2, 500})),
            2 * (std::numbers::pi_v<Real> / 180));
  EXPECT_EQ(AngleDegrees(AngleAfterKeys(std::numbers::pi_v<Real> / 4,
                                        TurnKeys(Tank(45, 500), {1, 137, 500}))),
            137);
  EXPECT_EQ(AngleDegrees(AngleAfterKeys(176 * std::numbers::pi_v<Real> / 180,
                                        TurnKeys(Tank(176, 500), {1, 180, 500}))),
            180);
}

TEST(SaleCursorKeys, TakesPagesAndEnds) {
  EXPECT_EQ(Names(SaleCursorKeys(1, 1)), "");
  EXPECT_EQ(Names(SaleCursorKeys(1, 46)), "End");
  EXPECT_EQ(Names(SaleCursorKeys(1, 21)), "Down PgDn");
  EXPECT_EQ(Names(SaleCursorKeys(1, 44)), "End Up Up");
  EXPECT_EQ(Names(SaleCursorKeys(30, 2)), "Home Down");
}

}  // namespace
