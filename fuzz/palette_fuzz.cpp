// The palette loader on any file: a file long enough is loaded, a short one is the platform's
// I/O error (exit status 1); nothing else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "screen/dac.h"
#include "screen/palette.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSetUp();
  FuzzWriteFile("fuzz.pal", data, size);
  constexpr std::size_t Needed = 24 + 256 * 4;
  FuzzResetConsole();
  try {
    LoadPalette("fuzz.pal");
  } catch (const FuzzProgramEnded& end) {
    if (size >= Needed) FuzzFail("a complete palette file was refused");
    if (end.code != 1)
      FuzzFail("a short palette ended the program with code " + std::to_string(end.code));
    return 0;
  }
  if (size < Needed) FuzzFail("a short palette file was taken");
  // Entries 0 ... 254 are the file's components divided by 4.
  for (int i = 0; i < 255; ++i) {
    std::uint8_t rgb[3];
    GetDacEntry(i, rgb[0], rgb[1], rgb[2]);
    for (int c = 0; c < 3; ++c)
      if (rgb[c] != data[24 + 4 * i + c] >> 2)
        FuzzFail("entry " + std::to_string(i) + " is not the file's colour");
  }
  return 0;
}
