#pragma once
// The main menu, the hub of the program, and the about box drawn over it.
#include "base/game_state.h"

// Draws the menu screen and lets the player choose; the choice is left in menuChoice (1 Start
// Game, 2 Options, 3 About, 4 Quit; Esc gives 4). Coming back from the about box (menuChoice 3)
// the menu is redrawn without a fade.
void RunMainMenu(Int& menuChoice);
// The recessed inner panel of the menu box and the about box.
void InsetPanel(int x1, int y1, int x2, int y2);
// Draws the about box over the current screen and waits for a key.
void ShowAbout();
