// The PCX reader: what lands on the screen, and the one-line report of a picture it cannot read.
#include "screen/pcx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screen/graphics.h"
#include "screen/image_bytes.h"
#include "support.h"

using namespace image_bytes;

namespace {

constexpr int Untouched = 77;  // the screen's colour before a picture is drawn

class PcxTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    OpenScreen(2);
    SetFillStyle(SolidFill, Untouched);
    Bar(0, 0, GetMaxX(), GetMaxY());
  }

  // Writes the bytes as Gfx\test.pcx and draws it.
  void Draw(const std::string& bytes, int x, int y, int lastColumn, int lastRow) {
    dir.Write("Gfx/test.pcx", bytes);
    DrawPicture("Gfx\\test.pcx", x, y, lastColumn, lastRow);
  }

  // The screen rows y ... y + rows - 1, columns x ... x + columns - 1, row by row.
  static std::vector<int> Pixels(int x, int y, int columns, int rows) {
    std::vector<int> out;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) out.push_back(GetPixel(x + c, y + r));
    }
    return out;
  }

  TempDir dir;
};

TEST_F(PcxTest, OutsideFixtureDecodesToItsIndices) {
  const std::string fixtures = BRUNOK_FIXTURES_DIR;
  const std::string expected = ReadWholeFile(fixtures + "/pcx/grad8.idx");
  ASSERT_EQ(expected.size(), 61u * 37u);

  DrawPicture(fixtures + "/pcx/grad8.pcx", 0, 0, 60, 36);

  for (int r = 0; r < 37; ++r) {
    for (int c = 0; c < 61; ++c) {
      ASSERT_EQ(GetPixel(c, r), static_cast<unsigned char>(expected[r * 61 + c]))
          << "column " << c << " row " << r;
    }
  }
  EXPECT_EQ(GetPixel(61, 0), Untouched);
  EXPECT_EQ(GetPixel(0, 37), Untouched);
  EXPECT_EQ(output, "");
}

TEST_F(PcxTest, OutsideTwentyFourBitFixtureIsRefused) {
  const std::string name = std::string(BRUNOK_FIXTURES_DIR) + "/pcx/grad24.pcx";
  EXPECT_EQ(RunToEnd([&] { DrawPicture(name, 0, 0, 60, 36); }), 1);
  EXPECT_EQ(output, "PCX ERROR: Invalid PCX file format - " + name);
  EXPECT_FALSE(GraphicsActive());
}

TEST_F(PcxTest, PlacesPictureAtTheGivenCorner) {
  Draw(PcxOf(5, 4, [](int c, int r) { return 10 * r + c + 1; }), 100, 50, 4, 3);
  EXPECT_EQ(Pixels(100, 50, 5, 4), (std::vector<int>{1,  2,  3,  4,  5,  11, 12, 13, 14, 15,  //
                                                     21, 22, 23, 24, 25, 31, 32, 33, 34, 35}));
  // Nothing around it is touched.
  EXPECT_EQ(Pixels(99, 49, 7, 1), std::vector<int>(7, Untouched));
  EXPECT_EQ(Pixels(99, 54, 7, 1), std::vector<int>(7, Untouched));
  EXPECT_EQ(GetPixel(99, 51), Untouched);
  EXPECT_EQ(GetPixel(105, 51), Untouched);
}

TEST_F(PcxTest, SmallerLastColumnAndRowShowTheTopLeftPart) {
  Draw(PcxOf(8, 6, [](int c, int r) { return 10 * r + c + 1; }), 20, 30, 2, 1);
  EXPECT_EQ(Pixels(20, 30, 4, 3), (std::vector<int>{1, 2, 3, Untouched, 11, 12, 13, Untouched,  //
                                                    Untouched, Untouched, Untouched, Untouched}));
}

TEST_F(PcxTest, AtMostFourHundredRowsAreDrawn) {
  Draw(PcxOf(3, 500, [](int, int r) { return r % 150 + 1; }), 0, 0, 2, 499);
  for (int r = 0; r < 400; ++r) ASSERT_EQ(GetPixel(1, r), r % 150 + 1) << "row " << r;
  for (int r = 400; r <= GetMaxY(); ++r) ASSERT_EQ(GetPixel(1, r), Untouched) << "row " << r;
}

