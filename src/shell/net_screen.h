#pragma once
// A match across machines from the game's own screens: N on the game setup opens a panel to
// host here or join by address, then the lobby as a screen; once it starts, the main menu is
// the shared match's, as after --host and --join.

// After N on the setup screen. Back at the main menu either way; a lobby that failed says why
// on a panel until a key.
void RunNetworkScreen();
