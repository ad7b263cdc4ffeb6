// The software real against the x87 itself: every operation on millions of operands must give
// the very bits the native long double gives, since the browser build's shots are computed with
// it and must land where the native build's land.
#include "base/real80.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/arithmetic.h"
#include "base/real.h"
#include "base/real_sine.h"
#include "case_name.h"

// BitsOf and LongDouble copy 8 bytes of significand and 2 of sign and exponent, a layout that
// holds only for the 80-bit format.
static_assert(LDBL_MANT_DIG == 64, "these tests compare with the x87's long double");

namespace {

// One 80-bit real taken apart: the sign in bit 15 of signExp, the exponent plus 16383 below it,
// and a significand whose top bit is the explicit leading 1. So 1.0 is 3fff:8000000000000000.
// Equality is by bits, which tells +0 from -0 where the == of reals would not.
struct Bits {
  std::uint16_t signExp;
  std::uint64_t significand;
  bool operator==(const Bits&) const = default;
};

// Only the first 10 bytes of a long double carry its value; the rest is padding with no fixed
// content, so comparing the whole object could fail on equal numbers.
Bits BitsOf(long double v) {
  unsigned char bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  Bits b{};
  std::memcpy(&b.significand, bytes, 8);
  std::memcpy(&b.signExp, bytes + 8, 2);
  if ((b.signExp & 0x7FFF) == 0) b.significand = 0;  // zero (no subnormals are made here)
  return b;
}
Bits BitsOf(Real80 v) { return {v.SignExp(), v.Significand()}; }

std::string Show(Bits b) {
  char text[40];
  std::snprintf(text, sizeof text, "%04x:%016llx", b.signExp,
                static_cast<unsigned long long>(b.significand));
  return text;
}

// The inverse of BitsOf. The buffer starts as zeros so that the padding bytes are defined too.
long double LongDouble(Bits b) {
  long double v = 0;
  unsigned char bytes[sizeof v] = {};
  std::memcpy(bytes, &b.significand, 8);
  std::memcpy(bytes + 8, &b.signExp, 2);
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

// Operands of one kind: how the two reals of a pair are drawn.
struct OperandKind {
  const char* name;
  // Draws both operands together, since some kinds derive the second from the first.
  std::function<std::pair<Bits, Bits>(std::mt19937_64&)> draw;
};

// A random sign with an exponent drawn evenly from low to high, both included. Exponent 0 gives
// 3fff, or bfff when negative.
std::uint16_t SignExp(std::mt19937_64& rng, int low, int high) {
  const int e = std::uniform_int_distribution<int>(low, high)(rng);
  return static_cast<std::uint16_t>(((rng() & 1) << 15) | (16383 + e));
}
// The top bit is forced on, so every draw is a normal number with a significand from 1 up to just
// under 2, never a zero.
std::uint64_t Significand(std::mt19937_64& rng) { return rng() | (std::uint64_t{1} << 63); }

const std::vector<OperandKind>& Kinds() {
  static const std::vector<OperandKind> kinds = {
      {"any exponents from -80 to 80",
       [](std::mt19937_64& r) {
         return std::pair{Bits{SignExp(r, -80, 80), Significand(r)},
                          Bits{SignExp(r, -80, 80), Significand(r)}};
       }},
      {"exponents 60 to 70 apart, where the smaller one is rounded away",
       [](std::mt19937_64& r) {
         const auto a = SignExp(r, -10, 10);
         const int d = std::uniform_int_distribution<int>(60, 70)(r);
         // The significand has 64 bits, so at 64 apart the leading bit of the smaller operand is
         // worth exactly half a unit in the last place of the larger. The range 60 to 70 thus runs
         // from a few overlapping bits down to an operand that matters only for rounding.
         return std::pair{Bits{a, Significand(r)},
                          Bits{static_cast<std::uint16_t>(((r() & 1) << 15) | ((a & 0x7FFF) - d)),
                               Significand(r)}};
       }},
      {"near neighbours, which cancel",
       [](std::mt19937_64& r) {
         const auto a = SignExp(r, -5, 5);
         const std::uint64_t m = Significand(r);
         // Moves m by -2 to +2, the unsigned arithmetic wrapping as needed. Setting the top bit
         // again keeps the number normal when the step leaves the range: 8000000000000000 less 1
         // becomes ffffffffffffffff.
         const std::uint64_t n = (m + (r() % 5) - 2) | (std::uint64_t{1} << 63);
         // The same exponent or one lower, with the sign dropped here and drawn anew below, so
         // that both sums and differences get to cancel.
         const auto b = static_cast<std::uint16_t>((a & 0x7FFF) - (r() % 2));
         return std::pair{Bits{a, m}, Bits{static_cast<std::uint16_t>(b | ((r() & 1) << 15)), n}};
       }},
      {"significands of few bits, where halves are exact",
       [](std::mt19937_64& r) {
         const auto few = [&] {
           // Four bits just under the leading one and three near the bottom, with zeros between,
           // so that the part rounded off is often exactly half a unit or nothing.
           return (std::uint64_t{1} << 63) | ((r() & 0xF) << 59) | (r() & 3) | ((r() & 1) << 10);
         };
         return std::pair{Bits{SignExp(r, -3, 3), few()}, Bits{SignExp(r, -3, 3), few()}};
       }},
      {"all ones and powers of two",
       [](std::mt19937_64& r) {
         // All ones is where rounding up carries through the whole significand into the exponent;
         // a bare top bit is an exact power of two.
         const auto pick = [&] {
           switch (r() % 3) {
             case 0: return ~std::uint64_t{0};
             case 1: return std::uint64_t{1} << 63;
             default: return ~std::uint64_t{0} - (r() % 3);
           }
         };
         return std::pair{Bits{SignExp(r, -2, 2), pick()}, Bits{SignExp(r, -66, 66), pick()}};
       }},
  };
  return kinds;
}

class Real80Arithmetic : public testing::TestWithParam<OperandKind> {};

TEST_P(Real80Arithmetic, GivesTheX87sBitsForEveryOperation) {
  // The seed is fixed, so a failing pair comes up again on the next run.
  std::mt19937_64 rng(20240522);
  int failures = 0;
  // Stops drawing once five failures are reported, so that a broken operation does not flood the
  // log. One pair can add several, so the count may end above five.
  for (int i = 0; i < 400000 && failures < 5; ++i) {
    auto [a, b] = GetParam().draw(rng);
    const long double x = LongDouble(a), y = LongDouble(b);
    const Real80 p = Real80::FromBits(a.signExp, a.significand);
    const Real80 q = Real80::FromBits(b.signExp, b.significand);
    // The drawn operands are never zero, so both directions of the division are defined.
    const struct {
      const char* op;
      Bits native, soft;
    } results[] = {
        {"+", BitsOf(x + y), BitsOf(p + q)},          {"-", BitsOf(x - y), BitsOf(p - q)},
        {"*", BitsOf(x * y), BitsOf(p * q)},          {"/", BitsOf(x / y), BitsOf(p / q)},
        {"/ reversed", BitsOf(y / x), BitsOf(q / p)},
    };
    for (const auto& r : results) {
      if (r.native != r.soft) {
        ADD_FAILURE() << Show(a) << " " << r.op << " " << Show(b) << ": x87 " << Show(r.native)
                      << ", software " << Show(r.soft);
        ++failures;
      }
    }
    // The native < and == are the reference; the software's >, with its operands as they stand, is
    // held against the native y < x.
    const bool less = x < y, equal = x == y;
    if ((p < q) != less || (p == q) != equal || (p > q) != (y < x) || (p <= q) != (x <= y)) {
      ADD_FAILURE() << "comparison of " << Show(a) << " and " << Show(b);
      ++failures;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Operands, Real80Arithmetic, testing::ValuesIn(Kinds()),
                         [](const auto& kind) { return CamelName(kind.param.name); });

TEST(Real80Conversions, IntegersDoublesAndRoundingAreTheX87s) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 300000; ++i) {
    // Integers of every size, exact.
    const auto n = static_cast<std::int64_t>(rng()) >> (rng() % 64);
    // The shift by 0 to 63 leaves anything from a full 64-bit number down to 0 or -1, and a 64-bit
    // significand holds them all without rounding.
    ASSERT_EQ(BitsOf(static_cast<long double>(n)), BitsOf(Real80(n))) << n;
    const auto small = static_cast<std::int16_t>(rng());
    ASSERT_EQ(BitsOf(static_cast<long double>(small)), BitsOf(Real80(small))) << small;
    // Doubles in, exact; reals out to doubles, rounded once.
    const double d =
        std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 200) - 150) *
        ((rng() & 1) ? -1 : 1);
    // The draw keeps 53 bits, as many as a double holds, so scaling it by a power of two loses
    // nothing.
    ASSERT_EQ(BitsOf(static_cast<long double>(d)), BitsOf(Real80(d))) << d;
    const Bits a{SignExp(rng, -100, 100), Significand(rng)};
    const long double x = LongDouble(a);
    const Real80 p = Real80::FromBits(a.signExp, a.significand);
    // Here 64 bits are rounded to 53. Exponents within 100 of zero stay well inside the range of a
    // double, so neither overflow nor subnormals come into it.
    ASSERT_EQ(static_cast<double>(x), static_cast<double>(p)) << Show(a);
    ASSERT_EQ(BitsOf(x), BitsOf(static_cast<long double>(p))) << Show(a);
    // To integers: to the nearest, halves to even; and toward zero as a cast.
    const Bits w{SignExp(rng, -2, 40), rng() % 4 ? Significand(rng) : (std::uint64_t{3} << 62)};
    // About a quarter of the draws have the significand 1.5, which at exponent 0 is an exact half
    // and must round to 2, or to -2 when negative. Random significands would hardly ever hit one.
    const long double wx = LongDouble(w);
    const Real80 wp = Real80::FromBits(w.signExp, w.significand);
    ASSERT_EQ(static_cast<std::int64_t>(std::rint(wx)), wp.RoundToInteger()) << Show(w);
    // The operands reach nearly 2 to the 41st, more than a 32-bit int holds, so larger ones are
    // left out of this comparison.
    if (std::fabs(wx) < 1e9L) {
      ASSERT_EQ(RoundHalfEven(wx), RoundHalfEven(wp)) << Show(w);
    }
    ASSERT_EQ(static_cast<std::int64_t>(wx), static_cast<std::int64_t>(wp)) << Show(w);
  }
}

