// The round banner and the weapon list. While a pop-up waits for its key, the key script's shot:
// token photographs the screen, so the tests see the pop-up itself and then what is left after it.
#include "battlefield/weapon_list.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "base/game_state.h"
#include "battlefield/screen_text.h"
#include "battlefield/tanks.h"
#include "e2e/png_read.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/image_bytes.h"
#include "screen/keyboard.h"
#include "screen/keyscript.h"
#include "screen/timer.h"
#include "shot/projectile.h"
#include "support.h"

namespace {

constexpr int Sky = 1;

// Slot i carries weapon 40 - i, so a slot and its weapon are never mixed up.
int WeaponOf(int slot) { return 40 - slot; }

// Puts player 1 on a plain background and runs the pop-ups on scripted keys. The pop-up is gone
// when popup() returns, so its look is checked in the pictures saved by shot:, and the restored
// screen in the live pixels.
class BattlefieldPopupTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    OpenScreen(2);
    // The screen must be open before its size is read. W and H are the last coordinates, not the
    // width and height, so a Bar to (W, H) covers the whole screen.
    W = GetMaxX();
    H = GetMaxY();
    SetFillStyle(SolidFill, Sky);
    Bar(0, 0, W, H);
    CurrentPlayer = 1;
    PlayerRecord& p = PlayerTable[1];
    p.X = 100;
    p.Y = 300;
    p.Angle = 1.0;
    p.MaxPower = 1000;
  }

  // Slots count from 1. With count 12 the weapons run from 39 in slot 1 down to 28 in slot 12.
  // Slot i holds i pieces, except slot 1, whose -1 the list shows as 99. CurrentWeapon is set to
  // match the selected slot, so a test can tell whether both moved together.
  void GiveSlots(int count, int selected) {
    PlayerRecord& p = PlayerTable[1];
    p.SlotCount = static_cast<Int>(count);
    p.SelectedSlot = static_cast<Int>(selected);
    for (int i = 1; i <= count; ++i) {
      p.Inventory[i] = {static_cast<Int>(i == 1 ? -1 : i), static_cast<Int>(WeaponOf(i))};
      WeaponRecord& w = WeaponTable[WeaponOf(i)];
      w.name = "W" + std::to_string(i);
      w.lname = "Weapon " + std::to_string(i);
      w.info1 = "About weapon " + std::to_string(i) + ".";
    }
    CurrentWeapon = static_cast<Int>(WeaponOf(selected));
  }

  // Runs the pop-up on a key script ("Down shot:a.png Esc").
  template <class F>
  void RunWithKeys(const std::string& script, F&& popup) {
    // A failed ASSERT returns from this helper alone: the pop-up is not started without its keys,
    // but the calling test goes on.
    std::vector<ScriptToken> tokens;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(script, tokens, error)) << error;
    StartKeyScript(tokens);
    popup();
  }

  static IndexedImage Shot(const std::string& file) {
    IndexedImage image;
    EXPECT_TRUE(ReadIndexedPng(file, image)) << file;
    return image;
  }

  static bool ImageShows(const IndexedImage& image, int x, int y, std::string_view text,
                         int colour) {
    return ShowsTextIn([&](int px, int py) { return image.At(px, py); }, x, y, text, colour);
  }

  TempDir dir;
  int W = 0, H = 0;
};

// ---- Round banner ----

TEST_F(BattlefieldPopupTest, BannerTextIsAlwaysThirteenCharacters) {
  // Upper left corner of the banner. The box is 115 pixels wide, from W / 2 - 57 to W / 2 + 57, so
  // x1 + 114 is still border and x1 + 115 is Sky.
  const int x1 = W / 2 - 57, y1 = H / 2 - 8;
  struct Case {
    int round;
    const char* text;
  };
  // The number is right-aligned in four places after the nine characters of the spaced word: 3
  // blanks and 1 digit, or 2 blanks and 2 digits, both give 13. The cases are the ends of each
  // range.
  for (const Case c : {Case{1, "R O U N D   1"}, Case{9, "R O U N D   9"},
                       Case{10, "R O U N D  10"}, Case{99, "R O U N D  99"}}) {
    CurrentRound = static_cast<Int>(c.round);
    const std::vector<std::uint8_t> before = Screen().pixels;
    RunWithKeys("shot:banner.png \"k\"", [] { ShowRoundBanner(); });
    const IndexedImage shot = Shot("banner.png");
    // Colour 215 becomes 1 and everything else 0, so the shadow around the letters reads the same
    // as the empty box.
    auto textOnly = [&](int x, int y) { return shot.At(x, y) == 215 ? 1 : 0; };
    EXPECT_TRUE(ShowsTextIn(textOnly, x1 + 6, y1 + 4, c.text, 1)) << c.round;
    int shadow = 0;
    for (int y = y1 + 4; y <= y1 + 13; ++y) {
      for (int x = x1 + 6; x <= x1 + 111; ++x) shadow += shot.At(x, y) == 43;
    }
    EXPECT_GT(shadow, 30) << c.round;
    EXPECT_EQ(shot.At(x1, y1), 215);
    EXPECT_EQ(shot.At(x1 + 114, y1 + 14), 86);
    EXPECT_EQ(shot.At(x1 + 115, y1 + 14), Sky);
    EXPECT_TRUE(Screen().pixels == before) << "the banner's area is put back";
  }
}

