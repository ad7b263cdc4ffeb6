// The shop's description panel: wrapping, damage words, type numbers and what the boxes show.
#include "between/shop_description.h"

#include <gtest/gtest.h>

#include "shop_test_support.h"

namespace shoptest {
namespace {

TEST(WrapTextTest, BreaksAfterTheLastBlankThatFits) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // One short of the 48 at which a line is broken; a blank added to it fills the line exactly.
  const std::string a47(47, 'a');
  const std::string word10 = "abcdefghi ";  // ten characters with the blank
  // The blank at a break stays at the end of its line. Five words and xyz are 53 characters: the
  // first 48 end inside the fifth word, so the line goes back to 40 and 13 are left. With ab and
  // 100 d, only the first line finds a blank; the rest is cut into 48, 48 and 4.
  const Case cases[] = {
      {"", {""}},
      {"short text", {"short text"}},
      // 47 characters never reach the break.
      {a47, {a47}},
      // Exactly 48 with a blank last: one full line and an empty one.
      {a47 + " ", {a47 + " ", ""}},
      // 48 without a blank at the end: the break goes back to the blank before.
      {word10 + std::string(38, 'b'), {word10, std::string(38, 'b')}},
      {word10 + word10 + word10 + word10 + word10 + "xyz",
       {word10 + word10 + word10 + word10, word10 + "xyz"}},
      // A word longer than 47 characters is cut at 48.
      {std::string(60, 'c'), {std::string(48, 'c'), std::string(12, 'c')}},
      {"ab " + std::string(100, 'd'),
       {"ab ", std::string(48, 'd'), std::string(48, 'd'), std::string(4, 'd')}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapText(c.text), c.lines) << '"' << c.text << '"';
  }
}

TEST(WrapTextTest, LinesNeverPassFortyEightAndKeepEveryCharacter) {
  const std::string text =
      "The trusty shell every tank is issued. Small, honest and it never runs out, so there is "
      "no shame in lobbing a few while you save up.";
  std::string joined;
  for (const std::string& line : WrapText(text)) {
    EXPECT_LE(line.size(), 48u);
    joined += line;
  }
  EXPECT_EQ(joined, text);
}

TEST(DamageWordingTest, HighestThresholdReached) {
  struct Case {
    int dam;
    const char* first;
    const char* second;
  };
  // Pairs such as 14 and 15 or 119 and 120 stand on either side of a threshold. Below 10 both
  // lines are empty, and the last wording has no upper end.
  const Case cases[] = {
      {1, "", ""},
      {9, "", ""},
      {10, "Hardly any da-", "mage."},
      {14, "Hardly any da-", "mage."},
      {15, "Very little", "damaging."},
      {20, "A little dama-", "ging."},
      {29, "A little more", "damaging."},
      {30, "Harmful.", ""},
      {40, "Very harmful.", ""},
      {59, "Harmful and", "threatening."},
      {60, "A serious", "threat."},
      {80, "Very damaging.", ""},
      {100, "Severely des-", "tructive."},
      {119, "Severely des-", "tructive."},
      {120, "Immenesly po-", "werful."},
      {5000, "Immenesly po-", "werful."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DamageWording(c.dam), std::make_pair(std::string(c.first), std::string(c.second)))
        << c.dam;
  }
}

class EntryTypeTest : public GameTest {};

TEST_F(EntryTypeTest, SpecialKindsOfWeaponsAndItems) {
  struct Case {
    int cls, shots, dam, type;
  };
  // As a rule a weapon's type is its class + 1. The exceptions: class 0 gives 12 with several
  // shots, whatever the damage, and 14 with one shot from 60 damage on; classes 2 and 3 with
  // several shots give 13 and 15. Class 4 with three shots stays at 5.
  const Case cases[] = {
      {0, 1, 59, 1}, {0, 1, 60, 14}, {0, 1, 200, 14}, {0, 3, 10, 12}, {0, 3, 80, 12},
      {1, 1, 80, 2}, {2, 1, 20, 3},  {2, 4, 20, 13},  {3, 1, 70, 4},  {3, 5, 20, 15},
      {4, 3, 20, 5}, {5, 1, 90, 6},  {6, 5, 30, 7},
  };
  for (const Case& c : cases) {
    WeaponTable[9].class_ = static_cast<Byte>(c.cls);
    WeaponTable[9].shots = static_cast<Int>(c.shots);
    WeaponTable[9].dam = static_cast<Int>(c.dam);
    EXPECT_EQ(EntryTypeNumber(KindWeapon, 9), c.type) << c.cls << " " << c.shots << " " << c.dam;
  }
  // Items are numbered from 8: classes 0 to 3 give 8 to 11, between the two groups of weapon
  // numbers.
  for (int cls = 0; cls <= 3; ++cls) {
    ItemTable[4].class_ = static_cast<Byte>(cls);
    EXPECT_EQ(EntryTypeNumber(KindItem, 4), cls + 8);
  }
}

class ShopDescriptionTest : public ShopFixture {
 protected:
  void SetUp() override {
    ShopFixture::SetUp();
    OpenShopTurn(1);
  }
  const ShopGeometry& g = ShopRects;

