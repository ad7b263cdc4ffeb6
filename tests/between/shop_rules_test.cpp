// Buying and selling by the shop's rules alone, with no screen: limits, the armour, shield and
// repair kit rules, prices and sale values, and the outcome of every purchase and sale. What the
// shop screen shows for each outcome is tested in shop_screen_test.cpp.
#include "between/shop_rules.h"

#include <gtest/gtest.h>

#include "base/game_state.h"
#include "between/shop_state.h"
#include "screen/graphics.h"
#include "shop_test_support.h"
#include "support.h"

namespace shoptest {
namespace {

constexpr int WeaponRow(int w) { return w - 1; }
constexpr int ItemRow(int n) { return n + 39; }

// Our lists loaded and two players with the match's starting inventory and 10000 in the bank,
// and no screen at all: the headless host ends the program if anything waits for a key.
class ShopRulesTest : public GameTest {
 protected:
  PlayerRecord& p = PlayerTable[1];

  void SetUp() override {
    GameTest::SetUp();
    LoadShippedLists();
    Players = 2;
    for (int i = 1; i <= 2; ++i) {
      PlayerRecord& r = PlayerTable[i];
      r.SlotCount = 3;
      r.Inventory[1] = {-1, 1};
      r.Inventory[2] = {5, 2};
      r.Inventory[3] = {1, 3};
      r.MatchStats.Money = 10000;
    }
    BeginShopTurn(1);
    ASSERT_FALSE(GraphicsActive());
  }

