/*
 * Fills the game's weapon, type and item tables from scrambled list files, or from plain text that
 * is scrambled first so that both take the same path. A loader reads the whole file into memory,
 * then a ListReader hands out decoded bytes, lines are built from them, and the lines become
 * fields. Weapons and items share one grammar of record numbers and key=value lines, while types
 * come in groups of three lines. Tables are written as lines arrive, so a refused list leaves its
 * earlier records stored. Parsers return the outcome; loaders end the program on a bad one.
 */
#include "data/list_files.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/arithmetic.h"
#include "base/game_state.h"
#include "screen/console.h"
#include "screen/system.h"

namespace {

constexpr char CR = 13;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void ShowProgress(ListReader& r) {
  if (!r.showProgress) return;
  const Real size = static_cast<Real>(r.size());
  // Called after count has moved, so size is at least 1 here and the last byte shows 100; byte 50
  // of 200 shows 25.
  const Real percent = 100 - 100 * (size - static_cast<Real>(r.count)) / size;
  // nearbyint rounds to the nearest integer, halves to the even neighbour.
  const auto shown = RoundHalfEven(percent);
  // The same figure again would write the same characters in the same place: the console and
  // its cursor stay as they are, so it is written only when it changes.
  if (r.percentShown && shown == r.lastPercent) return;
  r.percentShown = true;
  r.lastPercent = shown;
  GotoXY(r.progressX, r.progressY);
  WriteText(std::to_string(shown) + "%");
}

// One byte of the file: counted, shown, and returned decoded; the key moves on.
char ReadListByte(ListReader& r) {
  // Reads without a bounds check, so the caller asks AtEnd first. Each byte must pass through here
  // once and in order, or the key falls out of step and the rest decodes wrongly.
  const auto stored = static_cast<unsigned char>(r.bytes[r.count]);
  ++r.count;
  ShowProgress(r);
  const char c = DecodeListByte(stored, r.key);
  r.key = NextKey(r.key);
  return c;
}

enum class FieldEffect { Stored, Closes };

// The weapon and item lists: each line is a record number or a field of the current record; the
// closing field of a record leaves no current record until the next number.
template <class Record, std::size_t N, class StoreField>
ListOutcome ReadRecordList(ListReader& reader, Record (&table)[N], StoreField storeField) {
  constexpr int capacity = static_cast<int>(N) - 1;
  int record = -1;  // the current record; 0 or less: none
  int lineNumber = 0;
  while (!reader.AtEnd()) {
    const std::string line = ReadListLine(reader);
    ++lineNumber;

    Int number = 0;
    // Zero or a negative number passes here but opens no record, so a field after it is refused.
    if (ParseListInteger(line, number)) {  // a record number (leading blanks allowed)
      if (number > capacity) {
        return {lineNumber, "record number " + std::to_string(number) + " is above " +
                                std::to_string(capacity)};
      }
      record = number;
      continue;
    }

    const std::string_view key = LineKey(line);
    if (key.empty()) return {lineNumber, "the line has no key=value"};
    if (record <= 0)
      return {lineNumber,
              "a field outside a record (no record number since the last closing field)"};
    const std::string_view value = std::string_view(line).substr(key.size() + 1);
    if (storeField(table[record], key, value) == FieldEffect::Closes) record = -1;
  }
  return {};
}

// Text that is no valid number becomes 0 and the list is still accepted.
Int IntegerOrZero(std::string_view value) {
  Int n = 0;
  return ParseListInteger(value, n) ? n : Int{0};
}

std::string IconPath(std::string_view value) { return "Gfx\\" + std::string(value); }

FieldEffect StoreWeaponField(WeaponRecord& w, std::string_view key, std::string_view value) {
  if (key == "cost") {
    w.cost = IntegerOrZero(value);
  } else if (key == "name") {
    // Fills lname as well, so an lname line counts only when it comes after name.
    w.name = value;
    w.lname = value;
  } else if (key == "lname") {
    w.lname = value;
  } else if (key == "info1") {
    w.info1 = value;
  } else if (key == "height") {
    w.height = IntegerOrZero(value);
  } else if (key == "diameter") {
    w.diameter = IntegerOrZero(value);
  } else if (key == "weight") {
    w.weight = IntegerOrZero(value);
  } else if (key == "img") {
    w.img = IconPath(value);
  } else if (key == "dam") {
    w.dam = IntegerOrZero(value);
  } else if (key == "qua") {
    w.qua = static_cast<Byte>(IntegerOrZero(value));  // the low 8 bits
  } else if (key == "shots") {
    w.shots = IntegerOrZero(value);
  } else if (key == "leaps") {
    w.leaps = IntegerOrZero(value);
  } else if (key == "class") {
    static constexpr std::string_view kClasses[] = {"missile",   "roller",   "leap",   "nitro",
                                                    "multishot", "piercing", "guiding"};
    // The position in the array becomes the class number, so the order must stay. An unknown name
    // leaves the class as it was.
    for (std::size_t i = 0; i < std::size(kClasses); ++i) {
      if (value == kClasses[i]) w.class_ = static_cast<Byte>(i);
    }
  } else if (key == "exponimp") {
    // The record closes even when the value is neither word, and a field after it needs a new
    // record number first.
    if (value == "false") w.exponimp = 0;
    if (value == "true") w.exponimp = 1;
    return FieldEffect::Closes;
  }
  return FieldEffect::Stored;
}

FieldEffect StoreItemField(ItemRecord& it, std::string_view key, std::string_view value) {
  if (key == "cost") {
    it.cost = IntegerOrZero(value);
  } else if (key == "name") {
    it.name = value;
    it.lname = value;
  } else if (key == "lname") {
    it.lname = value;
  } else if (key == "arm") {
    it.arm = IntegerOrZero(value);
  } else if (key == "img") {
    it.img = IconPath(value);
  } else if (key == "class") {
    static constexpr std::string_view kClasses[] = {"armour", "shield", "parachute", "repair"};
    for (std::size_t i = 0; i < std::size(kClasses); ++i) {
      if (value == kClasses[i]) it.class_ = static_cast<Byte>(i);
    }
  } else if (key == "info1") {
    // For items info1 is the closing field, while in a weapon record it is an ordinary one; the
    // other item fields must come before it.
    it.info1 = value;
    return FieldEffect::Closes;
  }
  return FieldEffect::Stored;
}

ListReader PlainTextReader(const std::string& encoded) {
  ListReader r;
  r.bytes = encoded;
  return r;
}

[[noreturn]] void RefuseListFile(std::string_view fileName) {
  WriteLine();
  WriteLine("Error reading or decrypting file: " + std::string(fileName));
  EndProgram(ExitError);
}

// Opens a list file for a loader: the bytes, and a reader that shows its progress at the cursor.
template <class ReadList, class Table>
void LoadListFile(std::string_view fileName, ReadList readList, Table& table) {
  std::string bytes;
  const bool fits = ReadDataFile(fileName, MaxDataFileBytes, bytes);
  ListReader reader;
  reader.bytes = bytes;
  reader.showProgress = true;
  // Fixed before the first byte, so every percentage is written over the last one and "done."
  // covers "100%".
  reader.progressX = WhereX();
  reader.progressY = WhereY();
  if (!fits || !readList(reader, table).ok()) RefuseListFile(fileName);
  GotoXY(reader.progressX, reader.progressY);
  WriteLine("done.");
}

}  // namespace

