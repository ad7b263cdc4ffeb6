/*
 * Turns a wanted course of a match into key scripts for the real program and reads back what the
 * program dumps. MatchRun gathers keys with Add, and a run plays all of them from the start with
 * the same seed, so that a Probe of the state so far can decide the next keys. The dump goes
 * through ParseJson into a Json tree, where the lookup functions find a player, a slot or a count.
 * AimKeys and SelectSlotKeys then work out keys from the player's values in that tree.
 */
#include "e2e/match_script.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "base/settings.h"
#include "screen/font.h"

namespace e2e {

// A missing key gives a shared empty value and adds nothing, so a chain of lookups through absent
// fields is harmless.
const Json& Json::operator[](const std::string& key) const {
  static const Json none;
  auto it = fields.find(key);
  return it == fields.end() ? none : it->second;
}

const Json& Json::operator[](std::size_t index) const {
  static const Json none;
  return index < items.size() ? items[index] : none;
}

int Json::Int() const { return static_cast<int>(std::lround(number)); }

namespace {

// Recursive descent over the text with one position, at_. A false return leaves the position and
// the value half done, so the caller must give up on the whole document.
class Parser {
 public:
  explicit Parser(const std::string& s) : s_(s) {}

  // Anything but blanks after the first value makes the document invalid.
  bool Document(Json& v) {
    if (!Value(v)) return false;
    Blank();
    return at_ == s_.size();
  }

 private:
  void Blank() {
    while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
  }
  bool Eat(char c) {
    Blank();
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Word(const char* w) {
    const std::string word(w);
    if (s_.compare(at_, word.size(), word) != 0) return false;
    at_ += word.size();
    return true;
  }
  // Code 0xE5 takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x25 give C3 A5.
  static void Utf8(unsigned code, std::string& out) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  bool Text(std::string& out) {
    if (!Eat('"')) return false;
    while (at_ < s_.size() && s_[at_] != '"') {
      char c = s_[at_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= s_.size()) return false;
      c = s_[at_++];
      switch (c) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          if (at_ + 4 > s_.size()) return false;
          // Just four characters are cut out, so that hex digits in the text that follows do not
          // run into the code.
          const unsigned code =
              static_cast<unsigned>(std::strtoul(s_.substr(at_, 4).c_str(), nullptr, 16));
          at_ += 4;
          Utf8(code, out);
          break;
        }
        default: out += c; break;  // \" \\ \/
      }
    }
    return Eat('"');
  }
  bool Value(Json& v) {
    Blank();
    if (at_ >= s_.size()) return false;
    const char c = s_[at_];
    if (c == '{') {
      ++at_;
      v.kind = Json::Object;
      // The empty object is settled here, because the loop demands a member after the brace and
      // after each comma. A trailing comma is therefore refused.
      if (Eat('}')) return true;
      do {
        std::string key;
        Blank();
        if (!Text(key) || !Eat(':')) return false;
        if (!Value(v.fields[key])) return false;
      } while (Eat(','));
      return Eat('}');
    }
    if (c == '[') {
      ++at_;
      v.kind = Json::Array;
      if (Eat(']')) return true;
      do {
        // The element is added first and filled in place. Nested values grow only their own
        // containers, so the reference stays valid meanwhile.
        v.items.emplace_back();
        if (!Value(v.items.back())) return false;
      } while (Eat(','));
      return Eat(']');
    }
    if (c == '"') {
      v.kind = Json::String;
      return Text(v.text);
    }
    if (Word("true")) {
      v.kind = Json::Bool;
      v.flag = true;
      return true;
    }
    if (Word("false")) {
      v.kind = Json::Bool;
      return true;
    }
    if (Word("null")) return true;
    const char* begin = s_.c_str() + at_;
    char* end = nullptr;
    v.number = std::strtod(begin, &end);
    // Where strtod takes no characters there is no value at all, as with a stray bracket.
    if (end == begin) return false;
    v.kind = Json::Number;
    at_ += static_cast<std::size_t>(end - begin);
    return true;
  }

  const std::string& s_;
  std::size_t at_ = 0;
};

}  // namespace

bool ParseJson(const std::string& text, Json& value) {
  value = Json{};
  Parser parser(text);
  if (parser.Document(value)) return true;
  // A failed parse may have filled in some fields; the caller gets an empty value instead of half
  // a state.
  value = Json{};
  return false;
}

// An entry in changes wins over the two rounds as well. A key that matches no setting is ignored
// without notice.
std::string SettingsText(const std::map<std::string, std::string>& changes) {
  // The shipped file, but with two rounds, so that a whole match stays short.
  std::string text;
  for (const Setting& s : Settings) {
    const auto it = changes.find(std::string(s.key));
    const std::string value = it != changes.end()    ? it->second
                              : s.integer == &Rounds ? std::string("2")
                                                     : s.Text(s.shipped);
    text += std::string(s.key) + "=" + value + "\r\n";
  }
  return text;
}

