#pragma once
// The game's real: positions, speeds and angles have the 64-bit significand of the x87 extended
// format, which is what long double is on x86-64 (and on i386) with gcc and clang. A shot's
// pixels follow the rounding of that precision: a level shot is exactly 70.5 rows down at step
// 375, and which row it is drawn on is decided by the last bits.
//
// A build whose long double is another format (WebAssembly's 128-bit quad) sets
// BRUNOK_SOFT_REAL and computes with Real80, the same numbers in software. Sine and cosine are
// the game's own (real_sine.h), in the real's arithmetic, so they too are the same everywhere.
// Constants are written with the _r suffix: 0.001_r is the real nearest to 0.001 in every build
// (0.001L would be the quad's in the browser build, a different number).
#include <cstdint>
#include <limits>
#include <numbers>

#include "base/real80.h"

#ifdef BRUNOK_SOFT_REAL
using Real = Real80;
#elif defined(BRUNOK_ANY_LONG_DOUBLE)
// Whatever long double is: only to measure what the software real costs (the browser build's
// quad gives other shots than the native build's).
using Real = long double;
inline Real Abs(Real x) { return __builtin_fabsl(x); }
#else
using Real = long double;
static_assert(std::numeric_limits<Real>::digits == 64 && std::numeric_limits<Real>::radix == 2,
              "Real must be the 80-bit extended real (a 64-bit significand): build with "
              "BRUNOK_SOFT_REAL where long double is another format");
inline Real Abs(Real x) { return __builtin_fabsl(x); }
#endif

// The game's sine and cosine of x radians, |x| below 2^30.
Real Sin(Real x);
Real Cos(Real x);

namespace real_literal {
// A decimal of at most 19 digits and an exponent: its digits over a power of ten, both exact,
// divided once, which is the nearest real to the decimal, as the compiler's own long double is.
template <class R, char... C>
constexpr R Parse() {
  constexpr char text[] = {C..., '\0'};
  std::uint64_t digits = 0;
  int count = 0, scale = 0, exponent = 0, expSign = 1;
  bool fraction = false, inExponent = false;
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    if (c == '\'') continue;
    if (inExponent) {
      if (c == '-')
        expSign = -1;
      else if (c != '+')
        exponent = exponent * 10 + (c - '0');
    } else if (c == '.') {
      fraction = true;
    } else if (c == 'e' || c == 'E') {
      inExponent = true;
    } else {
      if (digits == 0 && c == '0') {
        if (fraction) --scale;
        continue;
      }
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      ++count;
      if (fraction) --scale;
    }
  }
  scale += expSign * exponent;
  if (count > 19 || scale > 19 || scale < -19) throw "a real constant must have at most 19 digits";
  std::uint64_t power = 1;
  for (int i = 0; i < (scale < 0 ? -scale : scale); ++i) power *= 10;
  return scale < 0 ? R(digits) / R(power) : R(digits) * R(power);
}
}  // namespace real_literal

template <char... C>
consteval Real operator""_r() {
  return real_literal::Parse<Real, C...>();
}
