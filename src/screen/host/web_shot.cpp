// Screenshots for key scripts in the browser build, which has no libpng: the framebuffer as an
// 8-bit indexed PNG with the DAC's colours, its picture data in stored (uncompressed) deflate
// blocks. Any PNG reader reads it as it reads the native build's.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "screen/dac.h"
#include "screen/framebuffer.h"
#include "screen/keyscript.h"
#include "screen/overlay.h"
#include "screen/safe_file.h"

namespace {

// The complement on entry and exit lets a caller continue a checksum by passing the previous
// result as crc.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  static std::uint32_t table[256];
  // Entry 1 is nonzero once the table is built, so a zero there marks the first call.
  if (table[1] == 0) {
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
  }
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void Chunk(std::vector<std::uint8_t>& out, const char* type,
           const std::vector<std::uint8_t>& body) {
  Put32(out, static_cast<std::uint32_t>(body.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  Put32(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

bool WriteScreenPng(const std::string& file) {
  Framebuffer& fb = Screen();
  if (fb.width <= 0 || fb.height <= 0) return false;
  const OverlayStamp overlay(fb);  // the picture as the window shows it
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  Put32(header, static_cast<std::uint32_t>(fb.width));
  Put32(header, static_cast<std::uint32_t>(fb.height));
  header.insert(header.end(),
                {8, 3, 0, 0, 0});  // 8 bits, indexed, deflate, no filter, no interlace
  Chunk(png, "IHDR", header);
  std::vector<std::uint8_t> palette;
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t c = DacColor(i);
    palette.insert(palette.end(),
                   {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                    static_cast<std::uint8_t>(c)});
  }
  Chunk(png, "PLTE", palette);

  // Each row: filter type 0, then its indices.
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(fb.width + 1) * static_cast<std::size_t>(fb.height));
  for (int y = 0; y < fb.height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), fb.Row(y), fb.Row(y) + fb.width);
  }
  std::vector<std::uint8_t> z = {0x78, 0x01};
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  for (std::size_t at = 0; at < raw.size() || at == 0;) {
    const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
    const bool last = at + n >= raw.size();
    z.push_back(last ? 1 : 0);
    z.insert(z.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                       static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)});
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
             raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
    if (last) break;
  }
  Put32(z, (b << 16) | a);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});

  std::string reason;
  return WriteFileSafely(
      file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), reason);
}
