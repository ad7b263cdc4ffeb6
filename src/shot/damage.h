#pragma once
// Blast and fall damage, armour, parachutes and the end of a tank.
#include <cstdint>

std::int16_t BlastDamage(int t, int x, int y);  // -1 for a direct hit, else the blast damage
std::int16_t TankFall(int t, int blast);        // falls onto the ground, returns the fall damage
void ApplyDamage(int t, int blast, int fall, int headshots);
void TankDeath(int t);
void DrawParachute(int t, int colour);  // Colour::Light draws, Colour::Sky erases
