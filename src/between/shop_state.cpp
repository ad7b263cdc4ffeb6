// The shop's catalogue and the state both lists keep, shared by the shop screen and its rules.
#include "between/shop_state.h"

CatalogueEntry ShopCatalogue[CatalogueSize + 1];
Int ShopPlayer;
ShopStateRecord ShopState;

CatalogueEntry CatalogueEntryAt(int row) {
  if (row < FirstItemEntry) return {KindWeapon, static_cast<Int>(row + 1)};
  return {KindItem, static_cast<Int>(row - FirstItemEntry + 1)};
}

void FillShopCatalogue() {
  for (int g = 1; g <= CatalogueSize; ++g) ShopCatalogue[g] = CatalogueEntryAt(g);
}

Int EntryCost(const CatalogueEntry& entry) {
  return entry.Kind == KindWeapon ? WeaponTable[entry.Index].cost : ItemTable[entry.Index].cost;
}

Int InventoryRowCount(int player) {
  const PlayerRecord& p = PlayerTable[player];
  return static_cast<Int>(p.SlotCount + (p.ArmourItem != NoArmourItem ? 1 : 0) +
                          (p.MagShield ? 1 : 0) + (p.Parachutes > 0 ? 1 : 0));
}
