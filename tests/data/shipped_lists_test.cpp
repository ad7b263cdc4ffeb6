// The weapons, types and items we ship, read with the game's own loader code and checked against
// everything the rest of the game relies on; and the list tool over them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/list_files.h"
#include "support.h"

namespace {

// The folder is fixed at build time by BRUNOK_ASSETS_DIR, so the tests read the very text files
// that are shipped, not a copy of them.
std::string ReadAsset(const std::string& name) {
  return ReadWholeFile(std::string(BRUNOK_ASSETS_DIR) + "/" + name);
}

// The lines of a CR LF text (the last one must be ended too).
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    // An unended last line puts pos beyond the size, which ends the loop. A text that does end in
    // CR LF gives no extra empty line: "1\r\n" becomes just "1", while "T\r\nD\r\n\r\n" becomes
    // "T", "D" and "".
    pos = end + 2;
  }
  return lines;
}

void ExpectCleanCrLfText(const std::string& name, const std::string& text) {
  // A failed ASSERT leaves only this helper, so a caller still goes on to check its other lists.
  // It has to come first because the size() - 2 below would wrap around on an empty text.
  ASSERT_FALSE(text.empty()) << name;
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << name << " must end with a line end";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << name << ": a line end without CR at " << i;
    } else if (c == '\r') {
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << name << ": a lone CR at " << i;
    } else {
      EXPECT_TRUE(c >= 32 && c < 127) << name << ": character " << int(c) << " at " << i;
    }
  }
}

// Raw key=value pairs of each record, to see the values before the tables cut them.
using RawRecord = std::map<std::string, std::string>;
std::map<int, RawRecord> RawRecords(const std::string& text) {
  std::map<int, RawRecord> records;
  // Pairs that stand before the first number line are collected under record 0. The tests count
  // the records, so such strays show up as one record too many.
  int current = 0;
  for (const std::string& line : SplitLines(text)) {
    Int n = 0;
    if (ParseListInteger(line, n)) {
      current = n;
      continue;
    }
    const std::string key(LineKey(line));
    // Looking the record up with [] also creates it, so a number line without any pair under it
    // leaves no entry. A repeated key is reported, but the later value still replaces the earlier
    // one.
    EXPECT_EQ(records[current].count(key), 0u)
        << "record " << current << " gives " << key << " twice";
    records[current][key] = line.substr(key.size() + 1);
  }
  return records;
}

// The longest run of characters without a blank.
std::size_t LongestWord(std::string_view text) {
  std::size_t longest = 0, run = 0;
  for (char c : text) {
    run = c == ' ' ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

// Lines the screens break a description into: the weapon list at 35 characters, the shop at 48.
int WrappedLines(std::string_view text, std::size_t width) {
  int lines = 1;
  std::size_t start = 0;
  // A line breaks at the last blank within its width, and that blank is swallowed. With width 5,
  // "ab cd ef" breaks at index 2 and then at index 5, giving 3 lines. A rest of exactly width
  // characters still breaks, so at width 35 only 34 characters or fewer stay on one line.
  while (text.size() >= start + width) {
    std::size_t end = start + width - 1;
    while (end > start && text[end] != ' ') --end;
    // Without a blank to break at, the word is cut at the full width. Otherwise start would
    // advance by a single character and a long word would count as one line per letter.
    if (end == start) end = start + width - 1;
    start = end + 1;
    ++lines;
  }
  return lines;
}

// The shop's type of a weapon.
int WeaponType(const WeaponRecord& w) {
  // Classes 0 to 6 give types 1 to 7, and types 8 to 11 are left to the items, which use class +
  // 8. The conditions below exclude each other: a class 0 weapon with dam 70 is type 14 with one
  // shot, but type 12 with three.
  int type = w.class_ + 1;
  if (w.class_ == 0 && w.shots > 1) type = 12;
  if (w.class_ == 2 && w.shots > 1) type = 13;
  if (w.class_ == 0 && w.dam >= 60 && w.shots == 1) type = 14;
  if (w.class_ == 3 && w.shots > 1) type = 15;
  return type;
}

// Every test gets freshly parsed tables. A fatal failure in SetUp keeps the test body from
// running, so the tests may take it that all three lists were accepted by the loader.
class ShippedListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wepText = ReadAsset("wep.txt");
    typeText = ReadAsset("type.txt");
    itemText = ReadAsset("item.txt");
    const ListOutcome w = ParseWeaponText(wepText, weapons);
    ASSERT_TRUE(w.ok()) << "wep.txt line " << w.failedLine << ": " << w.reason;
    const ListOutcome t = ParseTypeText(typeText, types);
    ASSERT_TRUE(t.ok()) << "type.txt line " << t.failedLine << ": " << t.reason;
    const ListOutcome i = ParseItemText(itemText, items);
    ASSERT_TRUE(i.ok()) << "item.txt line " << i.failedLine << ": " << i.reason;
  }
  std::string wepText, typeText, itemText;
  // One entry more than the maximum, so that a record's number is its index. The tests start at 1
  // and leave entry 0 alone.
  WeaponRecord weapons[MaxWeapons + 1] = {};
  TypeRecord types[MaxTypes + 1] = {};
  ItemRecord items[MaxItems + 1] = {};
};

