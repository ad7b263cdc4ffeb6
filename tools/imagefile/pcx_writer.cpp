#include "imagefile/pcx_writer.h"

#include <algorithm>
#include <fstream>

#include "screen/pcx_format.h"

namespace {

void PutWord(std::vector<std::uint8_t>& out, std::size_t offset, int value) {
  out[offset] = static_cast<std::uint8_t>(value & 0xFF);
  out[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// One line: runs of equal bytes up to the longest count a run byte can hold. A single byte that
// would look like a run marker has to be written as a run of one.
void EncodeLine(std::vector<std::uint8_t>& out, const std::uint8_t* line, int length) {
  int i = 0;
  while (i < length) {
    const std::uint8_t value = line[i];
    int run = 1;
    while (i + run < length && run < pcx::RunCountMask && line[i + run] == value) ++run;
    if (run > 1 || (value & pcx::RunFlag) == pcx::RunFlag) {
      out.push_back(static_cast<std::uint8_t>(pcx::RunFlag | run));
    }
    out.push_back(value);
    i += run;
  }
}

}  // namespace

std::vector<std::uint8_t> EncodePcx(int width, int height, const std::vector<std::uint8_t>& pixels,
                                    const Rgb8Palette& palette) {
  if (width < 1 || height < 1 || width > 65534 || height > 65535) return {};
  if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return {};

  // Lines are kept to an even length, as other readers expect; the extra byte repeats the last
  // pixel so a reader asked for one column too many still shows something sensible.
  const int bytesPerLine = width + (width & 1);

  std::vector<std::uint8_t> out(pcx::HeaderSize, 0);
  out[pcx::OffManufacturer] = pcx::Manufacturer;
  out[pcx::OffVersion] = pcx::Version;
  out[pcx::OffEncoding] = pcx::RunLengthEncoding;
  out[pcx::OffBitsPerPixel] = pcx::BitsPerPixel;
  PutWord(out, pcx::OffXmin, 0);
  PutWord(out, pcx::OffYmin, 0);
  PutWord(out, pcx::OffXmax, width - 1);
  PutWord(out, pcx::OffYmax, height - 1);
  PutWord(out, pcx::OffYmax + 2, 72);  // horizontal and vertical resolution, for other viewers
  PutWord(out, pcx::OffYmax + 4, 72);
  out[pcx::OffPlanes] = pcx::Planes;
  PutWord(out, pcx::OffBytesPerLine, bytesPerLine);
  PutWord(out, pcx::OffPaletteInfo, 1);  // colour

  std::vector<std::uint8_t> line(static_cast<std::size_t>(bytesPerLine));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row =
        pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    std::copy(row, row + width, line.begin());
    line[static_cast<std::size_t>(bytesPerLine - 1)] = row[width - 1];
    EncodeLine(out, line.data(), bytesPerLine);
  }

  out.push_back(pcx::PaletteMarker);
  for (const auto& entry : palette) out.insert(out.end(), entry.begin(), entry.end());
  return out;
}

bool WritePcx(const std::string& path, int width, int height,
              const std::vector<std::uint8_t>& pixels, const Rgb8Palette& palette) {
  const std::vector<std::uint8_t> bytes = EncodePcx(width, height, pixels, palette);
  if (bytes.empty()) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file.flush());
}
