// Random and damaged files for the three list loaders and the settings reader: every one of them
// either loads or ends the program with its own message (code 0), and never crashes.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "data/list_files.h"
#include "data/settings_file.h"
#include "support.h"

namespace {

std::string ReadAsset(const std::string& name) {
  return ReadWholeFile(std::string(BRUNOK_ASSETS_DIR) + "/" + name);
}

class Mutator {
 public:
  explicit Mutator(unsigned seed) : rng_(seed) {}

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  std::string RandomBytes(int maxLength) {
    std::string s(static_cast<std::size_t>(Below(maxLength + 1)), '\0');
    for (char& c : s) c = static_cast<char>(Below(256));
    return s;
  }

  // Text made of the characters that matter to the parsers.
  std::string RandomListText(int maxLength) {
    static const std::string alphabet = "0123456789$-+ =\r\n\r\naxFnameclassinfo1exponimptrue";
    std::string s(static_cast<std::size_t>(Below(maxLength + 1)), ' ');
    for (char& c : s)
      c = alphabet[static_cast<std::size_t>(Below(static_cast<int>(alphabet.size())))];
    return s;
  }

  // A few edits: flipped, inserted and deleted bytes, a cut, a duplicated stretch.
  std::string Mutate(std::string s) {
    const int edits = 1 + Below(6);
    for (int e = 0; e < edits; ++e) {
      const std::size_t size = s.size();
      const std::size_t at =
          size == 0 ? 0 : static_cast<std::size_t>(Below(static_cast<int>(size)));
      switch (Below(5)) {
        case 0:
          if (size > 0) s[at] = static_cast<char>(Below(256));
          break;
        case 1: s.insert(at, 1, static_cast<char>(Below(256))); break;
        case 2:
          if (size > 0) s.erase(at, 1 + static_cast<std::size_t>(Below(20)));
          break;
        case 3: s.resize(at); break;
        case 4:
          if (size > 0) s.insert(at, s.substr(at, 1 + static_cast<std::size_t>(Below(300))));
          break;
      }
    }
    return s;
  }

 private:
  std::mt19937 rng_;
};

class ListFuzzTest : public GameTest {
 protected:
  TempDir dir;

  // Loads the file; it must either finish with "done." or end with status 1 and the message.
  void Expect(const char* file, void (*load)(), const std::string& bytes, const std::string& error,
              int caseNumber) {
    dir.Write(file, bytes);
    output.clear();
    try {
      load();
      ASSERT_TRUE(output.ends_with("done.\n")) << file << " case " << caseNumber << ": " << output;
    } catch (const ProgramEnded& e) {
      ASSERT_EQ(e.code, 1) << file << " case " << caseNumber;
      ASSERT_TRUE(output.ends_with(error + "\n"))
          << file << " case " << caseNumber << ": " << output;
    }
  }
};

struct ListUnderTest {
  const char* file;
  void (*load)();
  const char* asset;
};

const ListUnderTest kLists[] = {{"wep.etx", LoadWeaponList, "wep.txt"},
                                {"type.etx", LoadTypeList, "type.txt"},
                                {"item.etx", LoadItemList, "item.txt"}};

TEST_F(ListFuzzTest, ListLoadersSurviveRandomAndDamagedFiles) {
  Mutator m(20240611);
  int n = 0;
  for (const ListUnderTest& list : kLists) {
    const std::string error = std::string("Error reading or decrypting file: ") + list.file;
    const std::string plain = ReadAsset(list.asset);
    const std::string encoded = EncodeListText(plain);
    for (int i = 0; i < 300; ++i) Expect(list.file, list.load, m.RandomBytes(2000), error, ++n);
    for (int i = 0; i < 300; ++i) {
      Expect(list.file, list.load, EncodeListText(m.RandomListText(400)), error, ++n);
    }
    // Damage to the text itself reaches deep into the parser; damage to the stored bytes
    // decodes into garbage from the damaged byte on.
    for (int i = 0; i < 250; ++i) {
      Expect(list.file, list.load, EncodeListText(m.Mutate(plain)), error, ++n);
    }
    for (int i = 0; i < 100; ++i) Expect(list.file, list.load, m.Mutate(encoded), error, ++n);
  }
}

TEST_F(ListFuzzTest, SettingsReaderSurvivesRandomAndDamagedFiles) {
  Mutator m(7);
  const std::string good = ReadAsset("brunok.cfg");
  const std::string error = "failed.\nError reading file: tank.cfg";
  auto load = [] { LoadSettings(Resolution); };
  for (int i = 0; i < 1500; ++i) {
    std::string bytes;
    switch (i % 3) {
      case 0: bytes = m.RandomBytes(600); break;
      case 1: bytes = m.RandomListText(300); break;
      case 2: bytes = m.Mutate(good); break;
    }
    dir.Write("brunok.cfg", bytes);
    output.clear();
    Resolution = static_cast<Int>(i % 4 == 0 ? 4 : 0);
    try {
      load();
      ASSERT_EQ(output, "done.\n") << "case " << i;
    } catch (const ProgramEnded& e) {
      ASSERT_EQ(e.code, 1) << "case " << i;
      ASSERT_EQ(output, error + "\n") << "case " << i;
    }
  }
}

}  // namespace
