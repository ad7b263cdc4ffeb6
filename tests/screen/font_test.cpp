#include "screen/font.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Rows = std::array<std::uint8_t, 8>;

Rows RowsOf(int code) {
  const std::uint8_t* g = Glyph(static_cast<std::uint8_t>(code));
  Rows rows{};
  for (int r = 0; r < 8; ++r) rows[r] = g[r];
  return rows;
}

bool Blank(const Rows& rows) {
  for (std::uint8_t r : rows) {
    if (r != 0) return false;
  }
  return true;
}

bool Ink(const Rows& rows, int row, int col) { return (rows[row] >> (7 - col)) & 1; }

// The code page 437 characters the game draws besides printable ASCII.
constexpr int kExtraCodes[] = {30, 31, 134, 143, 145, 146, 155, 157, 238};

std::vector<int> DrawnCodes() {
  std::vector<int> codes;
  for (int c = 33; c <= 126; ++c) codes.push_back(c);
  for (int c : kExtraCodes) codes.push_back(c);
  return codes;
}

bool IsDrawn(int code) {
  if (code >= 32 && code <= 126) return true;
  for (int c : kExtraCodes) {
    if (c == code) return true;
  }
  return false;
}

std::string Name(int code) {
  if (code > 32 && code < 127) return std::string("'") + static_cast<char>(code) + "'";
  return "code " + std::to_string(code);
}

TEST(Font, EveryDrawnCharacterHasInkAndSpaceHasNone) {
  EXPECT_TRUE(Blank(RowsOf(' ')));
  for (int code : DrawnCodes()) EXPECT_FALSE(Blank(RowsOf(code))) << Name(code);
}

TEST(Font, CodesWeDoNotDrawAreBlank) {
  for (int code = 0; code < 256; ++code) {
    if (!IsDrawn(code)) {
      EXPECT_TRUE(Blank(RowsOf(code))) << Name(code);
    }
  }
}

TEST(Font, NoTwoCharactersLookAlike) {
  const std::vector<int> codes = DrawnCodes();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    for (std::size_t j = i + 1; j < codes.size(); ++j) {
      EXPECT_NE(RowsOf(codes[i]), RowsOf(codes[j])) << Name(codes[i]) << " and " << Name(codes[j]);
    }
  }
}

// Column 7 is the gap between neighbours; only the two line glyphs run through it so that a
// row of them makes one unbroken line.
TEST(Font, LettersLeaveTheLastColumnFree) {
  for (int code : DrawnCodes()) {
    const Rows rows = RowsOf(code);
    const bool line = code == '_' || code == 238;
    for (int r = 0; r < 8; ++r) {
      if (line) {
        EXPECT_TRUE(rows[r] == 0 || rows[r] == 0xFF) << Name(code) << " row " << r;
      } else {
        EXPECT_FALSE(Ink(rows, r, 7)) << Name(code) << " row " << r;
      }
    }
  }
}

// The bottom row is the gap between lines of text; only descenders reach it.
TEST(Font, OnlyDescendersUseTheBottomRow) {
  const std::string_view descenders = "gjpqy,;_";
  for (int code : DrawnCodes()) {
    const bool descends =
        code < 127 && descenders.find(static_cast<char>(code)) != std::string_view::npos;
    EXPECT_EQ(RowsOf(code)[7] != 0, descends) << Name(code);
  }
}

TEST(Font, CapitalsAndDigitsShareOneHeight) {
  for (int code = '0'; code <= 'Z'; ++code) {
    if (code > '9' && code < 'A') continue;
    const Rows rows = RowsOf(code);
    EXPECT_NE(rows[0], 0) << Name(code) << " does not reach the top row";
    EXPECT_NE(rows[6], 0) << Name(code) << " does not reach the baseline";
  }
}

// Bit 7 is the leftmost pixel and row 0 the top: an L has its upright on the left and its foot
// at the bottom, a / climbs to the right, the up triangle is wide at the bottom.
TEST(Font, GlyphsAreTheRightWayRoundAndUp) {
  const Rows l = RowsOf('L');
  EXPECT_TRUE(Ink(l, 0, 0));
  EXPECT_FALSE(Ink(l, 0, 6));
  EXPECT_TRUE(Ink(l, 6, 6));

  const Rows slash = RowsOf('/');
  EXPECT_TRUE(Ink(slash, 0, 6));
  EXPECT_FALSE(Ink(slash, 0, 0));
  EXPECT_TRUE(Ink(slash, 6, 0));

  auto width = [](std::uint8_t row) { return std::popcount(row); };
  const Rows up = RowsOf(30);
  const Rows down = RowsOf(31);
  int firstUp = 0, firstDown = 0;
  while (up[firstUp] == 0) ++firstUp;
  while (down[firstDown] == 0) ++firstDown;
  EXPECT_LT(width(up[firstUp]), width(up[firstUp + 3]));
  EXPECT_GT(width(down[firstDown]), width(down[firstDown + 3]));

  // The overline sits at the top of its cell, under the line of text above it.
  const Rows bar = RowsOf(238);
  EXPECT_TRUE(bar[0] != 0 || bar[1] != 0);
  for (int r = 2; r < 8; ++r) EXPECT_EQ(bar[r], 0) << "row " << r;
}

// The accented letters are their base letters with something added.
TEST(Font, AccentedLettersDifferFromTheirBaseLetters) {
  const std::pair<int, int> pairs[] = {{134, 'a'}, {143, 'A'}, {145, 'a'}, {146, 'A'},
                                       {155, 'o'}, {157, 'O'}, {157, '0'}};
  for (auto [accented, base] : pairs) {
    int differing = 0;
    const Rows a = RowsOf(accented), b = RowsOf(base);
    for (int r = 0; r < 8; ++r) differing += std::popcount(static_cast<unsigned>(a[r] ^ b[r]));
    EXPECT_GE(differing, 3) << Name(accented) << " against " << Name(base);
  }
}

}  // namespace
