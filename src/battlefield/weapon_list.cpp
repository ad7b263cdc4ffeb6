// Placeholder until this piece is written.
#include "battlefield/weapon_list.h"

void ShowRoundBanner() {}
void ShowWeaponList() {}
