#pragma once
// The statistics screens after every round; scores the round first, applies the start order last.
#include <string>

#include "base/game_state.h"

void ShowRoundStatistics();

// Pieces of the tables, shared with the tests.
// Page 1 row: rank points, money ("$", padded to 9), shots, hit and miss percentages, frags.
std::string StatisticsRowText(const StatsRecord& stats);
// Page 2 "Dam/shot" column: "   0.00" for a player who never fired.
std::string DamagePerShotText(Long damage, Int shots);
// The damage bar of a row: 126 pixels for the greatest damage, 0 when nobody did damage.
int DamageBarLength(Long damage, Long greatest);
// The share shown beside a bar of length k: in percent of the total, worked out from the bar.
int SharePercent(int k, Long greatest, Long total);
