#pragma once
// What the shop keeps while it runs: the catalogue of what is offered, the served player, both
// lists' cursors and windows, and the screen rectangles. Shared by the shop screen, its purchase
// rules and its description panel.
#include "base/game_state.h"
#include "base/rect.h"

constexpr Int KindWeapon = 0;
constexpr Int KindItem = 1;

constexpr int CatalogueSize = 46;     // weapons 2 ... 40, then items 1 ... 7
constexpr int FirstItemEntry = 40;    // entry g >= 40 is item g - 39
constexpr int SaleListPage = 19;      // rows of the for-sale list on screen
constexpr int InventoryPageMax = 17;  // rows of the inventory on screen at most

struct CatalogueEntry {
  Int Kind;   // KindWeapon or KindItem
  Int Index;  // into WeaponTable or ItemTable
};
extern CatalogueEntry ShopCatalogue[CatalogueSize + 1];
CatalogueEntry CatalogueEntryAt(int row);  // what row 1 ... 46 of the for-sale list offers
void FillShopCatalogue();
// The price of an entry (the repair kit's price is whatever UpdateRepairKitPrice last set).
Int EntryCost(const CatalogueEntry& entry);

extern Int ShopPlayer;  // record number of the player being served

struct ShopStateRecord {
  Flag ShopDone;
  Flag SaleActive;
  Int SaleCursor, SaleTop, SaleBottom, SalePage, SaleCount;
  Int InvCursor, InvTop, InvBottom, InvCount, InvPage;
  Byte InventoryExtras[4];  // 1 ... ExtraCount: worn armour, 5 (shield), 6 (parachutes)
  Int ExtraCount;
};
extern ShopStateRecord ShopState;

// The screen rectangles, worked out from the mode (by the shop screen).
struct ShopGeometry {
  int W, H;    // GetMaxX div 2, GetMaxY div 2
  Rect Lists;  // the lists' panel
  Rect Info;   // the description panel
  Rect Title;  // the title panel
  Rect Hint;   // the hint panel
};
extern ShopGeometry ShopRects;
void ComputeShopRects();

// Rows of the inventory list: the weapon slots and the extras.
Int InventoryRowCount(int player);
