/*
 * Builds the whole RIFF palette as a byte vector in memory, then writes it to disk in one go. The
 * helpers only append, numbers going lowest byte first, so both size fields must be worked out
 * before the data that they count.
 */
#include "imagefile/palette_writer.h"

#include <fstream>

namespace {

// The array of five holds four characters and the closing zero, which is not copied.
void PutTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
  out.insert(out.end(), tag, tag + 4);
}

void PutLong(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

void PutWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

// "RIFF", size of the rest, "PAL ", then the "data" chunk: version 3.0, 256 entries, each red,
// green, blue and a flag byte (0).
std::vector<std::uint8_t> EncodePalette(const Rgb8Palette& palette) {
  constexpr std::uint32_t Entries = 256;
  constexpr std::uint32_t DataSize = 4 + Entries * 4;  // version, count, entries
  std::vector<std::uint8_t> out;
  out.reserve(24 + Entries * 4);
  PutTag(out, "RIFF");
  // Counts what follows this field, so not the first 8 bytes: 4 + 8 + 1028 = 1040 of 1048 in all.
  PutLong(out, 4 + 8 + DataSize);  // "PAL ", the chunk header, the chunk
  PutTag(out, "PAL ");
  PutTag(out, "data");
  PutLong(out, DataSize);
  PutWord(out, 0x0300);
  PutWord(out, static_cast<std::uint16_t>(Entries));
  for (const auto& entry : palette) {
    out.insert(out.end(), entry.begin(), entry.end());
    out.push_back(0);
  }
  return out;
}

bool WritePalette(const std::string& path, const Rgb8Palette& palette) {
  const std::vector<std::uint8_t> bytes = EncodePalette(palette);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Flushing here lets a failed write of buffered bytes show in the result.
  return static_cast<bool>(file.flush());
}
