#pragma once
// The options screen: thirteen settings in three sections; Enter applies and saves them all,
// Esc leaves everything as it was.
#include "base/game_state.h"
#include "base/text.h"

constexpr int OptionRows = 13;

struct OptionRow {
  Text<20> Label;
  Int Value;
  Int Min;
  Int Max;
  Text<20> ValueText[21];  // texts for Min ... Max
};

extern OptionRow OptionTable[OptionRows + 1];  // rows 1 ... 13

void RunOptions();

// The row logic, apart from the drawing.
void BuildOptionTable();       // from the settings, each value clamped into its row's range
bool SecondRowFollowsFirst();  // row 1 is "Random" or "By Playernumber"
void FollowFirstRow();         // row 2 takes row 1's value - 3 while it follows it
int MoveSelection(int row, bool up);
void StepValue(int row, bool right);
void ApplyOptions();  // the settings from the rows, the video mode, then the file
