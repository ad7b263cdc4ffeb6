// The PCX reader on any file: it draws the picture or ends the program with one "PCX ERROR: "
// line, and reads and writes nothing outside its buffers. The first two bytes of the input choose
// the last column and row to draw; the rest is the file. Most areas are small, so that many files
// are tried each second; the top quarter of each byte reaches past the screen, the longest line
// the reader takes and its 400 rows.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "screen/graphics.h"
#include "screen/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSetUp();
  if (size < 2) return 0;
  const int lastColumn =
      data[0] < 192 ? data[0] - 1 : (data[0] - 192) * 70;  // -1 ... 190, 0 ... 4410
  const int lastRow =
      data[1] < 192 ? data[1] - 1 : 300 + (data[1] - 192) * 4;  // -1 ... 190, 300 ... 552
  FuzzWriteFile("fuzz.pcx", data + 2, size - 2);

  // A failed picture goes back to text mode, so the screen is opened again when it is closed.
  if (!GraphicsActive() && OpenGraphics(2) != grOk) FuzzFail("cannot open the 640x480 screen");
  FuzzResetConsole();
  try {
    DrawPicture("fuzz.pcx", 0, 0, lastColumn, lastRow);
  } catch (const FuzzProgramEnded& end) {
    if (end.code != 1)
      FuzzFail("a bad picture ended the program with code " + std::to_string(end.code));
  }
  return 0;
}