TEST_F(BattlefieldPopupTest, BannerConsumesExactlyOneKey) {
  CurrentRound = 3;
  TypeKeys("ab");
  ShowRoundBanner();
  ASSERT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'b');
}

// ---- Weapon list ----

class InventoryListTest : public BattlefieldPopupTest {
 protected:
  // Corners of the list box. ly1 is fixed, but the x values depend on W, which is 0 until the base
  // SetUp has opened the screen.
  int lx1 = 0, ly1 = 20, lx2 = 0;
  void SetUp() override {
    BattlefieldPopupTest::SetUp();
    lx1 = W - 360;
    lx2 = W - 4;
  }
  int RowY(int r) const { return ly1 + 10 * r + 10; }
  void Run(const std::string& script) {
    RunWithKeys(script, [] { ShowWeaponList(); });
  }
  bool UpMark(const IndexedImage& s) const {
    return ImageShows(s, lx2 - 18, ly1 + 20, "\x1e", 129);
  }
  bool DownMark(const IndexedImage& s) const {
    return ImageShows(s, lx2 - 18, ly1 + 60, "\x1f", 129);
  }
  // Slot shown on row r, with its highlight, judged from the picture.
  void ExpectRow(const IndexedImage& s, int r, int slot, bool highlighted) const {
    // The highlight is read from one pixel just left of the count and above its letters, so the
    // text does not disturb it: 72 on the bar, 0 on a plain row.
    const std::string name = "Weapon " + std::to_string(slot);
    const std::string count = slot == 1 ? "99" : PadCount(slot);
    EXPECT_TRUE(ImageShows(s, lx1 + 10, RowY(r), name, 215)) << "row " << r << " slot " << slot;
    EXPECT_TRUE(ImageShows(s, lx2 - 35, RowY(r), count, 215)) << "row " << r << " slot " << slot;
    EXPECT_EQ(s.At(lx2 - 40, RowY(r) - 1), highlighted ? 72 : 0) << "row " << r;
  }
  static std::string PadCount(int n) {
    return n < 10 ? " " + std::to_string(n) : std::to_string(n);
  }
};

TEST_F(InventoryListTest, ThreeSlotsShowThreeRowsWithoutMarks) {
  GiveSlots(3, 2);
  // The list draws the cannon itself and leaves it on the screen, so it must be there before the
  // copy is taken or the comparison at the end would fail.
  DrawCannon(1, 215);
  const std::vector<std::uint8_t> before = Screen().pixels;
  Run("shot:list.png Esc");
  const IndexedImage s = Shot("list.png");
  ExpectRow(s, 1, 1, false);
  ExpectRow(s, 2, 2, true);
  ExpectRow(s, 3, 3, false);
  EXPECT_FALSE(UpMark(s));
  EXPECT_TRUE(ImageShows(s, lx1 + 3, ly1 + 4, "Weapon list:", 43));
  // The list box is 27 + 10 n rows high; the battlefield below it is untouched.
  const int ly2 = ly1 + 57;
  EXPECT_EQ(s.At(lx1, ly2), 86);
  EXPECT_EQ(s.At(lx1 + 20, ly2 + 1), Sky);
  // DownMark looks at y 80, which lies three pixels below this short box, so a mark drawn by
  // mistake would land on the battlefield.
  for (int x = lx2 - 18; x < lx2 - 10; ++x) EXPECT_EQ(s.At(x, ly2 + 3), Sky);  // no down mark
  // The description panel starts below it.
  const int dy1 = ly1 + 30 + 31;
  EXPECT_TRUE(ImageShows(s, lx1 + 3, dy1 + 4, "Description:", 43));
  EXPECT_TRUE(ImageShows(s, lx1 + 10, dy1 + 20, "About weapon 2.", 215));
  // Everything is put back on Esc.
  EXPECT_TRUE(Screen().pixels == before);
  EXPECT_EQ(PlayerTable[1].SelectedSlot, 2);
}

