#pragma once
// Scoring a finished round: match totals, rankings, rank points and income; the start order.
#include "base/game_state.h"

void ScoreRound();  // AccumulateRound, RankPlayers, PayIncome, in this order
void AccumulateRound();
void RankPlayers();
void PayIncome();
void ApplyStartOrder();

// The rankings of the last scored round, rows 1 ... Players, row 1 the best. The record numbers
// are those from before ApplyStartOrder moved the records.
extern Int RoundOrder[MaxPlayers + 1];   // record number of the player in each row of the round
extern Int RoundRankNo[MaxPlayers + 1];  // rank number shown in each row of the round table
extern Int MatchOrder[MaxPlayers + 1];   // record number of the player in each row of the match
extern Int MatchRankNo[MaxPlayers + 1];  // rank number shown in each row of the match table

// The criterion values of a player by WinCondit, from its RoundStats and its MatchStats.
Real RoundKey(int player);
Real MatchKey(int player);

// The money for a finishing place 1 ... 8, and the pay scale of an Economy setting (times 1/2).
Long PlaceBonus(int place);
Long EconomyFactor(int economy);