TEST_F(PcxTest, FirstColumnAndRowOfTheHeaderShiftTheDrawing) {
  // Xmin 2 and Ymin 3: the first decoded line is picture row 3 at screen row y + 3, and columns
  // 2 ... last column are drawn from screen column x on.
  PcxFields f;
  f.bytesPerLine = 4;
  f.xmin = 2;
  f.ymin = 3;
  Draw(PcxHeader(f) + Bytes({1, 2, 3, 4, 5, 6, 7, 8}), 10, 10, 4, 4);
  EXPECT_EQ(Pixels(10, 10, 4, 6), (std::vector<int>{Untouched, Untouched, Untouched, Untouched,  //
                                                    Untouched, Untouched, Untouched, Untouched,  //
                                                    Untouched, Untouched, Untouched, Untouched,  //
                                                    1,         2,         3,         Untouched,  //
                                                    5,         6,         7,         Untouched,  //
                                                    Untouched, Untouched, Untouched, Untouched}));
}

TEST_F(PcxTest, RunCrossingALineEndContinuesOnTheNextLine) {
  PcxFields f;
  f.bytesPerLine = 4;
  // A run of 6 sevens fills line 0 and starts line 1; a run of 10 nines covers two more lines and
  // the start of a fifth, which literals finish.
  Draw(PcxHeader(f) + Bytes({0xC6, 7, 1, 2, 0xCA, 9, 3, 4}), 0, 0, 3, 4);
  EXPECT_EQ(Pixels(0, 0, 4, 5), (std::vector<int>{7, 7, 7, 7,  //
                                                  7, 7, 1, 2,  //
                                                  9, 9, 9, 9,  //
                                                  9, 9, 9, 9,  //
                                                  9, 9, 3, 4}));
}

TEST_F(PcxTest, RunsOfZeroAndLiteralBytesUpTo191) {
  PcxFields f;
  f.bytesPerLine = 3;
  Draw(PcxHeader(f) + Bytes({0xC0, 50, 191, 0xC1, 0xC0, 0xC1, 0xFF}), 0, 0, 2, 0);
  EXPECT_EQ(Pixels(0, 0, 3, 1), (std::vector<int>{191, 0xC0, 0xFF}));
}

TEST_F(PcxTest, DataLongerThanOneReadBlock) {
  // 640 x 30 pixels, nearly all literals: 19200 bytes of data, so the read block is refilled
  // several times. Row 6 has a run whose byte pair is split across the first block's end.
  std::vector<std::uint8_t> pixels(640 * 30);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>(i % 181 + 3);
  for (std::size_t c = 255; c < 265; ++c) pixels[6 * 640 + c] = 200;
  PcxFields f;
  f.bytesPerLine = 640;
  std::string data;
  for (int r = 0; r < 30; ++r) data += EncodeRow(pixels.data() + r * 640, 640);
  ASSERT_EQ(static_cast<unsigned char>(data[4095]), 0xC0 | 10);
  ASSERT_EQ(static_cast<unsigned char>(data[4096]), 200);

  Draw(PcxHeader(f) + data, 0, 0, 639, 29);
  for (int r = 0; r < 30; ++r) {
    for (int c = 0; c < 640; ++c) {
      ASSERT_EQ(GetPixel(c, r), pixels[static_cast<std::size_t>(r) * 640 + c]) << c << "," << r;
    }
  }
  EXPECT_EQ(output, "");
}

TEST_F(PcxTest, LongestLineThatFitsTheLineBuffer) {
  PcxFields f;
  f.bytesPerLine = 4002 - 63;
  // A run of 63 that ends 62 bytes past the line: the carried bytes start the next line.
  std::string data;
  for (int i = 0; i < 3938 / 2; ++i) data += Bytes({0xC2, 5});  // 3938 bytes
  data += Bytes({0xFF, 6});                                     // 1 byte for line 0, 62 carried
  for (int i = 0; i < 3939 - 62; ++i) data += static_cast<char>(8);
  Draw(PcxHeader(f) + data, 0, 0, 639, 1);
  EXPECT_EQ(GetPixel(639, 0), 5);
  EXPECT_EQ(GetPixel(0, 1), 6);
  EXPECT_EQ(GetPixel(61, 1), 6);
  EXPECT_EQ(GetPixel(62, 1), 8);
  EXPECT_EQ(output, "");
}

struct BadPicture {
  const char* what;
  std::string bytes;
  const char* message;
};

std::string WithHeader(void (*change)(PcxFields&), const std::string& data = Bytes({1, 2, 3, 4})) {
  PcxFields f;
  f.bytesPerLine = 4;
  change(f);
  return PcxHeader(f) + data;
}