TEST(Real80Conversions, HalvesRoundToTheEvenInteger) {
  // Both 70.5 and 71.5 are needed: rounding halves up would pass the second, giving 72, but make
  // 71 of the first.
  const struct {
    Real80 value;
    std::int64_t rounded;
  } cases[] = {{Real80(0.5), 0},  {Real80(1.5), 2},   {Real80(2.5), 2},   {Real80(-2.5), -2},
               {Real80(-0.5), 0}, {Real80(0.49), 0},  {Real80(70.5), 70}, {Real80(71.5), 72},
               {Real80(0.0), 0},  {Real80(-0.51), -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.rounded, c.value.RoundToInteger()) << static_cast<double>(c.value);
  }
}

// The browser's long double is the quad: its values come to the real rounded once.
TEST(Real80Conversions, QuadsAreRoundedOnceAsTheX87RoundsThem) {
  std::mt19937_64 rng(11);
  for (int i = 0; i < 300000; ++i) {
    Real80::U128 bits = (static_cast<Real80::U128>(rng()) << 64) | rng();
    const int e = 16383 + static_cast<int>(rng() % 200) - 100;
    // Replaces the 15 exponent bits with one between -100 and 99 and leaves the sign and the 112
    // fraction bits as drawn.
    bits = (bits & ~(static_cast<Real80::U128>(0x7FFF) << 112)) |
           (static_cast<Real80::U128>(e) << 112);
    // Narrowing cuts 49 of the 112 fraction bits. In about a quarter of the draws this clears the
    // lower 48 of them and keeps bit 48 as it was: set, the value is an exact tie; clear, it fits
    // without rounding.
    if (rng() % 4 == 0)
      bits &= ~((static_cast<Real80::U128>(1) << 49) - 1) | (static_cast<Real80::U128>(1) << 48);
    __float128 quad;
    std::memcpy(&quad, &bits, sizeof quad);
    const auto native = static_cast<long double>(quad);
    const Real80 soft = Real80::FromQuadBits(bits);
    ASSERT_EQ(BitsOf(native), BitsOf(soft)) << i;
    // And back, exactly.
    const Real80::U128 back = soft.ToQuadBits();
    // A quad has more significand bits than the real, so widening is exact and narrowing again
    // must return the same bits.
    __float128 q2;
    std::memcpy(&q2, &back, sizeof q2);
    ASSERT_EQ(BitsOf(native), BitsOf(static_cast<long double>(q2))) << i;
  }
}

