#pragma once
// The statistics screens after every round; scores the round first, applies the start order last.
void ShowRoundStatistics();
