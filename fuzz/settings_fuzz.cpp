// The settings reader on any text. Whatever it accepts, the file that SaveSettings would write
// from the result must read back to the very same settings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/game_state.h"
#include "data/settings_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSetUp();
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Once as at a plain start (the file's Resolution counts), once with a mode from the command
  // line (the file's Resolution line is not even looked at).
  for (const Int fromCommandLine : {Int{0}, Int{3}}) {
    ResetGameState();
    Int resolution = fromCommandLine;
    if (!ParseSettingsText(text, resolution)) continue;
    Resolution = resolution;
    const std::string saved = SettingsText();

    ResetGameState();
    Int again = 0;
    if (!ParseSettingsText(saved, again))
      FuzzFail("the saved settings do not read back:\n" + saved);
    Resolution = again;
    if (SettingsText() != saved) FuzzFail("the saved settings read back differently:\n" + saved);
  }
  return 0;
}
