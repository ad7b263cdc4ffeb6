#pragma once
// The 256-entry colour table of the display: three 6-bit components per entry.
#include <cstdint>

void SetDacEntry(int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void GetDacEntry(int index, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue);
// The video BIOS block set: count entries from first, three components each.
void SetDacBlock(int first, int count, const std::uint8_t (*rgb)[3]);

// For the hosts: the colour the screen shows for an index, as 0xRRGGBB, and a change counter.
std::uint32_t DacColor(int index);
std::uint64_t DacChanges();
