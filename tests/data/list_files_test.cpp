/*
 * Checks how the game's list files become its tables of weapons, items and types, from the byte
 * cipher up to the loaders. The parser tests hand plain text straight to the Parse functions and
 * inspect a table of their own, so a failure there has nothing to do with the cipher. The cipher
 * and line reader tests encode a text first and read it back. The loader tests put an encoded file
 * in a temporary folder, run a loader that fills the game's shared tables, and compare the console
 * output as well. A refused list is reported by the number of the line where parsing stopped,
 * which the loaders turn into a message and exit status 1.
 */
#include "data/list_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/console.h"
#include "support.h"

namespace {

// A list text with CR LF line ends from its lines.
std::string Lines(const std::vector<std::string>& lines) {
  // The last line gets its CR LF too, and an empty string becomes an empty line, which the weapon
  // and item lists refuse. A text that ends without a line end has to be written out by the test
  // itself.
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

// ---- The key and the line reader ----

TEST(ListCipher, KeyReturnsToItsStartAfterTheTop) {
  std::uint8_t key = KeyStart;
  int steps = 0;
  // The body runs before the test because the key begins at KeyStart, where a plain while loop
  // would stop at once. The cap of 1000 keeps a key that never comes back from hanging the test.
  do {
    ASSERT_LE(key, KeyTop);
    key = NextKey(key);
    ++steps;
  } while (key != KeyStart && steps < 1000);
  EXPECT_EQ(key, KeyStart);
  // The division counts the steps up from KeyStart to KeyTop, and the one added is the step that
  // wraps. With a start of 10, a top of 20 and a step of 5, the keys 10, 15 and 20 would make 10 /
  // 5 + 1 = 3.
  EXPECT_EQ(steps, (KeyTop - KeyStart) / KeyStep + 1);
  EXPECT_EQ(NextKey(KeyTop), KeyStart);
}

TEST(ListCipher, EveryByteValueSurvivesEncodingAtEveryKey) {
  std::string text;
  for (int round = 0; round < 40; ++round) {
    // The counter is an int because a char could not hold 256 and the loop would never end. NUL,
    // CR and LF are among the values, so the decoder may not treat any of them as an end.
    for (int c = 0; c < 256; ++c) text.push_back(static_cast<char>(c));
  }
  const std::string encoded = EncodeListText(text);
  // Without this check a cipher that changed nothing would pass the round trip below.
  EXPECT_NE(encoded, text);
  EXPECT_EQ(DecodeListBytes(encoded), text);
}

TEST(ReadListLine, SplitsAtCrLfWithTheKeyRunningOnAcrossLines) {
  // Many lines, so the key passes its top value several times, at different places in a line.
  std::vector<std::string> lines;
  // The added 0 to 6 characters vary the line lengths, so the line ends do not fall at a regular
  // distance from each other.
  for (int i = 0; i < 50; ++i)
    lines.push_back("line " + std::to_string(i) + std::string(i % 7, 'x'));
  const std::string encoded = EncodeListText(Lines(lines) + "last without end");
  ListReader r;
  r.bytes = encoded;
  for (const auto& expected : lines) ASSERT_EQ(ReadListLine(r), expected);
  EXPECT_EQ(ReadListLine(r), "last without end");
  EXPECT_TRUE(r.AtEnd());
  // The count covers the bytes taken for line ends as well as those returned in lines, so at the
  // end it equals the size of the encoded text.
  EXPECT_EQ(r.count, encoded.size());
}

TEST(ReadListLine, KeepsTheFirst255CharactersAndDropsTheRest) {
  const std::string longLine(300, 'a');
  const std::string encoded = EncodeListText(longLine + "\r\nnext\r\n");
  ListReader r;
  r.bytes = encoded;
  // Of the 300 characters 45 are dropped, yet they are still read up to the CR LF. If the reader
  // stopped at 255, the next call would return those 45 instead of "next".
  EXPECT_EQ(ReadListLine(r), std::string(255, 'a'));
  EXPECT_EQ(ReadListLine(r), "next");  // the dropped characters still moved the key on
}

TEST(ReadListLine, AByteAfterCrIsSkippedWhateverItIs) {
  // The byte after a CR is taken as the LF without looking at it.
  const std::string encoded = EncodeListText("ab\rXcd\r\n");
  ListReader r;
  r.bytes = encoded;
  EXPECT_EQ(ReadListLine(r), "ab");
  EXPECT_EQ(ReadListLine(r), "cd");
  EXPECT_TRUE(r.AtEnd());
}

// Only a CR ends a line, so a text with bare LF ends would be read as one long line.
TEST(ReadListLine, ALoneLfIsPartOfTheLine) {
  const std::string encoded = EncodeListText("a\nb\r\n");
  ListReader r;
  r.bytes = encoded;
  EXPECT_EQ(ReadListLine(r), "a\nb");
}

// ---- Keys and numbers ----

struct KeyCase {
  const char* line;
  // An empty key means that the line has no usable one.
  const char* key;
};

class LineKeyTest : public ::testing::TestWithParam<KeyCase> {};

// The first equals sign must have at least one character on either side. In "a==" it is the second
// of three characters, so the key is "a"; in "ab=" nothing follows it and the key is empty. Blanks
// before the key are kept as part of it.
TEST_P(LineKeyTest, IsTheTextBeforeTheFirstEqualsSign) {
  EXPECT_EQ(LineKey(GetParam().line), GetParam().key) << "line \"" << GetParam().line << "\"";
}

INSTANTIATE_TEST_SUITE_P(Lines, LineKeyTest,
                         ::testing::Values(KeyCase{"name=Pebbler", "name"}, KeyCase{"a=b=c", "a"},
                                           KeyCase{"a==", "a"},  // the value is "="
                                           KeyCase{"ab=", ""},   // "=" only as the last character
                                           KeyCase{"=ab", ""},   // "=" as the first character
                                           KeyCase{"==", ""}, KeyCase{"=", ""}, KeyCase{"", ""},
                                           KeyCase{"no equals", ""}, KeyCase{" x=1", " x"}),
                         [](const auto& i) { return SpelledName(i.param.line); });

struct NumberCase {
  const char* text;
  bool valid;
  // Not looked at when valid is false; the table gives 0 there.
  Int value;
};

class ParseListIntegerTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ParseListIntegerTest, ConvertsLikeTheGame) {
  const NumberCase& c = GetParam();
  // A start value that no case expects shows that a refused text leaves the variable as it was,
  // and does not set it to 0.
  Int v = 1234;
  EXPECT_EQ(ParseListInteger(c.text, v), c.valid) << "\"" << c.text << "\"";
  EXPECT_EQ(v, c.valid ? c.value : Int{1234}) << "\"" << c.text << "\"";
}

// Decimal numbers must lie within -32768 to 32767, but hexadecimal ones may use all 16 bits: $FFFF
// is taken as the bit pattern of -1, while 32768 is refused and $10000 needs a 17th bit. Blanks
// are allowed before a number and not after it, which also decides what counts as a record number
// in the lists.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ParseListIntegerTest,
    ::testing::Values(
        NumberCase{"12", true, 12}, NumberCase{"   12", true, 12}, NumberCase{"\t7", true, 7},
        NumberCase{"+7", true, 7}, NumberCase{"-5", true, -5}, NumberCase{"007", true, 7},
        NumberCase{"32767", true, 32767}, NumberCase{"-32768", true, -32768},
        NumberCase{"$1F", true, 31}, NumberCase{"$ff", true, 255}, NumberCase{"$7FFF", true, 32767},
        NumberCase{"$FFFF", true, -1}, NumberCase{"-$10", true, -16}, NumberCase{"300", true, 300},
        NumberCase{"", false, 0}, NumberCase{"   ", false, 0}, NumberCase{"12a", false, 0},
        NumberCase{"12 ", false, 0}, NumberCase{"+", false, 0}, NumberCase{"-", false, 0},
        NumberCase{"$", false, 0}, NumberCase{"$G1", false, 0}, NumberCase{"32768", false, 0},
        NumberCase{"-32769", false, 0}, NumberCase{"99999999999999999999", false, 0},
        NumberCase{"$10000", false, 0}, NumberCase{"1.5", false, 0}, NumberCase{"0x10", false, 0},
        NumberCase{"1 2", false, 0}, NumberCase{"--1", false, 0}),
    [](const auto& i) { return SpelledName(i.param.text); });

