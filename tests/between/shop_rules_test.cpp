// Buying and selling in the shop: limits, the armour, shield and repair kit rules, sale values,
// and the message boxes with their words.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "between/shop_rules.h"
#include "e2e/png_read.h"
#include "shop_test_support.h"

namespace shoptest {
namespace {

constexpr Int WeaponRow(int w) { return static_cast<Int>(w - 1); }
constexpr Int ItemRow(int n) { return static_cast<Int>(n + 39); }

struct BoxShape {
  int width, height;
  std::vector<std::string> lines;
};

BoxShape ShapeOf(ShopBox box) {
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
  return {};
}

// The pixels that the text would set when drawn at (0, 0).
std::vector<std::pair<int, int>> GlyphPixels(std::string_view text) {
  const int w = TextWidth(text);
  std::vector<int> saved;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < w; ++x) saved.push_back(GetPixel(x, y));
  SetFillStyle(SolidFill, 0);
  Bar(0, 0, w - 1, 7);
  SetColor(1);
  OutTextXY(0, 0, text);
  std::vector<std::pair<int, int>> on;
  std::size_t i = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < w; ++x) {
      if (GetPixel(x, y) == 1) on.push_back({x, y});
      PutPixel(x, y, saved[i++]);
    }
  return on;
}

class ShopRulesTest : public ShopFixture {
 protected:
  void SetUp() override {
    ShopFixture::SetUp();
    OpenShopTurn(1);
  }
  PlayerRecord& p = PlayerTable[1];

  // Runs the action with one key ready for a message box and a screenshot taken when the box
  // waits; checks that exactly the expected box (or none) was shown, with its lines centred.
  void ExpectBox(const std::function<void()>& action, std::optional<ShopBox> expected) {
    const std::string shot = (dir.path() / "box.png").string();
    std::filesystem::remove(shot);
    Script("shot:" + shot + " \"x\"");
    action();
    if (!expected) {
      EXPECT_TRUE(KeyScriptActive()) << "a box was shown";
      StartKeyScript({});
      return;
    }
    ASSERT_FALSE(KeyScriptActive()) << "no box was shown";
    IndexedImage image;
    ASSERT_TRUE(ReadIndexedPng(shot, image));
    const BoxShape box = ShapeOf(*expected);
    const int W = 319, H = 239;
    const int x1 = W - box.width / 2, y1 = H - box.height / 2;
    const int x2 = x1 + box.width, y2 = y1 + box.height;
    EXPECT_EQ(image.At(x1, y1 + 3), 215);
    EXPECT_EQ(image.At(x2, y1 + 3), 86);
    EXPECT_EQ(image.At(x1 + 3, y2), 86);
    for (std::size_t i = 0; i < box.lines.size(); ++i) {
      const int x = W - TextWidth(box.lines[i]) / 2;
      const int y = y1 + 6 + 10 * static_cast<int>(i);
      for (auto [dx, dy] : GlyphPixels(box.lines[i])) {
        ASSERT_EQ(image.At(x + dx, y + dy), 215) << box.lines[i];
      }
    }
  }
};

TEST_F(ShopRulesTest, WeaponSlotStaysBelowOneHundred) {
  struct Case {
    int count, qua;
    bool bought;
    int after;
  };
  for (Case c : {Case{95, 5, false, 95}, Case{94, 5, true, 99}, Case{89, 10, true, 99},
                 Case{90, 10, false, 90}}) {
    SCOPED_TRACE(c.count);
    p.Inventory[2].Count = static_cast<Int>(c.count);
    WeaponTable[2].qua = static_cast<Byte>(c.qua);
    p.MatchStats.Money = 10000;
    ShopState.SaleCursor = WeaponRow(2);
    ExpectBox([&] { BuyEntry(1, WeaponRow(2)); },
              c.bought ? std::nullopt : std::optional(ShopBox::NoRoom));
    EXPECT_EQ(p.Inventory[2].Count, c.after);
    EXPECT_EQ(p.MatchStats.Money, c.bought ? 10000 - WeaponTable[2].cost : 10000);
    EXPECT_EQ(p.SlotCount, 3);
  }
}

