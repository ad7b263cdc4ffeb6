#pragma once
// The checksum written after every shot: FNV-1a (64 bits) over a fixed little-endian layout of
// the battlefield and the tanks:
//   Wind (int16); the column count GetMaxX() + 1 (int16) and LandHeight of every column (int16);
//   the player count (int16, at most 8) and, for players 1 ... Players, X, Y, Armour, MaxPower
//   (int16 each) and MatchStats.Money (int32).
#include <cstdint>

std::uint64_t BattlefieldChecksum();

// FNV-1a 64 over bytes, for the layout above.
class Fnv1a64 {
 public:
  void Byte(std::uint8_t b) {
    hash_ ^= b;
    hash_ *= 0x100000001b3ull;
  }
  void Int16(std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    Byte(static_cast<std::uint8_t>(u & 0xFF));
    Byte(static_cast<std::uint8_t>(u >> 8));
  }
  void Int32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF));
  }
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};