// ---- The weapon list ----

class WeaponListTest : public ::testing::Test {
 protected:
  // Record numbers index the table directly, so it has one entry more than MaxWeapons. Starting
  // all empty lets a test tell a field that was never set from one that was.
  WeaponRecord table[MaxWeapons + 1] = {};
  ListOutcome Parse(const std::vector<std::string>& lines) {
    return ParseWeaponText(Lines(lines), table);
  }
};

TEST_F(WeaponListTest, AWholeRecordFillsEveryField) {
  ASSERT_TRUE(
      Parse({"3", "cost=1500", "name=Thumper", "lname=Thumper Heavy Shell", "info1=Big and round.",
             "height=420", "diameter=120", "weight=18", "img=w03.pcx", "dam=32", "qua=2", "shots=4",
             "leaps=5", "class=leap", "exponimp=true"})
          .ok());
  const WeaponRecord& w = table[3];
  EXPECT_EQ(w.cost, 1500);
  EXPECT_EQ(w.name, "Thumper");
  EXPECT_EQ(w.lname, "Thumper Heavy Shell");
  EXPECT_EQ(w.info1, "Big and round.");
  EXPECT_EQ(w.height, 420);
  EXPECT_EQ(w.diameter, 120);
  EXPECT_EQ(w.weight, 18);
  // The folder is put in front by the parser; the list gives the bare file name.
  EXPECT_EQ(w.img, "Gfx\\w03.pcx");
  EXPECT_EQ(w.dam, 32);
  EXPECT_EQ(w.qua, 2);
  EXPECT_EQ(w.shots, 4);
  EXPECT_EQ(w.leaps, 5);
  EXPECT_EQ(w.class_, 2);
  EXPECT_NE(w.exponimp, 0);
  // The other records must stay untouched, which an index off by one would break.
  for (int i = 1; i <= MaxWeapons; ++i) {
    if (i != 3) {
      EXPECT_TRUE(table[i].name.empty()) << i;
    }
  }
}

