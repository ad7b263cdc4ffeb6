#pragma once
// Helpers for driving whole matches through the real program: the state dump read back as JSON,
// settings files, aiming and weapon keys worked out from a player's record, and a run that grows
// its key script step by step and can look ahead with a probe.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "e2e/png_read.h"
#include "e2e/program_runner.h"

namespace e2e {

// A JSON value as the state dump writes them: objects, arrays, numbers, strings, flags, null.
struct Json {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  double number = 0;
  bool flag = false;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> fields;

  // A missing key or index gives a null value, so chains of lookups never throw.
  const Json& operator[](const std::string& key) const;
  const Json& operator[](std::size_t index) const;
  bool IsNull() const { return kind == Null; }
  int Int() const;  // the number rounded to the nearest integer
  std::size_t Size() const { return items.size(); }
};

// Parses a whole JSON text; false (and a null value) when it is malformed or empty.
bool ParseJson(const std::string& text, Json& value);

// The seventeen settings lines (CR LF) of a plain two-player game, with the given keys changed.
std::string SettingsText(const std::map<std::string, std::string>& changes);

// Key script pieces.
std::string Repeat(const std::string& token, int times);
int AngleDegrees(const Json& player);  // Angle in whole degrees, as the status bar shows it
// From the player's current angle and power to the given ones: rough steps, then fine ones.
std::string AimKeys(const Json& player, int degrees, int power);
// PgDn presses from the selected inventory slot to the given slot.
std::string SelectSlotKeys(const Json& player, int slot);
// The inventory slot (1 ...) that holds the weapon, 0 when the player does not carry it.
int SlotOf(const Json& player, int weapon);
// The shots left of the weapon in the player's inventory, 0 when not carried.
int CountOf(const Json& player, int weapon);
// The index (0 ...) of the player record with this name among the first `players`, -1 if none.
int RecordOf(const Json& state, const std::string& name, int players);
const Json& PlayerNamed(const Json& state, const std::string& name, int players);

// Text drawn with the game's 8x8 font: every pixel of every glyph at (x, y) has the colour.
bool TextDrawn(const IndexedImage& image, int x, int y, const std::string& text, int colour);

// One match run whose key script grows as the test goes on. Every probe runs the program anew
// from the start (a headless run with the same seed is repeatable), with the committed keys,
// some keys to try, and a state dump at the end.
class MatchRun {
 public:
  MatchRun(const GameFolder& game, unsigned seed) : game_(game), seed_(seed) {}

  void Add(const std::string& keys);
  const std::string& Keys() const { return keys_; }
  // Runs the committed keys and `extra`, then dumps the state; a null value when the program
  // ended before it reached the dump.
  Json Probe(const std::string& extra = "");
  // Runs the committed keys and `extra` to the program's end.
  RunResult Run(const std::string& extra = "");
  // The state file the last run wrote under this name (null when it wrote none).
  Json State(const std::string& file) const;
  int Runs() const { return runs_; }

 private:
  const GameFolder& game_;
  unsigned seed_;
  std::string keys_;
  int runs_ = 0;
};

}  // namespace e2e
