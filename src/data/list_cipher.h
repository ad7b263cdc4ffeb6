#pragma once
// The rolling key that scrambles the list files "wep.etx", "type.etx" and "item.etx". Every byte
// of a file, line ends included, is stored as (character + key) mod 256; the key starts at
// KeyStart for the first byte of a file and moves on by KeyStep after every byte, except that
// after the byte read with KeyTop it starts again at KeyStart. The loader and the list tool both
// take their values from here, so the files they write and read always agree.
#include <cstdint>
#include <string>
#include <string_view>

constexpr std::uint8_t KeyStart = 23;
constexpr std::uint8_t KeyStep = 7;
constexpr std::uint8_t KeyTop = 23 + 7 * 31;  // 240: a cycle of 32 keys

static_assert((KeyTop - KeyStart) % KeyStep == 0, "the key must meet its top value");
static_assert(KeyTop >= KeyStart && KeyTop <= 255, "the key stays a byte");

// The key for the byte after the one read with key.
constexpr std::uint8_t NextKey(std::uint8_t key) {
  return key == KeyTop ? KeyStart : static_cast<std::uint8_t>(key + KeyStep);
}

constexpr char DecodeListByte(unsigned char stored, std::uint8_t key) {
  return static_cast<char>(static_cast<std::uint8_t>(stored - key));
}

constexpr char EncodeListByte(unsigned char plain, std::uint8_t key) {
  return static_cast<char>(static_cast<std::uint8_t>(plain + key));
}

// A whole plain text scrambled into the bytes of an .etx file.
inline std::string EncodeListText(std::string_view text) {
  std::string out(text.size(), '\0');
  std::uint8_t key = KeyStart;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out[i] = EncodeListByte(static_cast<unsigned char>(text[i]), key);
    key = NextKey(key);
  }
  return out;
}

// The bytes of an .etx file unscrambled, every byte kept (the CR LF line ends too).
inline std::string DecodeListBytes(std::string_view bytes) {
  std::string out(bytes.size(), '\0');
  std::uint8_t key = KeyStart;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out[i] = DecodeListByte(static_cast<unsigned char>(bytes[i]), key);
    key = NextKey(key);
  }
  return out;
}
