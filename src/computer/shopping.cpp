// The computer's shopping list and the cursor keys that buy it.
#include "computer/shopping.h"

#include <algorithm>
#include <array>
#include <deque>

#include "base/game_state.h"
#include "base/seats.h"
#include "between/shop_rules.h"
#include "between/shop_state.h"
#include "computer/level_traits.h"

namespace {

constexpr int ArmourRow(int item) { return FirstItemEntry + item - 1; }
constexpr int ShieldRow = FirstItemEntry + 4;
constexpr int ParachuteRow = FirstItemEntry + 5;
constexpr int RepairRow = FirstItemEntry + 6;

// One purchase by the shop's own rules, tried on the real record and then undone: the rules
// change only the record, the repair kit's price and the shop's extra rows. True when bought.
struct Trial {
  PlayerRecord record;
  Int repairCost;
  ShopStateRecord shop;
};

Trial Save(int player) { return {PlayerTable[player], ItemTable[7].cost, ShopState}; }
void Restore(int player, const Trial& t) {
  PlayerTable[player] = t.record;
  ItemTable[7].cost = t.repairCost;
  ShopState = t.shop;
}

// Damage for the price: what one purchase adds, its warhead times its projectiles and shots.
double WeaponValue(int w) {
  const WeaponRecord& r = WeaponTable[w];
  if (r.cost <= 0) return 0;
  const int projectiles = r.class_ == 4 ? std::max<int>(r.shots, 1) : 1;
  const int leaps = r.class_ == 2 ? std::max<int>(r.leaps, 1) : 1;
  return static_cast<double>(r.dam) * projectiles * leaps * r.qua / r.cost;
}

// Killing shots for the price: the rounds one purchase gives of a weapon whose hit on a tank
// kills it through the thinnest plate (a direct hit of dam x 10 + 1000 against strength 1000 and
// 200 of armour), the heavier first among those; the others come after every one of them.
double KillValue(int w) {
  const WeaponRecord& r = WeaponTable[w];
  if (r.cost <= 0) return 0;
  const double value = WeaponValue(w);
  if (r.dam * 10 + 1000 <= 1200) return value / 1000;
  return static_cast<double>(r.qua) * (1 + r.dam / 100.0) / r.cost * 1000 + 1;
}

}  // namespace

std::vector<int> ShoppingList(int player, int level, bool lastRound) {
  const ShoppingTraits& pr = TraitsOf(level).shop;
  FillShopCatalogue();
  const Trial before = Save(player);
  BeginShopTurn(player);
  PlayerRecord& p = PlayerTable[player];
  const Long start = p.MatchStats.Money;
  const Long floor = lastRound ? 0 : static_cast<Long>(start * (1 - pr.spend));
  std::vector<int> rows;
  Long keep = floor;
  auto tryBuy = [&](int row) {
    const Trial undo = Save(player);
    if (EntryCost(ShopCatalogue[row]) > p.MatchStats.Money - keep) return false;
    if (BuyEntry(player, row) != ShopOutcome::Bought) {
      Restore(player, undo);
      return false;
    }
    rows.push_back(row);
    return true;
  };

  // Armour first: a repair of the worn one, or the best affordable up to the table's.
  if (pr.armourFirst) keep = 0;
  if (p.ArmourItem > 0 && p.Armour < ItemTable[p.ArmourItem].arm) tryBuy(RepairRow);
  for (int a = pr.armour; a >= 1; --a) {
    if (p.ArmourItem >= a) break;
    if (tryBuy(ArmourRow(a))) break;
  }
  keep = std::min(floor, p.MatchStats.Money);
  if (pr.shield && p.ArmourItem > 0 && !p.MagShield) tryBuy(ShieldRow);
  while (p.Parachutes < pr.parachutes && tryBuy(ParachuteRow)) {
  }

  // Then weapons, best damage for the price first.
  std::vector<int> weapons;
  for (int row = 1; row < FirstItemEntry; ++row) {
    if (ShopCatalogue[row].Kind == KindWeapon && WeaponValue(ShopCatalogue[row].Index) > 0)
      weapons.push_back(row);
  }
  auto value = [&](int row) {
    const int w = ShopCatalogue[row].Index;
    return pr.killers ? KillValue(w) : WeaponValue(w);
  };
  std::stable_sort(weapons.begin(), weapons.end(),
                   [&](int a, int b) { return value(a) > value(b); });
  // Only as many as it will fire: the rounds of limited weapons it carries stay under its cap,
  // half of it before the last round, which is all the time it has left to fire them.
  const int cap = lastRound ? pr.held / 2 : pr.held;
  auto held = [&] {
    int n = 0;
    for (int k = 1; k <= p.SlotCount; ++k) n += std::max<int>(p.Inventory[k].Count, 0);
    return n;
  };
  int kinds = 0;
  for (int row : weapons) {
    if (kinds >= pr.weaponKinds) break;
    if (held() + WeaponTable[ShopCatalogue[row].Index].qua > cap) continue;
    if (tryBuy(row)) ++kinds;
  }
  Restore(player, before);
  // Bought in the order of the list, so the cursor goes down once; armour before the shield.
  std::stable_sort(rows.begin(), rows.end());
  return rows;
}

std::vector<Keystroke> SaleCursorKeys(int from, int to) {
  static constexpr int Rows = CatalogueSize;
  from = std::clamp(from, 1, Rows);
  to = std::clamp(to, 1, Rows);
  std::array<int, Rows + 1> prev{};
  std::array<std::uint8_t, Rows + 1> how{};
  prev.fill(-1);
  const std::array<std::uint8_t, 6> keys = {ScanDown, ScanUp,   ScanPgDn,
                                            ScanPgUp, ScanHome, ScanEnd};
  auto step = [](int r, std::uint8_t k) {
    switch (k) {
      case ScanDown: return std::min(r + 1, Rows);
      case ScanUp: return std::max(r - 1, 1);
      case ScanPgDn: return std::min(r + SaleListPage, Rows);
      case ScanPgUp: return std::max(r - SaleListPage, 1);
      case ScanHome: return 1;
      default: return Rows;
    }
  };
  std::deque<int> queue{from};
  prev[from] = from;
  while (!queue.empty() && prev[to] < 0) {
    const int r = queue.front();
    queue.pop_front();
    for (std::uint8_t k : keys) {
      const int n = step(r, k);
      if (prev[n] >= 0) continue;
      prev[n] = r;
      how[n] = k;
      queue.push_back(n);
    }
  }
  std::vector<Keystroke> out;
  for (int r = to; r != from; r = prev[r]) out.insert(out.begin(), Keystroke{how[r], true});
  return out;
}
