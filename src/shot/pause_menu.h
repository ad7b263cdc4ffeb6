#pragma once
// The pause menu on Esc during a match, and the controls help.
void PauseMenu();
void MassKill();
void ShowControls();
void DrawMenuEntries(int selected);
void DrawControlsLines(int first);
