// The one-line comment on every hit: its words and how it is drawn.
#include "shot/commentary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/game_state.h"
#include "screen/graphics.h"
#include "screen/random.h"
#include "support.h"

namespace {

// The position in this array is the number drawn: Random(15) giving 2 means the oil ending. Each
// text starts with a blank because it is joined straight onto the victim's name, and the tests
// compare it letter for letter.
const std::string Endings[15] = {
    " badly.",
    " to pieces.",
    " as oil starts to flow.",
    " removing tons of metal.",
    " making it unreconizable.",
    " like a silly bug.",
    " making sparks fly.",
    " shattering delicate machinery.",
    " crumbling the bodywork.",
    " almost tipping it over.",
    " messing up its paintjob.",
    " wrecking its camouflage.",
    " almost breaking its cannon.",
    " making it really pissed off.",
    " fragments flying everywhere.",
};

// Anna is the current player and therefore the shooter. The two name colours differ from each
// other and from those of the box, so the drawing tests can find a name by counting pixels.
// MaxPower starts above zero because a shooter without any who hits itself is reported as a
// suicide.
class CommentaryTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Players = 2;
    CurrentPlayer = 1;
    PlayerTable[1].Name = "Anna";
    PlayerTable[1].Color = 180;
    PlayerTable[1].MaxPower = 1000;
    PlayerTable[2].Name = "Bob";
    PlayerTable[2].Color = 185;
    PlayerTable[2].MaxPower = 1000;
  }
};

// ---- The words ----

struct WordsCase {
  // The victim's name goes between verb and ending with nothing added, so the blanks belong to
  // these strings: "made " and " land hard." around Bob give "made Bob land hard."
  int blast, fall, headshots;
  const char* verb;
  const char* ending;
};

// Blast1200Fall0Headshots1: the damage of the blast and of the fall, and the headshots.
std::string WordsName(const ::testing::TestParamInfo<WordsCase>& i) {
  // The three numbers make up the whole test name, and names must be unique within a suite
  // instance, so a list may not repeat the same three.
  const WordsCase& c = i.param;
  return CaseNameOf("Blast", c.blast, "Fall", c.fall, "Headshots", c.headshots);
}

class FixedWordsTest : public CommentaryTest, public ::testing::WithParamInterface<WordsCase> {};

// Several rows can hold at once and a later one replaces what an earlier one chose: 2600 passes
// the limits for dust and for oblivion, and oblivion stands. No seed is needed, because any ending
// drawn on the way is replaced by a fixed one in these cases.
TEST_P(FixedWordsTest, TheLastRowThatHoldsDecides) {
  const WordsCase c = GetParam();
  const CommentWords w = ChooseCommentWords(c.blast, c.fall, c.headshots);
  EXPECT_EQ(w.verb, c.verb);
  EXPECT_EQ(w.ending, c.ending);
}

// With no blast the fall has words of its own. The limits belong to the lower row: 100 still
// raises dust and 101 lands hard, 1000 is warp 9 and 1001 meets the Reaper.
INSTANTIATE_TEST_SUITE_P(
    FallOnly, FixedWordsTest,
    ::testing::Values(WordsCase{0, 80, 0, "made the dust collapse under ", "."},
                      WordsCase{0, 100, 0, "made the dust collapse under ", "."},
                      WordsCase{0, 30, 0, "made ", " float gently like a feather."},
                      WordsCase{0, 50, 0, "made ", " float gently like a feather."},
                      WordsCase{0, 101, 0, "made ", " land hard."},
                      WordsCase{0, 250, 0, "made ", " dive like a stone."},
                      WordsCase{0, 350, 0, "made ", " stumble down the rocks."},
                      WordsCase{0, 450, 0, "made ", " tumble down irretrievably."},
                      WordsCase{0, 550, 0, "made ", " lunge towards hell."},
                      WordsCase{0, 650, 0, "made ", " go supersonic."},
                      WordsCase{0, 750, 0, "made ", " go warp 2."},
                      WordsCase{0, 850, 0, "made ", " go warp 5."},
                      WordsCase{0, 1000, 0, "made ", " go warp 9."},
                      WordsCase{0, 1001, 0, "made ", " plunge towards The Grim Reaper."}),
    WordsName);