TEST_F(ShippedListsTest, AreCleanCrLfText) {
  ExpectCleanCrLfText("wep.txt", wepText);
  ExpectCleanCrLfText("type.txt", typeText);
  ExpectCleanCrLfText("item.txt", itemText);
}

TEST_F(ShippedListsTest, EveryWeaponIsCompleteAndWithinTheGamesLimits) {
  const std::map<int, RawRecord> raw = RawRecords(wepText);
  const char* const keys[] = {"name",   "lname", "info1", "cost",  "qua",   "height", "diameter",
                              "weight", "img",   "dam",   "shots", "leaps", "class",  "exponimp"};
  const std::set<std::string> classWords = {"missile",   "roller",   "leap",   "nitro",
                                            "multishot", "piercing", "guiding"};
  std::set<std::string> names, images;
  for (int n = 1; n <= MaxWeapons; ++n) {
    SCOPED_TRACE("weapon " + std::to_string(n));
    ASSERT_EQ(raw.count(n), 1u);
    const RawRecord& r = raw.at(n);
    for (const char* k : keys) EXPECT_EQ(r.count(k), 1u) << k;
    // All the listed keys are present by the loop above, so an equal count also rules out a key
    // that is unknown or misspelt.
    EXPECT_EQ(r.size(), std::size(keys));
    EXPECT_TRUE(classWords.count(r.at("class")));
    EXPECT_TRUE(r.at("exponimp") == "true" || r.at("exponimp") == "false");
    for (const char* k : {"cost", "qua", "height", "diameter", "weight", "dam", "shots", "leaps"}) {
      Int v = 0;
      EXPECT_TRUE(ParseListInteger(r.at(k), v)) << k << "=" << r.at(k);
    }

    const WeaponRecord& w = weapons[n];
    // The lengths are taken from the raw text, because a value that is too long would already be
    // shortened in the table.
    EXPECT_LE(r.at("name").size(), 20u);
    EXPECT_LE(r.at("lname").size(), 38u);  // the weapon list has room for 38 beside the count
    EXPECT_LE(r.at("info1").size(), 255u);
    EXPECT_TRUE(names.insert(r.at("name")).second) << "the name is used twice";
    // The upper limit in numbers: 181 * 181 is 32761, which is below 32767, while 182 * 182 is
    // 33124.
    EXPECT_GE(w.dam, 1);
    EXPECT_LE(w.dam, 181);  // the square of the radius must fit the game's integer
    EXPECT_GE(w.qua, 1);
    EXPECT_LE(w.qua, 10);
    EXPECT_GE(w.shots, 1);
    EXPECT_LE(w.shots, 10);
    EXPECT_GE(w.leaps, 1);
    EXPECT_LE(w.leaps, 10);
    if (w.class_ == 2) {
      EXPECT_GE(w.leaps, 2) << "a leap weapon leaps";
    }
    if (w.class_ == 4) {
      EXPECT_GE(w.shots, 2) << "a multishot fires more than one";
    }
    EXPECT_GT(w.height, 0);
    EXPECT_GT(w.diameter, 0);
    EXPECT_GT(w.weight, 0);
    EXPECT_GE(w.cost, 0);

    const std::string& img = r.at("img");
    // Eight characters of name and the four of ".pcx" make up the 12.
    EXPECT_LE(img.size(), 12u);
    EXPECT_TRUE(img.ends_with(".pcx")) << img;
    EXPECT_LE(img.size() - 4, 8u) << img;
    for (char c : img) EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c))) << img;
    EXPECT_TRUE(images.insert(img).second) << img << " is used twice";
    // The list gives the bare file name; the loader puts the picture folder in front of it.
    EXPECT_EQ(w.img.str(), "Gfx\\" + img);
  }
  // Every number from 1 to MaxWeapons was found above, so an equal count means that there is no
  // other record, including record 0 for stray pairs.
  EXPECT_EQ(raw.size(), static_cast<std::size_t>(MaxWeapons)) << "records other than 1 to 42";
}

