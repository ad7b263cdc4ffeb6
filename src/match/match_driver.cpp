// The match is built in its own step; until then "Start Game" returns to the menu at once.
#include "match/match_driver.h"

void RunMatch() {}
