#pragma once
// The pause menu on Esc during a match, and the controls help.
#include <string_view>

void PauseMenu();
void MassKill();
void ShowControls();
void DrawMenuEntries(int selected);
void DrawControlsLines(int first);

// Line i (1 ... 16) of the controls help; the pass-turn line says when the key is disabled.
std::string_view ControlsLine(int i);