TEST_F(ShippedListsTest, StartingWeaponsAndTheShopLadder) {
  // Weapon 1 is never sold, and selling from its unlimited slot must pay nothing.
  EXPECT_EQ(weapons[1].cost, 0);
  EXPECT_EQ(weapons[1].class_, 0);
  // Weapon 2 starts with 5 shots, weapon 3 with 1.
  EXPECT_EQ(weapons[2].qua, 5);
  EXPECT_EQ(weapons[3].qua, 1);
  // Only weapons 2 to 40 are treated as goods here. Equal prices are allowed between neighbours,
  // but a higher number may not be cheaper.
  for (int n = 2; n <= 40; ++n) {
    EXPECT_GT(weapons[n].cost, 0) << n;
    if (n > 2) {
      EXPECT_GE(weapons[n].cost, weapons[n - 1].cost) << "the shop is a ladder at " << n;
    }
  }
  EXPECT_GE(weapons[40].cost, 10 * weapons[4].cost);
}

TEST_F(ShippedListsTest, EveryClassIsOnSaleSeveralTimesInDifferentSizes) {
  std::map<int, std::set<int>> radii, counts;
  std::map<int, int> offered;
  for (int n = 2; n <= 40; ++n) {
    const WeaponRecord& w = weapons[n];
    ++offered[w.class_];
    radii[w.class_].insert(w.dam);
    // For leap weapons both numbers go into one key, which stays unambiguous because leaps is at
    // most 10: 2 shots with 3 leaps give 203, 3 shots with 2 leaps give 302.
    counts[w.class_].insert(w.class_ == 2 ? w.shots * 100 + w.leaps : w.shots);
  }
  for (int c = 0; c <= 6; ++c) {
    SCOPED_TRACE("class " + std::to_string(c));
    // A class that nobody offers gets a 0 from [], so it fails here as a plain count.
    EXPECT_GE(offered[c], 3);
    EXPECT_GE(radii[c].size(), 3u);
    EXPECT_GE(counts[c].size(), 3u) << "shot counts (and leaps)";
  }
}

TEST_F(ShippedListsTest, EveryTypeIsDescribedAndUsed) {
  std::set<int> used;
  for (int n = 1; n <= MaxWeapons; ++n) used.insert(WeaponType(weapons[n]));
  // Item classes 0 to 3 become types 8 to 11, the gap that WeaponType leaves between its plain and
  // its special types.
  for (int i = 1; i <= MaxItems; ++i) used.insert(items[i].class_ + 8);
  std::set<std::string> titles;
  const std::vector<std::string> lines = SplitLines(typeText);
  EXPECT_EQ(lines.size(), 3u * MaxTypes);
  for (int t = 1; t <= MaxTypes; ++t) {
    SCOPED_TRACE("type " + std::to_string(t));
    EXPECT_TRUE(used.count(t)) << "no weapon or item has this type";
    // Each type takes three lines: title, description and an empty one. Type 4, for example, has
    // its title at index 9 and its description at index 10.
    const std::string& title = lines[3 * (t - 1)];
    const std::string& description = lines[3 * (t - 1) + 1];
    EXPECT_EQ(lines[3 * (t - 1) + 2], "") << "groups are separated by an empty line";
    EXPECT_FALSE(title.empty());
    EXPECT_LE(title.size(), 30u);
    EXPECT_TRUE(titles.insert(title).second);
    EXPECT_FALSE(description.empty());
    EXPECT_LE(description.size(), 255u);
    EXPECT_LE(LongestWord(description), 35u);
  }
}

