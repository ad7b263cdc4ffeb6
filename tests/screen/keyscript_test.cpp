// Key scripts: the parser, its errors, and the order in which tokens are taken.
#include "screen/keyscript.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <utility>

#include "base/seats.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/timer.h"
#include "support.h"

namespace {

// A script that fails to parse is reported here without stopping the test, and whatever tokens
// were gathered are still returned. Tests that index the result therefore assert its size first.
// The run tests pass the result straight to StartKeyScript.
std::vector<ScriptToken> Parse(const std::string& text) {
  std::vector<ScriptToken> tokens;
  std::string error;
  EXPECT_TRUE(ParseKeyScript(text, tokens, error)) << error;
  return tokens;
}

TEST(KeyScriptParser, EveryKindOfToken) {
  auto t = Parse(
      "; a comment line\n"
      "  ; another\n"
      "Up Down Left Right Home End PgUp PgDn\r\n"
      "Enter Esc Tab Space Backspace\n"
      "\"a b\" #134 #0 wait:250 shot:/tmp/x.png state:s.json F2 turn\n");
  // Counted in script order: 8 scan-code keys, 5 named plain keys, 3 characters of quoted text, 2
  // numeric codes, then wait, shot and state, F2 and turn, 23 in all. The comment lines give no
  // tokens. It is an assertion because the checks below index up to t[22].
  ASSERT_EQ(t.size(), 8u + 5u + 3u + 2u + 3u + 1u + 1u);
  // Same order as the names in the script: Up is 'H', Down 'P', and so on to PgDn as 'Q'.
  const std::uint8_t scans[] = {'H', 'P', 'K', 'M', 'G', 'O', 'I', 'Q'};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(t[i].kind, ScriptToken::Key);
    EXPECT_TRUE(t[i].extended);
    EXPECT_EQ(t[i].code, scans[i]);
    EXPECT_EQ(t[i].line, 3);
  }
  // Quoted text gives one token per character and keeps its blank as code 32. The last entry, from
  // #0, is a plain key of code 0, told from an extended key only by the flag.
  const std::uint8_t plain[] = {13, 27, 9, 32, 8, 'a', ' ', 'b', 134, 0};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(t[8 + i].kind, ScriptToken::Key);
    EXPECT_FALSE(t[8 + i].extended);
    EXPECT_EQ(t[8 + i].code, plain[i]) << i;
  }
  EXPECT_EQ(t[18].kind, ScriptToken::Wait);
  EXPECT_EQ(t[18].ms, 250u);
  EXPECT_EQ(t[19].kind, ScriptToken::Shot);
  EXPECT_EQ(t[19].file, "/tmp/x.png");
  EXPECT_EQ(t[20].kind, ScriptToken::State);
  EXPECT_EQ(t[20].file, "s.json");
  EXPECT_EQ(t[21].kind, ScriptToken::Overlay);  // the overlay's switch, no key of the game
  EXPECT_EQ(t[22].kind, ScriptToken::Turn);
}

TEST(KeyScriptParser, MalformedTokensNameTheirLine) {
  struct Case {
    const char* script;
    const char* mention;
  };
  // Each mention is only a part of the message. #256 is one more than a byte holds, "up" shows
  // that names are case-sensitive, and unclosed text is reported at the line where its quote
  // opens, with the empty line before it counted.
  const Case cases[] = {
      {"Enter\nEnterr\n", "line 2: bad token Enterr"},
      {"#256", "line 1: bad token #256"},
      {"#x", "bad token #x"},
      {"wait:", "bad token wait:"},
      {"wait:12ms", "bad token wait:12ms"},
      {"shot:", "bad token shot:"},
      {"Esc\n\n\"open", "line 3: unclosed text"},
      {"\"ab\"cd", "bad token cd"},
      {"up", "bad token up"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptToken> tokens;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(c.script, tokens, error)) << c.script;
    EXPECT_NE(error.find(c.mention), std::string::npos) << c.script << " -> " << error;
  }
}

TEST(KeyScriptParser, TextTakesTheNordicLettersAsTheGamesCodes) {
  // UTF-8 in the script; the game's own codes for å Å æ Æ ø Ø.
  auto t = Parse("\"a\xC3\xA5\xC3\x85\xC3\xA6\xC3\x86\xC3\xB8\xC3\x98z\"");
  const std::uint8_t codes[] = {'a', 134, 143, 145, 146, 155, 157, 'z'};
  // Between the quotes stand 14 bytes but 8 characters: each two-byte letter must become a single
  // token.
  ASSERT_EQ(t.size(), std::size(codes));
  for (std::size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(t[i].code, codes[i]) << i;
    EXPECT_FALSE(t[i].extended);
  }
}

TEST(KeyScriptParser, AnyOtherCharacterInATextIsRefusedWithItsLineAndColumn) {
  struct Case {
    const char* what;
    const char* script;
    const char* mention;
  };
  // Columns start at 1 and include the quote. In the second case the quote is column 1, the two
  // letters are 2 and 3, and the euro sign is 4, though it begins at byte 6. The over-long bytes
  // C1 A5 would decode to a plain 'e' if the decoder did not insist on the shortest form.
  const Case cases[] = {
      {"a letter the game has no code for", "Esc\n\"S\xC3\xB6ren\"", "line 2 column 3: "},
      {"columns count characters, not bytes", "\"\xC3\xA5\xC3\xA5\xE2\x82\xAC\"",
       "line 1 column 4: the game has no key for \xE2\x82\xAC"},
      {"a letter after a token", "Enter  \"\xC3\xA9\"", "line 1 column 9: "},
      {"a lone byte that is not UTF-8", "\"a\xE5\"", "line 1 column 3: the text is not UTF-8"},
      {"a sequence cut short", "\"\xC3\"", "line 1 column 2: the text is not UTF-8"},
      {"an over-long form of a letter", "\"\xC1\xA5\"", "line 1 column 2: the text is not UTF-8"},
      {"a four-byte character", "\"\xF0\x9F\x98\x80\"", "line 1 column 2: the game has no key"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptToken> tokens;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(c.script, tokens, error)) << c.what;
    // Searching backwards from position 0 can match only there, so this checks that the message
    // starts with the prefix.
    EXPECT_EQ(error.rfind("key script ", 0), 0u) << c.what << " -> " << error;
    EXPECT_NE(error.find(c.mention), std::string::npos) << c.what << " -> " << error;
  }
}