// Any blast at all switches from the fall's words to these, which go by the sum of both: 20 and 30
// make 50 and barely touch, 60 and 60 scratch just as 120 does. At 2900 and 100 the sum is 3000,
// still oblivion; 3001 is the first pure nothing.
INSTANTIATE_TEST_SUITE_P(
    Blast, FixedWordsTest,
    ::testing::Values(
        WordsCase{40, 0, 0, "barely touched ", "."}, WordsCase{1, 0, 0, "barely touched ", "."},
        WordsCase{20, 30, 0, "barely touched ", "."},  // the fall counts too
        WordsCase{51, 0, 0, "almost scared ", "."}, WordsCase{75, 0, 0, "almost scared ", "."},
        WordsCase{76, 0, 0, "dented ", "."}, WordsCase{100, 0, 0, "dented ", "."},
        WordsCase{120, 0, 0, "scratched ", "."}, WordsCase{60, 60, 0, "scratched ", "."},
        WordsCase{151, 0, 0, "bruised ", "."}, WordsCase{201, 0, 0, "injured ", "."},
        WordsCase{300, 0, 0, "wounded ", "."}, WordsCase{400, 0, 0, "cracked ", "."},
        WordsCase{450, 0, 0, "fractured ", "."}, WordsCase{2001, 0, 0, "vaporized ", "."},
        WordsCase{2251, 0, 0, "vaporized ", " into dust."},
        WordsCase{2500, 0, 0, "vaporized ", " into dust."},
        WordsCase{2501, 0, 0, "vaporized ", " into oblivion."},
        WordsCase{2900, 100, 0, "vaporized ", " into oblivion."},
        WordsCase{3001, 0, 0, "vaporized ", " into pure nothing."}),
    WordsName);

// A headshot overrides both verb and ending whatever the damage, even none: 2600 would otherwise
// vaporize into oblivion. From six on the words no longer change.
INSTANTIATE_TEST_SUITE_P(
    Headshots, FixedWordsTest,
    ::testing::Values(WordsCase{1200, 0, 1, "made a HEADSHOT on ", "."},
                      WordsCase{2600, 0, 1, "made a HEADSHOT on ", "."},
                      WordsCase{0, 0, 1, "made a HEADSHOT on ", "."},
                      WordsCase{0, 300, 1, "made a HEADSHOT on ", "."},
                      WordsCase{2400, 0, 2, "made a double HEADSHOT on ", "."},
                      WordsCase{3600, 0, 3, "made a triple HEADSHOT on ", "."},
                      WordsCase{4800, 0, 4, "made a quadruple HEADSHOT on ", "."},
                      WordsCase{6000, 0, 5, "made a quintuple HEADSHOT on ", "."},
                      WordsCase{7200, 0, 6, "made incomprehensible many HEADSHOT on ", "."},
                      WordsCase{9000, 0, 9, "made incomprehensible many HEADSHOT on ", "."}),
    WordsName);

// A heavy hit draws a fresh ending for every random row that holds; the last draw stands.
struct RandomCase {
  int total;
  const char* verb;
  int draws;
  const char* ending;  // nullptr: the last draw
};

class RandomEndingRowsTest : public CommentaryTest,
                             public ::testing::WithParamInterface<RandomCase> {};

// The expected draws are taken first from a known seed, then the generator is seeded again so that
// the code under test meets the same stream. For 701 three numbers are drawn and the third picks
// the ending.
TEST_P(RandomEndingRowsTest, DrawsOncePerRandomRow) {
  const RandomCase c = GetParam();
  SeedRandom(4242);
  int last = -1;
  for (int i = 0; i < c.draws; ++i) last = Random(15);
  const int next = Random(15);
  // Two further draws are kept to check where the generator stops, since one alone could match by
  // chance even if the code had drawn too many or too few.
  const int after = Random(15);

  SeedRandom(4242);
  const CommentWords w = ChooseCommentWords(c.total, 0, 0);
  EXPECT_EQ(w.verb, c.verb);
  EXPECT_EQ(w.ending, c.ending != nullptr ? std::string(c.ending) : Endings[last]);
  // Nothing more was drawn: the generator goes on where the draws left it.
  EXPECT_EQ(Random(15), next);
  EXPECT_EQ(Random(15), after);
}