TEST_F(ShopRulesTest, NewWeaponTakesItsPlaceInWeaponOrder) {
  p.Inventory[3] = {2, 10};  // weapons 1, 2, 10
  RefreshInventoryRows();
  ShopState.SaleCursor = WeaponRow(5);
  BuyEntry(1, WeaponRow(5));
  ASSERT_EQ(p.SlotCount, 4);
  const int weapons[] = {1, 2, 5, 10};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(p.Inventory[i].Weapon, weapons[i - 1]);
  EXPECT_EQ(p.Inventory[3].Count, WeaponTable[5].qua);
  EXPECT_EQ(p.Inventory[4].Count, 2);
  EXPECT_EQ(ShopState.InvCount, 4);
  EXPECT_EQ(ShopState.InvPage, 4);
  EXPECT_EQ(p.MatchStats.Money, 10000 - WeaponTable[5].cost);

  // A weapon past every slot goes last.
  p.MatchStats.Money = 30000;
  ShopState.SaleCursor = WeaponRow(40);
  BuyEntry(1, WeaponRow(40));
  ASSERT_EQ(p.SlotCount, 5);
  EXPECT_EQ(p.Inventory[5].Weapon, 40);
}

TEST_F(ShopRulesTest, InventoryPageStopsGrowingAtSeventeen) {
  p.SlotCount = 17;
  for (int i = 1; i <= 17; ++i) p.Inventory[i] = {1, static_cast<Int>(i)};
  RefreshInventoryRows();
  ASSERT_EQ(ShopState.InvPage, 17);
  ShopState.SaleCursor = WeaponRow(30);
  BuyEntry(1, WeaponRow(30));
  EXPECT_EQ(ShopState.InvCount, 18);
  EXPECT_EQ(ShopState.InvPage, 17);
  EXPECT_EQ(ShopState.InvBottom - ShopState.InvTop + 1, 17);
}

TEST_F(ShopRulesTest, WhatTheBalanceCannotPayIsSilentlyIgnored) {
  p.MatchStats.Money = WeaponTable[20].cost - 1;
  ShopState.SaleCursor = WeaponRow(20);
  ExpectBox([&] { BuyEntry(1, WeaponRow(20)); }, std::nullopt);
  EXPECT_EQ(p.SlotCount, 3);
  EXPECT_EQ(p.MatchStats.Money, WeaponTable[20].cost - 1);
  EXPECT_TRUE(tones.empty());

  // Exactly the price is enough.
  p.MatchStats.Money = WeaponTable[20].cost;
  BuyEntry(1, WeaponRow(20));
  EXPECT_EQ(p.SlotCount, 4);
  EXPECT_EQ(p.MatchStats.Money, 0);
}

TEST_F(ShopRulesTest, APurchaseBeepsAndShowsTheNewBalance) {
  SoundOn = 1;
  ShopState.SaleCursor = WeaponRow(2);
  BuyEntry(1, WeaponRow(2));
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].first, 450);
  EXPECT_EQ(tones[1].first, 0);
  EXPECT_EQ(tones[1].second - tones[0].second, 2u);
  const ShopGeometry& g = ShopRects;
  EXPECT_TRUE(ShowsText(g.W + 36, g.Ly1 + 16, PadLeft(IntToText(10000 - WeaponTable[2].cost), 9), 215));
}

