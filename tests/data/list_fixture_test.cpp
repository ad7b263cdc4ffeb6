// A weapon list scrambled once and kept as it was written (tests/fixtures/lists): the game must
// still read it, line for line as its plain text says. Lists that a test scrambles on the spot
// use the key of the day on both sides, so only a file written earlier shows a change of the key.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/list_files.h"
#include "screen/console.h"
#include "support.h"

namespace {

const std::string FixtureDir = std::string(BRUNOK_FIXTURES_DIR) + "/lists/";

// The lines of a CR LF text.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

class ListFixtureTest : public GameTest {
 protected:
  TempDir dir;
  const std::string stored = ReadWholeFile(FixtureDir + "wep_fixture.etx");
  const std::string plain = ReadWholeFile(FixtureDir + "wep_fixture.txt");
};

TEST_F(ListFixtureTest, EveryLineDecodesToThePlainText) {
  ASSERT_EQ(stored.size(), 387u);
  ASSERT_EQ(plain.size(), stored.size());  // the line ends are scrambled with the rest
  EXPECT_NE(stored.substr(0, 20), plain.substr(0, 20));
  ListReader reader;
  reader.bytes = stored;
  for (const std::string& line : LinesOf(plain)) {
    EXPECT_EQ(ReadListLine(reader), line);
  }
  EXPECT_EQ(reader.count, stored.size());
}

TEST_F(ListFixtureTest, TheLoaderFillsTheRecordsTheTextGives) {
  dir.Write("wep.etx", stored);
  WriteText("- weaponslist...");
  LoadWeaponList();
  EXPECT_EQ(output, "- weaponslist...done.\n");

  const WeaponRecord& pebble = WeaponTable[1];
  EXPECT_EQ(pebble.name, "Pebble Lobber");
  EXPECT_EQ(pebble.lname, "Pebble Lobber Mark One");
  EXPECT_EQ(pebble.info1, "Throws one small stone in a high arc.");
  EXPECT_EQ(pebble.cost, 0);
  EXPECT_EQ(pebble.height, 3);
  EXPECT_EQ(pebble.diameter, 2);
  EXPECT_EQ(pebble.weight, 1);
  EXPECT_EQ(pebble.img, "Gfx\\pebble.pcx");
  EXPECT_EQ(pebble.dam, 12);
  EXPECT_EQ(pebble.qua, 1);
  EXPECT_EQ(pebble.shots, 1);
  EXPECT_EQ(pebble.leaps, 1);
  EXPECT_EQ(pebble.class_, 0);  // missile
  EXPECT_NE(pebble.exponimp, 0);

  const WeaponRecord& hop = WeaponTable[7];
  EXPECT_EQ(hop.name, "Hopscotch");
  EXPECT_EQ(hop.lname, "Hopscotch");  // the name is the long name too
  EXPECT_EQ(hop.cost, 500);           // $1F4
  EXPECT_EQ(hop.dam, 30);
  EXPECT_EQ(hop.qua, 44);  // 300 keeps its low 8 bits
  EXPECT_EQ(hop.shots, 2);
  EXPECT_EQ(hop.leaps, 4);
  EXPECT_EQ(hop.class_, 2);  // leap
  EXPECT_EQ(hop.exponimp, 0);

  const WeaponRecord& last = WeaponTable[42];
  EXPECT_EQ(last.name, "Full Stop");
  EXPECT_EQ(last.lname, "Full Stop");  // its lname line came before the name
  EXPECT_EQ(last.dam, -5);             // leading blanks and a sign
  EXPECT_EQ(last.class_, 0);           // "Guiding" with a capital is no class word
  EXPECT_NE(last.exponimp, 0);

  for (int i : {2, 6, 8, 41}) EXPECT_EQ(WeaponTable[i].name, "") << i;
}

}  // namespace