// Each heavier verb in this list adds one draw, from 1 at 460 to 9 at 1901. At 3500 the ending is
// fixed, yet the nine draws still happen and still move the generator on.
INSTANTIATE_TEST_SUITE_P(
    Totals, RandomEndingRowsTest,
    ::testing::Values(
        RandomCase{460, "fractured ", 1, nullptr}, RandomCase{551, "shredded ", 2, nullptr},
        RandomCase{701, "smashed ", 3, nullptr}, RandomCase{1000, "slaughtered ", 4, nullptr},
        RandomCase{1101, "butchered ", 5, nullptr}, RandomCase{1301, "massacred ", 6, nullptr},
        RandomCase{1501, "obliterated ", 7, nullptr}, RandomCase{1701, "annihilated ", 8, nullptr},
        RandomCase{1901, "atomized ", 9, nullptr},
        RandomCase{3500, "vaporized ", 9, " into pure nothing."}),
    [](const auto& i) { return CaseNameOf("Total", i.param.total); });

// A verb's lower range resets the ending to a full stop, discarding what lighter rows drew: 501
// has already passed the random row that 460 meets, but 551 is needed before "shredded" gets a
// random ending.
TEST_F(CommentaryTest, RowsWithoutARandomEndingEndWithAFullStop) {
  for (int total : {401, 501, 601, 801, 1001, 1201, 1401, 1601, 1801}) {
    SCOPED_TRACE(total);
    EXPECT_EQ(ChooseCommentWords(total, 0, 0).ending, ".");
  }
  EXPECT_EQ(ChooseCommentWords(501, 0, 0).verb, "shredded ");
  EXPECT_EQ(ChooseCommentWords(801, 0, 0).verb, "slaughtered ");
  EXPECT_EQ(ChooseCommentWords(1801, 0, 0).verb, "atomized ");
}

TEST_F(CommentaryTest, RandomEndingGivesTheFifteenEndingsInOrder) {
  SeedRandom(99);
  std::string expected[40];
  for (auto& e : expected) e = Endings[Random(15)];
  // Seeding again rewinds the stream, so each RandomEnding call must use exactly one Random(15) to
  // stay in step with the list.
  SeedRandom(99);
  std::set<std::string> seen;
  for (const auto& e : expected) {
    const std::string got = RandomEnding();
    EXPECT_EQ(got, e);
    seen.insert(got);
  }
  // Forty draws need not show all fifteen endings, so 400 more are added. Comparing the sets also
  // catches a text that is not in the list.
  for (int i = 0; i < 400; ++i) seen.insert(RandomEnding());
  EXPECT_EQ(seen, std::set<std::string>(std::begin(Endings), std::end(Endings)));
}

// ---- The whole line ----

TEST_F(CommentaryTest, ShooterVerbVictimEnding) {
  // The shooter is not an argument; it comes from CurrentPlayer. A total of 650 has a plain full
  // stop as its ending, so the line is certain without a seed.
  const Comment c = ComposeComment(650, 0, 0, 2);
  EXPECT_FALSE(c.suicide);
  EXPECT_EQ(c.Line(), "Anna smashed Bob.");
}

TEST_F(CommentaryTest, HurtingOneselfNamesTheVictimItself) {
  const Comment c = ComposeComment(160, 0, 0, 1);
  EXPECT_EQ(c.victim, "itself");
  EXPECT_EQ(c.Line(), "Anna bruised itself.");
  EXPECT_EQ(ComposeComment(0, 80, 0, 1).Line(), "Anna made the dust collapse under itself.");
}

