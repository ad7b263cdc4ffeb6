#pragma once
// The keys the game reads, one character at a time into LastKey. An extended key arrives as
// ExtendedKey (0) followed by its scan code; most screens compare the scan code alone, so a typed
// capital H, P, K, M, G, O, I or Q acts as Up, Down, Left, Right, Home, End, PgUp or PgDn there.
#include <cstdint>
#include <string_view>

// Characters.
constexpr std::uint8_t ExtendedKey = 0;  // comes first; the scan code follows
constexpr std::uint8_t KeyBackspace = 8;
constexpr std::uint8_t KeyTab = 9;
constexpr std::uint8_t KeyEnter = 13;
constexpr std::uint8_t KeyEsc = 27;
constexpr std::uint8_t KeySpace = 32;

// Scan codes of the extended keys the game uses (the second character of the key).
constexpr std::uint8_t ScanUp = 'H', ScanDown = 'P', ScanLeft = 'K', ScanRight = 'M';
constexpr std::uint8_t ScanHome = 'G', ScanEnd = 'O', ScanPgUp = 'I', ScanPgDn = 'Q';

// The names of the keys in key scripts and recorded matches ("Up", "Enter", ...); every other key
// is written as the character it types.
struct NamedKey {
  std::string_view name;
  std::uint8_t code;  // the character, or the scan code of an extended key
  bool extended;
};
constexpr NamedKey NamedKeys[] = {
    {"Up", ScanUp, true},
    {"Down", ScanDown, true},
    {"Left", ScanLeft, true},
    {"Right", ScanRight, true},
    {"Home", ScanHome, true},
    {"End", ScanEnd, true},
    {"PgUp", ScanPgUp, true},
    {"PgDn", ScanPgDn, true},
    {"Enter", KeyEnter, false},
    {"Esc", KeyEsc, false},
    {"Tab", KeyTab, false},
    {"Space", KeySpace, false},
    {"Backspace", KeyBackspace, false},
};
