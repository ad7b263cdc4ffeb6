// Rounding as the game rounds: to the nearest integer, exact halves to the even neighbour, in the
// value's own precision.
#include "base/arithmetic.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>

namespace {

struct RoundCase {
  const char* name;
  long double value;
  int rounded;
};

// Halves go to the even neighbour on both sides of zero; anything off a half goes to the nearer.
const RoundCase kRoundCases[] = {
    {"ZeroPointFiveIsZero", 0.5L, 0},
    {"OnePointFiveIsTwo", 1.5L, 2},
    {"TwoPointFiveIsTwo", 2.5L, 2},
    {"ThreePointFiveIsFour", 3.5L, 4},
    {"MinusTwoPointFiveIsMinusTwo", -2.5L, -2},
    {"MinusThreePointFiveIsMinusFour", -3.5L, -4},
    {"JustUnderAHalfGoesDown", 639.4999L, 639},
    {"JustOverAHalfGoesUp", 639.5001L, 640},
    {"MinusJustOverAHalfGoesDown", -0.5001L, -1},
    {"AWholeNumberStays", 1023.0L, 1023},
    {"TheLargestInt", 2147483647.0L, INT_MAX},
    {"TheSmallestInt", -2147483648.0L, INT_MIN},
};

class RoundHalfEvenTest : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfEvenTest, LongDouble) {
  EXPECT_EQ(RoundHalfEven(GetParam().value), GetParam().rounded);
}

TEST_P(RoundHalfEvenTest, Double) {
  EXPECT_EQ(RoundHalfEven(static_cast<double>(GetParam().value)), GetParam().rounded);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundHalfEvenTest, testing::ValuesIn(kRoundCases),
                         [](const testing::TestParamInfo<RoundCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(RoundHalfEven, AnExtendedRealIsNotCutToADoubleFirst) {
  if (std::numeric_limits<long double>::digits <= std::numeric_limits<double>::digits) {
    GTEST_SKIP() << "long double is a double here";
  }
  // 2.5 and a little more than a double can hold: a double would make it 2.5, and then 2.
  const long double over = 2.5L + std::numeric_limits<long double>::epsilon() * 2;
  ASSERT_NE(static_cast<double>(over), over);
  EXPECT_EQ(RoundHalfEven(over), 3);
  EXPECT_EQ(RoundHalfEven(-over), -3);
}

TEST(RoundHalfEven, FloatsAndIntegersToo) {
  EXPECT_EQ(RoundHalfEven(4.5f), 4);
  EXPECT_EQ(RoundHalfEven(5.5f), 6);
  EXPECT_EQ(RoundHalfEven(-7), -7);
}

}  // namespace
