#pragma once
// The x87 extended real in software: a 64-bit significand with its leading bit kept, a 15-bit
// exponent, and every +, -, *, / rounded once to the nearest such number, exact halves to the
// even neighbour, as the x87 rounds at its full precision. A build whose long double is some
// other format (WebAssembly's 128-bit quad) uses it as the game's real, so its shots land on the
// same pixels as the native build's, bit for bit.
//
// Covered: zero (both signs), the normal numbers, conversions from every integer type, double and
// long double (rounded once), to double and long double, rounding to an integer (half to even),
// comparisons. Not covered, as the game never reaches them: subnormal results are flushed to zero
// (the x87 would keep them), a result past the largest real becomes an infinity that is not
// computed with further, and there is no NaN.
#include <bit>
#include <cfloat>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <numbers>

class Real80 {
 public:
  __extension__ typedef unsigned __int128 U128;

  constexpr Real80() = default;
  template <std::integral T>
  constexpr Real80(T v) {  // NOLINT: exact, as an integer is in the game's arithmetic
    if (v == 0) return;
    std::uint64_t mag;
    if constexpr (std::is_signed_v<T>) {
      neg_ = v < 0;
      mag = neg_ ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    } else {
      mag = static_cast<std::uint64_t>(v);
    }
    const int z = std::countl_zero(mag);
    m_ = mag << z;
    e_ = 63 - z;
  }
  constexpr Real80(double v) {  // NOLINT: exact
    const auto bits = __builtin_bit_cast(std::uint64_t, v);
    neg_ = (bits >> 63) != 0;
    const int exp = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t frac = bits & ((std::uint64_t{1} << 52) - 1);
    if (exp == 0) {
      if (frac == 0) return;
      const int z = std::countl_zero(frac);
      m_ = frac << z;
      e_ = -1074 + 63 - z;
    } else if (exp == 0x7FF) {
      *this = Infinity(neg_);
    } else {
      m_ = (frac << 11) | (std::uint64_t{1} << 63);
      e_ = exp - 1023;
    }
  }
#if LDBL_MANT_DIG == 113
  // WebAssembly's and AArch64's quad: its 113 bits rounded once to 64.
  constexpr Real80(long double v) : Real80(FromQuadBits(__builtin_bit_cast(U128, v))) {}  // NOLINT
#elif LDBL_MANT_DIG == 64
  Real80(long double v) {  // NOLINT: the x87's own bits
    unsigned char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    std::uint64_t m;
    std::uint16_t se;
    std::memcpy(&m, bytes, 8);
    std::memcpy(&se, bytes + 8, 2);
    *this = FromBits(se, m);
  }
#else
  constexpr Real80(long double v) : Real80(static_cast<double>(v)) {}  // NOLINT
#endif

  // The x87's bit pattern: sign and 15-bit biased exponent, and the 64-bit significand.
  static constexpr Real80 FromBits(std::uint16_t signExp, std::uint64_t significand) {
    Real80 r;
    const int exp = signExp & 0x7FFF;
    r.neg_ = (signExp & 0x8000) != 0;
    if (exp == 0 || significand == 0) {  // zero (subnormals flushed)
      r.m_ = 0;
      return r;
    }
    if (exp == 0x7FFF) return Infinity(r.neg_);
    const int z = std::countl_zero(significand);  // an unnormal is normalised
    r.m_ = significand << z;
    r.e_ = exp - 16383 - z;
    if (r.e_ <= -16383) return Zero(r.neg_);
    return r;
  }
  constexpr std::uint16_t SignExp() const {
    const int exp = m_ == 0 ? 0 : e_ + 16383;
    return static_cast<std::uint16_t>((neg_ ? 0x8000 : 0) | exp);
  }
  constexpr std::uint64_t Significand() const { return m_; }

  // The IEEE quad's bit pattern (sign, 15-bit exponent, 112 bits after the leading one), rounded
  // once to the real's 64 bits; and the real as a quad, which is exact.
  static constexpr Real80 FromQuadBits(U128 bits) {
    const bool neg = (bits >> 127) != 0;
    const int exp = static_cast<int>((bits >> 112) & 0x7FFF);
    const U128 frac = bits & ((U128{1} << 112) - 1);
    if (exp == 0) return Zero(neg);  // the quad's subnormals are far below the real's normals
    if (exp == 0x7FFF) return Infinity(neg);
    // The significand with its leading bit at 127 of 128; the low 15 bits are zero.
    return Round(neg, exp - 16383, (frac | (U128{1} << 112)) << 15);
  }
  constexpr U128 ToQuadBits() const {
    const U128 sign = neg_ ? U128{1} << 127 : 0;
    if (m_ == 0) return sign;
    if (IsInf()) return sign | (U128{0x7FFF} << 112);
    const U128 frac = static_cast<U128>(m_ & ~(std::uint64_t{1} << 63)) << 49;
    return sign | (static_cast<U128>(e_ + 16383) << 112) | frac;
  }

