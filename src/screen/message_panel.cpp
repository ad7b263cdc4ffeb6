/*
 * Breaks a message into lines, centres them in a sunken box on a raised panel and, in the blocking
 * form, holds the program until a key arrives. The wrapped lines set the box's size, so wrapping
 * comes before any drawing. Without active graphics both drawing calls return at once.
 */
#include "screen/message_panel.h"

#include <algorithm>
#include <cstdint>

#include "base/game_state.h"
#include "screen/graphics.h"
#include "screen/host/host.h"
#include "screen/keyboard.h"
#include "screen/panels.h"

namespace {
constexpr int LineHeight = 12;
constexpr int Margin = 12;
}  // namespace

std::vector<std::string> WrapText(std::string_view text, std::size_t columns) {
  std::vector<std::string> lines;
  columns = std::max<std::size_t>(columns, 1);
  std::string line;
  std::size_t i = 0;
  while (i < text.size()) {
    // Past the last blank find gives npos; min turns it into the text's end, and i then lands
    // beyond it and ends the loop.
    const std::size_t end = std::min(text.find(' ', i), text.size());
    std::string_view word = text.substr(i, end - i);
    i = end + 1;
    // The rest of a cut word goes on as an ordinary word: with 5 columns "ab abcdefg" gives "ab",
    // "abcde", "fg".
    while (word.size() > columns) {  // a word longer than a line: cut where the line ends
      if (!line.empty()) lines.push_back(std::move(line));
      line.clear();
      lines.emplace_back(word.substr(0, columns));
      word.remove_prefix(columns);
    }
    // Leading, doubled and trailing blanks give empty words, so they leave no trace in the lines.
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > columns) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

void ShowMessagePanel(std::string_view text) {
  if (!GraphicsActive()) return;
  const int w = GetMaxX() + 1;
  // A width of 640 gives (640 - 48) / 8 = 74 columns, which the next line limits to 60.
  const auto columns = static_cast<std::size_t>((w - 4 * Margin) / 8);
  const std::vector<std::string> lines = WrapText(text, std::min<std::size_t>(columns, 60));
  std::size_t longest = 0;
  for (const std::string& l : lines) longest = std::max(longest, l.size());
  const int boxW = static_cast<int>(longest) * 8 + 2 * Margin;
  // Two lines give 2 * 12 + 24 - 4 = 44 pixels.
  const int boxH = static_cast<int>(lines.size()) * LineHeight + 2 * Margin - 4;
  const int x1 = (w - boxW) / 2, y1 = (GetMaxY() + 1 - boxH) / 2;
  DrawPanel(x1 - 6, y1 - 6, x1 + boxW + 6, y1 + boxH + 6);
  SunkenBox(x1, y1, x1 + boxW, y1 + boxH);
  const int colour = GetColor();
  SetColor(Colour::Light);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    CenteredText(x1 + boxW / 2, y1 + Margin - 2 + static_cast<int>(k) * LineHeight, lines[k]);
  }
  SetColor(colour);
}

void ShowMessageUntilKey(std::string_view text) {
  Host& host = CurrentHost();
  if (host.Headless() || !GraphicsActive()) return;
  ShowMessagePanel(text);
  // Without this a key pressed earlier would close the panel before it could be read.
  ClearKeyboard();
  for (;;) {
    host.Poll();
    if (KeyWaiting()) break;
    host.WaitEvent(UINT32_MAX);
  }
  // The closing key must not reach whatever reads the keyboard next.
  ClearKeyboard();
}
