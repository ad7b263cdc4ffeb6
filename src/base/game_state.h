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

// Weapon classes (the class field of the weapon list; the list writes them as words).
enum WeaponClass : Byte {
  ClassMissile = 0,    // "missile": one shell; bounces off the edges, bursts or burrows by exponimp
  ClassRoller = 1,     // "roller": lands, then rolls downhill along the ground before it bursts
  ClassLeap = 2,       // "leap": bursts where it lands and springs up again, leaps times
  ClassNitro = 3,      // "nitro": bursts at the walls; a big charge fired hard bursts at the muzzle
  ClassMultishot = 4,  // "multishot": shots shells leave the barrel at once
  ClassPiercing = 5,   // "piercing": its blast goes past the armour
  ClassGuiding = 6,    // "guiding": steered in flight while its fuel lasts (the guided class)
};

// Item classes (the class field of the item list).
enum ItemClass : Byte {
  ItemClassArmour = 0,     // "armour"
  ItemClassShield = 1,     // "shield"
  ItemClassParachute = 2,  // "parachute"
  ItemClassRepair = 3,     // "repair"
};

// The items by their place in ItemTable: the shop goes by these numbers, and the item list
// names them in this order. A player's ArmourItem is one of the armours, or NoArmourItem.
constexpr int NoArmourItem = 0;
constexpr int FirstArmourItem = 1;  // items 1 ... 4 are the armours, a higher number the better
constexpr int LastArmourItem = 4;
constexpr int ShieldItem = 5;     // the magnetic shield; it needs armour to cling to
constexpr int ParachuteItem = 6;  // up to nine carried
constexpr int RepairKitItem = 7;  // mends the worn armour; the shop prices it at a third of it

// The weapon types of TypeTable (the shop's description panel): a weapon's type is its class
// + FirstWeaponType, an item's its class + FirstItemType, except for these special weapons (a
// later one winning): a missile that splits, a leap that splits, a heavy missile (dam 60 or
// more, one shot), a nitro that splits.
constexpr int FirstWeaponType = 1;  // types 1 ... 7 by weapon class
constexpr int FirstItemType = 8;    // types 8 ... 11 by item class
constexpr int TypeSplittingMissile = 12;
constexpr int TypeSplittingLeap = 13;
constexpr int TypeHeavyMissile = 14;
constexpr int TypeSplittingNitro = 15;

constexpr int MaxTypes = 15;
constexpr int MaxItems = 7;
constexpr int MaxColumns = 1280;  // columns of the widest mode

// A weapon's qua is how many shots one purchase adds to its inventory slot; a slot's Count stays
// below SlotLimit (99 is the most a slot holds). A Count of UnlimitedCount never runs out (the
// first weapon) and is shown as "99".
constexpr int SlotLimit = 100;
constexpr Int UnlimitedCount = -1;

// ---- Coded values of the settings ----
// The settings below stay plain integers (brunok.cfg and the state dump write them as numbers);
// compare them against these names.

// Resolution: the graphics mode number passed to the driver (5 is not used; the command line's
// -m1 ... -m4 choose 2, 3, 4, 6). Any other value is passed on unchanged.
enum ResolutionCode : Int {
  Mode640x480 = 2,
  Mode800x600 = 3,
  Mode1024x768 = 4,
  Mode1280x1024 = 6,
};

// StartOrder: who moves first from round 2 on, applied after each round's statistics.
enum StartOrderCode : Int {
  OrderLosersFirst = 1,     // "Losers first": the round's last place moves first
  OrderWinnersFirst = 2,    // "Winners first"
  OrderRandom = 3,          // "Random": the records are shuffled
  OrderByPlayerNumber = 4,  // "By Playernumber": the records stay where they are
};
// FStartOrder (a flag) is the first round's order: set is "Random", clear "By Playernumber".

// Economy: the money paid out per round, the base amount times 1/2, 1, 2 or 4.
enum EconomyCode : Int {
  EconomyPoor = 1,    // "Poor"
  EconomyNormal = 2,  // "Normal"
  EconomyRich = 3,    // "Rich"
  EconomyWealth = 4,  // "Wealth"
};

// WinCondit: what points are given for ("Points given for" in the game setup). The round and
// the match are ranked by it.
enum PointCriterion : Int {
  PointsSurvival = 1,        // "Survival": the later a tank dies the better; the match by points
  PointsMostHits = 2,        // "Most Hits": the fraction of shots that hit
  PointsMostFrags = 3,       // "Most Frags"
  PointsMostDamage = 4,      // "Most Damage"
  PointsBestDamPerShot = 5,  // "Best Dam/Shot"
  PointsMostHeadshots = 6,   // "Most Headshots"
};

