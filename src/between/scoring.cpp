// Placeholder until this piece is written.
#include "between/scoring.h"

void ScoreRound() {}
void AccumulateRound() {}
void RankPlayers() {}
void PayIncome() {}
void ApplyStartOrder() {}
