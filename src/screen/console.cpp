// The text console. The line being written is kept here with its cursor; on a terminal it is
// redrawn in place after every write (the loading percentage counts up and is then covered by
// "done."), otherwise only finished lines are written, each as soon as it ends, so a log shows
// just the final text.
#include "screen/console.h"

#include <unistd.h>

#include <cstdio>

#include "screen/cp437.h"
#include "screen/graphics.h"

namespace {

struct ConsoleState {
  std::string line;         // the current, unfinished line
  std::size_t written = 0;  // characters of it already written (not on a terminal)
  std::string drawn;        // what the terminal shows of it
  int column = 1;
  int row = 1;
} con;

std::string* sink = nullptr;
bool sinkTerminal = false;

// Whether standard output is a terminal does not change while the program runs: asked once.
bool StdoutIsTerminal() {
  static const bool terminal = isatty(STDOUT_FILENO) != 0;
  return terminal;
}

bool Terminal() { return sink ? sinkTerminal : StdoutIsTerminal(); }

// The game writes DOS characters; the console shows them as UTF-8.
void Emit(std::string_view s) {
  std::string utf8 = TextToUtf8(s);
  if (sink) {
    sink->append(utf8);
  } else {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  }
}

void Redraw() {
  if (!Terminal() || con.line == con.drawn) return;
  std::string out = "\r" + con.line;
  Emit(out);
  if (!sink) std::fflush(stdout);
  con.drawn = con.line;
}

void FinishLine() {
  if (Terminal()) {
    Redraw();
    Emit("\n");
  } else {
    Emit(std::string_view(con.line).substr(std::min(con.written, con.line.size())));
    Emit("\n");
    // A log or a pipe sees each line as soon as it is finished, not when the buffer fills: a
    // start-up that stops at a step shows the steps before it.
    if (!sink) std::fflush(stdout);
  }
  con.line.clear();
  con.drawn.clear();
  con.written = 0;
  con.column = 1;
  ++con.row;
}

void Put(char c) {
  if (c == '\n') return FinishLine();
  if (c == '\r') {
    con.column = 1;
    return;
  }
  std::size_t at = static_cast<std::size_t>(con.column - 1);
  if (con.line.size() <= at) con.line.resize(at + 1, ' ');
  con.line[at] = c;
  ++con.column;
}

}  // namespace

void WriteText(std::string_view text) {
  for (char c : text) Put(c);
  Redraw();
}

void WriteLine(std::string_view text) {
  for (char c : text) Put(c);
  FinishLine();
}

void GotoXY(int x, int y) {
  while (y > con.row) FinishLine();
  con.column = x < 1 ? 1 : x;
}

int WhereX() { return con.column; }
int WhereY() { return con.row; }

void TextMode(int) { CloseGraph(); }

void FlushConsole() {
  if (Terminal()) {
    Redraw();
  } else if (con.written < con.line.size()) {
    Emit(std::string_view(con.line).substr(con.written));
    con.written = con.line.size();
  }
  if (!sink) std::fflush(stdout);
}

void ResetConsole() { con = ConsoleState{}; }

void CaptureConsole(std::string* s, bool terminal) {
  sink = s;
  sinkTerminal = terminal;
}