// The palette indices with a fixed role on the game screens (the game palette; the 6x6x6 colour
// cube on 0 ... 215, index 36r + 6g + b). Drawing a tank, cannon or marker in colour 0 erases it
// (draws in Sky).
namespace Colour {
constexpr int Black = 0;            // box interiors
constexpr int Erase = 0;            // given to the tank, cannon and marker drawing: erase, in Sky
constexpr int Sky = 1;              // the sky, and what erasing draws
constexpr int DarkBlue = 2;         // header bars
constexpr int Blue = 5;             // player 1
constexpr int Cyan = 28;            // player 5; the status bars' outer frame
constexpr int Green = 30;           // player 2; "Unknown" in the shop
constexpr int Label = 43;           // grey: labels, trails, text shadows, frames
constexpr int LandEdge = 48;        // the land's second green (LandEdgeColor)
constexpr int Selection = 72;       // dark red: the selected row
constexpr int Dark = 86;            // grey: the dark bevel edge, unaffordable entries
constexpr int Land = 90;            // the land's green (LandColor)
constexpr int PlainFill = 129;      // grey: plain fill where a texture picture is missing; player 8
constexpr int Caption = 172;        // light grey: captions
constexpr int Red = 180;            // player 3
constexpr int Magenta = 185;        // player 6
constexpr int Yellow = 210;         // player 4
constexpr int Projectile = Yellow;  // the shells in flight
constexpr int White = 215;          // player 7
constexpr int Light = White;        // light texts, the light bevel edge, the cannon
constexpr int Cannon = Light;       // the barrel as the tank drawing takes it

// The dark colours a name can be written in (tank and shade colours): their shadow is not the
// usual Dark, which would not show under them.
constexpr bool IsDarkColour(int c) {
  return c == Blue || c == 14 || c == 18 || c == Cyan || c == 84 || c == Dark || c == 108;
}
}  // namespace Colour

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
extern Int Resolution;  // a ResolutionCode
extern Int CommentDelay;
extern Int StartOrder;  // a StartOrderCode
extern Flag FStartOrder;
extern Int Economy;    // an EconomyCode
extern Int WinCondit;  // a PointCriterion
extern Flag PBut;      // 0 when the "Pass turn" option is "On" (P passes the turn), 1 when "Off"
extern Flag Fading;

// ---- Records ----
struct InventorySlot {
  Int Count;   // shots left; UnlimitedCount (-1) never runs out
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
  Byte ArmourItem;  // the armour worn (FirstArmourItem ... LastArmourItem), or NoArmourItem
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
  Byte qua;  // shots one purchase adds (see SlotLimit)
  Int shots;
  Int leaps;
  Byte class_;    // "class" in the list file
  Flag exponimp;  // set: bursts on the first ground pixel; clear: burrows, slowing by 0.7 a
                  // step inside the ground, and bursts once both speeds are below 0.08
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
  Byte class_;  // "class" in the list file: an ItemClass
};

extern PlayerRecord PlayerTable[MaxPlayers + 1];
extern WeaponRecord WeaponTable[MaxWeapons + 1];
extern TypeRecord TypeTable[MaxTypes + 1];
extern ItemRecord ItemTable[MaxItems + 1];

// ---- Per-match and per-round globals ----
extern Int CurrentPlayer;
extern Int CurrentWeapon;
extern Int Wind;
constexpr int MaxWind = 20;  // the wind stays within -MaxWind ... MaxWind
extern Int CurrentRound;
extern Byte TanksAlive;
extern Flag MatchOver;
extern Byte LastKey;
extern float Version;
constexpr float GameVersion = 1.0f;       // what Version is at start-up; a recording names it
extern Int LandHeight[MaxColumns];        // x counted from 0
extern Flag SettleFlags[MaxColumns + 1];  // columns 2 ... 1280 are used
extern Int LandColor;
extern Int LandEdgeColor;
extern Int FadePalette[256][3];

// ---- Program shell ----
// MenuChoice: the main menu's entry, counted from the top.
enum MenuEntry : Int {
  MenuStartGame = 1,  // "Start Game"
  MenuOptions = 2,    // "Options"
  MenuAbout = 3,      // "About"
  MenuQuit = 4,       // "Quit"
};
extern Int MenuChoice;  // a MenuEntry
extern Int GraphDriver;

// Keeps CurrentWeapon in step with the current player's selected slot.
void UpdateCurrentWeapon();

// Puts every value of the state back to zero (the state at program start); for tests.
void ResetGameState();
