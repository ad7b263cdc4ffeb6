#pragma once
// What Enter does in the shop: buying from the for-sale list and selling from the inventory, the
// prices and sale values, the limits on what a tank may carry. These rules change the player's
// record (balance, inventory, armour, shield, parachutes), the repair kit's price and the
// inventory's extra rows, and say what happened; they draw nothing and read no key. The shop
// screen shows the message box of the outcome and redraws; a player with no screen (the
// computer) shops through them alone.
#include "base/game_state.h"
#include "between/shop_state.h"

enum class ShopOutcome {
  // Buying an entry of the for-sale list.
  Bought,            // paid for and carried, worn or fitted
  CannotAfford,      // dearer than the balance: silently ignored
  NoRoom,            // the no-room box: a weapon's slot would reach 100, or a tenth parachute
  BetterArmourWorn,  // the better-armour box: a lower armour, or the same one undamaged
  NeedArmour,        // the need-armour box: the shield or the repair kit without armour
  ShieldAlreadyOn,   // a second shield: nothing happens, nothing is said
  ArmourWhole,       // the repair kit with the armour at full points: nothing happens
  NoFreeSlot,        // every weapon slot taken (cannot happen with 40 weapons): nothing
  NotOffered,        // no such row in the for-sale list
  // Selling a row of the inventory.
  Sold,            // one unit (or the extra) gone and its value paid
  SoldForNothing,  // gone, but worth less than 1: nothing paid
  NothingToSell,   // no such row in the inventory
  // Leaving the turn (Space or Esc).
  MayLeave,
  ShieldWithoutArmour,  // the shield box: the shield needs armour to cling to
};

// Readies the rules for a player's turn: the inventory's extra rows and the repair kit's price.
void BeginShopTurn(int player);
ShopOutcome BuyEntry(int player, int row);   // row of the for-sale list (1 ... 46)
ShopOutcome SellEntry(int player, int row);  // row of the inventory list
// Space and Esc may leave the turn only when the shield has armour to cling to.
ShopOutcome LeaveTurn(int player);

// What the worn armour fetches: half its price, in proportion to the armour points left.
Int ArmourSaleValue(int player, int item);
// What one unit of a weapon fetches: half the price of one unit.
Int WeaponUnitValue(int weapon);
// The repair kit costs a third of the worn armour's price; nothing without armour.
void UpdateRepairKitPrice(int player);
// The inventory rows after the weapon slots: worn armour, shield, parachutes.
void RebuildInventoryExtras(int player);
