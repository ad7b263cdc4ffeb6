// Placeholder until this piece is written.
#include "match/round_setup.h"

void PlaceTanks() {}
void ResetMatchState() {}
void StartNextRound() {}
