// Random and mutated bytes for the PCX reader: every picture either draws or ends the program
// with one "PCX ERROR: " line, and nothing is read or written outside the reader's buffers (run
// this under the address sanitizer to see the second half).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "screen/graphics.h"
#include "screen/image_bytes.h"
#include "screen/pcx.h"
#include "support.h"

using namespace image_bytes;

namespace {

const char* const Messages[] = {"Can't open file - ", "Error reading file - ",
                                "Invalid PCX image file - ", "Invalid PCX file format - "};
constexpr const char* Name = "Gfx\\fuzz.pcx";

class PcxFuzzTest : public GameTest {
 protected:
  std::mt19937 rng{0x5eed1234};
  TempDir dir;

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  std::uint8_t AnyByte() { return static_cast<std::uint8_t>(Uniform(0, 255)); }

  std::string RandomBytes(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(AnyByte());
    return s;
  }

  // A header that passes every check, with a random line length and first column and row.
  std::string GoodHeader() {
    PcxFields f;
    switch (Uniform(0, 9)) {
      case 0: f.bytesPerLine = Uniform(0, 65535); break;
      case 1:
        f.bytesPerLine = Uniform(3900, 4010);  // around the longest line the reader takes
        break;
      default: f.bytesPerLine = Uniform(0, 700); break;
    }
    f.xmin = Uniform(0, 3) == 0 ? Uniform(0, 65535) : Uniform(0, 5);
    f.ymin = Uniform(0, 3) == 0 ? Uniform(0, 65535) : Uniform(0, 5);
    return PcxHeader(f);
  }

  std::string RandomPicture(int& width, int& height, std::vector<std::uint8_t>& pixels) {
    width = Uniform(1, 80);
    height = Uniform(1, 60);
    pixels.resize(static_cast<std::size_t>(width) * height);
    const int colours = Uniform(1, 255);  // few colours give long runs
    for (auto& p : pixels) p = static_cast<std::uint8_t>(Uniform(0, colours));
    return Pcx(width, height, pixels);
  }

  std::string Mutate(std::string s) {
    const int changes = Uniform(1, 8);
    for (int k = 0; k < changes && !s.empty(); ++k) {
      const auto at = static_cast<std::size_t>(Uniform(0, static_cast<int>(s.size()) - 1));
      switch (Uniform(0, 4)) {
        case 0: s[at] = static_cast<char>(AnyByte()); break;
        case 1: s[at] = static_cast<char>(s[at] ^ (1 << Uniform(0, 7))); break;
        case 2:
          s.resize(at);  // truncated
          break;
        case 3: s.insert(at, RandomBytes(Uniform(1, 20))); break;
        default: s.erase(at, static_cast<std::size_t>(Uniform(1, 20))); break;
      }
    }
    return s;
  }

  // Draws the bytes; true when it drew, false when it ended with a proper report.
  bool DrawOrReport(const std::string& bytes, int x, int y, int lastColumn, int lastRow) {
    OpenScreen(2);
    output.clear();
    dir.Write("Gfx/fuzz.pcx", bytes);
    try {
      DrawPicture(Name, x, y, lastColumn, lastRow);
    } catch (const ProgramEnded& e) {
      EXPECT_EQ(e.code, 1);
      bool known = false;
      for (const char* m : Messages) known |= output == std::string("PCX ERROR: ") + m + Name;
      EXPECT_TRUE(known) << "report: " << output;
      EXPECT_FALSE(GraphicsActive());
      return false;
    }
    EXPECT_EQ(output, "");
    return true;
  }

  void DrawAnywhere(const std::string& bytes) {
    DrawOrReport(bytes, Uniform(-700, 700), Uniform(-500, 500), Uniform(-10, 5000),
                 Uniform(-10, 700));
  }
};

TEST_F(PcxFuzzTest, RandomBytes) {
  for (int i = 0; i < 300; ++i) DrawAnywhere(RandomBytes(Uniform(0, 400)));
}

TEST_F(PcxFuzzTest, GoodHeaderRandomData) {
  for (int i = 0; i < 500; ++i) DrawAnywhere(GoodHeader() + RandomBytes(Uniform(0, 5000)));
}

TEST_F(PcxFuzzTest, MutatedPictures) {
  for (int i = 0; i < 600; ++i) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    DrawAnywhere(Mutate(RandomPicture(w, h, pixels)));
  }
}

TEST_F(PcxFuzzTest, IntactPicturesDrawExactly) {
  for (int i = 0; i < 200; ++i) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    const std::string bytes = RandomPicture(w, h, pixels);
    const int x = Uniform(-w, 640), y = Uniform(-h, 480);
    const int lastColumn = Uniform(0, w - 1), lastRow = Uniform(0, h - 1);
    ASSERT_TRUE(DrawOrReport(bytes, x, y, lastColumn, lastRow));
    for (int r = 0; r <= lastRow; ++r) {
      for (int c = 0; c <= lastColumn; ++c) {
        if (x + c < 0 || x + c > GetMaxX() || y + r < 0 || y + r > GetMaxY()) continue;
        ASSERT_EQ(GetPixel(x + c, y + r), pixels[static_cast<std::size_t>(r) * w + c])
            << "case " << i << " column " << c << " row " << r;
      }
    }
  }
}

}  // namespace
