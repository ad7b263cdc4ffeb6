// Palette files and the fades between screens. Every fade works on the DAC itself, so the fade
// out starts from whatever the screen shows.
#include "screen/palette.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/game_state.h"
#include "screen/dac.h"
#include "screen/system.h"
#include "screen/timer.h"

namespace {
constexpr long RiffHeaderSize = 24;  // RIFF header, form type, data chunk header, version, count
constexpr int Entries = 256;
constexpr int BytesPerEntry = 4;  // red, green, blue, flag
constexpr int FadeSteps = 63;
}  // namespace

void LoadPalette(std::string_view fileName) {
  const std::string name(fileName);
  std::string reason;
  std::FILE* file = OpenDataFile(fileName, reason);
  if (!file) IoError(name, reason);

  std::uint8_t raw[Entries * BytesPerEntry];
  bool ok = std::fseek(file, RiffHeaderSize, SEEK_SET) == 0 &&
            std::fread(raw, 1, sizeof raw, file) == sizeof raw;
  const bool readFailed = std::ferror(file) != 0;
  std::fclose(file);
  if (!ok) IoError(name, readFailed ? "read failed" : "read past the end of the file");

  std::uint8_t table[Entries][3];
  for (int i = 0; i < Entries; ++i) {
    for (int c = 0; c < 3; ++c)
      table[i][c] = static_cast<std::uint8_t>(raw[i * BytesPerEntry + c] >> 2);
  }
  // The video BIOS block set of the game loads 255 registers: entry 255 keeps its colour.
  SetDacBlock(0, Entries - 1, table);
}

void HidePalette(std::int16_t fadeTable[256][3]) {
  if (!Fading) return;
  for (int i = 0; i < Entries; ++i) {
    std::uint8_t rgb[3];
    GetDacEntry(i, rgb[0], rgb[1], rgb[2]);
    for (int c = 0; c < 3; ++c) fadeTable[i][c] = static_cast<std::int16_t>(rgb[c] - 63);
    SetDacEntry(i, 0, 0, 0);
  }
}

void FadeIn(int factor, const std::int16_t fadeTable[256][3]) {
  if (!Fading) return;
  std::int16_t work[Entries][3];
  std::memcpy(work, fadeTable, sizeof work);
  auto component = [](std::int16_t v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 63 ? 63 : v));
  };
  for (int step = 0; step < FadeSteps; ++step) {
    Delay(4 * factor);
    for (int j = 0; j < Entries; ++j) {
      for (int c = 0; c < 3; ++c) ++work[j][c];
      SetDacEntry(j, component(work[j][0]), component(work[j][1]), component(work[j][2]));
    }
  }
}

void FadeOut(int factor) {
  if (!Fading) return;
  bool lowered;
  do {  // the fade-out ends when a whole pass changed nothing
    Delay(3 * factor);
    lowered = false;
    for (int i = 0; i < Entries; ++i) {
      std::uint8_t rgb[3];
      GetDacEntry(i, rgb[0], rgb[1], rgb[2]);
      for (auto& v : rgb) {
        if (v > 0) {
          --v;
          lowered = true;
        }
      }
      SetDacEntry(i, rgb[0], rgb[1], rgb[2]);
    }
  } while (lowered);
}