// In record 1 the name comes after the lname and overwrites it; record 2 has no lname line and
// still gets a long name. A list that wants its own long name must therefore give lname after
// name.
TEST_F(WeaponListTest, NameAlsoSetsTheLongNameSoAnEarlierLnameIsLost) {
  ASSERT_TRUE(Parse({"1", "lname=Long One", "name=Short", "exponimp=false", "2", "name=Plain",
                     "exponimp=false"})
                  .ok());
  EXPECT_EQ(table[1].lname, "Short");
  EXPECT_EQ(table[2].lname, "Plain");
}

TEST_F(WeaponListTest, ClassWordsAreComparedWithCase) {
  ASSERT_TRUE(Parse({"1", "class=Missile", "exponimp=true", "2", "class=guiding", "class=Roller",
                     "class=nitro ", "exponimp=true"})
                  .ok());
  EXPECT_EQ(table[1].class_, 0);
  // "guiding" sets 6; "Roller" with its capital and "nitro " with its trailing blank are both
  // unknown, so neither replaces it.
  EXPECT_EQ(table[2].class_, 6);  // unknown words leave it as the last good one set it
}

TEST_F(WeaponListTest, EveryClassWordHasItsNumber) {
  // The position in this array is the number expected for the word, so the order matters. Word i
  // goes into record i + 1, since record 0 takes no fields.
  const char* words[] = {"missile", "roller", "leap", "nitro", "multishot", "piercing", "guiding"};
  std::vector<std::string> lines;
  for (int i = 0; i < 7; ++i) {
    lines.push_back(std::to_string(i + 1));
    lines.push_back(std::string("class=") + words[i]);
    lines.push_back("exponimp=true");
  }
  ASSERT_TRUE(Parse(lines).ok());
  for (int i = 0; i < 7; ++i) EXPECT_EQ(table[i + 1].class_, i) << words[i];
}

