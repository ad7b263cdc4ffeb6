// Buying and selling in the shop. The inventory stays sorted by weapon number with one slot per
// weapon; a tank wears one armour at a time, the shield clings to the armour, and the repair kit
// mends half of what the armour has lost.
#include "between/shop_rules.h"

#include <algorithm>
#include <cstdlib>
#include <array>
#include <memory>
#include <string_view>

#include "base/arithmetic.h"
#include "between/shop.h"
#include "between/shop_state.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/panels.h"

namespace {

constexpr int ShieldItem = 5;
constexpr int ParachuteItem = 6;
constexpr int RepairKitItem = 7;
constexpr int MaxParachutes = 9;
constexpr int SlotLimit = 100;  // a weapon's slot count stays below this

bool IsArmour(int item) { return item >= 1 && item <= 4; }

void RecountInventory(int player) {
  ShopState.InvCount = InventoryRowCount(player);
}

// Weapon w with q units: into its own slot, or a new slot in weapon-number order. False when the
// slot has no room (the box has been shown).
bool BuyWeapon(PlayerRecord& p, int w) {
  const int q = WeaponTable[w].qua;
  int at = 1;
  while (at <= p.SlotCount && p.Inventory[at].Weapon < w) ++at;
  if (at <= p.SlotCount && p.Inventory[at].Weapon == w) {
    InventorySlot& slot = p.Inventory[at];
    if (slot.Count + q >= SlotLimit) {
      ShowShopMessage(ShopBox::NoRoom);
      return false;
    }
    slot.Count = static_cast<Int>(slot.Count + q);
    return true;
  }
  if (p.SlotCount >= MaxWeapons) return false;  // cannot happen with 40 weapons in the game
  for (int i = p.SlotCount; i >= at; --i) p.Inventory[i + 1] = p.Inventory[i];
  p.Inventory[at] = {static_cast<Int>(q), static_cast<Int>(w)};
  ++p.SlotCount;
  ++ShopState.InvCount;
  if (ShopState.InvPage < InventoryPageMax) ++ShopState.InvPage;
  return true;
}

// Item n; false when nothing was bought (a box, or nothing to do).
bool BuyItem(int player, int n) {
  PlayerRecord& p = PlayerTable[player];
  if (IsArmour(n)) {
    const bool fits = p.ArmourItem == 0 || p.ArmourItem < n ||
                      (p.ArmourItem == n && p.Armour < ItemTable[n].arm);
    if (!fits) {
      ShowShopMessage(ShopBox::BetterArmour);
      return false;
    }
    // The armour worn before is gone, without refund.
    p.ArmourItem = static_cast<Byte>(n);
    p.Armour = ItemTable[n].arm;
    UpdateRepairKitPrice(player);
    return true;
  }
  switch (n) {
    case ShieldItem:
      if (p.MagShield) return false;
      if (p.ArmourItem == 0) {
        ShowShopMessage(ShopBox::NeedArmour);
        return false;
      }
      p.MagShield = 1;
      return true;
    case ParachuteItem:
      if (p.Parachutes >= MaxParachutes) {
        ShowShopMessage(ShopBox::NoRoom);
        return false;
      }
      ++p.Parachutes;
      return true;
    case RepairKitItem: {
      if (p.ArmourItem == 0) {
        ShowShopMessage(ShopBox::NeedArmour);
        return false;
      }
      const Int arm = ItemTable[p.ArmourItem].arm;
      if (p.Armour >= arm) return false;
      // Half of the missing points, rounded down: one point missing is mended by nothing.
      p.Armour = static_cast<Int>(p.Armour + (arm - p.Armour) / 2);
      return true;
    }
    default:
      return false;
  }
}

// Redraws both lists after a purchase or a paying sale: the for-sale list last, as it is the
// active one after a purchase and it shows the new balance's colours after a sale.
void RedrawAfterTrade(int player, bool sold) {
  FitInventoryWindow();
  DrawInventoryList(player);
  if (sold) UpdateRepairKitPrice(player);
  DrawSaleList(player);
}

struct BoxText {
  int width, height;
  std::array<std::string_view, 3> lines;  // unused lines stay empty
};

BoxText BoxOf(ShopBox box) {
  switch (box) {
    case ShopBox::NoRoom:
      return {300, 40,
              {"There is no more room for this", "particular item.",
               "Don't you think you have enough? :)"}};
    case ShopBox::Shield:
      return {260, 30, {"You need to either sell your", "mag.shield or buy some armour."}};
    case ShopBox::BetterArmour:
      return {420, 40,
              {"You already have a better armour than that.",
               "If its broken then try to buy a Armour Repair Kit.",
               "Or you could just sell the old one."}};
    case ShopBox::NeedArmour:
      return {320, 30, {"You need armour to buy this item.", "See item description for details."}};
  }
  return {0, 0, {}};
}

// A raised box centred on the screen with its lines, over a saved piece of the screen; wait()
// reads the answer, then the screen is put back.
template <class Wait>
auto ShowBox(const BoxText& text, Wait wait) {
  const int W = GetMaxX() / 2;
  const int H = GetMaxY() / 2;
  const int x1 = W - text.width / 2;
  const int y1 = H - text.height / 2;
  const int x2 = x1 + text.width;
  const int y2 = y1 + text.height;
  std::unique_ptr<unsigned char[]> saved(new unsigned char[ImageSize(x1, y1, x2, y2)]);
  GetImage(x1, y1, x2, y2, saved.get());
  DrawPanel(x1, y1, x2, y2);
  int i = 0;
  for (std::string_view line : text.lines) {
    if (line.empty()) continue;
    const int x = W - TextWidth(line) / 2;
    const int y = y1 + 6 + 10 * i;
    SetColor(0);
    OutTextXY(x + 1, y + 1, line);
    SetColor(215);
    OutTextXY(x, y, line);
    ++i;
  }
  auto answer = wait();
  PutImage(x1, y1, saved.get(), NormalPut);
  return answer;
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
  if (p.ArmourItem > 0) s.InventoryExtras[++s.ExtraCount] = p.ArmourItem;
  if (p.MagShield) s.InventoryExtras[++s.ExtraCount] = ShieldItem;
  if (p.Parachutes > 0) s.InventoryExtras[++s.ExtraCount] = ParachuteItem;
}

void PayShop(int player, Long amount) {
  if (ShopState.SaleActive) amount = -EntryCost(ShopCatalogue[ShopState.SaleCursor]);
  PlayerTable[player].MatchStats.Money += amount;
  DrawPlayerStrip(player);
}

void BuyEntry(int player, int row) {
  if (row < 1 || row > CatalogueSize) return;
  const CatalogueEntry e = ShopCatalogue[row];
  const Int cost = EntryCost(e);
  PlayerRecord& p = PlayerTable[player];
  if (cost > p.MatchStats.Money) return;

  bool bought;
  if (e.Kind == KindWeapon) {
    bought = BuyWeapon(p, e.Index);
  } else {
    bought = BuyItem(player, e.Index);
    RebuildInventoryExtras(player);
    RecountInventory(player);
    ShopStateRecord& s = ShopState;
    if (s.InvCount > s.InvPage && s.InvPage < InventoryPageMax) {
      s.InvPage = static_cast<Int>(std::min<int>(s.InvCount, InventoryPageMax));
    }
  }
  if (!bought) return;
  Beep(450, 2);
  PayShop(player, -cost);
  RedrawAfterTrade(player, false);
}

void SellEntry(int player, int row) {
  PlayerRecord& p = PlayerTable[player];
  ShopStateRecord& s = ShopState;
  if (row < 1 || row > InventoryRowCount(player)) return;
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
    const int n = s.InventoryExtras[row - p.SlotCount];
    if (IsArmour(n)) {
      value = ArmourSaleValue(player, p.ArmourItem);
      p.Armour = 0;
      p.ArmourItem = 0;  // the shield stays on: the turn cannot end until it goes too
    } else if (n == ShieldItem) {
      p.MagShield = 0;
      value = ItemTable[ShieldItem].cost / 2;
    } else if (n == ParachuteItem) {
      --p.Parachutes;
      value = ItemTable[ParachuteItem].cost / 2;
    }
    RebuildInventoryExtras(player);
  }
  RecountInventory(player);
  if (s.InvCursor > s.InvCount) s.InvCursor = s.InvCount;
  if (s.InvPage > s.InvCount) s.InvPage = s.InvCount;
  if (value < 1) return;  // the change shows at the next redraw
  Beep(450, 2);
  PayShop(player, value);
  RedrawAfterTrade(player, true);
}

void ShowShopMessage(ShopBox box) {
  ShowBox(BoxOf(box), [] { return ReadKey(); });
}

bool AskAllFinished() {
  const BoxText question{140, 30, {"Are all players", "finished (y/n)?"}};
  return ShowBox(question, [] {
    for (;;) {
      const std::uint8_t key = ReadKey();
      if (key == 'y' || key == 'Y') return true;
      if (key == 'n' || key == 'N' || key == 27) return false;
    }
  });
}

bool MayLeaveTurn(int player) {
  const PlayerRecord& p = PlayerTable[player];
  if (p.MagShield && p.ArmourItem == 0) {
    ShowShopMessage(ShopBox::Shield);
    return false;
  }
  return true;
}