// A suicide needs both a victim who is the shooter and no MaxPower left. Anna still has 0 in the
// second half, yet hitting Bob gives an ordinary line, even though he is destroyed too.
TEST_F(CommentaryTest, DestroyingOneselfIsASuicide) {
  PlayerTable[1].MaxPower = 0;
  const Comment c = ComposeComment(1600, 0, 0, 1);
  EXPECT_TRUE(c.suicide);
  EXPECT_EQ(c.Line(), "Anna suicided!");
  // A destroyed victim that is someone else is reported as usual.
  PlayerTable[2].MaxPower = -5;
  EXPECT_EQ(ComposeComment(1050, 0, 0, 2).Line(), "Anna butchered Bob.");
}

// ---- Drawing ----

class CommentDrawingTest : public CommentaryTest {
 protected:
  // The screen is filled with colour 1, which the drawing under test does not use, so a pixel that
  // is still 1 has not been touched.
  void SetUp() override {
    CommentaryTest::SetUp();
    OpenScreen(2);
    SetFillStyle(SolidFill, 1);
    Bar(0, 0, GetMaxX(), GetMaxY());
  }

  // Both corners are included, so 100 to 115 by 24 to 31 covers 16 by 8 pixels. The comparison
  // adds 1 for each match.
  static int Count(int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += GetPixel(x, y) == colour;
    return n;
  }
  // Pixels of a colour anywhere on the screen.
  static int Count(int colour) { return Count(0, 0, GetMaxX(), GetMaxY(), colour); }
};

// The argument is where the text starts: the frame stands 8 pixels left of it, at 192, and its
// right side mirrors the text's start at 639 - 200 = 439.
TEST_F(CommentDrawingTest, BoxIsABarFramedBelowTheStatusBar) {
  DrawCommentBox(200);
  EXPECT_EQ(GetPixel(192, 22), 86);
  EXPECT_EQ(GetPixel(439, 34), 86);
  EXPECT_EQ(GetPixel(192, 28), 86);
  EXPECT_EQ(GetPixel(300, 22), 86);
  EXPECT_EQ(GetPixel(193, 23), 43);
  EXPECT_EQ(GetPixel(438, 33), 43);
  // The inside is 246 by 11 pixels. Counting over the whole screen also shows that none of the
  // fill went outside the frame.
  EXPECT_EQ(Count(43), (439 - 192 - 1) * (34 - 22 - 1));
  EXPECT_EQ(GetPixel(191, 28), 1);
  EXPECT_EQ(GetPixel(440, 28), 1);
  EXPECT_EQ(GetPixel(300, 21), 1);
  EXPECT_EQ(GetPixel(300, 35), 1);
}

struct ShadowCase {
  int colour, shadow;
};

class ShadowTest : public CommentDrawingTest, public ::testing::WithParamInterface<ShadowCase> {};