// Receives the literal as its characters, 0.02 as '0', '.', '0', '2', so the compiler never rounds
// the decimal before Parse sees it.
template <char... C>
constexpr Real80 operator""_soft() {
  return real_literal::Parse<Real80, C...>();
}

// Every constant the game writes: the decimal made exact in the software real is the very number
// the compiler makes of it for the x87.
TEST(Real80Constants, AreTheNumbersTheCompilerMakesOfTheDecimals) {
  // Each decimal is written out per column because the suffix is part of the literal: L is
  // converted by the compiler, _soft by Parse for Real80, and _r gives the game's own Real.
  const struct {
    const char* text;
    long double native;
    Real80 soft;
    Real game;
  } cases[] = {
      {"0.001", 0.001L, 0.001_soft, 0.001_r},
      {"0.01", 0.01L, 0.01_soft, 0.01_r},
      {"0.02", 0.02L, 0.02_soft, 0.02_r},
      {"0.025", 0.025L, 0.025_soft, 0.025_r},
      {"0.08", 0.08L, 0.08_soft, 0.08_r},
      {"0.2", 0.2L, 0.2_soft, 0.2_r},
      {"0.45", 0.45L, 0.45_soft, 0.45_r},
      {"0.7", 0.7L, 0.7_soft, 0.7_r},
      {"0.85", 0.85L, 0.85_soft, 0.85_r},
      {"0.9", 0.9L, 0.9_soft, 0.9_r},
      {"1.26", 1.26L, 1.26_soft, 1.26_r},
      {"1.5", 1.5L, 1.5_soft, 1.5_r},
      {"6.3", 6.3L, 6.3_soft, 6.3_r},
      {"20.0", 20.0L, 20.0_soft, 20.0_r},
      {"25.0", 25.0L, 25.0_soft, 25.0_r},
      {"100.0", 100.0L, 100.0_soft, 100.0_r},
      {"200.0", 200.0L, 200.0_soft, 200.0_r},
      {"650.0", 650.0L, 650.0_soft, 650.0_r},
      {"1000.0", 1000.0L, 1000.0_soft, 1000.0_r},
      {"2000.0", 2000.0L, 2000.0_soft, 2000.0_r},
      {"10000.0", 10000.0L, 10000.0_soft, 10000.0_r},
      {"100000.0", 100000.0L, 100000.0_soft, 100000.0_r},
      {"1e-9", 1e-9L, 1e-9_soft, 1e-9_r},
      {"0.1234567890123456789", 0.1234567890123456789L, 0.1234567890123456789_soft,
       0.1234567890123456789_r},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BitsOf(c.native), BitsOf(c.soft)) << c.text;
    EXPECT_EQ(BitsOf(c.native), BitsOf(c.game)) << c.text;
  }
  EXPECT_EQ(BitsOf(std::numbers::pi_v<long double>), BitsOf(std::numbers::pi_v<Real80>));
}

