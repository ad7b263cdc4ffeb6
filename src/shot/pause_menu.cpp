// Placeholder until this piece is written.
#include "shot/pause_menu.h"

void PauseMenu() {}
void MassKill() {}
void ShowControls() {}
void DrawMenuEntries(int) {}
void DrawControlsLines(int) {}