  // The two boxes stand side by side in the panel: the description ends at x2 - 161 and the
  // technical data starts at x2 - 149.
  int InDescription(int color) {
    return CountColor(g.Info.x1 + 11, g.Info.y1 + 21, g.Info.x2 - 161, g.Info.y2 - 7, color);
  }
  int InTechnical(int color) {
    return CountColor(g.Info.x2 - 149, g.Info.y1 + 21, g.Info.x2 - 11, g.Info.y2 - 7, color);
  }
  int Painted(int x1, int y1, int x2, int y2) {
    // Both corners belong to the area, hence the + 1. Whatever is not colour 0 counts as painted.
    return (x2 - x1 + 1) * (y2 - y1 + 1) - CountColor(x1, y1, x2, y2, 0);
  }
};

TEST_F(ShopDescriptionTest, UnaffordableAndNotOwnedIsUnknown) {
  // One short of the price, so the weapon cannot be afforded; the last argument below says that it
  // is not owned either.
  PlayerTable[1].MatchStats.Money = WeaponTable[30].cost - 1;
  ShowEntryDetails(1, KindWeapon, 30, false);
  EXPECT_TRUE(ShowsText(g.Info.x1 + 12, g.Info.y1 + 22, "Unknown", 30));
  EXPECT_TRUE(ShowsText(g.Info.x2 - 148, g.Info.y1 + 22, "Unknown", 30));
  // Nothing else: every painted pixel of both boxes is part of the two words.
  EXPECT_EQ(Painted(g.Info.x1 + 11, g.Info.y1 + 21, g.Info.x2 - 161, g.Info.y2 - 7),
            InDescription(30));
  EXPECT_EQ(Painted(g.Info.x2 - 149, g.Info.y1 + 21, g.Info.x2 - 11, g.Info.y2 - 7),
            InTechnical(30));
  EXPECT_GT(InDescription(30), 0);

  // Owned, the same weapon shows everything.
  ShowEntryDetails(1, KindWeapon, 30, true);
  // The money is still one short: ownership alone uncovers the details, and no pixel of the old
  // word may remain.
  EXPECT_EQ(InDescription(30), 0);
  EXPECT_TRUE(ShowsText(g.Info.x1 + 12, g.Info.y1 + 22, WeaponTable[30].lname.view(), 172));
  EXPECT_TRUE(ShowsText(g.Info.x2 - 90, g.Info.y1 + 24, "Height:", 172));
}

TEST_F(ShopDescriptionTest, WeaponShowsPictureDataAndTexts) {
  const WeaponRecord& w = WeaponTable[14];
  ShowEntryDetails(1, KindWeapon, 14, false);
  // The picture in its frame.
  EXPECT_EQ(GetPixel(g.Info.x2 - 146, g.Info.y1 + 26), 43);
  // The frame runs from x2 - 146 to x2 - 95 and from y1 + 26 to y1 + 76, which leaves 50 by 49
  // pixels inside it.
  EXPECT_EQ(GetPixel(g.Info.x2 - 95, g.Info.y1 + 76), 43);
  EXPECT_GT(Painted(g.Info.x2 - 145, g.Info.y1 + 27, g.Info.x2 - 96, g.Info.y1 + 75), 0);
  // Technical data.
  EXPECT_TRUE(ShowsText(g.Info.x2 - 90, g.Info.y1 + 24, "Height:", 172));
  EXPECT_TRUE(ShowsText(g.Info.x2 - 82, g.Info.y1 + 34, IntToText(w.height) + " mm.", 215));
  EXPECT_TRUE(ShowsText(g.Info.x2 - 90, g.Info.y1 + 46, "Weight:", 172));
  EXPECT_TRUE(ShowsText(g.Info.x2 - 82, g.Info.y1 + 56, IntToText(w.weight) + " kg.", 215));
  EXPECT_TRUE(ShowsText(g.Info.x2 - 90, g.Info.y1 + 68, "Diameter:", 172));
  EXPECT_TRUE(ShowsText(g.Info.x2 - 82, g.Info.y1 + 78, IntToText(w.diameter) + " mm.", 215));
  EXPECT_TRUE(ShowsText(g.Info.x2 - 146, g.Info.y1 + 90, "Warhead damage:", 172));
  const auto [first, second] = DamageWording(w.dam);
  EXPECT_TRUE(ShowsText(g.Info.x2 - 138, g.Info.y1 + 100, first, 215));
  ASSERT_TRUE(second.empty());  // "Very harmful." is a line of its own
  // A second line of wording would stand at y1 + 110; when it is empty the space must stay blank.
  EXPECT_EQ(Painted(g.Info.x2 - 138, g.Info.y1 + 110, g.Info.x2 - 11, g.Info.y1 + 117), 0);
  // Long name, the wrapped description, then the type's title and text.
  const auto lines = WrapText(w.info1.view());
  // With a single line the spacing of wrapped lines would not be tested.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(ShowsText(g.Info.x1 + 12, g.Info.y1 + 22, w.lname.view(), 172));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(ShowsText(g.Info.x1 + 20, g.Info.y1 + 32 + 10 * static_cast<int>(i), lines[i], 215))
        << i;
  }
  // The texts below move with the number of lines. With n = 2 the description is at 32 and 42, the
  // title at 61 and the type's text at 71, all counted from y1.
  const int n = static_cast<int>(lines.size());
  const TypeRecord& t = TypeTable[EntryTypeNumber(KindWeapon, 14)];
  EXPECT_TRUE(ShowsText(g.Info.x1 + 12, g.Info.y1 + 41 + 10 * n, t.Title.view(), 172));
  EXPECT_TRUE(
      ShowsText(g.Info.x1 + 20, g.Info.y1 + 51 + 10 * n, WrapText(t.Description.view())[0], 215));
}