std::string ReadListLine(ListReader& r) {
  std::string line;
  char last = 0;
  while (!r.AtEnd() && last != CR) {
    last = ReadListByte(r);
    // Characters past MaxListLine are dropped but still read, so the next line starts in the right
    // place.
    if (last != CR && line.size() < MaxListLine) line.push_back(last);
  }
  // The byte after a CR is skipped without a look at its value; a file may end on the CR alone.
  if (last == CR && !r.AtEnd()) ReadListByte(r);  // the LF: counted, shown, not kept
  return line;
}

std::string_view LineKey(std::string_view line) {
  if (line.size() < 2) return {};
  // Leaving out the last character means "cost=" has no key, as its value would be empty. "=5"
  // gives an empty key, which callers cannot tell from none.
  const std::size_t eq = line.substr(0, line.size() - 1).find('=');
  if (eq == std::string_view::npos) return {};
  return line.substr(0, eq);
}

// Takes leading blanks, a sign and decimal or $ hexadecimal digits, and nothing after them, not
// even a blank. On failure value is left untouched.
bool ParseListInteger(std::string_view text, Int& value) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i < text.size() && text[i] == '$') {
    ++i;
    if (i == text.size()) return false;
    long magnitude = 0;
    for (; i < text.size(); ++i) {
      const int d = HexDigit(text[i]);
      if (d < 0) return false;
      magnitude = magnitude * 16 + d;
      if (magnitude > 0xFFFF) return false;
    }
    // Hexadecimal digits give a 16-bit pattern, read as two's complement: $FFFF becomes 65535 -
    // 65536 = -1 and -$FFFF becomes 1.
    const long bits = (negative ? -magnitude : magnitude) & 0xFFFF;
    value = static_cast<Int>(bits >= 0x8000 ? bits - 0x10000 : bits);
    return true;
  }
  if (i == text.size()) return false;
  long magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    magnitude = magnitude * 10 + (text[i] - '0');
    // 32768 has to pass here for the sake of -32768; the positive one is turned away below.
    // Stopping early keeps magnitude from overflowing.
    if (magnitude > 32768) return false;
  }
  const long n = negative ? -magnitude : magnitude;
  if (n > 32767) return false;
  value = static_cast<Int>(n);
  return true;
}

