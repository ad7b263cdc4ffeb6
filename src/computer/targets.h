#pragma once
// Whom a computer seat shoots at. The three lower levels keep one rule each, given by the seat's
// player number; the top level judges who threatens it. Both read the battlefield as the game
// holds it: the tanks' places, strength and armour, the points, who hit it last.
#include "computer/seat_memory.h"

enum class TargetRule { Nearest, Strongest, Leader, HitMeLast };
TargetRule TargetRuleOf(int playerNumber);

// The record the seat aims at by its rule; 0 when nobody else is alive.
int ChooseTarget(int shooter, TargetRule rule, const SeatMemory& memory);

// The one most likely to shoot at it next: whoever hit it last, in the last round its rival for
// the match, then a tank that has it as its nearest neighbour, the strongest first, and a tank
// too weak to reach it last. 0 when nobody else is alive.
int ThreatTarget(int shooter, const SeatMemory& memory);

// The record of a player number this round, 0 for none.
int RecordOfPlayerNumber(int number);

bool AliveRecord(int record);
// Strength and armour: what a hit has to take away.
double StrengthOf(int record);