// Two characters of 8 by 8 pixels starting at (100, 24) end at (115, 31), and the shadow's area is
// the same moved by one each way.
TEST_P(ShadowTest, TextSitsOnAShadowOnePixelDownAndRight) {
  const ShadowCase c = GetParam();
  SetFillStyle(SolidFill, 43);
  Bar(0, 0, GetMaxX(), GetMaxY());
  DrawShadowText("HW", 100, c.colour);
  EXPECT_GT(Count(100, 24, 115, 31, c.colour), 0);
  EXPECT_GT(Count(101, 25, 116, 32, c.shadow), 0);
  // Text, shadow and background have three different colours in every case, so their counts can be
  // added, and a sum equal to the whole screen proves that nothing else was painted.
  EXPECT_EQ(Count(c.colour) + Count(c.shadow) + Count(43), (GetMaxX() + 1) * (GetMaxY() + 1));
  // Every pixel of the shadow that the text does not cover is the text moved by (1, 1).
  for (int y = 25; y <= 32; ++y) {
    // Only visible shadow pixels are checked. The reverse would not hold, because the text lies
    // over the shadow and hides parts of it.
    for (int x = 101; x <= 116; ++x) {
      if (GetPixel(x, y) == c.shadow) {
        EXPECT_EQ(GetPixel(x - 1, y - 1), c.colour) << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Colours, ShadowTest,
                         ::testing::Values(ShadowCase{180, 86}, ShadowCase{215, 86},
                                           ShadowCase{5, 0}, ShadowCase{14, 0}, ShadowCase{18, 0},
                                           ShadowCase{28, 0}, ShadowCase{84, 0},
                                           ShadowCase{108, 0}),
                         [](const auto& i) { return CaseNameOf("Colour", i.param.colour); });

// Text in 86 would merge with the 86 shadow that colours such as 180 get, so it takes 0 instead.
// The screen holds no 0 beforehand, so those pixels can only be the shadow.
TEST_F(CommentDrawingTest, ShadowOfGreyTextIsBlack) {
  DrawShadowText("X", 100, 86);
  EXPECT_GT(Count(86), 0);
  EXPECT_GT(Count(0), 0);
}

TEST_F(CommentDrawingTest, TheLineIsCentredInNameColours) {
  ShowCommentary(650, 0, 0, 2, 185);  // "Anna smashed Bob." is 17 characters
  // Half the width of 17 characters of 8 pixels is 68, which puts the text at 251, the frame's
  // left side at 243 and its right side at 388.
  const int left = 319 - 4 * 17;
  EXPECT_EQ(GetPixel(left - 8, 22), 86);
  EXPECT_EQ(GetPixel(639 - left, 34), 86);
  EXPECT_EQ(GetPixel(639 - left + 1, 28), 1);
  // "Anna" from left, a blank, "smashed ", "Bob" and "." last.
  const int verb = left + 8 + 8 * 4;
  // The verb starts at 291 and its eight characters, blank included, put Bob at 355 and the full
  // stop at 379.
  const int victim = verb + 8 * 8;
  EXPECT_GT(Count(left, 24, left + 31, 31, 180), 0);
  // The count over the whole screen equals the count within the name's own area, so no other part
  // of the line uses Anna's colour. The verb and Bob are tested the same way below.
  EXPECT_EQ(Count(180), Count(left, 24, left + 31, 31, 180));
  EXPECT_GT(Count(verb, 24, verb + 63, 31, 215), 0);
  EXPECT_GT(Count(victim + 24, 24, victim + 31, 31, 215), 0);  // the full stop
  EXPECT_EQ(Count(215), Count(verb, 24, victim + 31, 31, 215));
  EXPECT_GT(Count(victim, 24, victim + 23, 31, 185), 0);
  EXPECT_EQ(Count(185), Count(victim, 24, victim + 23, 31, 185));
  EXPECT_EQ(PlayerTable[1].RoundStats.Headshots, 0);
}

TEST_F(CommentDrawingTest, HeadshotsAreCountedForTheShooter) {
  // Starting from 2 tells adding from overwriting: two more headshots must give 4, where a plain
  // assignment would leave 2.
  PlayerTable[1].RoundStats.Headshots = 2;
  ShowCommentary(2400, 0, 2, 2, 185);
  EXPECT_EQ(PlayerTable[1].RoundStats.Headshots, 4);
  EXPECT_EQ(PlayerTable[2].RoundStats.Headshots, 0);
}

TEST_F(CommentDrawingTest, SuicideLine) {
  // Without this the line would name a verb and "itself", and the width and positions below would
  // be wrong.
  PlayerTable[1].MaxPower = 0;
  ShowCommentary(1600, 0, 0, 1, 180);  // "Anna" and " suicided!": 14 characters
  // Fourteen characters are 112 pixels wide, so the text starts at 263 and the frame runs from 255
  // to 376.
  const int left = 319 - 4 * 14;
  EXPECT_EQ(GetPixel(left - 8, 22), 86);
  EXPECT_EQ(GetPixel(639 - left, 34), 86);
  EXPECT_GT(Count(left, 24, left + 31, 31, 180), 0);
  EXPECT_EQ(Count(180), Count(left, 24, left + 31, 31, 180));
  // " suicided!" right after the name, no blank of its own before it.
  EXPECT_EQ(Count(left + 32, 24, left + 39, 31, 215), 0);
  EXPECT_GT(Count(left + 40, 24, left + 47, 31, 215), 0);
  // The ten characters of " suicided!" take the 80 pixels from left + 32 to left + 111, and colour
  // 215 may appear nowhere else.
  EXPECT_EQ(Count(215), Count(left + 32, 24, left + 111, 31, 215));
}

}  // namespace
