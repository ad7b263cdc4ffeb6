#pragma once
// A room's code on a match server: six consonant-vowel syllables in three groups of four letters,
// "BAKO-TIRU-MESA", easy to read aloud. The machine that makes a room draws its code (so that a
// server in front of several can send it to the one that holds it); the server says when it is
// taken, and the maker draws again. 15 consonants times 5 vowels, six times: about 2^37 codes.
#include <cstdint>
#include <string>
#include <string_view>

namespace net {

constexpr std::size_t RoomCodeLetters = 12;
constexpr std::uint16_t DefaultServerPort = 7421;

// A fresh code from the system's random source, written with its dashes.
std::string DrawRoomCode();
// The code as typed (any case, dashes and spaces anywhere or none) in its written form; false
// for anything that is not a code.
bool ReadRoomCode(std::string_view typed, std::string& code);
// The code's twelve letters alone, as the server's address carries it.
std::string CompactRoomCode(const std::string& code);

}  // namespace net
