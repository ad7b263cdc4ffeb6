// The list-file readers on any text: the weapon, type and item lists as plain text (as the list
// tool and the tests give them) and the same bytes taken as a stored, scrambled file. Every read
// must end with an outcome, never by ending the program, and a refused read names its line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/list_files.h"
#include "fuzz_support.h"

namespace {

template <class Record, std::size_t N>
void Clear(Record (&table)[N]) {
  for (Record& r : table) r = Record{};
}

void Check(const ListOutcome& outcome, const char* list) {
  if (outcome.failedLine < 0) FuzzFail(std::string(list) + ": negative failed line");
  if (!outcome.ok() && outcome.reason.empty())
    FuzzFail(std::string(list) + ": refused without a reason");
}

WeaponRecord weapons[MaxWeapons + 1];
TypeRecord types[MaxTypes + 1];
ItemRecord items[MaxItems + 1];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSetUp();
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  Clear(weapons);
  Check(ParseWeaponText(text, weapons), "weapons");
  Clear(types);
  Check(ParseTypeText(text, types), "types");
  Clear(items);
  Check(ParseItemText(text, items), "items");

  // The bytes as they would be stored in an .etx file.
  ListReader stored;
  stored.bytes = text;
  Clear(weapons);
  Check(ReadWeaponList(stored, weapons), "stored weapons");
  stored = ListReader{};
  stored.bytes = text;
  Clear(types);
  Check(ReadTypeList(stored, types), "stored types");
  stored = ListReader{};
  stored.bytes = text;
  Clear(items);
  Check(ReadItemList(stored, items), "stored items");
  return 0;
}