TEST_F(WeaponListTest, NumbersThatDoNotConvertStoreZeroAndQuaKeepsItsLowByte) {
  ASSERT_TRUE(Parse({"1", "cost=500", "cost=12a", "qua=300", "dam=$20", "shots=-1", "leaps= 3",
                     "height=1e3", "exponimp=true"})
                  .ok());
  // The second cost line does not convert and stores 0, so the 500 before it is lost. This differs
  // from an unknown class word, which leaves the old value standing.
  EXPECT_EQ(table[1].cost, 0);
  // 300 is 256 + 44, and the low byte keeps the 44.
  EXPECT_EQ(table[1].qua, 44);
  EXPECT_EQ(table[1].dam, 32);
  EXPECT_EQ(table[1].shots, -1);
  EXPECT_EQ(table[1].leaps, 3);
  EXPECT_EQ(table[1].height, 0);
}

// Records need not begin at 1 or follow each other. The number is converted like any other, so the
// blanks before 12 do no harm.
TEST_F(WeaponListTest, ALoneRecordNumberStartsThatRecordWhateverCameBefore) {
  ASSERT_TRUE(Parse({"  12", "name=Twelve", "dam=5", "exponimp=true"}).ok());
  EXPECT_EQ(table[12].name, "Twelve");
  EXPECT_EQ(table[12].dam, 5);
  for (int i = 1; i <= 11; ++i) EXPECT_TRUE(table[i].name.empty());
}

// $5 is hexadecimal for 5 and so reopens the same record after exponimp had closed it. Fields
// given again replace the old ones, and the name, which is not repeated, stays.
TEST_F(WeaponListTest, ARecordNumberGivenAgainAddsToTheRecord) {
  ASSERT_TRUE(
      Parse({"5", "name=Five", "dam=10", "exponimp=true", "$5", "dam=20", "exponimp=junk"}).ok());
  EXPECT_EQ(table[5].name, "Five");
  EXPECT_EQ(table[5].dam, 20);
  EXPECT_NE(table[5].exponimp, 0);  // "junk" leaves the flag as it was
}

TEST_F(WeaponListTest, TextsKeepTheirFirstCharactersAndValuesMayHoldEqualsSigns) {
  ASSERT_TRUE(
      Parse({"1", "name=" + std::string(25, 'n'), "info1=a=b", "img=abcdefghijklmnop.pcx",
             "exponimp=true", "2", "name=x", "lname=" + std::string(45, 'l'), "exponimp=true"})
          .ok());
  EXPECT_EQ(table[1].name, std::string(20, 'n'));
  // The long name takes the 25 characters from before the cut to 20, because its own limit is 40,
  // as record 2 shows. Cutting the name first and copying it afterwards would leave only 20 here.
  EXPECT_EQ(table[1].lname, std::string(25, 'n'));
  EXPECT_EQ(table[1].info1, "a=b");
  // The folder's 4 characters and 12 of the file name make 16, so a longer file name loses its
  // extension.
  EXPECT_EQ(table[1].img, "Gfx\\abcdefghijkl");
  EXPECT_EQ(table[2].lname, std::string(40, 'l'));
}

// Keys are compared with case, so "Name" is as unknown as "colour". An unknown key is skipped only
// because its line is well formed; a line without a usable key is refused.
TEST_F(WeaponListTest, UnknownKeysAreIgnored) {
  ASSERT_TRUE(Parse({"1", "colour=red", "Name=Wrong", "name=Right", "exponimp=true"}).ok());
  EXPECT_EQ(table[1].name, "Right");
}

// The record is still open here, with no exponimp line to close it, and the end of the text is
// accepted all the same.
TEST_F(WeaponListTest, AListMayEndWithoutALineEnd) {
  ASSERT_TRUE(ParseWeaponText("1\r\nname=Last", table).ok());
  EXPECT_EQ(table[1].name, "Last");
}

