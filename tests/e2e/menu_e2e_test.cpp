// The main menu and the about box, as the program shows them.
#include <gtest/gtest.h>

#include "e2e/png_read.h"
#include "e2e/program_runner.h"

namespace {

// The 640x480 layout: centre (319, 239), the menu box from (239, 169) to (398, 362).
constexpr int X1 = 239, Y1 = 169, X2 = 398, Y2 = 362;

int EntryColour(const IndexedImage& s, int entry) { return s.At(X1 + 20, Y1 + 30 * entry + 24); }

IndexedImage Shot(const GameFolder& game, const std::string& name) {
  IndexedImage image;
  EXPECT_TRUE(ReadIndexedPng(game.File(name).string(), image)) << name;
  return image;
}

TEST(MenuProgram, LayoutAndHighlight) {
  GameFolder game;
  RunResult r = game.Run("shot:a.png Down shot:b.png \"P\" shot:c.png Up Up Up shot:d.png Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  IndexedImage a = Shot(game, "a.png");
  ASSERT_EQ(a.width, 640);
  ASSERT_EQ(a.height, 480);
  // Border: dark top and left in 252, bottom and right in 251.
  EXPECT_EQ(a.At(320, 0), 252);
  EXPECT_EQ(a.At(0, 240), 252);
  EXPECT_EQ(a.At(320, 479), 251);
  EXPECT_EQ(a.At(639, 240), 251);
  // The box: light top and left edge, dark bottom and right, a shadow two pixels off.
  EXPECT_EQ(a.At(X1 + 50, Y1), 243);
  EXPECT_EQ(a.At(X1, Y1 + 50), 243);
  EXPECT_EQ(a.At(X1 + 50, Y2), 252);
  EXPECT_EQ(a.At(X2, Y1 + 50), 252);
  EXPECT_EQ(a.At(X2 + 2, Y2 + 2), 251);
  // The version text "v1.0" in 251 at (605, 469).
  bool versionInk = false;
  for (int y = 469; y < 477; ++y) {
    for (int x = 605; x < 637; ++x) versionInk |= a.At(x, y) == 251;
  }
  EXPECT_TRUE(versionInk);
  // Entries: the highlighted one in 246, the others in 245.
  const int expect[4][4] = {{246, 245, 245, 245},   // a: Start Game
                            {245, 246, 245, 245},   // b: Down
                            {245, 245, 246, 245},   // c: capital P acts as Down
                            {245, 245, 245, 246}};  // d: Up three times wraps to Quit
  const char* shots[4] = {"a.png", "b.png", "c.png", "d.png"};
  for (int s = 0; s < 4; ++s) {
    IndexedImage img = Shot(game, shots[s]);
    for (int e = 1; e <= 4; ++e) EXPECT_EQ(EntryColour(img, e), expect[s][e - 1]) << shots[s] << e;
  }
}

TEST(MenuProgram, AboutBoxAndBack) {
  GameFolder game;
  RunResult r = game.Run("Down Down Enter shot:about.png Space shot:back.png state:s.json Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  IndexedImage about = Shot(game, "about.png");
  // The about box (169 ... 469, 169 ... 309) with its edges, over the menu.
  EXPECT_EQ(about.At(169, 200), 243);
  EXPECT_EQ(about.At(469, 200), 252);
  EXPECT_EQ(about.At(300, 309), 252);
  IndexedImage back = Shot(game, "back.png");
  EXPECT_EQ(EntryColour(back, 3), 246);
  EXPECT_NE(back.At(169, 200), 243);  // the menu is drawn anew
  // Back from the about box the colours are there at once, without a fade.
  EXPECT_NE(back.palette[245], (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_NE(game.Read("s.json").find("\"MenuChoice\":3"), std::string::npos);
}

TEST(MenuProgram, QuitSaysFarewell) {
  GameFolder game;
  RunResult r = game.Run("Down Down Down Enter");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string tail =
      "Thank you for playing Brunok Gorvex v1.0\nOfficial website: https://brunok.example.org\n";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

}  // namespace
