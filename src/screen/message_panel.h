#pragma once
// A few lines on a panel of the game's own look in the middle of the screen, for what a person
// in a window must read before the program goes on (a replay's verdict, a lobby's refusal).
#include <string>
#include <string_view>
#include <vector>

// The text broken at blanks into lines of at most `columns` characters (a longer word is cut).
std::vector<std::string> WrapText(std::string_view text, std::size_t columns);
// Draws the text on a panel; the picture under it is not kept.
void ShowMessagePanel(std::string_view text);
// The panel, then a key from the window (any key; the key buffer is emptied first and after).
// Headless there is nobody to read it: nothing is drawn and nothing is waited for.
void ShowMessageUntilKey(std::string_view text);
