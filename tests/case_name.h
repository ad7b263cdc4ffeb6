#pragma once
// Names for the cases of parameterised tests: what the case is, readable in a test list and the
// same in every run. Test names may hold only letters, digits and '_'.
#include <cctype>
#include <string>
#include <string_view>

// Free text as one word in capitalised parts: "four players, place 1" gives
// "FourPlayersPlace1". Every character other than a letter or a digit ends a part; a '-' before
// a digit is kept as "Minus" and an '=' as "Equals".
inline std::string CamelName(std::string_view text) {
  std::string name;
  bool newWord = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (std::isalnum(c)) {
      name += newWord ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
      newWord = false;
    } else {
      if (c == '-' && i + 1 < text.size() &&
          std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
        name += "Minus";
      }
      if (c == '=') name += "Equals";
      newWord = true;
    }
  }
  return name.empty() ? std::string("Empty") : name;
}

// The parts of a name: texts as they are, numbers in decimal with "Minus" for the sign.
inline std::string NamePart(std::string_view text) { return std::string(text); }
inline std::string NamePart(const char* text) { return std::string(text); }
inline std::string NamePart(const std::string& text) { return text; }
inline std::string NamePart(long long n) {
  return n < 0 ? "Minus" + std::to_string(-n) : std::to_string(n);
}
inline std::string NamePart(int n) { return NamePart(static_cast<long long>(n)); }
std::string NamePart(bool b) = delete;  // say what the flag means instead

// "Dam", 20, "Dx", -2 gives "Dam20DxMinus2".
template <class... Parts>
std::string CaseNameOf(const Parts&... parts) {
  return (std::string{} + ... + NamePart(parts));
}

// A short text spelt out character by character, for cases that are about the characters
// themselves: "$1F" gives "Dollar1F", "a=b" gives "aEqb", " x" gives "Blankx"; a name that would
// begin with a digit begins with "Text", and the empty text is "Empty".
inline std::string SpelledName(std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string name;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c)) {
      name += ch;
      continue;
    }
    switch (c) {
      case ' ': name += "Blank"; break;
      case '\t': name += "Tab"; break;
      case '+': name += "Plus"; break;
      case '-': name += "Minus"; break;
      case '$': name += "Dollar"; break;
      case '.': name += "Dot"; break;
      case '=': name += "Eq"; break;
      default: name += std::string("X") + Hex[c >> 4] + Hex[c & 15];
    }
  }
  if (name.empty()) return "Empty";
  if (std::isdigit(static_cast<unsigned char>(name[0]))) return "Text" + name;
  return name;
}
