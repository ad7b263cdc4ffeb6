#pragma once
// The asset generator: both palettes and every picture of the game, drawn from code.
#include <string>

// Writes game.pal, menu.pal and every picture into outDir (lower-case names); the weapon and item
// icons are named by the img= lines of wep.txt and item.txt in assetsDir. On failure it returns
// false and says why in error.
bool GenerateAssets(const std::string& outDir, const std::string& assetsDir, std::string& error);
