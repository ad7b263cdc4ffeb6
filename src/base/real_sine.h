#pragma once
// The game's sine and cosine for a real type R (the game's Real; the tests also take the other
// one, to see both give the same bits): the angle is brought to within a quarter turn of zero (a
// multiple of pi/2 taken off in three parts, the first two exact for any multiple the game meets)
// and the short series of sine or cosine is summed there, all in R's own arithmetic.
#include <cstdint>

#include "base/arithmetic.h"

namespace real_sine {

// x * 2^k, exact.
template <class R>
constexpr R Scaled(R x, int k) {
  for (; k > 0; --k) x *= 2;
  for (; k < 0; ++k) x /= 2;
  return x;
}

template <class R>
struct Constants {
  // pi/2 = 1.921FB54442D18469898CC51701B839A2 52049C11... (hexadecimal) in three parts: 32 bits,
  // 32 bits and 64 bits of its binary digits.
  R halfPi1 = Scaled(R(std::uint64_t{0xC90FDAA2}), -31);
  R halfPi2 = Scaled(R(std::uint64_t{0x2168C234}), -63);
  R halfPi3 = Scaled(R(std::uint64_t{0xC4C6628B80DC1CD1}), -127);
  R twoOverPi = 1 / (halfPi1 + halfPi2);
  // 1/n! with alternating signs, each from the one before by one division.
  R sine[11] = {};    // x^3, x^5, ... x^23
  R cosine[11] = {};  // x^2, x^4, ... x^22
  constexpr Constants() {
    R term = 1;
    for (int n = 2, i = 0; i <= 10; ++i) {
      term = -term / n;  // n even: the cosine's
      cosine[i] = term;
      ++n;
      term = term / n;  // n odd: the sine's
      sine[i] = term;
      ++n;
    }
  }
};
template <class R>
inline constexpr Constants<R> constants{};

// sin r and cos r for |r| up to a little past pi/4.
template <class R>
R SinSeries(R r) {
  const auto& c = constants<R>;
  const R r2 = r * r;
  R sum = c.sine[10];
  for (int i = 9; i >= 0; --i) sum = sum * r2 + c.sine[i];
  return r + r * r2 * sum;
}
template <class R>
R CosSeries(R r) {
  const auto& c = constants<R>;
  const R r2 = r * r;
  R sum = c.cosine[10];
  for (int i = 9; i >= 0; --i) sum = sum * r2 + c.cosine[i];
  return 1 + r2 * sum;
}

// x = k * pi/2 + r: k's quarter turn (0 to 3), and r.
template <class R>
int Reduce(R x, R& r) {
  const auto& c = constants<R>;
  const int k = RoundHalfEven(x * c.twoOverPi);
  const R kr = k;
  r = ((x - kr * c.halfPi1) - kr * c.halfPi2) - kr * c.halfPi3;
  return k & 3;
}

template <class R>
R Sin(R x) {
  R r;
  switch (Reduce(x, r)) {
    case 0: return SinSeries(r);
    case 1: return CosSeries(r);
    case 2: return -SinSeries(r);
    default: return -CosSeries(r);
  }
}

template <class R>
R Cos(R x) {
  R r;
  switch (Reduce(x, r)) {
    case 0: return CosSeries(r);
    case 1: return -SinSeries(r);
    case 2: return -CosSeries(r);
    default: return SinSeries(r);
  }
}

}  // namespace real_sine