  void TearDown() override {
    EXPECT_FALSE(GraphicsActive()) << "the rules opened a screen";
    GameTest::TearDown();
  }
};

TEST_F(ShopRulesTest, WeaponSlotStaysBelowOneHundred) {
  struct Case {
    int count, qua;
    ShopOutcome outcome;
    int after;
  };
  for (Case c : {Case{95, 5, ShopOutcome::NoRoom, 95}, Case{94, 5, ShopOutcome::Bought, 99},
                 Case{89, 10, ShopOutcome::Bought, 99}, Case{90, 10, ShopOutcome::NoRoom, 90}}) {
    SCOPED_TRACE(c.count);
    p.Inventory[2].Count = static_cast<Int>(c.count);
    WeaponTable[2].qua = static_cast<Byte>(c.qua);
    p.MatchStats.Money = 10000;
    EXPECT_EQ(BuyEntry(1, WeaponRow(2)), c.outcome);
    EXPECT_EQ(p.Inventory[2].Count, c.after);
    EXPECT_EQ(p.MatchStats.Money, c.outcome == ShopOutcome::Bought ? 10000 - 450 : 10000);
    EXPECT_EQ(p.SlotCount, 3);
  }
}

TEST_F(ShopRulesTest, NewWeaponTakesItsPlaceInWeaponOrder) {
  p.Inventory[3] = {2, 10};  // weapons 1, 2, 10
  EXPECT_EQ(BuyEntry(1, WeaponRow(5)), ShopOutcome::Bought);
  ASSERT_EQ(p.SlotCount, 4);
  const int weapons[] = {1, 2, 5, 10};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(p.Inventory[i].Weapon, weapons[i - 1]);
  EXPECT_EQ(p.Inventory[3].Count, 4);  // weapon 5 comes four at a time
  EXPECT_EQ(p.Inventory[4].Count, 2);
  EXPECT_EQ(p.MatchStats.Money, 10000 - 900);
  EXPECT_EQ(InventoryRowCount(1), 4);

  // A weapon past every slot goes last.
  p.MatchStats.Money = 30000;
  EXPECT_EQ(BuyEntry(1, WeaponRow(40)), ShopOutcome::Bought);
  ASSERT_EQ(p.SlotCount, 5);
  EXPECT_EQ(p.Inventory[5].Weapon, 40);
}

TEST_F(ShopRulesTest, WhatTheBalanceCannotPayIsRefusedWithoutAWord) {
  const Int price = WeaponTable[20].cost;
  p.MatchStats.Money = price - 1;
  EXPECT_EQ(BuyEntry(1, WeaponRow(20)), ShopOutcome::CannotAfford);
  EXPECT_EQ(p.SlotCount, 3);
  EXPECT_EQ(p.MatchStats.Money, price - 1);

  // Exactly the price is enough.
  p.MatchStats.Money = price;
  EXPECT_EQ(BuyEntry(1, WeaponRow(20)), ShopOutcome::Bought);
  EXPECT_EQ(p.SlotCount, 4);
  EXPECT_EQ(p.MatchStats.Money, 0);
}

TEST_F(ShopRulesTest, RowsOutsideTheListsDoNothing) {
  for (int row : {0, -1, 47}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(BuyEntry(1, row), ShopOutcome::NotOffered);
  }
  for (int row : {0, 4}) {  // three slots and no extras
    SCOPED_TRACE(row);
    EXPECT_EQ(SellEntry(1, row), ShopOutcome::NothingToSell);
  }
  EXPECT_EQ(p.SlotCount, 3);
  EXPECT_EQ(p.MatchStats.Money, 10000);
}

TEST_F(ShopRulesTest, OneArmourAtATime) {
  struct Case {
    const char* what;
    int worn, armour, buy;
    ShopOutcome outcome;
    int wornAfter, armourAfter, kitPrice;
  };
  // Tin Plating 1500 (200 points), Riveted Plate 3500 (400), Ironbark Hide 7000 (700).
  const Case cases[] = {
      {"none worn", 0, 0, 2, ShopOutcome::Bought, 2, 400, 1166},
      {"a better one", 2, 100, 3, ShopOutcome::Bought, 3, 700, 2333},
      {"the same one, damaged, repaired in full", 2, 100, 2, ShopOutcome::Bought, 2, 400, 1166},
      {"the same one, whole", 2, 400, 2, ShopOutcome::BetterArmourWorn, 2, 400, 1166},
      {"a lower one", 3, 10, 2, ShopOutcome::BetterArmourWorn, 3, 10, 2333},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p.ArmourItem = static_cast<Byte>(c.worn);
    p.Armour = static_cast<Int>(c.armour);
    p.MatchStats.Money = 20000;
    BeginShopTurn(1);
    EXPECT_EQ(BuyEntry(1, ItemRow(c.buy)), c.outcome);
    EXPECT_EQ(p.ArmourItem, c.wornAfter);
    EXPECT_EQ(p.Armour, c.armourAfter);
    const int price = c.buy == 2 ? 3500 : 7000;
    EXPECT_EQ(p.MatchStats.Money, c.outcome == ShopOutcome::Bought ? 20000 - price : 20000);
    // The repair kit follows the armour worn.
    EXPECT_EQ(ItemTable[7].cost, c.kitPrice);
    EXPECT_EQ(ShopState.ExtraCount, 1);
    EXPECT_EQ(ShopState.InventoryExtras[1], c.wornAfter);
  }
}

TEST_F(ShopRulesTest, ShieldNeedsArmour) {
  EXPECT_EQ(BuyEntry(1, ItemRow(5)), ShopOutcome::NeedArmour);
  EXPECT_FALSE(p.MagShield);
  EXPECT_EQ(p.MatchStats.Money, 10000);

  p.ArmourItem = 1;
  p.Armour = 50;
  EXPECT_EQ(BuyEntry(1, ItemRow(5)), ShopOutcome::Bought);
  EXPECT_TRUE(p.MagShield);
  EXPECT_EQ(p.MatchStats.Money, 10000 - 5000);
  EXPECT_EQ(InventoryRowCount(1), 5);  // three slots, the armour and the shield
  EXPECT_EQ(ShopState.InventoryExtras[2], 5);

  // A second shield is neither sold nor explained.
  EXPECT_EQ(BuyEntry(1, ItemRow(5)), ShopOutcome::ShieldAlreadyOn);
  EXPECT_EQ(p.MatchStats.Money, 10000 - 5000);
}

TEST_F(ShopRulesTest, AtMostNineParachutes) {
  p.Parachutes = 8;
  EXPECT_EQ(BuyEntry(1, ItemRow(6)), ShopOutcome::Bought);
  EXPECT_EQ(p.Parachutes, 9);
  EXPECT_EQ(p.MatchStats.Money, 10000 - 800);
  EXPECT_EQ(BuyEntry(1, ItemRow(6)), ShopOutcome::NoRoom);
  EXPECT_EQ(p.Parachutes, 9);
  EXPECT_EQ(p.MatchStats.Money, 10000 - 800);
}

TEST_F(ShopRulesTest, RepairKitMendsHalfOfWhatIsMissing) {
  ItemTable[2].arm = 500;
  struct Case {
    int armour, after;
    ShopOutcome outcome;
  };
  for (Case c : {Case{101, 300, ShopOutcome::Bought}, Case{499, 499, ShopOutcome::Bought},
                 Case{500, 500, ShopOutcome::ArmourWhole}, Case{0, 250, ShopOutcome::Bought}}) {
    SCOPED_TRACE(c.armour);
    p.ArmourItem = 2;
    p.Armour = static_cast<Int>(c.armour);
    p.MatchStats.Money = 10000;
    BeginShopTurn(1);
    ASSERT_EQ(ItemTable[7].cost, 3500 / 3);
    EXPECT_EQ(BuyEntry(1, ItemRow(7)), c.outcome);
    EXPECT_EQ(p.Armour, c.after);
    EXPECT_EQ(p.MatchStats.Money, c.outcome == ShopOutcome::Bought ? 10000 - 1166 : 10000);
  }
}

TEST_F(ShopRulesTest, RepairKitWithoutArmourIsFreeAndRefused) {
  EXPECT_EQ(ItemTable[7].cost, 0);
  EXPECT_EQ(BuyEntry(1, ItemRow(7)), ShopOutcome::NeedArmour);
  EXPECT_EQ(p.Armour, 0);
  EXPECT_EQ(p.MatchStats.Money, 10000);
}

TEST_F(ShopRulesTest, SaleValuesRoundHalvesToEven) {
  struct Weapon {
    int cost, qua, value;
  };
  for (Weapon w : {Weapon{450, 5, 45}, Weapon{5, 1, 2}, Weapon{7, 1, 4}, Weapon{30, 4, 4},
                   Weapon{10, 4, 1}, Weapon{900, 0, 0}}) {
    WeaponTable[9].cost = static_cast<Int>(w.cost);
    WeaponTable[9].qua = static_cast<Byte>(w.qua);
    EXPECT_EQ(WeaponUnitValue(9), w.value) << w.cost << "/" << w.qua;
  }
  struct Armour {
    int cost, arm, armour, value;
  };
  for (Armour a : {Armour{1500, 200, 100, 375}, Armour{6, 2, 1, 2}, Armour{10, 2, 1, 2},
                   Armour{3500, 400, 400, 1750}, Armour{3500, 0, 10, 0}}) {
    ItemTable[3].cost = static_cast<Int>(a.cost);
    ItemTable[3].arm = static_cast<Int>(a.arm);
    p.Armour = static_cast<Int>(a.armour);
    EXPECT_EQ(ArmourSaleValue(1, 3), a.value) << a.cost << " " << a.arm << " " << a.armour;
  }
}

TEST_F(ShopRulesTest, SellingTheArmourLeavesTheShieldAndLocksTheTurn) {
  p.ArmourItem = 3;
  p.Armour = 350;
  p.MagShield = 1;
  BeginShopTurn(1);
  EXPECT_EQ(LeaveTurn(1), ShopOutcome::MayLeave);
  // Half of 7000 for half of its 700 points left.
  EXPECT_EQ(SellEntry(1, 4), ShopOutcome::Sold);  // the armour, after the three slots
  EXPECT_EQ(p.ArmourItem, 0);
  EXPECT_EQ(p.Armour, 0);
  EXPECT_TRUE(p.MagShield);
  EXPECT_EQ(p.MatchStats.Money, 10000 + 1750);
  EXPECT_EQ(ItemTable[7].cost, 0);
  EXPECT_EQ(InventoryRowCount(1), 4);
  EXPECT_EQ(ShopState.InventoryExtras[1], 5);
  EXPECT_EQ(LeaveTurn(1), ShopOutcome::ShieldWithoutArmour);

  // Selling the shield too frees the player.
  EXPECT_EQ(SellEntry(1, 4), ShopOutcome::Sold);
  EXPECT_FALSE(p.MagShield);
  EXPECT_EQ(p.MatchStats.Money, 10000 + 1750 + 2500);
  EXPECT_EQ(InventoryRowCount(1), 3);
  EXPECT_EQ(LeaveTurn(1), ShopOutcome::MayLeave);
}

TEST_F(ShopRulesTest, ArmourWornToNothingSellsForNothing) {
  // Its points all gone: no money, and the repair kit keeps the price it had until the next
  // turn.
  p.ArmourItem = 2;
  p.Armour = 0;
  BeginShopTurn(1);
  EXPECT_EQ(SellEntry(1, 4), ShopOutcome::SoldForNothing);
  EXPECT_EQ(p.ArmourItem, 0);
  EXPECT_EQ(p.MatchStats.Money, 10000);
  EXPECT_EQ(ItemTable[7].cost, 1166);
  EXPECT_EQ(ShopState.ExtraCount, 0);
  BeginShopTurn(1);
  EXPECT_EQ(ItemTable[7].cost, 0);
}

TEST_F(ShopRulesTest, SellingTheLastUnitRemovesTheSlot) {
  p.SlotCount = 4;
  p.Inventory[2] = {1, 2};
  p.Inventory[3] = {3, 3};
  p.Inventory[4] = {1, 7};

  EXPECT_EQ(SellEntry(1, 2), ShopOutcome::Sold);
  ASSERT_EQ(p.SlotCount, 3);
  EXPECT_EQ(p.Inventory[2].Weapon, 3);
  EXPECT_EQ(p.Inventory[3].Weapon, 7);
  EXPECT_EQ(p.Inventory[4].Weapon, 0);
  EXPECT_EQ(p.MatchStats.Money, 10000 + 45);  // 450 for five: 45 a unit

  // Count above one: one unit goes, for half of 600.
  EXPECT_EQ(SellEntry(1, 2), ShopOutcome::Sold);
  EXPECT_EQ(p.Inventory[2].Count, 2);
  EXPECT_EQ(p.MatchStats.Money, 10000 + 45 + 300);

  EXPECT_EQ(SellEntry(1, 3), ShopOutcome::Sold);
  EXPECT_EQ(p.SlotCount, 2);
  EXPECT_EQ(InventoryRowCount(1), 2);
}

TEST_F(ShopRulesTest, TheUnlimitedWeaponStaysWhatever) {
  EXPECT_EQ(SellEntry(1, 1), ShopOutcome::SoldForNothing);  // it costs nothing, so fetches nothing
  EXPECT_EQ(p.Inventory[1].Count, -1);
  EXPECT_EQ(p.SlotCount, 3);
  EXPECT_EQ(p.MatchStats.Money, 10000);
}

TEST_F(ShopRulesTest, ParachutesSellOneByOne) {
  p.Parachutes = 2;
  BeginShopTurn(1);
  EXPECT_EQ(SellEntry(1, 4), ShopOutcome::Sold);
  EXPECT_EQ(p.Parachutes, 1);
  EXPECT_EQ(InventoryRowCount(1), 4);
  EXPECT_EQ(SellEntry(1, 4), ShopOutcome::Sold);
  EXPECT_EQ(p.Parachutes, 0);
  EXPECT_EQ(InventoryRowCount(1), 3);
  EXPECT_EQ(p.MatchStats.Money, 10000 + 2 * 400);
}

// A whole turn as a player with no screen would shop it, the balance worked out by hand.
TEST_F(ShopRulesTest, AWholeTurnWithoutAScreen) {
  p.MatchStats.Money = 20000;
  BeginShopTurn(1);
  // Weapon 5 (900 for four) twice: its own slot after weapon 3, then eight in it.
  EXPECT_EQ(BuyEntry(1, WeaponRow(5)), ShopOutcome::Bought);
  EXPECT_EQ(BuyEntry(1, WeaponRow(5)), ShopOutcome::Bought);
  ASSERT_EQ(p.SlotCount, 4);
  EXPECT_EQ(p.Inventory[4].Weapon, 5);
  EXPECT_EQ(p.Inventory[4].Count, 8);
  EXPECT_EQ(p.MatchStats.Money, 18200);

  EXPECT_EQ(BuyEntry(1, ItemRow(5)), ShopOutcome::NeedArmour);
  EXPECT_EQ(BuyEntry(1, ItemRow(2)), ShopOutcome::Bought);  // 3500, 400 points
  EXPECT_EQ(ItemTable[7].cost, 1166);
  EXPECT_EQ(BuyEntry(1, ItemRow(1)), ShopOutcome::BetterArmourWorn);
  EXPECT_EQ(BuyEntry(1, ItemRow(5)), ShopOutcome::Bought);  // 5000
  EXPECT_EQ(BuyEntry(1, ItemRow(6)), ShopOutcome::Bought);  // 800
  EXPECT_EQ(p.MatchStats.Money, 8900);
  EXPECT_EQ(InventoryRowCount(1), 7);

  // Hit for 300 points: the kit mends half of that.
  p.Armour = 100;
  EXPECT_EQ(BuyEntry(1, ItemRow(7)), ShopOutcome::Bought);
  EXPECT_EQ(p.Armour, 250);
  EXPECT_EQ(p.MatchStats.Money, 7734);

  // One unit of weapon 5: 900 / 8 = 112.5, to the even 112.
  EXPECT_EQ(SellEntry(1, 4), ShopOutcome::Sold);
  EXPECT_EQ(p.Inventory[4].Count, 7);
  EXPECT_EQ(p.MatchStats.Money, 7846);
  // The armour: 3500 / 2 x 250 / 400 = 1093.75, to 1094; the kit is then free.
  EXPECT_EQ(SellEntry(1, 5), ShopOutcome::Sold);
  EXPECT_EQ(p.MatchStats.Money, 8940);
  EXPECT_EQ(ItemTable[7].cost, 0);
  EXPECT_EQ(LeaveTurn(1), ShopOutcome::ShieldWithoutArmour);
  // The shield is now the first extra row, the parachute the second.
  EXPECT_EQ(SellEntry(1, 5), ShopOutcome::Sold);
  EXPECT_EQ(SellEntry(1, 5), ShopOutcome::Sold);
  EXPECT_EQ(p.MatchStats.Money, 8940 + 2500 + 400);
  EXPECT_FALSE(p.MagShield);
  EXPECT_EQ(p.Parachutes, 0);
  EXPECT_EQ(InventoryRowCount(1), 4);
  EXPECT_EQ(LeaveTurn(1), ShopOutcome::MayLeave);
  // The other player's record was never touched.
  EXPECT_EQ(PlayerTable[2].MatchStats.Money, 10000);
  EXPECT_EQ(PlayerTable[2].SlotCount, 3);
}

}  // namespace
}  // namespace shoptest