TEST_F(InventoryListTest, TwelveSlotsWithTheLastSelectedShowTheLastFive) {
  GiveSlots(12, 12);
  Run("shot:list.png Esc");
  const IndexedImage s = Shot("list.png");
  // Centring on slot 12 would need slots 10 ... 14, so the window stops at 8 ... 12 and the
  // highlight falls on row 5.
  for (int r = 1; r <= 5; ++r) ExpectRow(s, r, 7 + r, r == 5);
  EXPECT_TRUE(UpMark(s));
  EXPECT_FALSE(DownMark(s));
}

TEST_F(InventoryListTest, WindowCentresOnTheSelectionAndScrollsWithIt) {
  GiveSlots(12, 6);
  // Slot 6 of 12: slots 4 ... 8 with both marks; five Downs take the highlight to 11 and the
  // window to 7 ... 11; End to 8 ... 12.
  Run("shot:a.png Down Down Down Down Down shot:b.png End shot:c.png Home shot:d.png Esc");
  const IndexedImage a = Shot("a.png");
  for (int r = 1; r <= 5; ++r) ExpectRow(a, r, 3 + r, r == 3);
  EXPECT_TRUE(UpMark(a));
  EXPECT_TRUE(DownMark(a));
  const IndexedImage b = Shot("b.png");
  // Slot 11 is on the bottom row: the window moved only as far as needed. Centring anew would give
  // 8 ... 12 with the highlight on row 4.
  for (int r = 1; r <= 5; ++r) ExpectRow(b, r, 6 + r, r == 5);
  EXPECT_TRUE(DownMark(b));
  const IndexedImage c = Shot("c.png");
  for (int r = 1; r <= 5; ++r) ExpectRow(c, r, 7 + r, r == 5);
  EXPECT_FALSE(DownMark(c));
  const IndexedImage d = Shot("d.png");
  for (int r = 1; r <= 5; ++r) ExpectRow(d, r, r, r == 1);
  EXPECT_FALSE(UpMark(d));
  EXPECT_TRUE(DownMark(d));
}

TEST_F(InventoryListTest, DownOnTheLastSlotChangesNothingOnScreen) {
  GiveSlots(4, 4);
  Run("shot:a.png Down shot:b.png Esc");
  EXPECT_TRUE(Shot("a.png").pixels == Shot("b.png").pixels);
}

struct KeyCase {
  const char* script;
  int selected;  // SelectedSlot afterwards; the list starts on slot 3 of 12
};

class InventoryListKeyTest : public InventoryListTest,
                             public ::testing::WithParamInterface<KeyCase> {};

TEST_P(InventoryListKeyTest, ChoosesTheHighlightedSlotOnlyWhenConfirmed) {
  GiveSlots(12, 3);
  Run(GetParam().script);
  EXPECT_EQ(PlayerTable[1].SelectedSlot, GetParam().selected) << GetParam().script;
  EXPECT_EQ(CurrentWeapon, WeaponOf(GetParam().selected)) << GetParam().script;
}

// A page is five slots: PgDn goes from 3 to 8, and PgUp from 12 to 7. Steps past an end stop
// there, so three PgDn give 8, 12, 12 and four Up give 2, 1, 1, 1. The typed P counts as one Down,
// 3 to 4, while x, Left and #0 change nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, InventoryListKeyTest,
    ::testing::Values(KeyCase{"Down Enter", 4}, KeyCase{"Down Down Tab", 5}, KeyCase{"Up Space", 2},
                      KeyCase{"Up Up Up Up Enter", 1}, KeyCase{"End Down Enter", 12},
                      KeyCase{"Home Enter", 1}, KeyCase{"End Enter", 12}, KeyCase{"PgDn Enter", 8},
                      KeyCase{"PgDn PgDn PgDn Enter", 12}, KeyCase{"PgUp Enter", 1},
                      KeyCase{"End PgUp Enter", 7},
                      // Typed capitals are the scan codes; other keys are ignored.
                      KeyCase{"\"P\" \"x\" Left #0 Enter", 4},
                      // Esc keeps the old selection whatever the highlight did.
                      KeyCase{"Down Down Esc", 3}, KeyCase{"End Esc", 3}),
    [](const auto& i) { return CamelName(i.param.script); });