TEST_F(ShopDescriptionTest, WeaponWithoutPictureStillShowsItsData) {
  std::filesystem::remove(dir.path() / "Gfx" / "w14.pcx");
  ShowEntryDetails(1, KindWeapon, 14, false);
  // Without a picture the frame is left out too, while the texts stay in place.
  EXPECT_EQ(InTechnical(43), 0);
  EXPECT_EQ(Painted(g.Info.x2 - 145, g.Info.y1 + 27, g.Info.x2 - 96, g.Info.y1 + 75), 0);
  EXPECT_TRUE(ShowsText(g.Info.x2 - 90, g.Info.y1 + 24, "Height:", 172));
  EXPECT_TRUE(ShowsText(g.Info.x1 + 12, g.Info.y1 + 22, WeaponTable[14].lname.view(), 172));
}

TEST_F(ShopDescriptionTest, ItemWithoutPictureLeavesBothBoxesEmpty) {
  ShowEntryDetails(1, KindWeapon, 14, false);  // something to clear
  std::filesystem::remove(dir.path() / "Gfx" / "i03.pcx");
  ShowEntryDetails(1, KindItem, 3, false);
  // An item differs from a weapon here: without its picture neither its name nor its description
  // is shown.
  EXPECT_EQ(Painted(g.Info.x1 + 11, g.Info.y1 + 21, g.Info.x2 - 161, g.Info.y2 - 7), 0);
  EXPECT_EQ(Painted(g.Info.x2 - 149, g.Info.y1 + 21, g.Info.x2 - 11, g.Info.y2 - 7), 0);
}

TEST_F(ShopDescriptionTest, ItemsShowArmourClassOrPrerequisite) {
  // Details are hidden from a player who cannot pay, so the money has to cover each item in the
  // table.
  PlayerTable[1].MatchStats.Money = 30000;
  struct Case {
    int item;
    const char* caption;
    std::string value;
  };
  // Items 1 and 4 show their armour value, 5 and 7 what they need. Item 6 has no caption, and
  // nullptr makes the test ask for an empty space instead.
  const Case cases[] = {
      {1, "Armour class:", IntToText(ItemTable[1].arm)},
      {4, "Armour class:", IntToText(ItemTable[4].arm)},
      {5, "Prerequisite:", "Any armour."},
      {7, "Prerequisite:", "Any armour."},
      {6, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ShowEntryDetails(1, KindItem, c.item, false);
    EXPECT_EQ(GetPixel(g.Info.x2 - 146, g.Info.y1 + 26), 43);
    if (c.caption) {
      EXPECT_TRUE(ShowsText(g.Info.x2 - 146, g.Info.y1 + 84, c.caption, 172));
      EXPECT_TRUE(ShowsText(g.Info.x2 - 138, g.Info.y1 + 94, c.value, 215));
    } else {
      EXPECT_EQ(Painted(g.Info.x2 - 146, g.Info.y1 + 80, g.Info.x2 - 11, g.Info.y2 - 7), 0);
    }
    EXPECT_TRUE(ShowsText(g.Info.x1 + 12, g.Info.y1 + 22, ItemTable[c.item].lname.view(), 172));
    const int n = static_cast<int>(WrapText(ItemTable[c.item].info1.view()).size());
    // The type's title stands 19 pixels below the last of the n description lines, as it does for
    // weapons.
    EXPECT_TRUE(ShowsText(g.Info.x1 + 12, g.Info.y1 + 41 + 10 * n,
                          TypeTable[ItemTable[c.item].class_ + 8].Title.view(), 172));
  }
}

}  // namespace
}  // namespace shoptest
