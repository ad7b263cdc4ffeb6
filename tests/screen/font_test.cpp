#include "screen/font.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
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

// ---- A look at the font: writes every glyph enlarged, and sample lines of game text at the
// size of the screen, into a PNG. Run with --gtest_also_run_disabled_tests; the file goes to
// $BRUNOK_FONT_SHEET or /tmp/font_sheet.png.

struct Sheet {
  int width, height;
  std::vector<std::uint8_t> rgb;
  Sheet(int w, int h, std::uint8_t shade)
      : width(w), height(h), rgb(std::size_t(w) * h * 3, shade) {}
  void Put(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
  }
  void Block(int x, int y, int size, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    for (int dy = 0; dy < size; ++dy)
      for (int dx = 0; dx < size; ++dx) Put(x + dx, y + dy, r, g, b);
  }
  // Text as the game would draw it, every screen pixel a scale x scale block.
  void Text(int x, int y, std::string_view text, int scale, std::uint8_t shade, bool shadow) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const Rows rows = RowsOf(static_cast<unsigned char>(text[i]));
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
          if (!Ink(rows, r, c)) continue;
          const int px = x + (int(i) * 8 + c) * scale, py = y + r * scale;
          if (shadow) Block(px + scale, py + scale, scale, 60, 60, 60);
          Block(px, py, scale, shade, shade, shade);
        }
    }
  }
  bool Write(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      std::fclose(f);
      return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
      png_write_row(png, const_cast<png_bytep>(&rgb[std::size_t(y) * width * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
  }
};

TEST(FontSheet, DISABLED_WriteSheet) {
  constexpr int kCell = 8 * 6 + 4;  // glyph at 6x with a gutter
  const std::vector<int> codes = [] {
    std::vector<int> all{32};
    for (int c : DrawnCodes()) all.push_back(c);
    return all;
  }();
  const std::string_view samples[] = {
      "Brunok Gorvex - Start Game  Options  About  Quit",
      "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG",
      "the quick brown fox jumps over the lazy dog",
      "0123456789 $1,250 Power: 1000 Angle: 45 Wind: -12",
      "Bl\x86"
      "b\x91r p\x9b \x8fse, \x92r\x9b \x9dst; Ol\x9b and \x8fsa.",
      "Hit rate 12.5% (frags) [x] {y} <z> a_b|c\\d/e \x1e\x1f",
      "@#&*+-=?!~^`'\" MMWW mmww iIl1| O0o QqgGj yp",
      "player@example.org  or  help@example.org",
      "\xee\xee\xee\xee\xee\xee\xee\xee\xee\xee\xee\xee\xee\xee\xee\xee\xee\xee      "
      "\xee\xee\xee\xee\xee\xee\xee\xee\xee\xee\xee\xee\xee\xee\xee\xee",
  };
  constexpr int kColumns = 16;
  const int rows = (int(codes.size()) + kColumns - 1) / kColumns;
  const int gridHeight = rows * kCell + 8;
  const int sampleHeight = int(std::size(samples)) * 10 * 2 + 16;
  Sheet sheet(kColumns * kCell + 8, gridHeight + 3 * sampleHeight, 30);

  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int x0 = 4 + int(i % kColumns) * kCell, y0 = 4 + int(i / kColumns) * kCell;
    const Rows g = RowsOf(codes[i]);
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        const bool on = Ink(g, r, c);
        const std::uint8_t cell = (r == 7 || c == 7) ? 70 : 55;  // show the spacing row and column
        if (on)
          sheet.Block(x0 + c * 6, y0 + r * 6, 5, 250, 250, 250);
        else
          sheet.Block(x0 + c * 6, y0 + r * 6, 5, cell, cell, cell);
      }
  }
  // The same lines at 2x: light on dark with a shadow as on the panels, dark on light, and
  // light on dark at the screen's own size (1x) for the true impression.
  int y = gridHeight;
  for (auto s : samples) {
    sheet.Text(8, y, s, 2, 235, true);
    y += 20;
  }
  y += 16;
  for (int py = y - 8; py < y + sampleHeight - 16; ++py)
    for (int px = 0; px < sheet.width; ++px) sheet.Put(px, py, 200, 200, 190);
  for (auto s : samples) {
    sheet.Text(8, y, s, 2, 10, false);
    y += 20;
  }
  y += 16;
  for (auto s : samples) {
    sheet.Text(8, y, s, 1, 235, false);
    y += 10;
  }
  const char* env = std::getenv("BRUNOK_FONT_SHEET");
  const std::string path = env ? env : "/tmp/font_sheet.png";
  ASSERT_TRUE(sheet.Write(path)) << path;
}

}  // namespace