TEST_F(InventoryListTest, KeysBeepAsTheyShould) {
  // The beeps are measured by the clock: a step costs 2 ms and closing 4 ms, so Down Esc takes 6.
  // Home and End are silent. The comparison is exact, so any other wait in the list would fail the
  // test.
  SoundOn = 1;
  GiveSlots(12, 6);
  struct Case {
    const char* script;
    std::uint32_t ms;  // the closing beep is 4 ms
  };
  // Each case ends in Esc, which keeps slot 6 selected, so all start with room to move both ways.
  for (const Case c : {Case{"Esc", 4}, Case{"Down Esc", 6}, Case{"Up Esc", 6}, Case{"PgDn Esc", 6},
                       Case{"PgUp Esc", 6}, Case{"Home End Esc", 4}, Case{"\"x\" Esc", 4}}) {
    const std::uint32_t start = Milliseconds();
    Run(c.script);
    EXPECT_EQ(Milliseconds() - start, c.ms) << c.script;
  }
}

TEST_F(InventoryListTest, ConfirmingRepaintsTheWeaponFieldAndTheGuidanceDisplay) {
  GiveSlots(3, 1);
  // Slot 2 is made a guiding weapon, so choosing it brings up the fuel caption and moving on to
  // slot 3 takes it away.
  WeaponTable[WeaponOf(2)].class_ = ClassGuiding;
  Run("Down Enter");
  EXPECT_TRUE(ShowsText(W - 190, 5, "W2", 215));
  EXPECT_TRUE(ShowsText(W - 24, 5, " 2", 215));
  EXPECT_TRUE(ShowsText(354, H - 11, "Guid. Fuel:", 43));
  Run("Down Enter");
  EXPECT_TRUE(ShowsText(W - 190, 5, "W3", 215));
  EXPECT_EQ(GetPixel(400, H - 8), 129);  // the fuel display is covered again
}

TEST_F(InventoryListTest, EscLeavesTheScreenAsItWas) {
  GiveSlots(3, 1);
  WeaponTable[WeaponOf(2)].class_ = ClassGuiding;
  DrawCannon(1, 215);
  const std::vector<std::uint8_t> before = Screen().pixels;
  Run("Down Esc");
  EXPECT_TRUE(Screen().pixels == before);
  EXPECT_EQ(CurrentWeapon, WeaponOf(1));
}

// No cannon is drawn beforehand here, so the pixel three above the tank's position must come from
// the list, and it remains after Esc.
TEST_F(InventoryListTest, DrawsTheCannonFirst) {
  GiveSlots(3, 1);
  Run("Esc");
  EXPECT_EQ(GetPixel(100, 297), 215);
}

TEST_F(InventoryListTest, PictureStaysWhenTheNextWeaponHasNone) {
  GiveSlots(3, 1);
  dir.Write("Gfx/w99.pcx", image_bytes::PcxOf(50, 50, [](int, int) { return 202; }));
  WeaponTable[WeaponOf(1)].img = "Gfx\\w99.pcx";
  WeaponTable[WeaponOf(2)].img = "Gfx\\none.pcx";
  Run("shot:a.png Down shot:b.png Esc");
  const int dx2 = W - 4, dy1 = ly1 + 30 + 31;
  const IndexedImage a = Shot("a.png");
  // These two points are opposite corners of the 50 by 50 picture: dx2 - 59 to dx2 - 10 across,
  // dy1 + 19 to dy1 + 68 down.
  EXPECT_EQ(a.At(dx2 - 59, dy1 + 19), 202);
  EXPECT_EQ(a.At(dx2 - 10, dy1 + 68), 202);
  EXPECT_EQ(a.At(dx2 - 8, dy1 + 68), 215);  // the picture box's own edge
  const IndexedImage b = Shot("b.png");
  // Slot 2 names a file that was not written. Its text replaces the old one, yet the picture of
  // slot 1 is still shown.
  EXPECT_EQ(b.At(dx2 - 59, dy1 + 19), 202);
  EXPECT_TRUE(ImageShows(b, W - 350, dy1 + 20, "About weapon 2.", 215));
}

