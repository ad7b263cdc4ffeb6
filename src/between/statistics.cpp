// Placeholder until this piece is written.
#include "between/statistics.h"

void ShowRoundStatistics() {}
