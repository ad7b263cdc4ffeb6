#pragma once
// The shop between rounds.
void RunShop();  // returns after a player answered "y" to the finish question, faded out