  // ---- Arithmetic ----
  friend constexpr Real80 operator-(Real80 a) {
    a.neg_ = !a.neg_;
    return a;
  }
  friend constexpr Real80 operator+(Real80 a) { return a; }
  friend constexpr Real80 operator+(Real80 a, Real80 b) {
    if (a.m_ == 0) return b.m_ == 0 ? Zero(a.neg_ && b.neg_) : b;
    if (b.m_ == 0) return a;
    if (a.IsInf() || b.IsInf()) return a.IsInf() ? a : b;
    return a.neg_ == b.neg_ ? AddMagnitudes(a, b) : SubtractMagnitudes(a, b);
  }
  friend constexpr Real80 operator-(Real80 a, Real80 b) { return a + (-b); }
  friend constexpr Real80 operator*(Real80 a, Real80 b) {
    const bool neg = a.neg_ != b.neg_;
    if (a.m_ == 0 || b.m_ == 0) return Zero(neg);
    if (a.IsInf() || b.IsInf()) return Infinity(neg);
    const U128 p = static_cast<U128>(a.m_) * b.m_;  // its top bit is 126 or 127
    const int z = p >> 127 ? 0 : 1;
    return Round(neg, a.e_ + b.e_ + 1 - z, p << z);
  }
  friend constexpr Real80 operator/(Real80 a, Real80 b) {
    const bool neg = a.neg_ != b.neg_;
    if (b.m_ == 0 || a.IsInf()) return Infinity(neg);
    if (a.m_ == 0 || b.IsInf()) return Zero(neg);
    const U128 n = static_cast<U128>(a.m_) << 64;
    U128 q = n / b.m_;
    U128 r = n % b.m_;
    int e = a.e_ - b.e_;
    if (!(q >> 64)) {  // 64 quotient bits: one more is needed to round
      r <<= 1;
      q <<= 1;
      if (r >= b.m_) {
        q |= 1;
        r -= b.m_;
      }
      --e;
    }
    // q has 65 bits: 64 for the significand, one to round on, and r is what is left below.
    return Round(neg, e, (q << 63) | (r != 0 ? 1 : 0));
  }
  constexpr Real80& operator+=(Real80 b) { return *this = *this + b; }
  constexpr Real80& operator-=(Real80 b) { return *this = *this - b; }
  constexpr Real80& operator*=(Real80 b) { return *this = *this * b; }
  constexpr Real80& operator/=(Real80 b) { return *this = *this / b; }

  // ---- Comparisons (+0 equals -0) ----
  friend constexpr bool operator==(Real80 a, Real80 b) { return Compare(a, b) == 0; }
  friend constexpr bool operator!=(Real80 a, Real80 b) { return Compare(a, b) != 0; }
  friend constexpr bool operator<(Real80 a, Real80 b) { return Compare(a, b) < 0; }
  friend constexpr bool operator>(Real80 a, Real80 b) { return Compare(a, b) > 0; }
  friend constexpr bool operator<=(Real80 a, Real80 b) { return Compare(a, b) <= 0; }
  friend constexpr bool operator>=(Real80 a, Real80 b) { return Compare(a, b) >= 0; }

  // ---- Conversions out ----
  friend constexpr Real80 Abs(Real80 a) {
    a.neg_ = false;
    return a;
  }
  // To the nearest integer, exact halves to the even neighbour (the x87's frndint); the value
  // must fit a 64-bit integer.
  constexpr std::int64_t RoundToInteger() const {
    if (m_ == 0 || e_ < -1) return 0;
    std::uint64_t mag;
    if (e_ >= 63) {
      mag = e_ == 63 ? m_ : 0;  // beyond 64 bits: not the game's
    } else {
      const int shift = 63 - e_;  // 1 to 64
      const std::uint64_t whole = shift == 64 ? 0 : m_ >> shift;
      const std::uint64_t rest = shift == 64 ? m_ : m_ & ((std::uint64_t{1} << shift) - 1);
      const std::uint64_t half = std::uint64_t{1} << (shift - 1);
      mag = whole + ((rest > half || (rest == half && (whole & 1))) ? 1 : 0);
    }
    return neg_ ? -static_cast<std::int64_t>(mag) : static_cast<std::int64_t>(mag);
  }
  // To the nearest double, halves to even.
  constexpr explicit operator double() const {
    if (m_ == 0) return neg_ ? -0.0 : 0.0;
    std::uint64_t sig = m_ >> 11;
    const std::uint64_t rest = m_ & 0x7FF;
    int e = e_;
    if (rest > 0x400 || (rest == 0x400 && (sig & 1))) {
      if (++sig == (std::uint64_t{1} << 53)) {
        sig >>= 1;
        ++e;
      }
    }
    const std::uint64_t sign = neg_ ? std::uint64_t{1} << 63 : 0;
    if (e > 1023) return __builtin_bit_cast(double, sign | (std::uint64_t{0x7FF} << 52));
    if (e < -1022) return neg_ ? -0.0 : 0.0;  // the double's subnormals: not the game's
    return __builtin_bit_cast(double, sign | (static_cast<std::uint64_t>(e + 1023) << 52) |
                                          (sig & ((std::uint64_t{1} << 52) - 1)));
  }
  // To long double: exact where it has at least 64 bits.
#if LDBL_MANT_DIG == 113
  constexpr explicit operator long double() const {
    return __builtin_bit_cast(long double, ToQuadBits());
  }
#elif LDBL_MANT_DIG == 64
  explicit operator long double() const {
    long double v = 0;
    unsigned char bytes[sizeof v] = {};
    const std::uint16_t se = SignExp();
    std::memcpy(bytes, &m_, 8);
    std::memcpy(bytes + 8, &se, 2);
    std::memcpy(&v, bytes, sizeof v);
    return v;
  }
#else
  constexpr explicit operator long double() const { return static_cast<double>(*this); }
#endif
  template <std::integral T>
  constexpr explicit operator T() const {  // toward zero, as a cast of a real is
    if (m_ == 0 || e_ < 0) return 0;
    const std::uint64_t mag = e_ >= 63 ? m_ : m_ >> (63 - e_);
    return static_cast<T>(neg_ ? 0 - mag : mag);
  }