TEST_F(InventoryListTest, EveryDescriptionLineIsDrawnEvenBelowTheBox) {
  GiveSlots(3, 1);
  // Six short words, each forced onto a line of its own by a 30-character word after it.
  std::string text;
  // Each group is 3 + 30 + 1 = 34 characters. The 35th is the next L, so the line breaks after the
  // blank before it and each line begins with its own label.
  for (int i = 1; i <= 6; ++i) text += "L" + std::to_string(i) + " " + std::string(30, 'x') + " ";
  WeaponTable[WeaponOf(1)].info1 = text;
  const std::vector<std::string> lines = SplitDescription(text);
  ASSERT_GE(lines.size(), 6u);
  Run("shot:a.png Esc");
  const IndexedImage a = Shot("a.png");
  const int dx1 = W - 360, dy1 = ly1 + 30 + 31;
  for (std::size_t k = 1; k <= 6; ++k) {
    EXPECT_TRUE(ImageShows(a, dx1 + 10, dy1 + 10 * static_cast<int>(k) + 10,
                           lines[k - 1].substr(0, 2), 215))
        << k;
  }
}

// ---- Description lines ----

struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

class DescriptionSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(DescriptionSplitTest, BreaksAfterTheLastSpaceWithinThirtyFiveCharacters) {
  EXPECT_EQ(SplitDescription(GetParam().text), GetParam().lines);
}

const std::string A34(34, 'a'), B34(34, 'b');

// A line is cut only once 35 characters are gathered, so 34 without a blank stay whole. In the
// case of three words the first 35 characters hold 20 a, a blank and 14 b, so the line ends after
// the blank, at 21. The fifty z offer no blank and split into 35 and 15.
INSTANTIATE_TEST_SUITE_P(
    Texts, DescriptionSplitTest,
    ::testing::Values(
        SplitCase{"Empty", "", {""}}, SplitCase{"Short", "Short.", {"Short."}},
        SplitCase{"ThirtyFourWithoutASpace", std::string(34, 'x'), {std::string(34, 'x')}},
        // About 70 characters: two lines or three, by where the spaces fall.
        SplitCase{"TwoWordsOfThirtyFour", A34 + " " + B34, {A34 + " ", B34}},
        SplitCase{"ThreeWordsOnThreeLines",
                  std::string(20, 'a') + " " + std::string(20, 'b') + " " + std::string(28, 'c'),
                  {std::string(20, 'a') + " ", std::string(20, 'b') + " ", std::string(28, 'c')}},
        // A space at the 35th character ends the line there; an empty last line follows.
        SplitCase{"SpaceAtTheThirtyFifth", A34 + " ", {A34 + " ", ""}},
        // A run without a space is cut after 35 characters.
        SplitCase{"FortyWithoutASpace",
                  std::string(40, 'z'),
                  {std::string(35, 'z'), std::string(5, 'z')}},
        SplitCase{"ShortWordThenFifty",
                  "ab " + std::string(50, 'z'),
                  {"ab ", std::string(35, 'z'), std::string(15, 'z')}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(SplitDescriptionTest, LinesRebuildTheTextWithinTheLimits) {
  std::string text;
  for (int i = 0; text.size() < 250; ++i)
    text +=
        std::string(static_cast<std::size_t>(1 + (i * 5) % 8), static_cast<char>('a' + i % 26)) +
        " ";
  // The loop ends at 251 characters, so this appends four zero characters to reach 255. With words
  // of at most 8 letters a broken line keeps at least 27 characters, hence ten lines are enough
  // and the text can be rebuilt in full.
  text.resize(255);
  const std::vector<std::string> lines = SplitDescription(text);
  EXPECT_LE(lines.size(), 10u);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 35u) << line;
  EXPECT_EQ(std::accumulate(lines.begin(), lines.end(), std::string()), text);
}

TEST(SplitDescriptionTest, StopsAfterTenLines) {
  // A one-letter word, then a 34-letter one that does not fit beside it: two lines per 37
  // characters, fourteen lines in 255.
  std::string text;
  while (text.size() < 255) text += "a " + std::string(34, 'b') + " ";
  text.resize(255);
  const std::vector<std::string> lines = SplitDescription(text);
  // Ten lines take five pairs, 5 * 37 = 185 characters; the remaining 70 are dropped. The ASSERT
  // also guards lines[9] below.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "a ");
  EXPECT_EQ(lines[1], std::string(34, 'b') + " ");
  EXPECT_EQ(lines[9], std::string(34, 'b') + " ");
}

}  // namespace
