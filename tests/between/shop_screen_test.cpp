// The shop screen as a whole: the turn order, the keys and their beeps, the two lists with their
// colours, scrolling and scroll marks, what a purchase or a sale shows (the message boxes with
// their words, the beep, the balance, the lists' rows), and the screenshots of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "between/shop.h"
#include "between/shop_description.h"
#include "between/shop_rules.h"
#include "e2e/png_read.h"
#include "shop_test_support.h"

namespace shoptest {
namespace {

class ShopScreenTest : public ShopFixture {
 protected:
  const ShopGeometry& g = ShopRects;

  // Runs the shop on the script; every key of it must have been read when the shop ends.
  void RunWith(const std::string& keys) {
    Script(keys);
    RunShop();
    EXPECT_FALSE(KeyScriptActive()) << "keys left over: the shop ended too early";
  }

  int SaleRowY(int r) const { return g.Lists.y1 + 53 + 10 * (r - ShopState.SaleTop); }
  int InvRowY(int r) const { return g.Lists.y1 + 53 + 10 * (r - ShopState.InvTop); }
  int MarkPixels(int x, int y) { return CountColor(x, y, x + 7, y + 7, 129); }
};

TEST_F(ShopScreenTest, PlayersTakeTurnsInRecordOrderUntilOneSaysYes) {
  Players = 3;
  PlayerTable[3] = PlayerTable[2];
  PlayerTable[3].Name = "Cleo";
  // Player 1 buys weapon 2 and passes; player 2 buys weapon 3; player 3 answers "n", buys
  // weapon 2 and passes; player 1 again, who ends the shop.
  RunWith("Enter Space  Down Enter Space  Esc \"n\" Enter Space  Esc \"y\"");
  EXPECT_EQ(PlayerTable[1].Inventory[2].Count, 10);
  EXPECT_EQ(PlayerTable[2].Inventory[3].Count, 2);
  EXPECT_EQ(PlayerTable[3].Inventory[2].Count, 10);
  EXPECT_EQ(PlayerTable[1].MatchStats.Money, 10000 - 450);
  EXPECT_EQ(PlayerTable[2].MatchStats.Money, 10000 - 600);
  EXPECT_EQ(PlayerTable[3].MatchStats.Money, 10000 - 450);
  EXPECT_TRUE(ShopState.ShopDone);
}

TEST_F(ShopScreenTest, EscAsksFirstAndOnlyYesEnds) {
  // Esc in the question continues the same turn: the Enter buys for player 1.
  RunWith("Esc Esc Enter Esc \"N\" Esc \"Y\"");
  EXPECT_EQ(PlayerTable[1].Inventory[2].Count, 10);
  EXPECT_EQ(PlayerTable[2].Inventory[2].Count, 5);
}

TEST_F(ShopScreenTest, ShieldWithoutArmourKeepsThePlayerInTheTurn) {
  PlayerTable[1].MagShield = 1;
  // Space and Esc each bring the shield box (closed by the next key, a "y" that must not end
  // the shop); then the shield is sold from the last inventory row and the turn can end.
  RunWith("Space \"x\" Esc \"y\" Right End Enter Space  Esc \"y\"");
  EXPECT_FALSE(PlayerTable[1].MagShield);
  EXPECT_EQ(PlayerTable[1].MatchStats.Money, 10000 + ItemTable[5].cost / 2);
  EXPECT_EQ(ShopPlayer, 1);  // player 2 ended the shop
}

TEST_F(ShopScreenTest, CursorKeysOfTheForSaleList) {
  struct Case {
    const char* keys;
    int cursor, top;
  };
  const Case cases[] = {
      {"", 1, 1},
      {"Down", 2, 1},
      {"Up", 1, 1},
      {"\"P\" \"P\"", 3, 1},  // a capital P is Down
      {"\"2\"", 1, 1},        // a digit is nothing
      {"End", 46, 28},
      {"End Down", 46, 28},
      {"End Home", 1, 1},
      {"PgDn", 20, 2},
      {"PgDn PgDn Down PgDn", 46, 28},  // from row 40 to the last
      {"End PgUp", 27, 27},
      {"PgUp", 1, 1},
      {"Right Down Left", 1, 1},  // Down moved the inventory, not this list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    RunWith(std::string(c.keys) + " Esc \"y\"");
    EXPECT_EQ(ShopState.SaleCursor, c.cursor);
    EXPECT_EQ(ShopState.SaleTop, c.top);
    EXPECT_EQ(ShopState.SaleBottom, c.top + 18);
  }
}

TEST_F(ShopScreenTest, CursorKeysOfTheInventory) {
  struct Case {
    int slots;
    const char* keys;
    int cursor, top, page;
  };
  const Case cases[] = {
      {3, "PgDn", 3, 1, 3},       {3, "Down Down Down", 3, 1, 3}, {3, "End Up", 2, 1, 3},
      {20, "PgDn", 18, 2, 17},    {20, "End", 20, 4, 17},         {20, "End PgUp", 3, 3, 17},
      {20, "End Home", 1, 1, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slots) + " " + c.keys);
    PlayerRecord& p = PlayerTable[1];
    p.SlotCount = static_cast<Int>(c.slots);
    for (int i = 1; i <= c.slots; ++i) p.Inventory[i] = {1, static_cast<Int>(i)};
    RunWith(std::string("Right ") + c.keys + " Esc \"y\"");
    EXPECT_EQ(ShopState.InvCursor, c.cursor);
    EXPECT_EQ(ShopState.InvTop, c.top);
    EXPECT_EQ(ShopState.InvPage, c.page);
    EXPECT_EQ(ShopState.InvBottom, c.top + c.page - 1);
  }
}

TEST_F(ShopScreenTest, ListKeysBeep) {
  SoundOn = 1;
  // Down, Up back to row 1, Up on row 1 (which still beeps), PgDn and PgUp; Home, End, Right
  // and Left are silent.
  RunWith("Down Up Up PgDn PgUp Home End Right Left Esc \"y\"");
  EXPECT_EQ(TonesOf(400), 3);
  EXPECT_EQ(TonesOf(450), 2);
  EXPECT_EQ(TonesOf(0), 5);
  EXPECT_EQ(tones.size(), 10u);
}

TEST_F(ShopScreenTest, ForSaleListShowsWhatThePlayerCanAfford) {
  PlayerTable[1].MatchStats.Money = 1000;
  RunWith("Esc \"y\"");
  // Row 1 under the cursor; weapons 2 (450) and 6 (1000) affordable, weapon 7 (1200) not.
  EXPECT_EQ(GetPixel(g.Lists.x1 + 13, SaleRowY(1) - 1), 72);
  EXPECT_EQ(GetPixel(g.Lists.x1 + 257, SaleRowY(1) + 7), 72);
  EXPECT_EQ(GetPixel(g.Lists.x1 + 13, SaleRowY(2) - 1), 0);
  EXPECT_TRUE(TextDrawn(g.Lists.x1 + 13, SaleRowY(1), WeaponTable[2].name.view(), 215));
  EXPECT_TRUE(
      TextDrawn(g.Lists.x1 + 174, SaleRowY(1), PadLeft(IntToText(WeaponTable[2].qua), 3), 215));
  EXPECT_TRUE(TextDrawn(g.Lists.x1 + 184, SaleRowY(1), PadLeft("450", 8), 215));
  EXPECT_TRUE(ShowsText(g.Lists.x1 + 13, SaleRowY(5), WeaponTable[6].name.view(), 215));
  EXPECT_TRUE(ShowsText(g.Lists.x1 + 13, SaleRowY(6), WeaponTable[7].name.view(), 86));
  EXPECT_TRUE(ShowsText(g.Lists.x1 + 184, SaleRowY(6), PadLeft("1200", 8), 86));
  // More rows below, none above.
  EXPECT_GT(MarkPixels(g.Lists.x1 + 250, SaleRowY(19)), 0);
  EXPECT_EQ(MarkPixels(g.Lists.x1 + 250, g.Lists.y1 + 53), 0);
  // The description panel shows the affordable entry under the cursor.
  EXPECT_TRUE(ShowsText(g.Info.x1 + 12, g.Info.y1 + 22, WeaponTable[2].lname.view(), 172));
}

TEST_F(ShopScreenTest, ItemsAtTheEndOfTheForSaleList) {
  PlayerTable[1].MatchStats.Money = 1000;
  RunWith("End Esc \"y\"");
  // Rows 28 to 46: the items are the last seven, with "1" in the count column.
  for (int n = 1; n <= 7; ++n) {
    const int y = SaleRowY(39 + n);
    const int color = ItemTable[n].cost > 1000 ? 86 : 215;
    EXPECT_TRUE(TextDrawn(g.Lists.x1 + 13, y, ItemTable[n].name.view(), color)) << n;
    EXPECT_TRUE(TextDrawn(g.Lists.x1 + 190, y, "1", color)) << n;
  }
  EXPECT_EQ(ItemTable[7].cost, 0);  // no armour worn: the repair kit is free, and of no use
  EXPECT_GT(MarkPixels(g.Lists.x1 + 250, g.Lists.y1 + 53), 0);
  EXPECT_EQ(MarkPixels(g.Lists.x1 + 250, SaleRowY(46)), 0);
  // The repair kit under the cursor, affordable: its details, "Prerequisite:" among them.
  EXPECT_TRUE(ShowsText(g.Info.x2 - 146, g.Info.y1 + 84, "Prerequisite:", 172));
}

TEST_F(ShopScreenTest, UnaffordableEntryUnderTheCursorIsUnknown) {
  PlayerTable[1].MatchStats.Money = 100;
  RunWith("Esc \"y\"");
  EXPECT_TRUE(ShowsText(g.Info.x1 + 12, g.Info.y1 + 22, "Unknown", 30));
  EXPECT_TRUE(ShowsText(g.Info.x2 - 148, g.Info.y1 + 22, "Unknown", 30));
}

TEST_F(ShopScreenTest, InventoryRowsTheirCountsAndValues) {
  PlayerRecord& p = PlayerTable[1];
  p.ArmourItem = 2;
  p.Armour = 350;
  p.MagShield = 1;
  p.Parachutes = 3;
  RunWith("Right Esc \"y\"");
  ASSERT_EQ(ShopState.InvCount, 6);
  // Weapon slots: name, count ("99" for the unlimited one) and the value of one unit.
  EXPECT_TRUE(TextDrawn(g.Lists.x2 - 257, InvRowY(1), WeaponTable[1].name.view(), 215));
  EXPECT_TRUE(TextDrawn(g.Lists.x2 - 89, InvRowY(1), "99", 215));
  EXPECT_TRUE(ShowsText(g.Lists.x2 - 89, InvRowY(2), " 5", 215));
  EXPECT_TRUE(ShowsText(g.Lists.x2 - 93 + 8 * 7, InvRowY(2), "45", 215));  // 450 / (2 x 5)
  // The extras: armour, shield, parachutes.
  EXPECT_TRUE(ShowsText(g.Lists.x2 - 257, InvRowY(4), ItemTable[2].name.view(), 215));
  EXPECT_TRUE(ShowsText(g.Lists.x2 - 89, InvRowY(4), " 1", 215));
  EXPECT_TRUE(
      ShowsText(g.Lists.x2 - 93, InvRowY(4), PadLeft(IntToText(ArmourSaleValue(1, 2)), 9), 215));
  EXPECT_TRUE(ShowsText(g.Lists.x2 - 257, InvRowY(5), ItemTable[5].name.view(), 215));
  EXPECT_TRUE(
      ShowsText(g.Lists.x2 - 93, InvRowY(5), PadLeft(IntToText(ItemTable[5].cost / 2), 9), 215));
  EXPECT_TRUE(ShowsText(g.Lists.x2 - 89, InvRowY(6), " 3", 215));
  EXPECT_TRUE(
      ShowsText(g.Lists.x2 - 93, InvRowY(6), PadLeft(IntToText(ItemTable[6].cost / 2), 9), 215));
  // The armour line.
  EXPECT_TRUE(ShowsText(g.Lists.x2 - 257, g.Lists.y1 + 233, ItemTable[2].name.view(), 215));
  EXPECT_TRUE(ShowsText(g.Lists.x2 - 89, g.Lists.y1 + 233, "  350/400", 215));
  // The cursor on row 1 of the active inventory, the for-sale list without stripe or marks.
  EXPECT_EQ(GetPixel(g.Lists.x2 - 258, InvRowY(1) + 8), 72);
  EXPECT_EQ(CountColor(g.Lists.x1 + 13, g.Lists.y1 + 52, g.Lists.x1 + 257, g.Lists.y1 + 240, 72),
            0);
  EXPECT_EQ(CountColor(g.Lists.x1 + 250, g.Lists.y1 + 53, g.Lists.x1 + 257, g.Lists.y1 + 240, 129),
            0);
  // Six rows: no scroll marks.
  EXPECT_EQ(CountColor(g.Lists.x2 - 20, g.Lists.y1 + 53, g.Lists.x2 - 13, g.Lists.y1 + 220, 129),
            0);
  // The owned starting weapon is described whatever it costs.
  EXPECT_TRUE(ShowsText(g.Info.x1 + 12, g.Info.y1 + 22, WeaponTable[1].lname.view(), 172));
}

TEST_F(ShopScreenTest, NoArmourLineAndStrip) {
  RunWith("Esc \"y\"");
  EXPECT_TRUE(ShowsText(g.Lists.x2 - 257, g.Lists.y1 + 233, "No armour", 215));
  EXPECT_TRUE(ShowsText(g.W - 107, g.Lists.y1 + 16, "Alice", 180));
  EXPECT_TRUE(ShowsText(g.W + 36, g.Lists.y1 + 16, "    10000", 215));
  EXPECT_TRUE(TextDrawn(g.W - TextWidth("P U R C H A S E / S E L L   I T E M S") / 2, g.H - 223,
                        "P U R C H A S E / S E L L   I T E M S", 43));
  EXPECT_TRUE(TextDrawn(g.Lists.x1 + 10, g.Lists.y1 + 30, "Items for sale", 43));
  EXPECT_TRUE(TextDrawn(g.Lists.x2 - 61, g.Lists.y1 + 42, "Value", 215));
  // The first "#" has its shadow to the left: the column just left of the head shows it; the
  // second one's shadow lies to the right, as every other head's.
  EXPECT_GT(CountColor(g.Lists.x1 + 190, g.Lists.y1 + 43, g.Lists.x1 + 190, g.Lists.y1 + 50, 0), 0);
  EXPECT_EQ(CountColor(g.Lists.x2 - 81, g.Lists.y1 + 43, g.Lists.x2 - 81, g.Lists.y1 + 50, 0), 0);
}

TEST_F(ShopScreenTest, LongInventoryScrollsWithMarks) {
  PlayerRecord& p = PlayerTable[1];
  p.SlotCount = 20;
  for (int i = 1; i <= 20; ++i) p.Inventory[i] = {1, static_cast<Int>(i)};
  RunWith("Right Esc \"y\"");
  EXPECT_GT(MarkPixels(g.Lists.x2 - 20, InvRowY(17)), 0);
  EXPECT_EQ(MarkPixels(g.Lists.x2 - 20, g.Lists.y1 + 53), 0);
  RunWith("Right End Esc \"y\"");
  EXPECT_GT(MarkPixels(g.Lists.x2 - 20, g.Lists.y1 + 53), 0);
  EXPECT_EQ(MarkPixels(g.Lists.x2 - 20, InvRowY(20)), 0);
}

TEST_F(ShopScreenTest, SaleThatPaysNothingLeavesNoRowPastTheEnd) {
  PlayerRecord& p = PlayerTable[1];
  p.SlotCount = 18;
  for (int i = 1; i <= 18; ++i) p.Inventory[i] = {1, static_cast<Int>(i)};
  WeaponTable[18].cost = 1;  // half of 1 rounds to 0: the sale pays and redraws nothing
  WeaponTable[18].qua = 1;
  // The window shows rows 2 ... 18 when the last slot goes; the next redraw must fit it to the
  // 17 rows that are left instead of showing an empty row 18.
  RunWith("Right End Enter Up Esc \"y\"");
  EXPECT_EQ(p.SlotCount, 17);
  EXPECT_EQ(ShopState.InvCursor, 16);
  EXPECT_EQ(ShopState.InvTop, 1);
  EXPECT_EQ(ShopState.InvBottom, 17);
  EXPECT_TRUE(ShowsText(g.Lists.x2 - 257, InvRowY(1), WeaponTable[1].name.view(), 215));
  EXPECT_TRUE(ShowsText(g.Lists.x2 - 257, InvRowY(17), WeaponTable[17].name.view(), 215));
}

TEST_F(ShopScreenTest, ArrowPointsAtTheActiveList) {
  auto arrow = [&] {
    std::vector<int> px;
    for (int y = g.Lists.y1 + 121; y <= g.Lists.y1 + 139; ++y)
      for (int x = g.Lists.x1 + 271; x <= g.Lists.x1 + 289; ++x) px.push_back(GetPixel(x, y));
    return px;
  };
  RunWith("Esc \"y\"");
  const auto right = arrow();
  RunWith("Right Esc \"y\"");
  const auto left = arrow();
  EXPECT_NE(right, left);
  EXPECT_GT(std::count_if(right.begin(), right.end(), [](int c) { return c != 0; }), 0);
  RunWith("Right Left Esc \"y\"");
  EXPECT_EQ(arrow(), right);
}

constexpr Int WeaponRow(int w) { return static_cast<Int>(w - 1); }
constexpr Int ItemRow(int n) { return static_cast<Int>(n + 39); }

struct BoxShape {
  int width, height;
  std::vector<std::string> lines;
};

BoxShape ShapeOf(ShopBox box) {
  switch (box) {
    case ShopBox::NoRoom:
      return {300,
              40,
              {"There is no more room for this", "particular item.",
               "Don't you think you have enough? :)"}};
    case ShopBox::Shield:
      return {260, 30, {"You need to either sell your", "mag.shield or buy some armour."}};
    case ShopBox::BetterArmour:
      return {420,
              40,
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

// Enter and the turn's end on the screen of player 1's turn, without the shop's key loop.
class ShopTradeTest : public ShopFixture {
 protected:
  void SetUp() override {
    ShopFixture::SetUp();
    OpenShopTurn(1);
  }
  PlayerRecord& p = PlayerTable[1];

  void Buy(int row) {
    ShopState.SaleActive = 1;
    ShopState.SaleCursor = static_cast<Int>(row);
    TradeAtCursor(1);
  }
  void Sell(int row) {
    ShopState.SaleActive = 0;
    ShopState.InvCursor = static_cast<Int>(row);
    TradeAtCursor(1);
  }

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

// Every purchase that is not made: its box, or silence; no beep and the balance as it was.
TEST_F(ShopTradeTest, EachRefusalShowsItsBoxOrNothing) {
  struct Case {
    const char* what;
    std::function<void(PlayerRecord&)> setUp;
    int row;
    std::optional<ShopBox> box;
  };
  const Case cases[] = {
      {"a weapon slot that would reach 100", [](PlayerRecord& r) { r.Inventory[2].Count = 95; },
       WeaponRow(2), ShopBox::NoRoom},
      {"a tenth parachute", [](PlayerRecord& r) { r.Parachutes = 9; }, ItemRow(6), ShopBox::NoRoom},
      {"a lower armour", [](PlayerRecord& r) { r.ArmourItem = 3, r.Armour = 10; }, ItemRow(2),
       ShopBox::BetterArmour},
      {"the shield without armour", [](PlayerRecord&) {}, ItemRow(5), ShopBox::NeedArmour},
      {"the repair kit without armour", [](PlayerRecord&) {}, ItemRow(7), ShopBox::NeedArmour},
      {"more than the balance", [](PlayerRecord& r) { r.MatchStats.Money = 449; }, WeaponRow(2),
       std::nullopt},
      {"a second shield",
       [](PlayerRecord& r) { r.ArmourItem = 1, r.Armour = 200, r.MagShield = 1; }, ItemRow(5),
       std::nullopt},
      {"the repair kit at full armour", [](PlayerRecord& r) { r.ArmourItem = 1, r.Armour = 200; },
       ItemRow(7), std::nullopt},
  };
  SoundOn = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p = PlayerTable[2];
    c.setUp(p);
    const Long money = p.MatchStats.Money;
    OpenShopTurn(1);
    UpdateRepairKitPrice(1);
    tones.clear();
    ExpectBox([&] { Buy(c.row); }, c.box);
    EXPECT_EQ(p.MatchStats.Money, money);
    EXPECT_TRUE(tones.empty());
  }
}

TEST_F(ShopTradeTest, APurchaseBeepsAndShowsTheNewBalance) {
  SoundOn = 1;
  Buy(WeaponRow(2));
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].first, 450);
  EXPECT_EQ(tones[1].first, 0);
  EXPECT_EQ(tones[1].second - tones[0].second, 2u);
  const ShopGeometry& g = ShopRects;
  EXPECT_TRUE(ShowsText(g.W + 36, g.Lists.y1 + 16, "     9550", 215));
  EXPECT_TRUE(ShowsText(g.Lists.x2 - 89, g.Lists.y1 + 53 + 10, "10",
                        215));  // weapon 2: 5 and 5 more
}

TEST_F(ShopTradeTest, InventoryPageGrowsWithNewRowsUpToSeventeen) {
  p.Inventory[3] = {2, 10};  // weapons 1, 2, 10
  RefreshInventoryRows();
  Buy(WeaponRow(5));
  EXPECT_EQ(ShopState.InvCount, 4);
  EXPECT_EQ(ShopState.InvPage, 4);
  Buy(WeaponRow(5));  // into its slot: no new row
  EXPECT_EQ(ShopState.InvCount, 4);
  p.ArmourItem = 1;
  p.Armour = 200;
  RefreshInventoryRows();
  Buy(ItemRow(5));  // the shield's row
  EXPECT_EQ(ShopState.InvCount, 6);
  EXPECT_EQ(ShopState.InvPage, 6);
  EXPECT_EQ(ShopState.InvBottom, 6);

  p.SlotCount = 17;
  p.ArmourItem = 0;
  p.MagShield = 0;
  p.MatchStats.Money = 30000;
  for (int i = 1; i <= 17; ++i) p.Inventory[i] = {1, static_cast<Int>(i)};
  RefreshInventoryRows();
  ASSERT_EQ(ShopState.InvPage, 17);
  Buy(WeaponRow(30));
  EXPECT_EQ(ShopState.InvCount, 18);
  EXPECT_EQ(ShopState.InvPage, 17);
  EXPECT_EQ(ShopState.InvBottom - ShopState.InvTop + 1, 17);
  Buy(ItemRow(6));
  EXPECT_EQ(ShopState.InvCount, 19);
  EXPECT_EQ(ShopState.InvPage, 17);
}

TEST_F(ShopTradeTest, SellingKeepsTheCursorOnTheList) {
  p.SlotCount = 4;
  p.Inventory[2] = {1, 2};
  p.Inventory[3] = {3, 3};
  p.Inventory[4] = {1, 7};
  RefreshInventoryRows();

  // On a middle row the cursor stays, now on the next slot.
  Sell(2);
  ASSERT_EQ(p.SlotCount, 3);
  EXPECT_EQ(ShopState.InvCursor, 2);
  EXPECT_EQ(ShopState.InvPage, 3);
  const ShopGeometry& g = ShopRects;
  EXPECT_TRUE(TextDrawn(g.Lists.x2 - 257, g.Lists.y1 + 63, WeaponTable[3].name.view(), 215));
  EXPECT_EQ(GetPixel(g.Lists.x2 - 258, g.Lists.y1 + 63 + 8), 72);  // the cursor's stripe
  EXPECT_TRUE(ShowsText(g.W + 36, g.Lists.y1 + 16, "    10045", 215));

  // On the last row the cursor moves up with the list.
  Sell(3);
  EXPECT_EQ(p.SlotCount, 2);
  EXPECT_EQ(ShopState.InvCursor, 2);
  EXPECT_EQ(ShopState.InvCount, 2);
  EXPECT_EQ(ShopState.InvBottom, 2);
}

TEST_F(ShopTradeTest, ASaleWorthNothingIsSilentAndRedrawsNothing) {
  SoundOn = 1;
  const ShopGeometry& g = ShopRects;
  Sell(1);  // the unlimited weapon: unchanged, and it fetches nothing
  EXPECT_EQ(p.Inventory[1].Count, -1);
  EXPECT_TRUE(tones.empty());
  // The inventory was not redrawn: no cursor stripe came to it.
  EXPECT_EQ(CountColor(g.Lists.x2 - 258, g.Lists.y1 + 52, g.Lists.x2 - 13, g.Lists.y1 + 220, 72),
            0);
}

TEST_F(ShopTradeTest, TheShieldWithoutArmourHoldsTheTurn) {
  p.ArmourItem = 3;
  p.Armour = 350;
  p.MagShield = 1;
  RefreshInventoryRows();
  UpdateRepairKitPrice(1);
  bool mayLeave = false;
  ExpectBox([&] { mayLeave = MayLeaveTurn(1); }, std::nullopt);
  EXPECT_TRUE(mayLeave);
  Sell(4);  // the armour
  EXPECT_EQ(ShopState.InvCount, 4);
  ExpectBox([&] { mayLeave = MayLeaveTurn(1); }, ShopBox::Shield);
  EXPECT_FALSE(mayLeave);
  Sell(4);  // the shield
  EXPECT_EQ(ShopState.InvCount, 3);
  EXPECT_EQ(ShopState.InvCursor, 3);
  ExpectBox([&] { mayLeave = MayLeaveTurn(1); }, std::nullopt);
  EXPECT_TRUE(mayLeave);
}

TEST_F(ShopTradeTest, FinishQuestionTakesOnlyItsAnswers) {
  struct Case {
    const char* keys;
    bool finished;
  };
  for (Case c : {Case{"\"y\"", true}, Case{"\"Y\"", true}, Case{"\"n\"", false},
                 Case{"\"N\"", false}, Case{"Esc", false}, Case{"\"x\" Enter Space \"y\"", true}}) {
    SCOPED_TRACE(c.keys);
    Script(std::string(c.keys) + " \"z\"");
    EXPECT_EQ(AskAllFinished(), c.finished);
    EXPECT_TRUE(KeyScriptActive());  // the "z" is left
    EXPECT_EQ(ReadKey(), 'z');
  }
}

TEST_F(ShopTradeTest, BoxesPutTheScreenBack) {
  std::vector<int> before;
  for (int y = 200; y < 280; ++y)
    for (int x = 100; x < 540; ++x) before.push_back(GetPixel(x, y));
  for (ShopBox box :
       {ShopBox::NoRoom, ShopBox::Shield, ShopBox::BetterArmour, ShopBox::NeedArmour}) {
    ExpectBox([&] { ShowShopMessage(box); }, box);
  }
  Script("\"n\"");
  AskAllFinished();
  std::size_t i = 0;
  for (int y = 200; y < 280; ++y)
    for (int x = 100; x < 540; ++x) ASSERT_EQ(GetPixel(x, y), before[i++]) << x << "," << y;
}

TEST_F(ShopTradeTest, AnArrowClosingABoxLeavesItsScanCode) {
  TypeExtended(ScanDown);
  ShowShopMessage(ShopBox::NoRoom);
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), ScanDown);
}

}  // namespace
}  // namespace shoptest
