#pragma once
// What Enter does in the shop: buying from the for-sale list and selling from the inventory, the
// prices and sale values, the limits on what a tank may carry, and the shop's message boxes.
#include "shell/game_state.h"

void BuyEntry(int player, int row);   // row of the for-sale list
void SellEntry(int player, int row);  // row of the inventory list
// Adds the amount to the balance and redraws the player strip; while the for-sale list is active
// the amount is the price of the entry under its cursor, taken.
void PayShop(int player, Long amount);
// What the worn armour fetches: half its price, in proportion to the armour points left.
Int ArmourSaleValue(int player, int item);
// What one unit of a weapon fetches: half the price of one unit.
Int WeaponUnitValue(int weapon);
// The repair kit costs a third of the worn armour's price; nothing without armour.
void UpdateRepairKitPrice(int player);
// The inventory rows after the weapon slots: worn armour, shield, parachutes.
void RebuildInventoryExtras(int player);

enum class ShopBox { NoRoom, Shield, BetterArmour, NeedArmour };
void ShowShopMessage(ShopBox box);  // returns after one key
bool AskAllFinished();              // true for "y" or "Y"

// Space and Esc may leave the turn only when the shield has armour to cling to; otherwise this
// shows the shield box and says no.
bool MayLeaveTurn(int player);
