#pragma once
// The shop between rounds.
void RunShop();  // returns after a player answered "y" to the finish question, faded out

// The pieces of the shop screen (the shop's state is in between/shop_state.h).
void DrawShopFrame();                // the panels, boxes and labels, once per shop
void DrawPlayerStrip(int player);    // name and balance of the served player
void DrawListArrow();                // the arrow that points at the active list
void DrawSaleList(int player);       // "Items for sale", scrolled to its cursor
void DrawInventoryList(int player);  // "Inventory" and the armour line, scrolled to its cursor

// Enter: buys or sells the entry under the active list's cursor, then shows the box of what
// happened or redraws the balance and both lists.
void TradeAtCursor(int player);
// Space and Esc: false, after the shield box, while the shield has no armour to cling to.
bool MayLeaveTurn(int player);

enum class ShopBox { NoRoom, Shield, BetterArmour, NeedArmour };
void ShowShopMessage(ShopBox box);  // returns after one key
bool AskAllFinished();              // true for "y" or "Y"