struct RefusedCase {
  const char* what;
  std::vector<std::string> lines;
  // Counted from 1, over all lines of the text and not within a record.
  int failedLine;
};

class RefusedWeaponListTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedWeaponListTest, StopsAtTheLine) {
  WeaponRecord table[MaxWeapons + 1] = {};
  const ListOutcome outcome = ParseWeaponText(Lines(GetParam().lines), table);
  EXPECT_EQ(outcome.failedLine, GetParam().failedLine) << GetParam().what;
  EXPECT_FALSE(outcome.reason.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Errors, RefusedWeaponListTest,
    ::testing::Values(RefusedCase{"an empty line", {"1", "name=A", "", "exponimp=true"}, 3},
                      RefusedCase{"a field before any record number", {"name=A", "1"}, 1},
                      RefusedCase{"a field after exponimp", {"1", "exponimp=true", "name=A"}, 3},
                      RefusedCase{"a field after record 0", {"0", "name=A"}, 2},
                      RefusedCase{"a field after a negative record", {"-3", "name=A"}, 2},
                      RefusedCase{"a line without =", {"1", "name A"}, 2},
                      RefusedCase{"= as the last character", {"1", "name="}, 2},
                      RefusedCase{"= as the first character", {"1", "=A"}, 2},
                      RefusedCase{"a record number above 42", {"43", "name=A", "exponimp=true"}, 1},
                      RefusedCase{"a number with a trailing blank", {"1 ", "name=A"}, 1},
                      RefusedCase{"the first error stops the list", {"1", "", "", "name="}, 2}),
    [](const auto& i) { return CamelName(i.param.what); });

// The -1 and 0 pass because no field follows them.
TEST_F(WeaponListTest, RecordNumbersUpToTheCapacityAndBelowOneAreAccepted) {
  EXPECT_TRUE(Parse({"42", "name=Top", "exponimp=true", "-1", "0"}).ok());
  EXPECT_EQ(table[42].name, "Top");
}

// ---- The item list ----

TEST(ItemList, FieldsAndInfo1ClosesTheRecord) {
  ItemRecord table[MaxItems + 1] = {};
  // In an item it is info1 that closes the record, so it comes last, and the 6 after the 7 shows
  // that the order of records is free. "Parachute" with a capital is unknown; the line after it
  // sets the class.
  const std::string text =
      Lines({"7", "name=Patch", "lname=" + std::string(40, 'p'), "cost=$10", "arm=250",
             "img=i07.pcx", "class=repair", "info1=Mends.", "6", "class=Parachute",
             "class=parachute", "exponimp=true", "info1=Drifts."});
  ASSERT_TRUE(ParseItemText(text, table).ok());
  EXPECT_EQ(table[7].name, "Patch");
  // An item's long name holds 32 characters, where a weapon's holds 40.
  EXPECT_EQ(table[7].lname, std::string(32, 'p'));
  EXPECT_EQ(table[7].cost, 16);
  EXPECT_EQ(table[7].arm, 250);
  EXPECT_EQ(table[7].img, "Gfx\\i07.pcx");
  EXPECT_EQ(table[7].class_, 3);
  EXPECT_EQ(table[7].info1, "Mends.");
  EXPECT_EQ(table[6].class_, 2);
  EXPECT_EQ(table[6].info1, "Drifts.");  // exponimp means nothing to an item

  // The three refusals are a field after info1, a record number past the 7 the table holds, and an
  // empty line inside a record.
  ItemRecord again[MaxItems + 1] = {};
  EXPECT_EQ(ParseItemText(Lines({"1", "info1=x", "name=y"}), again).failedLine, 3);
  EXPECT_EQ(ParseItemText(Lines({"8", "name=y"}), again).failedLine, 1);
  EXPECT_EQ(ParseItemText(Lines({"1", "name=y", ""}), again).failedLine, 3);
}

TEST(ItemList, EveryClassWordHasItsNumber) {
  ItemRecord table[MaxItems + 1] = {};
  ASSERT_TRUE(ParseItemText(Lines({"1", "class=armour", "info1=a", "2", "class=shield", "info1=b",
                                   "3", "class=parachute", "info1=c", "4", "class=repair",
                                   "info1=d", "5", "class=Armour", "info1=e"}),
                            table)
                  .ok());
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(table[i].class_, i - 1);
  EXPECT_EQ(table[5].class_, 0);
}

// ---- The type list ----

TEST(TypeList, GroupsOfThreeLines) {
  // Types carry no numbers: the place of a group in the text decides its record. The third line of
  // a group is skipped whatever it says, so "anything" turns up nowhere.
  TypeRecord table[MaxTypes + 1] = {};
  ASSERT_TRUE(
      ParseTypeText(Lines({"Shell", "Flies.", "", "Roller", "Rolls.", "anything"}), table).ok());
  EXPECT_EQ(table[1].Title, "Shell");
  EXPECT_EQ(table[1].Description, "Flies.");
  EXPECT_EQ(table[2].Title, "Roller");
  EXPECT_EQ(table[2].Description, "Rolls.");
  EXPECT_TRUE(table[3].Title.empty());
}

TEST(TypeList, AFileEndingInsideAGroupLeavesTheRestEmpty) {
  TypeRecord table[MaxTypes + 1] = {};
  // The old text is planted to show that a group cut short clears its description and does not
  // leave what was there.
  table[1].Description = "old";
  ASSERT_TRUE(ParseTypeText("Only a title", table).ok());
  EXPECT_EQ(table[1].Title, "Only a title");
  EXPECT_TRUE(table[1].Description.empty());
}

TEST(TypeList, TextsKeepTheirFirstCharacters) {
  TypeRecord table[MaxTypes + 1] = {};
  ASSERT_TRUE(ParseTypeText(Lines({std::string(40, 't'), std::string(300, 'd'), ""}), table).ok());
  EXPECT_EQ(table[1].Title, std::string(30, 't'));
  EXPECT_EQ(table[1].Description, std::string(255, 'd'));
}

TEST(TypeList, FifteenGroupsFitASixteenthIsRefused) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 15; ++i) {
    lines.push_back("T" + std::to_string(i));
    lines.push_back("D");
    lines.push_back("");
  }
  TypeRecord table[MaxTypes + 1] = {};
  ASSERT_TRUE(ParseTypeText(Lines(lines), table).ok());
  EXPECT_EQ(table[15].Title, "T15");
  lines.push_back("");  // one empty line more starts a sixteenth group
  EXPECT_EQ(ParseTypeText(Lines(lines), table).failedLine, 46);
}

