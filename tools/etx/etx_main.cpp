// etx: the list-file tool. "etx encode TEXT ETX" scrambles a plain list text (lines ending in
// CR LF, exactly the decoded format) into an .etx file the game reads; "etx decode ETX TEXT" turns
// one back into text. Both check the list as the game's loader would (which list it is follows
// from the file name: wep..., type... or item...) and name the line the game would refuse.
//
// Exit status: 0 done; 1 the game would refuse the list (encode then writes nothing, decode still
// writes the text so that it can be mended); 2 wrong arguments or a file that cannot be used.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "data/list_cipher.h"
#include "data/list_files.h"

namespace {

enum class ListKind { Weapons, Types, Items };

std::optional<ListKind> KindFromName(const std::string& path) {
  std::string base = std::filesystem::path(path).filename().string();
  std::transform(base.begin(), base.end(), base.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (base.starts_with("wep")) return ListKind::Weapons;
  if (base.starts_with("type")) return ListKind::Types;
  if (base.starts_with("item")) return ListKind::Items;
  return std::nullopt;
}

// Tables of the check, kept off the stack and apart from the game's own.
WeaponRecord gWeapons[MaxWeapons + 1];
TypeRecord gTypes[MaxTypes + 1];
ItemRecord gItems[MaxItems + 1];

ListOutcome CheckText(ListKind kind, std::string_view text) {
  switch (kind) {
    case ListKind::Weapons: return ParseWeaponText(text, gWeapons);
    case ListKind::Types: return ParseTypeText(text, gTypes);
    case ListKind::Items: return ParseItemText(text, gItems);
  }
  return {};
}

// The text of line n (from 1) as the loader splits the list.
std::string LineOf(std::string_view text, int n) {
  const std::string encoded = EncodeListText(text);
  ListReader reader;
  reader.bytes = encoded;
  std::string line;
  for (int i = 0; i < n; ++i) line = ReadListLine(reader);
  return line;
}

bool HasBareLineFeed(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return true;
  }
  return false;
}

// Prints why the game would refuse the text; true when it would read it.
bool Check(const std::string& name, std::optional<ListKind> kind, std::string_view text) {
  if (!kind) {
    std::cerr << "etx: " << name
              << ": not named wep..., type... or item..., so the list was not checked\n";
    return true;
  }
  const ListOutcome outcome = CheckText(*kind, text);
  if (outcome.ok()) return true;
  std::string line = LineOf(text, outcome.failedLine);
  if (line.size() > 60) line = line.substr(0, 57) + "...";
  std::cerr << "etx: " << name << ": line " << outcome.failedLine << ": " << outcome.reason
            << ": \"" << line << "\"\n";
  if (HasBareLineFeed(text)) std::cerr << "etx: " << name << ": lines must end in CR LF\n";
  return false;
}

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "etx: cannot open " << path << "\n";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    std::cerr << "etx: cannot read " << path << "\n";
    return false;
  }
  bytes = ss.str();
  return true;
}

bool WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "etx: cannot write " << path << "\n";
    return false;
  }
  return true;
}

int Usage() {
  std::cerr << "usage: etx encode TEXT ETX    scramble a list text into an .etx file\n"
               "       etx decode ETX TEXT    turn an .etx file back into its text\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const std::string command = argv[1];
  const std::string from = argv[2];
  const std::string to = argv[3];

  std::string input;
  if (command == "encode") {
    if (!ReadFile(from, input)) return 2;
    std::optional<ListKind> kind = KindFromName(from);
    if (!kind) kind = KindFromName(to);
    if (!Check(from, kind, input)) return 1;
    return WriteFile(to, EncodeListText(input)) ? 0 : 2;
  }
  if (command == "decode") {
    if (!ReadFile(from, input)) return 2;
    const std::string text = DecodeListBytes(input);
    if (!WriteFile(to, text)) return 2;
    std::optional<ListKind> kind = KindFromName(from);
    if (!kind) kind = KindFromName(to);
    return Check(from, kind, text) ? 0 : 1;
  }
  return Usage();
}