// The game's sine and cosine: the software real's are the native real's, bit for bit, and both
// are within an ulp or so of the x87 library's over the angles the game uses.
TEST(RealSine, IsTheSameInBothRealsAndCloseToTheLibrarys) {
  std::mt19937_64 rng(3);
  int differentFromLibrary = 0;
  constexpr int N = 200000;
  for (int i = 0; i < N; ++i) {
    const Bits a{SignExp(rng, -12, 2), Significand(rng)};  // |x| up to 8
    const long double x = LongDouble(a);
    const Real80 p = Real80::FromBits(a.signExp, a.significand);
    const long double s = real_sine::Sin(x), c = real_sine::Cos(x);
    ASSERT_EQ(BitsOf(s), BitsOf(real_sine::Sin(p))) << Show(a);
    ASSERT_EQ(BitsOf(c), BitsOf(real_sine::Cos(p))) << Show(a);
    // The spacing of long doubles between 1 and 2; scaled below by the size of the result, it
    // makes the limit a relative one.
    const long double ulp = std::ldexp(1.0L, -63);
    // The floor of 1e-3 keeps the allowance from shrinking to nothing near multiples of pi, where
    // the sine itself comes close to zero.
    ASSERT_LE(std::fabs(s - sinl(x)), 4 * ulp * std::fmax(std::fabs(sinl(x)), 1e-3L)) << Show(a);
    ASSERT_LE(std::fabs(c - cosl(x)), 4 * ulp * std::fmax(std::fabs(cosl(x)), 1e-3L)) << Show(a);
    // Only counted, not failed: the library may differ in the last bits, while the two reals above
    // must agree exactly.
    if (s != sinl(x) || c != cosl(x)) ++differentFromLibrary;
  }
  // Exact at the angles the game knows the answer of.
  EXPECT_EQ(0.0L, real_sine::Sin(0.0L));
  EXPECT_EQ(1.0L, real_sine::Cos(0.0L));
  // The rounded pi / 2 misses the true angle by so little that the sine still rounds to exactly 1.
  EXPECT_EQ(1.0L, real_sine::Sin(std::numbers::pi_v<long double> / 2));
  RecordProperty("DifferentFromLibrary", differentFromLibrary);
  std::printf("sine or cosine other than the library's in %d of %d angles\n", differentFromLibrary,
              N);
}

}  // namespace
