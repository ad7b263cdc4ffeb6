// The PCX reader on any file: it draws the picture or ends the program with one "PCX ERROR: "
// line, and reads and writes nothing outside its buffers. The first two bytes of the input choose
// the last column and row to draw (so that clipping and the line buffer's end are explored); the
// rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "screen/graphics.h"
#include "screen/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSetUp();
  if (size < 2) return 0;
  const int lastColumn = data[0] * 17 - 1;  // -1 ... 4334: past the longest line the reader takes
  const int lastRow = data[1] * 2 - 1;      // -1 ... 509: past the 400 rows it draws
  FuzzWriteFile("fuzz.pcx", data + 2, size - 2);

  // A failed picture goes back to text mode, so the screen is opened again when it is closed.
  if (!GraphicsActive() && OpenGraphics(2) != grOk) FuzzFail("cannot open the 640x480 screen");
  FuzzResetConsole();
  try {
    DrawPicture("fuzz.pcx", 0, 0, lastColumn, lastRow);
  } catch (const FuzzProgramEnded& end) {
    if (end.code != 0) FuzzFail("a bad picture ended the program with code " + std::to_string(end.code));
  }
  return 0;
}
