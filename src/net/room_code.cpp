/*
 * Draws room codes and reads typed ones, both building twelve bare letters in alternating
 * consonant and vowel before the dashes go in.
 */
#include "net/room_code.h"

#include <random>

namespace net {

namespace {
constexpr std::string_view Consonants = "BDFGHKLMNPRSTVZ";
constexpr std::string_view Vowels = "AEIOU";

// Needs all twelve letters: substr throws when its start lies past the end.
std::string WithDashes(const std::string& letters) {
  return letters.substr(0, 4) + "-" + letters.substr(4, 4) + "-" + letters.substr(8, 4);
}
}  // namespace

std::string DrawRoomCode() {
  std::random_device random;  // the kernel's source natively, the browser's crypto in the page
  std::string letters;
  while (letters.size() < RoomCodeLetters) {
    const std::uint32_t r = random();
    letters += Consonants[r % Consonants.size()];
    // One draw gives both letters: 0x20003 is 131075, 5 modulo 15, so K, and its upper half 2
    // picks I.
    letters += Vowels[(r >> 16) % Vowels.size()];
  }
  return WithDashes(letters);
}

bool ReadRoomCode(std::string_view typed, std::string& code) {
  std::string letters;
  for (char c : typed) {
    if (c == '-' || c == ' ') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The count of letters kept so far sets the kind due, so skipped dashes don't shift it.
    const std::string_view kind = letters.size() % 2 == 0 ? Consonants : Vowels;
    if (letters.size() >= RoomCodeLetters || kind.find(c) == std::string_view::npos) return false;
    letters += c;
  }
  if (letters.size() != RoomCodeLetters) return false;
  // Written only on success; a refused code leaves the caller's string as it was.
  code = WithDashes(letters);
  return true;
}

std::string CompactRoomCode(const std::string& code) {
  std::string letters;
  for (char c : code) {
    if (c != '-') letters += c;
  }
  return letters;
}

}  // namespace net
