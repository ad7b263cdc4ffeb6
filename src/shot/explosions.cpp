// Placeholder until this piece is written.
#include "shot/explosions.h"

void ProjectileImpact(int, int) {}
void Explode(int, int) {}
void SettleLand() {}
void RecountColumn(int) {}
