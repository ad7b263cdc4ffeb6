#pragma once
// The one global game state. Everything here starts zeroed, lives for the whole run and is read
// and written in place by every screen. Tables are indexed from 1; element 0 is never used.
#include <cstdint>
#include <limits>

#include "base/real.h"
#include "base/text.h"

using Int = std::int16_t;   // the game's integer
using Long = std::int32_t;  // "long"
using Byte = std::uint8_t;
using Flag = std::uint8_t;  // 0 false, anything else true; always tested against zero
// The game's real (base/real.h): the x87's 80-bit extended real in every build.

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
