// Placeholder until this piece is written.
#include "match/winner_screen.h"

void ShowWinnerScreen() {}
