#pragma once
// The round banner and the weapon list pop-ups of the battlefield.
void ShowRoundBanner();  // waits for one key (consumed) and puts the screen back
void ShowWeaponList();   // until Esc, Enter, Tab or Space
