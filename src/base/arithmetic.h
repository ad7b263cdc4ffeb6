#pragma once
// The small arithmetic every part of the game shares: rounding as the game rounds, and keeping a
// value inside a range. Depends on nothing of the game.
#include <cmath>
#include <type_traits>

// Round to the nearest integer, exact halves to the even neighbour (2.5 is 2, 3.5 is 4). The
// value is rounded in its own type, so a long double is not cut to a double first.
template <class T>
requires std::is_arithmetic_v<T>
inline int RoundHalfEven(T value) {
  // rint rounds in the current mode, which the game never changes from the default: to nearest,
  // ties to even, at the value's own precision (for the game's reals the x87's frndint).
  // nearbyint would round the same and keep the inexact flag, which nothing reads, and costs
  // ten times as much at 80 bits: glibc saves and restores the whole x87 environment for it.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
  if constexpr (std::is_same_v<T, long double>) {
    // On the x87 one fistp rounds and stores in that same mode; the cast below would round with
    // frndint and then switch the unit to truncation and back (two fldcw) for the conversion.
    // Out of range (and NaN) both give the x87's integer indefinite, INT_MIN.
    int rounded;
    asm("fistpl %0" : "=m"(rounded) : "t"(value) : "st");
    return rounded;
  }
#endif
  return static_cast<int>(std::rint(value));
}

// value, raised to low or lowered to high; low must not be above high.
template <class T>
constexpr T Clamp(T value, T low, T high) {
  return value < low ? low : (high < value ? high : value);
}
