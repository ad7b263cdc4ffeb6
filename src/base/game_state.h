#pragma once
// The one global game state. Everything here starts zeroed, lives for the whole run and is read
// and written in place by every screen. Tables are indexed from 1; element 0 is never used.
#include <cstdint>
#include <limits>

#include "base/text.h"

using Int = std::int16_t;   // the game's integer
using Long = std::int32_t;  // "long"
using Byte = std::uint8_t;
using Flag = std::uint8_t;  // 0 false, anything else true; always tested against zero
// The game's real: positions, speeds and angles have the 64-bit mantissa of the x87 extended
// format, which is what long double is on x86-64 (and on i386) with gcc and clang. A shot's
// pixels follow the rounding of that precision: a level shot is exactly 70.5 rows down at
// step 375, and which row it is drawn on is decided by the last bits.
using Real = long double;
// A build whose long double is not the 80-bit extended format (64-bit double on ARM and MSVC,
// 128-bit quad on AArch64 Linux) needs a real of its own with the same 64-bit mantissa, the same
// rounding, sine and cosine.
// The browser build (BRUNOK_ANY_LONG_DOUBLE) still has WebAssembly's long double, a 128-bit
// software quad: its shots can land a pixel apart from the native build's until it has that real.
#ifndef BRUNOK_ANY_LONG_DOUBLE
static_assert(std::numeric_limits<Real>::digits == 64 && std::numeric_limits<Real>::radix == 2,
              "Real must be the 80-bit extended real (a 64-bit mantissa)");
#endif

constexpr int MaxPlayers = 8;
constexpr int MaxWeapons = 42;

// Weapon classes (the class field of the weapon list).
enum WeaponClass : Byte {
  ClassMissile = 0,
  ClassRoller = 1,
  ClassLeap = 2,
  ClassNitro = 3,
  ClassMultishot = 4,
  ClassPiercing = 5,
  ClassGuiding = 6,
};

constexpr int MaxTypes = 15;
constexpr int MaxItems = 7;
constexpr int MaxColumns = 1280;  // columns of the widest mode

// ---- Settings (named after their keys in brunok.cfg) ----
extern Flag NoWind;
extern Flag FastShot;
extern Flag Tracers;
extern Flag TraceColAsTank;
extern Flag SoundOn;
extern Int Players;
extern Int Rounds;
extern Int LandComplex;
extern Int LandSmooth;
extern Int Resolution;
extern Int CommentDelay;
extern Int StartOrder;
extern Flag FStartOrder;
extern Int Economy;
extern Int WinCondit;
extern Flag PBut;
extern Flag Fading;

// ---- Records ----
struct InventorySlot {
  Int Count;   // shots left; -1 is unlimited
  Int Weapon;  // index into WeaponTable
};

struct StatsRecord {
  Int Shots;
  Int Headshots;
  Int Misses;
  Long DamageGiven;
  Int Frags;
  Byte Place;
  Int RankPoints;
  Long Money;
};

struct PlayerRecord {
  Text<18> Name;
  Int Power;
  Int MaxPower;
  Int Armour;
  Byte Parachutes;
  Flag MagShield;
  Real Angle;
  Int X;
  Int Y;
  Int Color;
  Int ShadeColor;
  InventorySlot Inventory[MaxWeapons + 1];
  Byte ArmourItem;
  Int SelectedSlot;
  Int SlotCount;
  StatsRecord RoundStats;
  StatsRecord MatchStats;
};

struct WeaponRecord {
  Int cost;
  Text<20> name;
  Text<40> lname;
  Text<255> info1;
  Int height;
  Int diameter;
  Int weight;
  Text<16> img;
  Int dam;
  Byte qua;
  Int shots;
  Int leaps;
  Byte class_;  // "class" in the list file
  Flag exponimp;
};

struct TypeRecord {
  Text<30> Title;
  Text<255> Description;
};

struct ItemRecord {
  Int cost;
  Text<20> name;
  Text<32> lname;
  Text<255> info1;
  Int arm;
  Text<16> img;
  Byte class_;  // "class" in the list file
};

extern PlayerRecord PlayerTable[MaxPlayers + 1];
extern WeaponRecord WeaponTable[MaxWeapons + 1];
extern TypeRecord TypeTable[MaxTypes + 1];
extern ItemRecord ItemTable[MaxItems + 1];

// ---- Per-match and per-round globals ----
extern Int CurrentPlayer;
extern Int CurrentWeapon;
extern Int Wind;
extern Int CurrentRound;
extern Byte TanksAlive;
extern Flag MatchOver;
extern Byte LastKey;
extern float Version;
extern Int LandHeight[MaxColumns];        // x counted from 0
extern Flag SettleFlags[MaxColumns + 1];  // columns 2 ... 1280 are used
extern Int LandColor;
extern Int LandEdgeColor;
extern Int FadePalette[256][3];

// ---- Program shell ----
extern Int MenuChoice;  // 1 Start Game, 2 Options, 3 About, 4 Quit
extern Int GraphDriver;

// Keeps CurrentWeapon in step with the current player's selected slot.
void UpdateCurrentWeapon();

// Puts every value of the state back to zero (the state at program start); for tests.
void ResetGameState();
