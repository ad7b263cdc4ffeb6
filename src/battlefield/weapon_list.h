#pragma once
// The round banner and the weapon list pop-ups of the battlefield.
#include <string>
#include <string_view>
#include <vector>

void ShowRoundBanner();  // waits for one key (consumed) and puts the screen back
void ShowWeaponList();   // until Esc, Enter, Tab or Space

// A description as the weapon list shows it: lines of at most 35 characters, each broken after
// a space (a longer run without one is cut after 35 characters); at most 10 lines.
std::vector<std::string> SplitDescription(std::string_view text);
