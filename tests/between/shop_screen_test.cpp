// The shop screen as a whole: the turn order, the keys and their beeps, the two lists with their
// colours, scrolling and scroll marks, and the screenshots of it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "between/shop.h"
#include "between/shop_description.h"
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

  int SaleRowY(int r) const { return g.Ly1 + 53 + 10 * (r - ShopState.SaleTop); }
  int InvRowY(int r) const { return g.Ly1 + 53 + 10 * (r - ShopState.InvTop); }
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
      {3, "PgDn", 3, 1, 3},      {3, "Down Down Down", 3, 1, 3}, {3, "End Up", 2, 1, 3},
      {20, "PgDn", 18, 2, 17},   {20, "End", 20, 4, 17},          {20, "End PgUp", 3, 3, 17},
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
  EXPECT_EQ(GetPixel(g.Lx1 + 13, SaleRowY(1) - 1), 72);
  EXPECT_EQ(GetPixel(g.Lx1 + 257, SaleRowY(1) + 7), 72);
  EXPECT_EQ(GetPixel(g.Lx1 + 13, SaleRowY(2) - 1), 0);
  EXPECT_TRUE(TextDrawn(g.Lx1 + 13, SaleRowY(1), WeaponTable[2].name.view(), 215));
  EXPECT_TRUE(TextDrawn(g.Lx1 + 174, SaleRowY(1), PadLeft(IntToText(WeaponTable[2].qua), 3), 215));
  EXPECT_TRUE(TextDrawn(g.Lx1 + 184, SaleRowY(1), PadLeft("450", 8), 215));
  EXPECT_TRUE(ShowsText(g.Lx1 + 13, SaleRowY(5), WeaponTable[6].name.view(), 215));
  EXPECT_TRUE(ShowsText(g.Lx1 + 13, SaleRowY(6), WeaponTable[7].name.view(), 86));
  EXPECT_TRUE(ShowsText(g.Lx1 + 184, SaleRowY(6), PadLeft("1200", 8), 86));
  // More rows below, none above.
  EXPECT_GT(MarkPixels(g.Lx1 + 250, SaleRowY(19)), 0);
  EXPECT_EQ(MarkPixels(g.Lx1 + 250, g.Ly1 + 53), 0);
  // The description panel shows the affordable entry under the cursor.
  EXPECT_TRUE(ShowsText(g.Dx1 + 12, g.Dy1 + 22, WeaponTable[2].lname.view(), 172));
}

TEST_F(ShopScreenTest, ItemsAtTheEndOfTheForSaleList) {
  PlayerTable[1].MatchStats.Money = 1000;
  RunWith("End Esc \"y\"");
  // Rows 28 to 46: the items are the last seven, with "1" in the count column.
  for (int n = 1; n <= 7; ++n) {
    const int y = SaleRowY(39 + n);
    const int color = ItemTable[n].cost > 1000 ? 86 : 215;
    EXPECT_TRUE(TextDrawn(g.Lx1 + 13, y, ItemTable[n].name.view(), color)) << n;
    EXPECT_TRUE(TextDrawn(g.Lx1 + 190, y, "1", color)) << n;
  }
  EXPECT_EQ(ItemTable[7].cost, 0);  // no armour worn: the repair kit is free, and of no use
  EXPECT_GT(MarkPixels(g.Lx1 + 250, g.Ly1 + 53), 0);
  EXPECT_EQ(MarkPixels(g.Lx1 + 250, SaleRowY(46)), 0);
  // The repair kit under the cursor, affordable: its details, "Prerequisite:" among them.
  EXPECT_TRUE(ShowsText(g.Dx2 - 146, g.Dy1 + 84, "Prerequisite:", 172));
}

TEST_F(ShopScreenTest, UnaffordableEntryUnderTheCursorIsUnknown) {
  PlayerTable[1].MatchStats.Money = 100;
  RunWith("Esc \"y\"");
  EXPECT_TRUE(ShowsText(g.Dx1 + 12, g.Dy1 + 22, "Unknown", 30));
  EXPECT_TRUE(ShowsText(g.Dx2 - 148, g.Dy1 + 22, "Unknown", 30));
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
  EXPECT_TRUE(TextDrawn(g.Lx2 - 257, InvRowY(1), WeaponTable[1].name.view(), 215));
  EXPECT_TRUE(TextDrawn(g.Lx2 - 89, InvRowY(1), "99", 215));
  EXPECT_TRUE(ShowsText(g.Lx2 - 89, InvRowY(2), " 5", 215));
  EXPECT_TRUE(ShowsText(g.Lx2 - 93 + 8 * 7, InvRowY(2), "45", 215));  // 450 / (2 x 5)
  // The extras: armour, shield, parachutes.
  EXPECT_TRUE(ShowsText(g.Lx2 - 257, InvRowY(4), ItemTable[2].name.view(), 215));
  EXPECT_TRUE(ShowsText(g.Lx2 - 89, InvRowY(4), " 1", 215));
  EXPECT_TRUE(ShowsText(g.Lx2 - 93, InvRowY(4), PadLeft(IntToText(ArmourSaleValue(1, 2)), 9), 215));
  EXPECT_TRUE(ShowsText(g.Lx2 - 257, InvRowY(5), ItemTable[5].name.view(), 215));
  EXPECT_TRUE(ShowsText(g.Lx2 - 93, InvRowY(5), PadLeft(IntToText(ItemTable[5].cost / 2), 9), 215));
  EXPECT_TRUE(ShowsText(g.Lx2 - 89, InvRowY(6), " 3", 215));
  EXPECT_TRUE(ShowsText(g.Lx2 - 93, InvRowY(6), PadLeft(IntToText(ItemTable[6].cost / 2), 9), 215));
  // The armour line.
  EXPECT_TRUE(ShowsText(g.Lx2 - 257, g.Ly1 + 233, ItemTable[2].name.view(), 215));
  EXPECT_TRUE(ShowsText(g.Lx2 - 89, g.Ly1 + 233, "  350/400", 215));
  // The cursor on row 1 of the active inventory, the for-sale list without stripe or marks.
  EXPECT_EQ(GetPixel(g.Lx2 - 258, InvRowY(1) + 8), 72);
  EXPECT_EQ(CountColor(g.Lx1 + 13, g.Ly1 + 52, g.Lx1 + 257, g.Ly1 + 240, 72), 0);
  EXPECT_EQ(CountColor(g.Lx1 + 250, g.Ly1 + 53, g.Lx1 + 257, g.Ly1 + 240, 129), 0);
  // Six rows: no scroll marks.
  EXPECT_EQ(CountColor(g.Lx2 - 20, g.Ly1 + 53, g.Lx2 - 13, g.Ly1 + 220, 129), 0);
  // The owned starting weapon is described whatever it costs.
  EXPECT_TRUE(ShowsText(g.Dx1 + 12, g.Dy1 + 22, WeaponTable[1].lname.view(), 172));
}

