#pragma once
// What the battlefield lays over its picture (screen/overlay.h), never into it. With F2 on: over
// every tank still in the round its name and strength (and armour), in the tank's colour with a
// dark outline; the wind as a signed number over its gauge; the round as "Round 2/5". Whether
// F2 is on or not: while a computer has the keys on its turn, a line under the top bar says so.
#include <string>
#include <vector>

#include "screen/framebuffer.h"

// Makes the battlefield the overlay's painter (the program does this once).
void InstallFieldOverlay();
// The match driver: the battlefield is on the screen (from a round's first picture to its
// statistics). Nothing is laid over any other screen.
void SetFieldShown(bool shown);
bool FieldShown();

// One tank's label, where it goes and what it says.
struct TankLabel {
  int record = 0;
  std::string name;      // the name, or its short form where labels would overlap
  std::string strength;  // "772", or "772+40" with armour left
  PixelRect area;        // both lines and their outline
};
// The labels of every tank still in the round, placed so that none covers another or a tank
// where it can be helped: names are shortened first, then a label is lifted above the others.
std::vector<TankLabel> TankLabels();

std::string StrengthText(int record);  // "772", "772+40"
std::string WindText(int wind);        // "+12", "-5", "0"
std::string RoundText();               // "Round 2/5"
// "Computer: Gunner is aiming" while the current player is a computer's and its turn waits for
// its keys; empty otherwise.
std::string ComputerTurnText();