 private:
  static constexpr Real80 Zero(bool neg) {
    Real80 r;
    r.neg_ = neg;
    return r;
  }
  static constexpr Real80 Infinity(bool neg) {
    Real80 r;
    r.neg_ = neg;
    r.m_ = std::uint64_t{1} << 63;
    r.e_ = 16384;
    return r;
  }
  constexpr bool IsInf() const { return e_ == 16384; }

  // sig has its top bit at 127 and stands for sig * 2^(e - 127); below bit 64 it holds the bits
  // to round on (a lost remainder kept as a set lowest bit).
  static constexpr Real80 Round(bool neg, int e, U128 sig) {
    std::uint64_t hi = static_cast<std::uint64_t>(sig >> 64);
    const auto lo = static_cast<std::uint64_t>(sig);
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    if (lo > half || (lo == half && (hi & 1))) {
      if (++hi == 0) {
        hi = half;
        ++e;
      }
    }
    if (e > 16383) return Infinity(neg);
    if (e < -16382) return Zero(neg);
    Real80 r;
    r.neg_ = neg;
    r.m_ = hi;
    r.e_ = e;
    return r;
  }
  // b shifted right by d bits from a 128-bit field, the lost bits kept as the lowest bit.
  static constexpr U128 ShiftRightJam(U128 v, int d) {
    if (d == 0) return v;
    if (d >= 128) return v != 0 ? 1 : 0;
    return (v >> d) | ((v << (128 - d)) != 0 ? 1 : 0);
  }
  static constexpr Real80 AddMagnitudes(Real80 a, Real80 b) {
    if (a.e_ < b.e_) std::swap(a, b);
    const U128 x = static_cast<U128>(a.m_) << 63;  // top bit at 126: room for the carry
    const U128 y = ShiftRightJam(static_cast<U128>(b.m_) << 63, a.e_ - b.e_);
    const U128 s = x + y;
    const int z = s >> 127 ? 0 : 1;
    return Round(a.neg_, a.e_ + 1 - z, s << z);
  }
  static constexpr Real80 SubtractMagnitudes(Real80 a, Real80 b) {
    if (a.e_ < b.e_ || (a.e_ == b.e_ && a.m_ < b.m_)) std::swap(a, b);
    if (a.e_ == b.e_ && a.m_ == b.m_) return Zero(false);
    const U128 x = static_cast<U128>(a.m_) << 63;
    const U128 y = ShiftRightJam(static_cast<U128>(b.m_) << 63, a.e_ - b.e_);
    const U128 s = x - y;
    const auto hi = static_cast<std::uint64_t>(s >> 64);
    const int z =
        hi != 0 ? std::countl_zero(hi) : 64 + std::countl_zero(static_cast<std::uint64_t>(s));
    return Round(a.neg_, a.e_ + 1 - z, s << z);
  }
  // -1, 0 or 1 as a is below, equal to or above b.
  static constexpr int Compare(Real80 a, Real80 b) {
    if (a.m_ == 0 && b.m_ == 0) return 0;
    if (a.neg_ != b.neg_) return a.neg_ ? -1 : 1;
    int mag;
    if (a.m_ == 0 || b.m_ == 0) {
      mag = a.m_ == 0 ? -1 : 1;
    } else if (a.e_ != b.e_) {
      mag = a.e_ < b.e_ ? -1 : 1;
    } else {
      mag = a.m_ == b.m_ ? 0 : (a.m_ < b.m_ ? -1 : 1);
    }
    return a.neg_ ? -mag : mag;
  }

  std::uint64_t m_ = 0;  // the significand, its top bit set; 0 for zero
  std::int32_t e_ = 0;   // the value is m_ * 2^(e_ - 63)
  bool neg_ = false;
};

inline constexpr int RoundHalfEven(Real80 value) {
  return static_cast<int>(value.RoundToInteger());
}

// pi at the real's precision, as the native compiler has it for long double.
template <>
inline constexpr Real80 std::numbers::pi_v<Real80> = Real80::FromBits(0x4000, 0xC90FDAA22168C235);
