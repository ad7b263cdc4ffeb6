#pragma once
// The text console used before graphics starts and after it ends. A cursor (column and row from
// 1) follows the writes; on a terminal the current line is redrawn in place, otherwise only
// finished lines are written.
#include <string>
#include <string_view>

void WriteText(std::string_view text);  // no line end
void WriteLine(std::string_view text = {});
void GotoXY(int x, int y);
int WhereX();
int WhereY();
void TextMode(int mode);  // back to 80x25 text: the graphics screen closes
void FlushConsole();      // writes an unfinished line as it stands
void ResetConsole();      // forget the cursor and the current line (tests)

// Tests: send all console output to the string instead of standard output (nullptr: back to
// standard output). With terminal, the current line is redrawn in place ("\r" and the line).
void CaptureConsole(std::string* sink, bool terminal = false);
