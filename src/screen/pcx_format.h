#pragma once
// The one PCX variant the game reads and writes: version 5, one plane, 8 bits, run-length.
#include <cstddef>
#include <cstdint>

namespace pcx {
constexpr std::size_t HeaderSize = 128;
constexpr std::uint8_t Manufacturer = 10;
constexpr std::uint8_t Version = 5;
constexpr std::uint8_t RunLengthEncoding = 1;
constexpr std::uint8_t BitsPerPixel = 8;
constexpr std::uint8_t Planes = 1;
// Header offsets.
constexpr std::size_t OffManufacturer = 0, OffVersion = 1, OffEncoding = 2, OffBitsPerPixel = 3;
constexpr std::size_t OffXmin = 4, OffYmin = 6, OffXmax = 8, OffYmax = 10;
constexpr std::size_t OffPlanes = 65, OffBytesPerLine = 66, OffPaletteInfo = 68;
// A byte with both top bits set is a run of (byte & RunCountMask) copies of the next byte.
constexpr std::uint8_t RunFlag = 0xC0;
constexpr std::uint8_t RunCountMask = 0x3F;
constexpr std::uint8_t PaletteMarker = 12;  // before the 768-byte palette at the end
}  // namespace pcx