// Each token ends in a space, so results can be joined directly. Zero times gives an empty string,
// which the key builders below rely on.
std::string Repeat(const std::string& token, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += token + " ";
  return keys;
}

int AngleDegrees(const Json& player) {
  return static_cast<int>(std::lround(player["Angle"].number * 180 / std::numbers::pi));
}

// The turn is relative to the angle in player, so that state must be the one in which the keys
// will be played. From 45 to 58 degrees is 13: three Left and one "4". From 45 to 35 is -10: two
// Right and two "6". Power 530 is End, 21 Up and five "8".
std::string AimKeys(const Json& player, int degrees, int power) {
  std::string keys;
  const int turn = degrees - AngleDegrees(player);
  // Left and Right turn by 4 degrees, keypad 4 and 6 by one.
  if (turn >= 0) {
    keys += Repeat("Left", turn / 4) + Repeat("\"4\"", turn % 4);
  } else {
    keys += Repeat("Right", -turn / 4) + Repeat("\"6\"", -turn % 4);
  }
  // End gives no power; Up adds 25, keypad 8 adds one.
  keys += "End " + Repeat("Up", power / 25) + Repeat("\"8\"", power % 25);
  return keys;
}

// PgDn only goes forward, so an earlier slot is reached by wrapping round. With 3 slots, from 3 to
// 1: -2 % 3 is -2, plus 3 is 1, one press. Adding count keeps the remainder from being negative.
std::string SelectSlotKeys(const Json& player, int slot) {
  const int count = player["SlotCount"].Int();
  const int selected = player["SelectedSlot"].Int();
  if (count < 1) return "";
  return Repeat("PgDn", ((slot - selected) % count + count) % count);
}

// Slots count from 1, as SelectedSlot does, which leaves 0 for a weapon the player does not have.
int SlotOf(const Json& player, int weapon) {
  const Json& inventory = player["Inventory"];
  for (std::size_t i = 0; i < inventory.Size(); ++i) {
    if (inventory[i]["Weapon"].Int() == weapon) return static_cast<int>(i) + 1;
  }
  return 0;
}

int CountOf(const Json& player, int weapon) {
  const int slot = SlotOf(player, weapon);
  return slot == 0 ? 0 : player["Inventory"][static_cast<std::size_t>(slot - 1)]["Count"].Int();
}

// Records can change places between states, so an index found here holds for this state only.
int RecordOf(const Json& state, const std::string& name, int players) {
  for (int i = 0; i < players; ++i) {
    if (state["PlayerTable"][static_cast<std::size_t>(i)]["Name"].text == name) return i;
  }
  return -1;
}

// The result points into state, which must outlive it; an unknown name gives an empty value.
const Json& PlayerNamed(const Json& state, const std::string& name, int players) {
  static const Json none;
  const int i = RecordOf(state, name, players);
  return i < 0 ? none : state["PlayerTable"][static_cast<std::size_t>(i)];
}

// Only the inked pixels of the glyphs are compared, the highest bit being the leftmost; the
// background may have any colour. Text that reaches outside the image fails, and so does text
// without any ink, such as an empty one.
bool TextDrawn(const IndexedImage& image, int x, int y, const std::string& text, int colour) {
  int inked = 0;
  for (std::size_t c = 0; c < text.size(); ++c) {
    const std::uint8_t* rows = Glyph(static_cast<std::uint8_t>(text[c]));
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        if ((rows[row] & (0x80 >> col)) == 0) continue;
        const int px = x + 8 * static_cast<int>(c) + col, py = y + row;
        if (px < 0 || py < 0 || px >= image.width || py >= image.height) return false;
        if (image.At(px, py) != colour) return false;
        ++inked;
      }
    }
  }
  return inked > 0;
}

void MatchRun::Add(const std::string& keys) { keys_ += keys + "\n"; }

// The extra keys are played after the gathered ones in this run only and are not kept for the
// next.
RunResult MatchRun::Run(const std::string& extra) {
  // Files of an earlier run must not pass for this one's.
  for (const auto& entry : std::filesystem::directory_iterator(game_.path())) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".json" || ext == ".png") std::filesystem::remove(entry.path());
  }
  ++runs_;
  return game_.Run(keys_ + extra + "\n", {}, "BRUNOK_SEED=" + std::to_string(seed_));
}

// The run's own result is dropped here. Since Run clears old dumps first, the state cannot come
// from an earlier probe.
Json MatchRun::Probe(const std::string& extra) {
  Run(extra + " state:probe.json");
  return State("probe.json");
}

// Text that does not parse is not reported; it shows as an empty value.
Json MatchRun::State(const std::string& file) const {
  Json value;
  ParseJson(game_.Read(file), value);
  return value;
}

}  // namespace e2e
