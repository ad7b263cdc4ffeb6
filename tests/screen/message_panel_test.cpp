#include "screen/message_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct WrapCase {
  const char* text;
  std::size_t columns;
  std::vector<std::string> lines;
};

class WrapTextTest : public ::testing::TestWithParam<WrapCase> {};

// A line is broken at a blank and holds as many words as fit; only a word longer than a line is
// cut; blanks in a row and at the ends are no words.
TEST_P(WrapTextTest, BreaksAtBlanksWithinTheWidth) {
  const WrapCase& c = GetParam();
  EXPECT_EQ(WrapText(c.text, c.columns), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WrapTextTest,
    ::testing::Values(WrapCase{"replay cut off after shot 1 of round 1",
                               60,
                               {"replay cut off after shot 1 of round 1"}},
                      WrapCase{"replay differs from the recorded match",
                               14,
                               {"replay differs", "from the", "recorded match"}},
                      WrapCase{"aaaa bb", 4, {"aaaa", "bb"}},
                      WrapCase{"x replays/2026-12-22_12-32-40.bgr: cannot",
                               10,
                               {"x", "replays/20", "26-12-22_1", "2-32-40.bg", "r: cannot"}},
                      WrapCase{"  two  blanks ", 20, {"two blanks"}}, WrapCase{"", 10, {}}));

}  // namespace
