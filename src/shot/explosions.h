#pragma once
// Explosions, craters and the ground that falls after them.
void ProjectileImpact(int j, int q);  // a roller rolls first, then it explodes
void Explode(int j, int q);
void SettleLand();          // every marked column
void RecountColumn(int x);  // LandHeight[x] from the ground pixels of column x

// The rings of a blast alternate between two fire ramps, from the centre outwards.
extern const int ExplosionColors[21];
int ExplosionRingColor(int ring, int radius);  // the colour of ring 1 ... radius
