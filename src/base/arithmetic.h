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
  // nearbyint rounds in the default mode, to nearest with ties to even.
  return static_cast<int>(std::nearbyint(value));
}

// value, raised to low or lowered to high; low must not be above high.
template <class T>
constexpr T Clamp(T value, T low, T high) {
  return value < low ? low : (high < value ? high : value);
}
