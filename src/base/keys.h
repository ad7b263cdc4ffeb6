#pragma once
// The keys the game reads, one character at a time into LastKey. An extended key arrives as
// ExtendedKey (0) followed by its scan code; most screens compare the scan code alone, so a typed
// capital H, P, K, M, G, O, I or Q acts as Up, Down, Left, Right, Home, End, PgUp or PgDn there.
#include <cstdint>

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