// ---- The loaders at start-up ----

class ListLoaderTest : public GameTest {
 protected:
  TempDir dir;
  void WriteList(const std::string& name, const std::string& text) {
    // The loaders decode what they read, so the text is encoded here. Tests that need raw bytes or
    // a folder call dir.Write themselves.
    dir.Write(name, EncodeListText(text));
  }
};

TEST_F(ListLoaderTest, WeaponListLoadsAndCoversItsProgressWithDone) {
  WriteList("wep.etx", Lines({"12", "name=Twelve", "exponimp=true"}));
  // The loader carries on the line that is already on the console, so the lead has to be written
  // before it runs.
  WriteText("- weaponslist...");
  LoadWeaponList();
  EXPECT_EQ(WeaponTable[12].name, "Twelve");
  EXPECT_EQ(output, "- weaponslist...done.\n");
}

TEST_F(ListLoaderTest, ThePercentageCountsUpPerByteHalvesToEvenThenDoneCoversIt) {
  // Captured as a terminal, the output keeps each redraw from its carriage return on. This has to
  // come before the first text, because the lead is expected to be redrawn too.
  CaptureAsTerminal();
  WriteList("type.etx", "T\r\nD\r\n\r\n");  // 8 bytes: 12.5 %, 25 %, 37.5 %, ...
  WriteText("- typelist...");
  LoadTypeList();
  // One redraw for each of the 8 bytes: 12.5 goes down to 12 and 37.5 up to 38, 62.5 down to 62
  // and 87.5 up to 88, each to the even neighbour.
  EXPECT_EQ(output,
            "\r- typelist..."
            "\r- typelist...12%\r- typelist...25%\r- typelist...38%\r- typelist...50%"
            "\r- typelist...62%\r- typelist...75%\r- typelist...88%\r- typelist...100%"
            "\r- typelist...done.\n");
  EXPECT_EQ(TypeTable[1].Title, "T");
}

