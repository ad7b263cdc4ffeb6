#pragma once
// The recorded matches from the game's own screens: R on the game setup lists replays/, the
// newest (the last match) first; Enter watches the one chosen as --replay would, and the game
// comes back to the list when it is over.

// After R on the setup screen; back at the main menu with Esc.
void RunReplayScreen();
