// How each computer level shops: the share of its money it spends before the last round and
// before it, what it puts first, and no more rounds of weapons than it will fire.
#include "computer/shopping.h"

#include <gtest/gtest.h>

#include <string>

#include "between/shop_state.h"
#include "computer/field.h"

namespace {

class Shopping : public ComputerField {
 protected:
  void SetUp() override {
    ComputerField::SetUp();
    Build(Flat, {100, 500});
    const std::string items = ReadWholeFile(std::string(BRUNOK_ASSETS_DIR) + "/item.txt");
    ASSERT_TRUE(ParseItemText(items, ItemTable).ok());
  }
  struct Basket {
    long spent = 0;
    int weaponRounds = 0;  // rounds of limited weapons bought
    int weaponKinds = 0;
    bool armour = false;  // a plate among its purchases
  };
  static Basket Buy(int level, long money, bool lastRound) {
    PlayerTable[1].MatchStats.Money = static_cast<Long>(money);
    FillShopCatalogue();
    Basket b;
    const std::vector<int> rows = ShoppingList(1, level, lastRound);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const CatalogueEntry& e = ShopCatalogue[rows[i]];
      b.spent += EntryCost(e);
      if (e.Kind == KindWeapon) {
        b.weaponRounds += WeaponTable[e.Index].qua;
        ++b.weaponKinds;
      } else {
        b.armour = b.armour || rows[i] < FirstItemEntry + 4;
      }
    }
    return b;
  }
};

// Before a later round each level keeps money back, the Novice the most; none ever spends more
// than it has.
TEST_F(Shopping, EachLevelSpendsItsShareOfTheMoney) {
  const double share[TopLevel + 1] = {0, 0.5, 0.6, 0.75, 0.8};
  long spent[TopLevel + 1] = {};
  // 3,000 is just enough for a plate and a parachute: what is kept back decides.
  for (int level = 1; level <= TopLevel; ++level) {
    const Basket b = Buy(level, 3000, false);
    EXPECT_LE(b.spent, 3000 * share[level] + 0.5) << level;
  }
  const long money = 20000;
  for (int level = 1; level <= TopLevel; ++level) {
    SCOPED_TRACE(SeatLabel(static_cast<SeatKind>(level)));
    const Basket b = Buy(level, money, false);
    spent[level] = b.spent;
    EXPECT_LE(b.spent, money * share[level] + 0.5);
    EXPECT_GT(b.spent, 0);
    EXPECT_TRUE(b.armour) << "a plate comes before weapons";
    EXPECT_LE(Buy(level, money, true).spent, money);
  }
  EXPECT_LT(spent[1], spent[TopLevel]);
  EXPECT_EQ(PlayerTable[1].MatchStats.Money, money) << "the list is made on a copy";
}

// It buys only what it will fire: with the opening six rounds of limited weapons the Novice buys
// no more; with none left every level buys some, and never past what a few rounds can fire.
TEST_F(Shopping, NoMoreWeaponsThanItWillFire) {
  const int mostHeld[TopLevel + 1] = {0, 3, 5, 7, 8};
  EXPECT_EQ(Buy(1, 50000, true).weaponRounds, 0) << "it still carries the opening six";
  for (int level = 1; level <= TopLevel; ++level) {
    SCOPED_TRACE(SeatLabel(static_cast<SeatKind>(level)));
    PlayerTable[1].SlotCount = 1;  // the shell alone
    for (bool last : {false, true}) {
      const Basket b = Buy(level, 50000, last);
      EXPECT_GT(b.weaponKinds, 0);
      EXPECT_LE(b.weaponRounds, mostHeld[level]);
    }
    PlayerTable[1].SlotCount = 3;
    PlayerTable[1].Inventory[2] = {5, 2};
    PlayerTable[1].Inventory[3] = {1, 3};
  }
}

}  // namespace
