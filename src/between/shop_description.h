#pragma once
// The lower panel of the shop: picture, technical data, long name, description and type text of
// the entry under the active list's cursor.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/game_state.h"

// kind 0 weapon, 1 item; owned: the entry comes from the player's inventory.
void ShowEntryDetails(int player, int kind, int index, bool owned);
void DrawDescription(int kind, int index);  // the left box
// Lines of at most 48 characters, broken after a blank (at least one line).
std::vector<std::string> WrapText(std::string_view text);
// The warhead's strength in two short lines (both empty below 10).
std::pair<std::string, std::string> DamageWording(int dam);
// The entry's index into TypeTable.
int EntryTypeNumber(int kind, int index);
