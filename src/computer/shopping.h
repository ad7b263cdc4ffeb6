#pragma once
// How a computer seat shops: a priority table of our own per level (armour, parachutes and a
// shield first; then weapons by damage for their price), bought by the shop's own purchase rules
// on a copy of the seat's record, never more than the balance pays, keeping some money back for
// later rounds except before the last one, and no more rounds of weapons than it will fire. Then
// the keys that buy it on the shop screen.
#include <vector>

#include "screen/keyboard.h"

// The rows of the for-sale list to buy, in the order they are bought (one row per purchase).
std::vector<int> ShoppingList(int player, int level, bool lastRound);

// The keys that move the for-sale list's cursor from one row to another (Up, Down, PgUp, PgDn,
// Home, End, the fewest of them).
std::vector<Keystroke> SaleCursorKeys(int from, int to);