// A list without records is no error: the loader still ends with its "done.".
TEST_F(ListLoaderTest, AnEmptyFileLoadsNothing) {
  WriteList("item.etx", "");
  WriteText("- itemlist...");
  LoadItemList();
  EXPECT_EQ(output, "- itemlist...done.\n");
}

struct LoaderErrorCase {
  // Used unchanged as the test's name, so it may hold only letters, digits and underscores.
  const char* what;
  const char* file;
  // The loader to run. On an error it ends the program, so it is called through RunToEnd, which
  // gives back the exit status.
  void (*load)();
  const char* lead;
  std::string text;
};

// The fixture base already brings in GoogleTest's Test class, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class ListLoaderErrorTest : public ListLoaderTest,
                            public ::testing::WithParamInterface<LoaderErrorCase> {};

TEST_P(ListLoaderErrorTest, EndsWithTheMessageAndStatusOne) {
  const LoaderErrorCase& c = GetParam();
  WriteList(c.file, c.text);
  WriteText(c.lead);
  EXPECT_EQ(RunToEnd(c.load), 1);
  // The percentage stays on the line; the message follows on a line of its own.
  EXPECT_EQ(output.substr(0, std::string(c.lead).size()), c.lead);
  EXPECT_NE(output.find("%\nError reading or decrypting file: " + std::string(c.file) + "\n"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("done."), std::string::npos);
}

// One group more than the type table holds, so that the loader itself meets the refusal.
std::string SixteenTypes() {
  std::string text;
  for (int i = 0; i < 16; ++i) text += "T\r\nD\r\n\r\n";
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ListLoaderErrorTest,
    ::testing::Values(LoaderErrorCase{"WeaponsWithAnEmptyLine", "wep.etx", LoadWeaponList,
                                      "- weaponslist...", "1\r\n\r\nname=A\r\n"},
                      LoaderErrorCase{"WeaponFieldBeforeANumber", "wep.etx", LoadWeaponList,
                                      "- weaponslist...", "name=A\r\n"},
                      LoaderErrorCase{"WeaponNumberPastTheTable", "wep.etx", LoadWeaponList,
                                      "- weaponslist...", "99\r\nname=A\r\n"},
                      LoaderErrorCase{"ItemFieldAfterInfo1", "item.etx", LoadItemList,
                                      "- itemlist...", "1\r\ninfo1=A\r\ncost=1\r\n"},
                      LoaderErrorCase{"ItemNumberPastTheTable", "item.etx", LoadItemList,
                                      "- itemlist...", "8\r\n"},
                      LoaderErrorCase{"SixteenTypes", "type.etx", LoadTypeList, "- typelist...",
                                      SixteenTypes()}),
    [](const auto& i) { return std::string(i.param.what); });

TEST_F(ListLoaderTest, AnEnormousFileIsRefused) {
  // One byte over the limit is the smallest file that has to be refused for its size.
  dir.Write("wep.etx", std::string(MaxDataFileBytes + 1, 'x'));
  EXPECT_EQ(RunToEnd(LoadWeaponList), 1);
  EXPECT_NE(output.find("Error reading or decrypting file: wep.etx"), std::string::npos);
}

TEST_F(ListLoaderTest, AFileThatCannotBeOpenedIsAnIoError) {
  // No item.etx has been written in this test, so the open itself fails.
  EXPECT_EQ(RunToEnd(LoadItemList), 1);
  dir.Write("type.etx/inside", "");  // a folder where the file should be
  EXPECT_EQ(RunToEnd(LoadTypeList), 1);
}

}  // namespace
