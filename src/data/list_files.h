#pragma once
// The three scrambled list files of the game: "wep.etx" (weapons), "type.etx" (weapon and item
// types, shown by the shop) and "item.etx" (armours, shield, parachute, repair kit). Decoded, a
// file is lines of text ending in CR LF. The weapon and item lists are records: a line holding
// only the record's number, then its key=value fields, closed by "exponimp" (weapons) or "info1"
// (items). The type list is groups of three lines: title, description, separator.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/game_state.h"
#include "data/list_cipher.h"

// ---- Start-up loaders ----
// Each reads its file from the current directory into its table while the percentage read so far
// counts up after the text that the start-up wrote, then covers it with "done.". A file that
// breaks the format ends the program with "Error reading or decrypting file: " and the name.
void LoadWeaponList();
void LoadTypeList();
void LoadItemList();

// ---- The pieces, also used by the list tool and the tests ----

// The reading position in one encoded list file, kept across ReadListLine calls.
struct ListReader {
  std::string_view bytes;       // the whole file as it is stored
  std::size_t count = 0;        // bytes read so far
  std::uint8_t key = KeyStart;  // key for the next byte
  bool showProgress = false;    // write the percentage at (progressX, progressY) per byte
  int progressX = 1;
  int progressY = 1;
  bool percentShown = false;  // the percentage written last, to write it only when it changes
  int lastPercent = 0;

  std::size_t size() const { return bytes.size(); }
  bool AtEnd() const { return count >= bytes.size(); }
};

constexpr std::size_t MaxListLine = 255;  // characters of a line beyond this are dropped

// Reads and decodes the next line (without its CR LF), advancing the key and the byte count,
// and with showProgress rewrites the percentage after every byte.
std::string ReadListLine(ListReader& reader);

// The text in front of the first "=" of a line; empty when that "=" is the line's first or last
// character, or when there is none.
std::string_view LineKey(std::string_view line);

// The game's integer conversion, shared by the list files and the settings file: leading blanks,
// an optional sign, then decimal digits or "$" and hexadecimal digits, and nothing after them.
// Decimal values must fit the 16-bit integer; hexadecimal ones up to $FFFF are taken as its bit
// pattern ($FFFF is -1). False (value untouched) for anything else.
bool ParseListInteger(std::string_view text, Int& value);

// How reading a whole list went.
struct ListOutcome {
  int failedLine = 0;  // 0: read to its end; otherwise the line (from 1) that stopped it
  std::string reason;  // why that line was refused
  bool ok() const { return failedLine == 0; }
};

// Read a list from the reader into the table; stop at the first line the game refuses.
ListOutcome ReadWeaponList(ListReader& reader, WeaponRecord (&table)[MaxWeapons + 1]);
ListOutcome ReadTypeList(ListReader& reader, TypeRecord (&table)[MaxTypes + 1]);
ListOutcome ReadItemList(ListReader& reader, ItemRecord (&table)[MaxItems + 1]);

// The same for a plain (unscrambled) text, exactly as the loader would read it once encoded.
ListOutcome ParseWeaponText(std::string_view text, WeaponRecord (&table)[MaxWeapons + 1]);
ListOutcome ParseTypeText(std::string_view text, TypeRecord (&table)[MaxTypes + 1]);
ListOutcome ParseItemText(std::string_view text, ItemRecord (&table)[MaxItems + 1]);

// Data files are small; anything larger than this is not one of ours and is refused.
constexpr std::size_t MaxDataFileBytes = 1u << 20;

// Reads a whole file of the current directory (DOS-style name) into bytes. False, with bytes
// empty, when it is larger than limit. A file that cannot be opened or read ends the program
// through IoError.
bool ReadDataFile(std::string_view dosName, std::size_t limit, std::string& bytes);