std::vector<BadPicture> BadPictures() {
  return {
      {"empty file", "", "Error reading file - "},
      {"header cut short", PcxHeader(PcxFields{}).substr(0, 127), "Error reading file - "},
      {"not a PCX at all", std::string(200, 'x'), "Invalid PCX image file - "},
      {"wrong manufacturer", WithHeader([](PcxFields& f) { f.manufacturer = 11; }),
       "Invalid PCX image file - "},
      {"no run-length", WithHeader([](PcxFields& f) { f.encoding = 0; }),
       "Invalid PCX image file - "},
      {"image check comes first", WithHeader([](PcxFields& f) {
         f.encoding = 2;
         f.version = 3;
         f.planes = 4;
       }),
       "Invalid PCX image file - "},
      {"16 colours", WithHeader([](PcxFields& f) {
         f.bitsPerPixel = 1;
         f.planes = 4;
       }),
       "Invalid PCX file format - "},
      {"4 bits", WithHeader([](PcxFields& f) { f.bitsPerPixel = 4; }),
       "Invalid PCX file format - "},
      {"24 bits", WithHeader([](PcxFields& f) { f.planes = 3; }), "Invalid PCX file format - "},
      {"version 3", WithHeader([](PcxFields& f) { f.version = 3; }), "Invalid PCX file format - "},
      {"line too long for the buffer", WithHeader([](PcxFields& f) { f.bytesPerLine = 4002 - 62; }),
       "Invalid PCX file format - "},
      {"lines longer than any screen", WithHeader([](PcxFields& f) { f.bytesPerLine = 65535; }),
       "Invalid PCX file format - "},
      {"no image data", WithHeader([](PcxFields&) {}, ""), "Error reading file - "},
      {"data ends inside a line", WithHeader([](PcxFields&) {}, Bytes({1, 2, 3, 4, 5, 6})),
       "Error reading file - "},
      {"run without its value", WithHeader([](PcxFields&) {}, Bytes({1, 2, 3, 4, 0xC3})),
       "Error reading file - "},
  };
}

TEST_F(PcxTest, PictureThatCannotBeReadEndsWithOneLine) {
  for (const BadPicture& bad : BadPictures()) {
    SCOPED_TRACE(bad.what);
    OpenScreen(2);
    output.clear();
    // Two rows asked for: the pictures with data have one full line and no second.
    EXPECT_EQ(RunToEnd([&] { Draw(bad.bytes, 0, 0, 3, 1); }), 1);
    EXPECT_EQ(output, std::string("PCX ERROR: ") + bad.message + "Gfx\\test.pcx");
    EXPECT_FALSE(GraphicsActive()) << "the window closes for the text-mode report";
  }
}

// Kept pictures: the same pixels as decoding, drawn from memory while the file stays the same.
struct KeptCase {
  const char* name;
  std::string bytes;
  int x, y, lastColumn, lastRow;
};

std::vector<KeptCase> KeptCases() {
  PcxFields shifted;
  shifted.bytesPerLine = 4;
  shifted.xmin = 2;
  shifted.ymin = 3;
  PcxFields crossing;
  crossing.bytesPerLine = 4;
  auto numbered = [](int c, int r) { return (10 * r + c) % 190 + 1; };
  return {
      {"Placed", PcxOf(5, 4, numbered), 100, 50, 4, 3},
      {"TopLeftPart", PcxOf(8, 6, numbered), 20, 30, 2, 1},
      {"ShiftedByTheHeader", PcxHeader(shifted) + Bytes({1, 2, 3, 4, 5, 6, 7, 8}), 10, 10, 4, 4},
      // Wider than the line: the columns past it show what the line buffer holds.
      {"RunsAcrossLinesAndPastTheLine", PcxHeader(crossing) + Bytes({0xC6, 7, 1, 2, 0xCA, 9, 3, 4}),
       0, 0, 8, 4},
      {"FourHundredRowsAtMost", PcxOf(3, 500, numbered), 0, 0, 2, 499},
      {"PartlyOffTheScreen", PcxOf(20, 20, numbered), 630, -5, 19, 19},
      {"StatusBarSize", PcxOf(640, 17, numbered), 0, 463, 639, 16},
  };
}

class KeptPictureTest : public PcxTest, public ::testing::WithParamInterface<KeptCase> {
 protected:
  std::vector<int> Screenful() { return Pixels(0, 0, GetMaxX() + 1, GetMaxY() + 1); }
  void Clear() {
    SetFillStyle(SolidFill, Untouched);
    Bar(0, 0, GetMaxX(), GetMaxY());
  }
};

