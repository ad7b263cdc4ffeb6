// Seats: person or computer, the Tab cycle, the computers' own names and the keyboard's moment.
#include "base/seats.h"

#include <array>

SeatKind SeatTable[MaxPlayers + 1];
bool SeatsShown = false;
KeyMoment CurrentKeyMoment = KeyMoment::None;
long TurnSerial = 0;

namespace {

// Null while the scope in force names no seat; ReadingSeat then goes by the moment alone.
SeatSource currentSeat = nullptr;  // the seat the current moment's scope names

constexpr std::array<std::string_view, SeatKinds> Labels = {
    "Human", "Computer: Novice", "Computer: Gunner", "Computer: Marksman",
    "Computer: Sharpshooter"};

// Names of our own, every one a valid typed name (letters, blanks, at most 18 characters).
constexpr std::array<std::string_view, 16> Names = {
    "Marla Quint",  "Osric Vell",  "Tamsin Hode",  "Berengar",    "Ilse Karrow", "Dovo Pratt",
    "Wenna Stroud", "Fennick",     "Agathe Lumb",  "Corvin Ashe", "Pell Maddox", "Rhoswen",
    "Ulric Tamber", "Yselde Morn", "Gaspard Finn", "Nessa Brill"};

}  // namespace

void ResetSeats() {
  for (SeatKind& s : SeatTable) s = SeatKind::Human;
  SeatsShown = false;
  CurrentKeyMoment = KeyMoment::None;
  currentSeat = nullptr;
  TurnSerial = 0;
}

// The initialisers save the outer moment and seat before the body overwrites them, so scopes can
// nest. A scope given no seat clears the outer one's until it ends.
KeyMomentScope::KeyMomentScope(KeyMoment moment, SeatSource seat)
    : before_(CurrentKeyMoment), seatBefore_(currentSeat) {
  CurrentKeyMoment = moment;
  currentSeat = seat;
}

KeyMomentScope::~KeyMomentScope() {
  CurrentKeyMoment = before_;
  currentSeat = seatBefore_;
}

int ReadingSeat() {
  // The scope's function wins over the moment and is called afresh at each read, so its answer may
  // change while the scope lives.
  if (currentSeat) return currentSeat();
  switch (CurrentKeyMoment) {
    case KeyMoment::Turn:
    case KeyMoment::Shot:
    case KeyMoment::Banner:
    case KeyMoment::Statistics:
    case KeyMoment::Pause: return PlayerNumberOfRecord(CurrentPlayer);
    case KeyMoment::Shop:
    case KeyMoment::Naming:
    case KeyMoment::None:
    case KeyMoment::Winner: return 0;
  }
  return 0;
}

std::string_view SeatLabel(SeatKind kind) { return Labels[static_cast<std::size_t>(kind)]; }

SeatKind NextSeatKind(SeatKind kind) {
  // The modulo wraps the last level: Sharpshooter is 4, and (4 + 1) % 5 = 0 is Human.
  return static_cast<SeatKind>((static_cast<int>(kind) + 1) % SeatKinds);
}

int PlayerNumberOfRecord(int record) {
  // Keeps the table index in range; 0 also stands for the host's machine in ReadingSeat.
  if (record < 1 || record > MaxPlayers) return 0;
  const Int colour = PlayerTable[record].Color;
  for (int n = 1; n <= MaxPlayers; ++n) {
    if (TankColors[n] == colour) return n;
  }
  return 0;
}

SeatKind SeatOfRecord(int record) {
  if (record < 1 || record > MaxPlayers) return SeatKind::Human;
  const Int colour = PlayerTable[record].Color;
  for (int n = 1; n <= MaxPlayers; ++n) {
    if (TankColors[n] == colour) return SeatTable[n];
  }
  return SeatKind::Human;
}

bool OnlyComputersPlay() {
  // Players may exceed the table when read from a file, so the count is capped at MaxPlayers.
  const int players = Players < MaxPlayers ? Players : MaxPlayers;
  // Without this an empty match would pass the loop and count as all computers.
  if (players < 1) return false;
  for (int i = 1; i <= players; ++i) {
    if (!ComputerRecord(i)) return false;
  }
  return true;
}

// With Marla Quint and Osric Vell taken by players 1 and 2, player 3 gets Tamsin Hode. At most
// eight earlier names are compared with sixteen, so one is left over.
std::string_view ComputerName(int player) {
  for (std::string_view name : Names) {
    bool taken = false;
    for (int i = 1; i < player && i <= MaxPlayers; ++i) {
      if (PlayerTable[i].Name == name) taken = true;
    }
    if (!taken) return name;
  }
  return Names[0];
}
