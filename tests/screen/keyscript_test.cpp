// Key scripts: the parser, its errors, and the order in which tokens are taken.
#include <gtest/gtest.h>

#include <fstream>

#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/keyscript.h"
#include "screen/timer.h"
#include "support.h"

namespace {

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
      "\"a b\" #134 #0 wait:250 shot:/tmp/x.png state:s.json\n");
  ASSERT_EQ(t.size(), 8u + 5u + 3u + 2u + 3u);
  const std::uint8_t scans[] = {'H', 'P', 'K', 'M', 'G', 'O', 'I', 'Q'};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(t[i].kind, ScriptToken::Key);
    EXPECT_TRUE(t[i].extended);
    EXPECT_EQ(t[i].code, scans[i]);
    EXPECT_EQ(t[i].line, 3);
  }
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
}

TEST(KeyScriptParser, MalformedTokensNameTheirLine) {
  struct Case {
    const char* script;
    const char* mention;
  };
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

using KeyScriptRun = GameTest;

TEST_F(KeyScriptRun, KeysComeOneAtATimeAndTheEndEndsTheRun) {
  StartKeyScript(Parse("\"ab\" Up"));
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'b');
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 'H');
  EXPECT_EQ(RunToEnd([] { KeyPressed(); }), 3);
}

TEST_F(KeyScriptRun, WaitHoldsKeysBackForGameTime) {
  StartKeyScript(Parse("wait:100 Enter"));
  std::uint32_t start = Milliseconds();
  EXPECT_FALSE(KeyPressed());
  Delay(60);
  EXPECT_FALSE(KeyPressed());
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

TEST_F(KeyScriptRun, ShotShowsTheScreenAtWhichTheGameWaits) {
  TempDir dir;
  OpenScreen(2);
  StartKeyScript(Parse("Enter shot:a.png"));
  PutPixel(0, 0, 9);
  EXPECT_EQ(ReadKey(), 13);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.png"));  // taken at the next read
  PutPixel(1, 0, 9);
  EXPECT_EQ(RunToEnd([] { ReadKey(); }), 3);
  std::string png = dir.Read("a.png");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(static_cast<unsigned char>(png[24]), 8);  // bit depth
  EXPECT_EQ(static_cast<unsigned char>(png[25]), 3);  // indexed colour
}

TEST_F(KeyScriptRun, StateIsWrittenByTheGivenWriter) {
  TempDir dir;
  SetStateWriter([] { return std::string("{\"x\":1}"); });
  StartKeyScript(Parse("state:s.json Esc"));
  EXPECT_EQ(ReadKey(), 27);
  EXPECT_EQ(dir.Read("s.json"), "{\"x\":1}");
  SetStateWriter(nullptr);
}

}  // namespace