ListOutcome ReadWeaponList(ListReader& reader, WeaponRecord (&table)[MaxWeapons + 1]) {
  return ReadRecordList(reader, table, StoreWeaponField);
}

ListOutcome ReadItemList(ListReader& reader, ItemRecord (&table)[MaxItems + 1]) {
  return ReadRecordList(reader, table, StoreItemField);
}

ListOutcome ReadTypeList(ListReader& reader, TypeRecord (&table)[MaxTypes + 1]) {
  int lineNumber = 0;
  for (int r = 1; !reader.AtEnd(); ++r) {
    // Tested before the row is touched, so a file with too many types cannot write past the table.
    // The reported line is the first of the extra type.
    if (r > MaxTypes) {
      return {lineNumber + 1, "more than " + std::to_string(MaxTypes) + " types"};
    }
    table[r].Title = ReadListLine(reader);
    table[r].Description = ReadListLine(reader);
    ReadListLine(reader);  // the separator
    lineNumber += 3;
  }
  return {};
}

ListOutcome ParseWeaponText(std::string_view text, WeaponRecord (&table)[MaxWeapons + 1]) {
  const std::string encoded = EncodeListText(text);
  ListReader r = PlainTextReader(encoded);
  return ReadWeaponList(r, table);
}

ListOutcome ParseTypeText(std::string_view text, TypeRecord (&table)[MaxTypes + 1]) {
  const std::string encoded = EncodeListText(text);
  ListReader r = PlainTextReader(encoded);
  return ReadTypeList(r, table);
}

ListOutcome ParseItemText(std::string_view text, ItemRecord (&table)[MaxItems + 1]) {
  const std::string encoded = EncodeListText(text);
  ListReader r = PlainTextReader(encoded);
  return ReadItemList(r, table);
}

bool ReadDataFile(std::string_view dosName, std::size_t limit, std::string& bytes) {
  bytes.clear();
  std::string reason;
  std::FILE* f = OpenDataFile(dosName, reason);
  if (f == nullptr) IoError(dosName, reason);
  char buffer[16384];
  bool fits = true;
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    if (n > 0) {
      // Checked before appending, so bytes never grows past the limit; a file of exactly that size
      // is accepted.
      if (bytes.size() + n > limit) {
        fits = false;
        break;
      }
      bytes.append(buffer, n);
    }
    if (n < sizeof buffer) {
      if (std::ferror(f)) {
        // Saved first, as fclose may change errno.
        const int err = errno;
        std::fclose(f);
        IoError(dosName, err != 0 ? std::strerror(err) : "read failed");
      }
      break;
    }
  }
  std::fclose(f);
  if (!fits) bytes.clear();
  return fits;
}

void LoadWeaponList() {
  // auto& keeps the table an array with its bound, which ReadWeaponList's parameter demands; a
  // plain auto would decay to a pointer and not compile.
  LoadListFile(
      "wep.etx", [](ListReader& r, auto& t) { return ReadWeaponList(r, t); }, WeaponTable);
}

void LoadTypeList() {
  LoadListFile(
      "type.etx", [](ListReader& r, auto& t) { return ReadTypeList(r, t); }, TypeTable);
}

void LoadItemList() {
  LoadListFile(
      "item.etx", [](ListReader& r, auto& t) { return ReadItemList(r, t); }, ItemTable);
}
