// Placeholder until this piece is written.
#include "shot/damage.h"

std::int16_t BlastDamage(int, int, int) { return 0; }
std::int16_t TankFall(int, int) { return 0; }
void ApplyDamage(int, int, int, int) {}
void TankDeath(int) {}
void DrawParachute(int, int) {}
