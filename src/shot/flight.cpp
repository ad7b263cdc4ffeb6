// Placeholder until this piece is written.
#include "shot/flight.h"

bool MoveProjectile(int, int) { return false; }
void SteerProjectile(int, int) {}
void SplitProjectile(int) {}
void DeflectByMagShield(int, int, int) {}
bool GroundContact(int, int) { return false; }
void RollProjectile(int, int) {}
