#pragma once
// The DOS character set of the game's texts, turned into UTF-8 for the console and the state dump.
#include <cstdint>
#include <string>
#include <string_view>

// The UTF-8 form of one character of the game's texts.
std::string_view CharToUtf8(std::uint8_t c);
std::string TextToUtf8(std::string_view text);