TEST_P(KeptPictureTest, DrawsWhatDecodingDraws) {
  const KeptCase& c = GetParam();
  Draw(c.bytes, c.x, c.y, c.lastColumn, c.lastRow);
  const std::vector<int> decoded = Screenful();
  for (const char* time : {"first", "second"}) {
    Clear();
    DrawKeptPicture("Gfx\\test.pcx", c.x, c.y, c.lastColumn, c.lastRow);
    EXPECT_TRUE(Screenful() == decoded) << "the " << time << " time";
  }
  // Kept, but drawn elsewhere: the same picture moved.
  Clear();
  DrawPicture("Gfx\\test.pcx", c.x + 3, c.y + 2, c.lastColumn, c.lastRow);
  const std::vector<int> moved = Screenful();
  Clear();
  DrawKeptPicture("Gfx\\test.pcx", c.x + 3, c.y + 2, c.lastColumn, c.lastRow);
  EXPECT_TRUE(Screenful() == moved);
  EXPECT_EQ(output, "");
}

INSTANTIATE_TEST_SUITE_P(Pictures, KeptPictureTest, ::testing::ValuesIn(KeptCases()),
                         [](const ::testing::TestParamInfo<KeptCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(PcxTest, KeptPictureIsNotReadAgainWhileTheFileStaysTheSame) {
  dir.Write("Gfx/test.pcx", PcxOf(4, 2, [](int c, int) { return c + 1; }));
  DrawKeptPicture("Gfx\\test.pcx", 0, 0, 3, 1);
  // Other bytes of the same length, with the old time of writing put back: the kept picture is
  // drawn, so the file was not decoded again.
  const auto path = dir.path() / "Gfx" / "test.pcx";
  const auto written = std::filesystem::last_write_time(path);
  dir.Write("Gfx/test.pcx", PcxOf(4, 2, [](int c, int) { return c + 101; }));
  std::filesystem::last_write_time(path, written);
  DrawKeptPicture("Gfx\\test.pcx", 10, 0, 3, 1);
  EXPECT_EQ(Pixels(10, 0, 4, 2), (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));
}

TEST_F(PcxTest, KeptPictureFollowsAChangedFileAndAnotherPart) {
  dir.Write("Gfx/test.pcx", PcxOf(4, 2, [](int c, int) { return c + 1; }));
  DrawKeptPicture("Gfx\\test.pcx", 0, 0, 3, 1);
  // A new picture of another size: drawn as it is now.
  dir.Write("Gfx/test.pcx", PcxOf(6, 2, [](int c, int) { return c + 51; }));
  DrawKeptPicture("Gfx\\test.pcx", 0, 10, 5, 1);
  EXPECT_EQ(Pixels(0, 10, 6, 1), (std::vector<int>{51, 52, 53, 54, 55, 56}));
  // A narrower part of it, as after a change of mode: only that part.
  DrawKeptPicture("Gfx\\test.pcx", 0, 20, 2, 0);
  EXPECT_EQ(Pixels(0, 20, 4, 2), (std::vector<int>{51, 52, 53, Untouched,  //
                                                   Untouched, Untouched, Untouched, Untouched}));
}

TEST_F(PcxTest, KeptPictureGoneMissingEndsTheProgramAsBefore) {
  dir.Write("Gfx/bar.pcx", PcxOf(640, 17, [](int c, int) { return c % 100 + 1; }));
  DrawKeptPicture("Gfx\\bar.pcx", 0, 0, 639, 16);
  std::filesystem::remove(dir.path() / "Gfx" / "bar.pcx");
  EXPECT_EQ(RunToEnd([] { DrawKeptPicture("Gfx\\bar.pcx", 0, 0, 639, 16); }), 1);
  EXPECT_EQ(output, "PCX ERROR: Can't open file - Gfx\\bar.pcx");
  EXPECT_FALSE(GraphicsActive());
}

TEST_F(PcxTest, KeptPictureThatCannotBeReadEndsWithOneLine) {
  for (const BadPicture& bad : BadPictures()) {
    SCOPED_TRACE(bad.what);
    OpenScreen(2);
    output.clear();
    dir.Write("Gfx/test.pcx", bad.bytes);
    EXPECT_EQ(RunToEnd([&] { DrawKeptPicture("Gfx\\test.pcx", 0, 0, 3, 1); }), 1);
    EXPECT_EQ(output, std::string("PCX ERROR: ") + bad.message + "Gfx\\test.pcx");
  }
}

TEST_F(PcxTest, MissingPicture) {
  EXPECT_EQ(RunToEnd([] { DrawPicture("Gfx\\bar.pcx", 0, 0, 639, 16); }), 1);
  EXPECT_EQ(output, "PCX ERROR: Can't open file - Gfx\\bar.pcx");
  EXPECT_FALSE(GraphicsActive());
}

}  // namespace
