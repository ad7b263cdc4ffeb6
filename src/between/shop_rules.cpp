// Buying and selling in the shop. The inventory stays sorted by weapon number with one slot per
// weapon; a tank wears one armour at a time, the shield clings to the armour, and the repair kit
// mends half of what the armour has lost.
#include "between/shop_rules.h"

#include "base/arithmetic.h"
#include "base/game_state.h"
#include "between/shop_state.h"

namespace {

constexpr int MaxParachutes = 9;

bool IsArmour(int item) { return item >= FirstArmourItem && item <= LastArmourItem; }

// Weapon w with its qua units: into its own slot, or a new slot in weapon-number order.
ShopOutcome BuyWeapon(PlayerRecord& p, int w) {
  const int q = WeaponTable[w].qua;
  int at = 1;
  while (at <= p.SlotCount && p.Inventory[at].Weapon < w) ++at;
  if (at <= p.SlotCount && p.Inventory[at].Weapon == w) {
    InventorySlot& slot = p.Inventory[at];
    if (slot.Count + q >= SlotLimit) return ShopOutcome::NoRoom;
    slot.Count = static_cast<Int>(slot.Count + q);
    return ShopOutcome::Bought;
  }
  if (p.SlotCount >= MaxWeapons) return ShopOutcome::NoFreeSlot;
  for (int i = p.SlotCount; i >= at; --i) p.Inventory[i + 1] = p.Inventory[i];
  p.Inventory[at] = {static_cast<Int>(q), static_cast<Int>(w)};
  ++p.SlotCount;
  return ShopOutcome::Bought;
}

ShopOutcome BuyItem(int player, int n) {
  PlayerRecord& p = PlayerTable[player];
  if (IsArmour(n)) {
    const bool fits = p.ArmourItem == NoArmourItem || p.ArmourItem < n ||
                      (p.ArmourItem == n && p.Armour < ItemTable[n].arm);
    if (!fits) return ShopOutcome::BetterArmourWorn;
    // The armour worn before is gone, without refund.
    p.ArmourItem = static_cast<Byte>(n);
    p.Armour = ItemTable[n].arm;
    UpdateRepairKitPrice(player);
    return ShopOutcome::Bought;
  }
  switch (n) {
    case ShieldItem:
      if (p.MagShield) return ShopOutcome::ShieldAlreadyOn;
      if (p.ArmourItem == NoArmourItem) return ShopOutcome::NeedArmour;
      p.MagShield = 1;
      return ShopOutcome::Bought;
    case ParachuteItem:
      if (p.Parachutes >= MaxParachutes) return ShopOutcome::NoRoom;
      ++p.Parachutes;
      return ShopOutcome::Bought;
    case RepairKitItem: {
      if (p.ArmourItem == NoArmourItem) return ShopOutcome::NeedArmour;
      const Int arm = ItemTable[p.ArmourItem].arm;
      if (p.Armour >= arm) return ShopOutcome::ArmourWhole;
      // Half of the missing points, rounded down: one point missing is mended by nothing.
      p.Armour = static_cast<Int>(p.Armour + (arm - p.Armour) / 2);
      return ShopOutcome::Bought;
    }
    default: return ShopOutcome::NotOffered;
  }
}

}  // namespace

Int WeaponUnitValue(int weapon) {
  const WeaponRecord& w = WeaponTable[weapon];
  if (w.qua == 0) return 0;
  return static_cast<Int>(RoundHalfEven(static_cast<Real>(w.cost) / (2.0 * w.qua)));
}

Int ArmourSaleValue(int player, int item) {
  const ItemRecord& armour = ItemTable[item];
  if (armour.arm == 0) return 0;
  const Real value = static_cast<Real>(armour.cost) / 2.0 * PlayerTable[player].Armour / armour.arm;
  return static_cast<Int>(RoundHalfEven(value));
}

void UpdateRepairKitPrice(int player) {
  const int worn = PlayerTable[player].ArmourItem;
  ItemTable[RepairKitItem].cost = static_cast<Int>(worn > 0 ? ItemTable[worn].cost / 3 : 0);
}

void RebuildInventoryExtras(int player) {
  const PlayerRecord& p = PlayerTable[player];
  ShopStateRecord& s = ShopState;
  s.ExtraCount = 0;
  for (Byte& extra : s.InventoryExtras) extra = 0;
  if (p.ArmourItem != NoArmourItem) s.InventoryExtras[++s.ExtraCount] = p.ArmourItem;
  if (p.MagShield) s.InventoryExtras[++s.ExtraCount] = ShieldItem;
  if (p.Parachutes > 0) s.InventoryExtras[++s.ExtraCount] = ParachuteItem;
}

void BeginShopTurn(int player) {
  RebuildInventoryExtras(player);
  UpdateRepairKitPrice(player);
}

ShopOutcome BuyEntry(int player, int row) {
  if (row < 1 || row > CatalogueSize) return ShopOutcome::NotOffered;
  const CatalogueEntry e = CatalogueEntryAt(row);
  const Int cost = EntryCost(e);
  PlayerRecord& p = PlayerTable[player];
  if (cost > p.MatchStats.Money) return ShopOutcome::CannotAfford;

  ShopOutcome outcome;
  if (e.Kind == KindWeapon) {
    outcome = BuyWeapon(p, e.Index);
  } else {
    outcome = BuyItem(player, e.Index);
    RebuildInventoryExtras(player);
  }
  // The price as it stood when the player chose: fitting an armour reprices only the repair kit.
  if (outcome == ShopOutcome::Bought) p.MatchStats.Money -= cost;
  return outcome;
}

ShopOutcome SellEntry(int player, int row) {
  PlayerRecord& p = PlayerTable[player];
  if (row < 1 || row > InventoryRowCount(player)) return ShopOutcome::NothingToSell;
  Long value = 0;
  if (row <= p.SlotCount) {
    const int weapon = p.Inventory[row].Weapon;
    Int& count = p.Inventory[row].Count;
    if (count > 1) {
      --count;
    } else if (count >= 0) {
      for (int i = row; i < p.SlotCount; ++i) p.Inventory[i] = p.Inventory[i + 1];
      p.Inventory[p.SlotCount] = {};
      --p.SlotCount;
    }  // an unlimited count stays as it is
    value = WeaponUnitValue(weapon);
  } else {
    RebuildInventoryExtras(player);  // the rows as the record stands
    const int n = ShopState.InventoryExtras[row - p.SlotCount];
    if (IsArmour(n)) {
      value = ArmourSaleValue(player, p.ArmourItem);
      p.Armour = 0;
      p.ArmourItem = NoArmourItem;  // the shield stays on: the turn cannot end until it goes too
    } else if (n == ShieldItem) {
      p.MagShield = 0;
      value = ItemTable[ShieldItem].cost / 2;
    } else if (n == ParachuteItem) {
      --p.Parachutes;
      value = ItemTable[ParachuteItem].cost / 2;
    }
    RebuildInventoryExtras(player);
  }
  // A sale worth nothing leaves the repair kit at the price it had, until the next turn.
  if (value < 1) return ShopOutcome::SoldForNothing;
  p.MatchStats.Money += value;
  UpdateRepairKitPrice(player);
  return ShopOutcome::Sold;
}

ShopOutcome LeaveTurn(int player) {
  const PlayerRecord& p = PlayerTable[player];
  if (p.MagShield && p.ArmourItem == NoArmourItem) return ShopOutcome::ShieldWithoutArmour;
  return ShopOutcome::MayLeave;
}