TEST_F(ShopRulesTest, OneArmourAtATime) {
  struct Case {
    const char* what;
    int worn, armour, buy;
    std::optional<ShopBox> box;
    int wornAfter, armourAfter;
  };
  const int arm2 = ItemTable[2].arm, arm3 = ItemTable[3].arm;
  const Case cases[] = {
      {"none worn", 0, 0, 2, std::nullopt, 2, arm2},
      {"a better one", 2, 100, 3, std::nullopt, 3, arm3},
      {"the same one, damaged, repaired in full", 2, 100, 2, std::nullopt, 2, arm2},
      {"the same one, whole", 2, arm2, 2, ShopBox::BetterArmour, 2, arm2},
      {"a lower one", 3, 10, 2, ShopBox::BetterArmour, 3, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p.ArmourItem = static_cast<Byte>(c.worn);
    p.Armour = static_cast<Int>(c.armour);
    p.MatchStats.Money = 20000;
    UpdateRepairKitPrice(1);
    RefreshInventoryRows();
    ShopState.SaleCursor = ItemRow(c.buy);
    ExpectBox([&] { BuyEntry(1, ItemRow(c.buy)); }, c.box);
    EXPECT_EQ(p.ArmourItem, c.wornAfter);
    EXPECT_EQ(p.Armour, c.armourAfter);
    EXPECT_EQ(p.MatchStats.Money, c.box ? 20000 : 20000 - ItemTable[c.buy].cost);
    // The repair kit follows the armour worn.
    EXPECT_EQ(ItemTable[7].cost, ItemTable[c.wornAfter].cost / 3);
    EXPECT_EQ(ShopState.InvCount, 4);
  }
}

TEST_F(ShopRulesTest, ShieldNeedsArmour) {
  ShopState.SaleCursor = ItemRow(5);
  ExpectBox([&] { BuyEntry(1, ItemRow(5)); }, ShopBox::NeedArmour);
  EXPECT_FALSE(p.MagShield);
  EXPECT_EQ(p.MatchStats.Money, 10000);

  p.ArmourItem = 1;
  p.Armour = 50;
  ExpectBox([&] { BuyEntry(1, ItemRow(5)); }, std::nullopt);
  EXPECT_TRUE(p.MagShield);
  EXPECT_EQ(p.MatchStats.Money, 10000 - ItemTable[5].cost);
  EXPECT_EQ(ShopState.InvCount, 5);  // three slots, the armour and the shield
  EXPECT_EQ(ShopState.InventoryExtras[2], 5);

  // A second shield is neither sold nor explained.
  ExpectBox([&] { BuyEntry(1, ItemRow(5)); }, std::nullopt);
  EXPECT_EQ(p.MatchStats.Money, 10000 - ItemTable[5].cost);
}

TEST_F(ShopRulesTest, AtMostNineParachutes) {
  p.Parachutes = 8;
  RefreshInventoryRows();
  ShopState.SaleCursor = ItemRow(6);
  ExpectBox([&] { BuyEntry(1, ItemRow(6)); }, std::nullopt);
  EXPECT_EQ(p.Parachutes, 9);
  EXPECT_EQ(p.MatchStats.Money, 10000 - ItemTable[6].cost);
  ExpectBox([&] { BuyEntry(1, ItemRow(6)); }, ShopBox::NoRoom);
  EXPECT_EQ(p.Parachutes, 9);
  EXPECT_EQ(p.MatchStats.Money, 10000 - ItemTable[6].cost);
}

TEST_F(ShopRulesTest, RepairKitMendsHalfOfWhatIsMissing) {
  ItemTable[2].arm = 500;
  struct Case {
    int armour, after;
    bool paid;
  };
  for (Case c : {Case{101, 300, true}, Case{499, 499, true}, Case{500, 500, false},
                 Case{0, 250, true}}) {
    SCOPED_TRACE(c.armour);
    p.ArmourItem = 2;
    p.Armour = static_cast<Int>(c.armour);
    p.MatchStats.Money = 10000;
    UpdateRepairKitPrice(1);
    const int price = ItemTable[2].cost / 3;
    ASSERT_EQ(ItemTable[7].cost, price);
    ShopState.SaleCursor = ItemRow(7);
    ExpectBox([&] { BuyEntry(1, ItemRow(7)); }, std::nullopt);
    EXPECT_EQ(p.Armour, c.after);
    EXPECT_EQ(p.MatchStats.Money, c.paid ? 10000 - price : 10000);
  }
}

TEST_F(ShopRulesTest, RepairKitWithoutArmourExplains) {
  UpdateRepairKitPrice(1);
  EXPECT_EQ(ItemTable[7].cost, 0);
  ShopState.SaleCursor = ItemRow(7);
  ExpectBox([&] { BuyEntry(1, ItemRow(7)); }, ShopBox::NeedArmour);
  EXPECT_EQ(p.Armour, 0);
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
  RefreshInventoryRows();
  UpdateRepairKitPrice(1);
  ShopState.SaleActive = 0;
  ShopState.InvCursor = 4;  // the armour, after the three slots
  const int value = ArmourSaleValue(1, 3);
  ASSERT_EQ(ItemTable[3].cost, 7000);
  ASSERT_EQ(ItemTable[3].arm, 700);
  EXPECT_EQ(value, 1750);
  SellEntry(1, 4);
  EXPECT_EQ(p.ArmourItem, 0);
  EXPECT_EQ(p.Armour, 0);
  EXPECT_TRUE(p.MagShield);
  EXPECT_EQ(p.MatchStats.Money, 10000 + value);
  EXPECT_EQ(ItemTable[7].cost, 0);
  EXPECT_EQ(ShopState.InvCount, 4);
  EXPECT_EQ(ShopState.InventoryExtras[1], 5);

  bool mayLeave = true;
  ExpectBox([&] { mayLeave = MayLeaveTurn(1); }, ShopBox::Shield);
  EXPECT_FALSE(mayLeave);

  // Selling the shield too frees the player.
  SellEntry(1, 4);
  EXPECT_FALSE(p.MagShield);
  EXPECT_EQ(p.MatchStats.Money, 10000 + value + ItemTable[5].cost / 2);
  EXPECT_EQ(ShopState.InvCount, 3);
  EXPECT_EQ(ShopState.InvCursor, 3);
  ExpectBox([&] { mayLeave = MayLeaveTurn(1); }, std::nullopt);
  EXPECT_TRUE(mayLeave);
}

TEST_F(ShopRulesTest, SellingTheLastUnitRemovesTheSlot) {
  p.SlotCount = 4;
  p.Inventory[2] = {1, 2};
  p.Inventory[3] = {3, 3};
  p.Inventory[4] = {1, 7};
  RefreshInventoryRows();
  ShopState.SaleActive = 0;

  // On a middle row the cursor stays, now on the next slot.
  ShopState.InvCursor = 2;
  SellEntry(1, 2);
  ASSERT_EQ(p.SlotCount, 3);
  EXPECT_EQ(p.Inventory[2].Weapon, 3);
  EXPECT_EQ(p.Inventory[3].Weapon, 7);
  EXPECT_EQ(ShopState.InvCursor, 2);
  EXPECT_EQ(ShopState.InvPage, 3);
  EXPECT_EQ(p.MatchStats.Money, 10000 + WeaponUnitValue(2));

  // Count above one: one unit goes.
  SellEntry(1, 2);
  EXPECT_EQ(p.Inventory[2].Count, 2);

  // On the last row the cursor moves up with the list.
  ShopState.InvCursor = 3;
  SellEntry(1, 3);
  EXPECT_EQ(p.SlotCount, 2);
  EXPECT_EQ(ShopState.InvCursor, 2);
  EXPECT_EQ(ShopState.InvCount, 2);
  EXPECT_EQ(ShopState.InvBottom, 2);
}

TEST_F(ShopRulesTest, TheUnlimitedWeaponStaysWhatever) {
  SoundOn = 1;
  ShopState.SaleActive = 0;
  SellEntry(1, 1);
  EXPECT_EQ(p.Inventory[1].Count, -1);
  EXPECT_EQ(p.SlotCount, 3);
  EXPECT_EQ(p.MatchStats.Money, 10000);  // it costs nothing, so it fetches nothing
  EXPECT_TRUE(tones.empty());
}

TEST_F(ShopRulesTest, ParachutesSellOneByOne) {
  p.Parachutes = 2;
  RefreshInventoryRows();
  ShopState.SaleActive = 0;
  ShopState.InvCursor = 4;
  SellEntry(1, 4);
  EXPECT_EQ(p.Parachutes, 1);
  EXPECT_EQ(ShopState.InvCount, 4);
  SellEntry(1, 4);
  EXPECT_EQ(p.Parachutes, 0);
  EXPECT_EQ(ShopState.InvCount, 3);
  EXPECT_EQ(ShopState.InvCursor, 3);
  EXPECT_EQ(p.MatchStats.Money, 10000 + 2 * (ItemTable[6].cost / 2));
}

TEST_F(ShopRulesTest, FinishQuestionTakesOnlyItsAnswers) {
  struct Case {
    const char* keys;
    bool finished;
    bool allRead;
  };
  for (Case c : {Case{"\"y\"", true, true}, Case{"\"Y\"", true, true}, Case{"\"n\"", false, true},
                 Case{"\"N\"", false, true}, Case{"Esc", false, true},
                 Case{"\"x\" Enter Space \"y\"", true, true}}) {
    SCOPED_TRACE(c.keys);
    Script(std::string(c.keys) + " \"z\"");
    EXPECT_EQ(AskAllFinished(), c.finished);
    EXPECT_TRUE(KeyScriptActive());  // the "z" is left
    EXPECT_EQ(ReadKey(), 'z');
  }
}

TEST_F(ShopRulesTest, BoxesPutTheScreenBack) {
  std::vector<int> before;
  for (int y = 200; y < 280; ++y)
    for (int x = 100; x < 540; ++x) before.push_back(GetPixel(x, y));
  for (ShopBox box : {ShopBox::NoRoom, ShopBox::Shield, ShopBox::BetterArmour, ShopBox::NeedArmour}) {
    ExpectBox([&] { ShowShopMessage(box); }, box);
  }
  Script("\"n\"");
  AskAllFinished();
  std::size_t i = 0;
  for (int y = 200; y < 280; ++y)
    for (int x = 100; x < 540; ++x) ASSERT_EQ(GetPixel(x, y), before[i++]) << x << "," << y;
}

TEST_F(ShopRulesTest, AnArrowClosingABoxLeavesItsScanCode) {
  TypeExtended(ScanDown);
  ShowShopMessage(ShopBox::NoRoom);
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), ScanDown);
}

}  // namespace
}  // namespace shoptest