TEST_F(ShippedListsTest, DescriptionsFitTheWeaponListAndTheShopPanel) {
  for (int n = 1; n <= MaxWeapons; ++n) {
    SCOPED_TRACE("weapon " + std::to_string(n));
    const std::string_view info = weapons[n].info1.view();
    EXPECT_GE(info.size(), 40u);
    EXPECT_LE(LongestWord(info), 35u);
    EXPECT_LE(WrappedLines(info, 35), 5) << "the weapon list's text box holds five lines";
    const std::string_view type = types[WeaponType(weapons[n])].Description.view();
    // The panel shows the weapon's own text and that of its type together, so the two share the
    // nine lines. A longer type text leaves less room for every weapon of that type.
    EXPECT_LE(WrappedLines(info, 48) + WrappedLines(type, 48), 9) << "the shop panel";
  }
  for (int i = 1; i <= MaxItems; ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    const std::string_view info = items[i].info1.view();
    EXPECT_GE(info.size(), 40u);
    EXPECT_LE(LongestWord(info), 35u);
    const std::string_view type = types[items[i].class_ + 8].Description.view();
    EXPECT_LE(WrappedLines(info, 48) + WrappedLines(type, 48), 9) << "the shop panel";
  }
}

TEST_F(ShippedListsTest, NitroDescriptionsNameTheirTruePowerLimit) {
  // A nitro charge bursts at the muzzle when dam x Power / 650 > 25.
  for (int n = 1; n <= MaxWeapons; ++n) {
    const WeaponRecord& w = weapons[n];
    if (w.class_ != 3) continue;
    const std::string info = w.info1.str();
    const std::size_t at = info.find("power ");
    // 1000 is the highest Power. With dam 16 it gives 24.6 and the charge never bursts, with dam
    // 17 it gives 26.2; the text must name a limit in exactly the second case.
    const bool canBurst = w.dam * 1000 / 650.0 > 25;
    EXPECT_EQ(at != std::string::npos, canBurst) << "weapon " << n;
    if (at == std::string::npos) continue;
    // The 6 skips "power " itself, and atoi stops at the first character after the digits.
    const int limit = std::atoi(info.c_str() + at + 6);
    // The limit must be the highest Power that does not burst. For dam 50 that is 325, which gives
    // exactly 25, while 326 gives 25.08. Changing a nitro weapon's dam therefore means changing
    // its text too.
    EXPECT_LE(w.dam * limit / 650.0, 25.0) << "weapon " << n;
    EXPECT_GT(w.dam * (limit + 1) / 650.0, 25.0) << "weapon " << n;
  }
}

TEST_F(ShippedListsTest, ItemsHaveTheRolesOfTheShop) {
  const std::map<int, RawRecord> raw = RawRecords(itemText);
  EXPECT_EQ(raw.size(), static_cast<std::size_t>(MaxItems));
  std::set<std::string> images;
  for (int i = 1; i <= MaxItems; ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    ASSERT_EQ(raw.count(i), 1u);
    const RawRecord& r = raw.at(i);
    for (const char* k : {"name", "lname", "cost", "arm", "img", "class", "info1"}) {
      EXPECT_EQ(r.count(k), 1u) << k;
    }
    EXPECT_LE(r.at("name").size(), 20u);
    EXPECT_LE(r.at("lname").size(), 32u);
    EXPECT_LE(r.at("info1").size(), 255u);
    const std::string& img = r.at("img");
    EXPECT_LE(img.size(), 12u);
    EXPECT_TRUE(img.ends_with(".pcx"));
    EXPECT_TRUE(images.insert(img).second);
    for (char c : img) EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c))) << img;
    EXPECT_GE(items[i].cost, 0);
  }
  // Items 1 to 4 are the armours, and both strength and price must rise strictly with the number.
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(items[i].class_, 0) << i;
    EXPECT_GT(items[i].arm, 0) << i;
    EXPECT_GT(items[i].cost, 0) << i;
    if (i > 1) {
      EXPECT_GT(items[i].arm, items[i - 1].arm) << "a higher number is a better armour";
      EXPECT_GT(items[i].cost, items[i - 1].cost);
    }
  }
  // Items 5 to 7 have one class each, which leads to types 9, 10 and 11. Item 7 is left out of the
  // price checks below.
  EXPECT_EQ(items[5].class_, 1);
  EXPECT_EQ(items[6].class_, 2);
  EXPECT_EQ(items[7].class_, 3);
  EXPECT_GT(items[5].cost, 0);
  EXPECT_GT(items[6].cost, 0);
}

