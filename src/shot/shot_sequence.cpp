// Placeholder until this piece is written.
#include "shot/shot_sequence.h"

void FireShot() {}
void NextPlayer() {}
void UseAmmunition() {}
void RemoveSlot(int) {}
void EvaluateDamage() {}
