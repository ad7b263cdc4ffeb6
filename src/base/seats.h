#pragma once
// Who plays each seat: a person, or the computer at one of four levels. The choice is made on the
// name entry (Tab) and kept for the rest of the run, for the next match too; it is never written
// into brunok.cfg. Seats are numbered by the setup's player number; a player record finds its
// seat by its tank colour, which belongs to the player number and travels with the record when
// the start order rearranges the table.
#include <string_view>

#include "base/game_state.h"

// The tank colours that belong to each player number, 1 ... 8.
constexpr Int TankColors[MaxPlayers + 1] = {0,
                                            Colour::Blue,
                                            Colour::Green,
                                            Colour::Red,
                                            Colour::Yellow,
                                            Colour::Cyan,
                                            Colour::Magenta,
                                            Colour::White,
                                            Colour::PlainFill};
constexpr Int TankShadeColors[MaxPlayers + 1] = {0, 2, 12, 108, 84, 14, 81, 129, 86};

enum class SeatKind { Human = 0, Novice = 1, Gunner = 2, Marksman = 3, Sharpshooter = 4 };
constexpr int SeatKinds = 5;
constexpr int TopLevel = 4;

extern SeatKind SeatTable[MaxPlayers + 1];  // by player number 1 ... 8; Human at program start
// Set once Tab has been pressed on the name entry in this run: the name box then has room for
// the seat's kind. Until then every screen is as the game at one keyboard draws it.
extern bool SeatsShown;

// Puts every seat back to Human and hides the kinds again (the state at program start).
void ResetSeats();

// "Human", "Computer: Novice", ... as the name box shows them.
std::string_view SeatLabel(SeatKind kind);
// The next kind in the Tab cycle, from the last level back to Human.
SeatKind NextSeatKind(SeatKind kind);

// The player number (1 ... 8) of the player record, by its colour; 0 for a colour of no seat.
int PlayerNumberOfRecord(int record);
// The seat of the player record (1 ... Players), by its colour; Human for a colour of no seat.
SeatKind SeatOfRecord(int record);
inline bool ComputerRecord(int record) { return SeatOfRecord(record) != SeatKind::Human; }
inline int LevelOfRecord(int record) { return static_cast<int>(SeatOfRecord(record)); }
// True when no seat of the match is a person's: the computers then also go through the round
// banner, the statistics and the shop's end by themselves (the attract mode).
bool OnlyComputersPlay();

// A name of our own for a computer seat whose name was left empty: the first of the list that
// no player before it in the name entry took.
std::string_view ComputerName(int player);

// What the game waits for when it reads the keyboard, and so whose read it is: a computer seat
// types only where its turn, or a screen it may go through, waits for keys; a match across
// machines takes the read's keys from the machine of ReadingSeat() alone.
enum class KeyMoment {
  None,        // anything else: the menus, the setup: the host's machine
  Turn,        // the match's main loop and the blinking marker: the current player's keys
  Shot,        // the current player's shot is in the air, exploding or settling
  Banner,      // the round banner (the current player's)
  Statistics,  // the round's statistics (the current player's)
  Shop,        // the shop: its scope names the buyer
  Naming,      // the name entry: its scope names the player
  Pause,       // the pause menu: the current player's, and never a computer's
  Winner,      // the winner screen: the host's machine leaves it
};
extern KeyMoment CurrentKeyMoment;
// Whose keys the game is reading: a seat (the player number 1 ... 8, which stays with the tank's
// colour whatever the start order) while a player aims, names a tank or shops, 0 (the host's
// machine) everywhere else. The moment says it, or, where the moment alone cannot (the shop's
// buyer, the name entry's player), the seat its scope was given.
int ReadingSeat();
using SeatSource = int (*)();
// Advanced by the match driver whenever a turn ends (a shot, a pass) and when a round or a match
// begins, so that a computer seat knows a new turn from the one it just typed.
extern long TurnSerial;

// Sets the moment, and the seat it reads for when given, for as long as it lives and puts the
// ones before back.
class KeyMomentScope {
 public:
  explicit KeyMomentScope(KeyMoment moment, SeatSource seat = nullptr);
  ~KeyMomentScope();
  KeyMomentScope(const KeyMomentScope&) = delete;
  KeyMomentScope& operator=(const KeyMomentScope&) = delete;

 private:
  KeyMoment before_;
  SeatSource seatBefore_;
};
