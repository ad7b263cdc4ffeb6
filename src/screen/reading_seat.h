#pragma once
// Whose keys the game is reading: a seat (the player number 1 ... 8, which stays with the tank's
// colour whatever the start order) while a player aims, names a tank or shops,
// 0 (the host's machine) everywhere else. The screens that read for a player set it for as long
// as they run; a match across machines takes the keys of a read from the seat's machine alone.
using SeatSource = int (*)();

int ReadingSeat();
class ReadingSeatScope {
 public:
  explicit ReadingSeatScope(SeatSource source);
  ~ReadingSeatScope();
  ReadingSeatScope(const ReadingSeatScope&) = delete;
  ReadingSeatScope& operator=(const ReadingSeatScope&) = delete;

 private:
  SeatSource previous_;
};