TEST_F(ShopScreenTest, NoArmourLineAndStrip) {
  RunWith("Esc \"y\"");
  EXPECT_TRUE(ShowsText(g.Lx2 - 257, g.Ly1 + 233, "No armour", 215));
  EXPECT_TRUE(ShowsText(g.W - 107, g.Ly1 + 16, "Alice", 180));
  EXPECT_TRUE(ShowsText(g.W + 36, g.Ly1 + 16, "    10000", 215));
  EXPECT_TRUE(TextDrawn(g.W - TextWidth("P U R C H A S E / S E L L   I T E M S") / 2, g.H - 223,
                        "P U R C H A S E / S E L L   I T E M S", 43));
  EXPECT_TRUE(TextDrawn(g.Lx1 + 10, g.Ly1 + 30, "Items for sale", 43));
  EXPECT_TRUE(TextDrawn(g.Lx2 - 61, g.Ly1 + 42, "Value", 215));
  // The first "#" has its shadow to the left: the column just left of the head shows it; the
  // second one's shadow lies to the right, as every other head's.
  EXPECT_GT(CountColor(g.Lx1 + 190, g.Ly1 + 43, g.Lx1 + 190, g.Ly1 + 50, 0), 0);
  EXPECT_EQ(CountColor(g.Lx2 - 81, g.Ly1 + 43, g.Lx2 - 81, g.Ly1 + 50, 0), 0);
}

TEST_F(ShopScreenTest, LongInventoryScrollsWithMarks) {
  PlayerRecord& p = PlayerTable[1];
  p.SlotCount = 20;
  for (int i = 1; i <= 20; ++i) p.Inventory[i] = {1, static_cast<Int>(i)};
  RunWith("Right Esc \"y\"");
  EXPECT_GT(MarkPixels(g.Lx2 - 20, InvRowY(17)), 0);
  EXPECT_EQ(MarkPixels(g.Lx2 - 20, g.Ly1 + 53), 0);
  RunWith("Right End Esc \"y\"");
  EXPECT_GT(MarkPixels(g.Lx2 - 20, g.Ly1 + 53), 0);
  EXPECT_EQ(MarkPixels(g.Lx2 - 20, InvRowY(20)), 0);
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
  EXPECT_TRUE(ShowsText(g.Lx2 - 257, InvRowY(1), WeaponTable[1].name.view(), 215));
  EXPECT_TRUE(ShowsText(g.Lx2 - 257, InvRowY(17), WeaponTable[17].name.view(), 215));
}

TEST_F(ShopScreenTest, ArrowPointsAtTheActiveList) {
  auto arrow = [&] {
    std::vector<int> px;
    for (int y = g.Ly1 + 121; y <= g.Ly1 + 139; ++y)
      for (int x = g.Lx1 + 271; x <= g.Lx1 + 289; ++x) px.push_back(GetPixel(x, y));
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

// Screenshots of the shop for a person to look at: written to BRUNOK_SHOP_SHOTS when it names a
// folder, into the test's folder otherwise.
TEST_F(ShopScreenTest, Screenshots) {
  const char* env = std::getenv("BRUNOK_SHOP_SHOTS");
  const std::filesystem::path out = env && *env ? std::filesystem::path(env) : dir.path();
  std::filesystem::create_directories(out);
  PlayerRecord& p = PlayerTable[1];
  p.MatchStats.Money = 6000;
  p.ArmourItem = 2;
  p.Armour = 250;
  p.Parachutes = 2;
  p.SlotCount = 5;
  p.Inventory[4] = {3, 14};
  p.Inventory[5] = {1, 33};  // worth more than the balance, but owned
  auto shot = [&](const char* name) { return " shot:" + (out / name).string() + " "; };
  // Row 26 is weapon 27, dearer than the balance; row 40 the lowest armour, refused with a box;
  // inventory row 5 the dear weapon owned.
  RunWith(shot("shop_sale.png") + "PgDn Down Down Down Down Down Down" + shot("shop_unknown.png") +
          "End Up Up Up Up Up Up Enter" + shot("shop_box.png") + "\"x\" Right End Up Up" +
          shot("shop_owned.png") +
          "Esc" + shot("shop_finish.png") + "\"y\"");
  for (const char* name :
       {"shop_sale.png", "shop_unknown.png", "shop_box.png", "shop_owned.png", "shop_finish.png"}) {
    IndexedImage image;
    ASSERT_TRUE(ReadIndexedPng((out / name).string(), image)) << name;
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
  }
}

}  // namespace
}  // namespace shoptest