class KeyScriptFile : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(KeyScriptFile, ScriptsUpToTheLimitAreRead) {
  // The blanks and the three letters of Esc add up to exactly the limit, which is itself still
  // allowed.
  dir.Write("k.txt", std::string(MaxKeyScriptBytes - 3, ' ') + "Esc");
  std::string text, error;
  ASSERT_TRUE(ReadKeyScriptFile("k.txt", text, error)) << error;
  EXPECT_EQ(text.size(), MaxKeyScriptBytes);
}

TEST_F(KeyScriptFile, ALargerFileAFolderAndAnEndlessDeviceAreRefused) {
  dir.Write("big.txt", std::string(MaxKeyScriptBytes + 1, ' '));
  std::filesystem::create_directory(dir.path() / "folder");
  // Messages are compared whole here. The device never reaches an end, so the reader has to stop
  // by counting what it has read instead of waiting for the end of the file.
  const std::pair<const char*, const char*> cases[] = {
      {"big.txt", "key script big.txt is larger than 16 MiB"},
      {"folder", "key script folder is a folder"},
      {"/dev/zero", "key script /dev/zero is larger than 16 MiB"},
  };
  for (const auto& [file, message] : cases) {
    std::string text, error;
    EXPECT_FALSE(ReadKeyScriptFile(file, text, error)) << file;
    EXPECT_EQ(error, message);
    EXPECT_TRUE(text.empty());
  }
}

using KeyScriptRun = GameTest;

TEST_F(KeyScriptRun, KeysComeOneAtATimeAndTheEndEndsTheRun) {
  StartKeyScript(Parse("\"ab\" Up"));
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'b');
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 'H');
  // With the last token gone even a poll ends the run, with the same result, 3, as a blocking read
  // that finds nothing.
  EXPECT_EQ(RunToEnd([] { KeyPressed(); }), 3);
}

TEST_F(KeyScriptRun, WaitHoldsKeysBackForGameTime) {
  StartKeyScript(Parse("wait:100 Enter"));
  std::uint32_t start = Milliseconds();
  EXPECT_FALSE(KeyPressed());
  Delay(60);
  EXPECT_FALSE(KeyPressed());
  // 60 and 40 make exactly 100 ms: the key is there as soon as the full wait has passed, not one
  // tick later.
  Delay(40);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 13);
  EXPECT_EQ(Milliseconds() - start, 100u);
  // A blocking read simply waits the time out.
  StartKeyScript(Parse("wait:500 Esc"));
  start = Milliseconds();
  EXPECT_EQ(ReadKey(), 27);
  EXPECT_EQ(Milliseconds() - start, 500u);
}

// "turn" holds what follows until the game reads for a player's turn, however much game time
// the reads before it take; a blocking read that is no turn finds nothing, as a used-up
// script's would.
TEST_F(KeyScriptRun, TurnHoldsKeysBackUntilAPlayersTurn) {
  StartKeyScript(Parse("turn Space"));
  {
    // The scope lasts to the end of this block, so the moment is no longer Shot when the Turn
    // scope opens below.
    const KeyMomentScope flight(KeyMoment::Shot);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(KeyPressed());
      Delay(100000);
    }
    // The run ending here does not use up the script: the Space behind "turn" is still delivered
    // to the read below.
    EXPECT_EQ(RunToEnd([] { ReadKey(); }), 3);
  }
  const KeyMomentScope aiming(KeyMoment::Turn);
  EXPECT_EQ(ReadKey(), ' ');
}

TEST_F(KeyScriptRun, ShotShowsTheScreenAtWhichTheGameWaits) {
  TempDir dir;
  OpenScreen(2);
  StartKeyScript(Parse("Enter shot:a.png"));
  PutPixel(0, 0, 9);
  EXPECT_EQ(ReadKey(), 13);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.png"));  // taken at the next read
  PutPixel(1, 0, 9);
  // This read takes the shot first and then finds the script used up, so the file exists although
  // the run ends with 3.
  EXPECT_EQ(RunToEnd([] { ReadKey(); }), 3);
  std::string png = dir.Read("a.png");
  ASSERT_GT(png.size(), 8u);
  // The first byte of a PNG signature is not a letter, so the name starts at offset 1. Offsets 24
  // and 25 follow the 8-byte signature, the chunk's length and type, and the 4-byte width and
  // height.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(static_cast<unsigned char>(png[24]), 8);  // bit depth
  EXPECT_EQ(static_cast<unsigned char>(png[25]), 3);  // indexed colour
}

TEST_F(KeyScriptRun, StateIsWrittenByTheGivenWriter) {
  TempDir dir;
  SetStateWriter([] { return std::string("{\"x\":1}"); });
  StartKeyScript(Parse("state:s.json Esc"));
  // One read does both: it writes the state file on its way to the key and then returns Esc.
  EXPECT_EQ(ReadKey(), 27);
  EXPECT_EQ(dir.Read("s.json"), "{\"x\":1}");
  // The writer is shared beyond this test, so it is taken out again before the next one runs.
  SetStateWriter(nullptr);
}

}  // namespace