// ---- The list tool ----

int RunTool(const std::string& args) {
  // Only the tool's path is quoted here, so callers must quote arguments that may hold blanks.
  // Each run overwrites tool.err in the current directory, so it has to be read before the next
  // run.
  const std::string command = std::string("'") + BRUNOK_ETX_TOOL + "' " + args + " 2>tool.err";
  const int status = std::system(command.c_str());
  // system() returns a wait status, not the exit code. The -1 for an abnormal end matches none of
  // the codes 0, 1 and 2 that the tests expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(EtxTool, RoundTripsTheShippedListsAndWritesWhatTheLoaderReads) {
  TempDir dir;
  for (const std::string list : {"wep", "type", "item"}) {
    SCOPED_TRACE(list);
    const std::string asset = std::string(BRUNOK_ASSETS_DIR) + "/" + list + ".txt";
    ASSERT_EQ(RunTool("encode '" + asset + "' " + list + ".etx"), 0) << dir.Read("tool.err");
    // The tool's file is compared with the encoder called directly, so the two cannot drift apart
    // unnoticed.
    EXPECT_EQ(dir.Read(list + ".etx"), EncodeListText(ReadAsset(list + ".txt")));
    ASSERT_EQ(RunTool("decode " + list + ".etx " + list + ".txt"), 0) << dir.Read("tool.err");
    EXPECT_EQ(dir.Read(list + ".txt"), ReadAsset(list + ".txt"));
    // The game folder of the build holds the same encoding.
    EXPECT_EQ(ReadWholeFile(std::string(BRUNOK_GAME_DIR) + "/" + list + ".etx"),
              dir.Read(list + ".etx"));
  }
}

TEST(EtxTool, RefusesWhatTheLoaderRefusesNamingTheLine) {
  TempDir dir;
  dir.Write("wep.txt", "1\r\nname=A\r\n\r\nexponimp=true\r\n");
  EXPECT_EQ(RunTool("encode wep.txt out.etx"), 1);
  EXPECT_NE(dir.Read("tool.err").find("line 3"), std::string::npos) << dir.Read("tool.err");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.etx"));

  dir.Write("item.txt", "1\nname=A\ninfo1=B\n");
  EXPECT_EQ(RunTool("encode item.txt item.etx"), 1);
  EXPECT_NE(dir.Read("tool.err").find("CR LF"), std::string::npos) << dir.Read("tool.err");

  std::string types;
  for (int i = 0; i < 16; ++i) types += "T\r\nD\r\n\r\n";
  dir.Write("type.txt", types);
  EXPECT_EQ(RunTool("encode type.txt type.etx"), 1);
  EXPECT_NE(dir.Read("tool.err").find("line 46"), std::string::npos) << dir.Read("tool.err");

  // A scrambled file that the game would refuse decodes, and is reported.
  dir.Write("item.etx", EncodeListText("9\r\n"));
  EXPECT_EQ(RunTool("decode item.etx back.txt"), 1);
  EXPECT_EQ(dir.Read("back.txt"), "9\r\n");
  EXPECT_NE(dir.Read("tool.err").find("line 1"), std::string::npos) << dir.Read("tool.err");

  // Status 2 stands for a call that cannot be carried out, with arguments or the input file
  // missing, as opposed to 1 for a list whose content is refused.
  EXPECT_EQ(RunTool("encode"), 2);
  EXPECT_EQ(RunTool("encode missing.txt wep.etx"), 2);
}

}  // namespace
