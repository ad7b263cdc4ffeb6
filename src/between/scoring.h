#pragma once
// Scoring a finished round: match totals, rankings, rank points and income; the start order.
void ScoreRound();  // AccumulateRound, RankPlayers, PayIncome, in this order
void AccumulateRound();
void RankPlayers();
void PayIncome();
void ApplyStartOrder();
