/*
 * Writes the game's globals and tables into a single JSON object and returns it as one line of
 * text. GameStateJson sets the order and hands one Json writer to the helpers, each of which
 * appends one record at the writer's current place. The writer keeps no record of nesting, so
 * every Open needs its matching Close, and every Key must be followed by exactly one value. The
 * screen size comes from the graphics unit, so graphics should be open when the dump is made.
 */
#include "shell/state_json.h"

#include <cstdio>
#include <string_view>

#include "base/game_state.h"
#include "base/seats.h"
#include "base/settings.h"
#include "computer/computer_seats.h"
#include "screen/cp437.h"
#include "screen/graphics.h"

namespace {

// A small writer that puts the commas where they belong.
class Json {
 public:
  std::string out;

  // The bracket is itself a value, so it may need a comma before it; the first element inside must
  // not have one.
  void Open(char c) {
    Separate();
    out += c;
    first_ = true;
  }
  // Clearing first_ matters after an empty container too: what was closed counts as a value, so
  // its next sibling gets a comma.
  void Close(char c) {
    out += c;
    first_ = false;
  }
  // Setting first_ again keeps a comma from landing between the colon and the value. Writing X as
  // 5 and then Y as 7 in a new object gives {"X":5,"Y":7}.
  void Key(std::string_view k) {
    Separate();
    String(k);
    out += ':';
    first_ = true;
  }
  void Number(long long v) {
    Separate();
    out += std::to_string(v);
  }
  void Real(double v) {
    Separate();
    char buf[40];
    // Seventeen significant digits are enough to read the same 64-bit double back. The value must
    // be finite, as JSON has no form for infinity or NaN.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    out += buf;
  }
  void Bool(bool v) {
    Separate();
    out += v ? "true" : "false";
  }
  // Game text is converted to UTF-8 before it is escaped. Keys skip the conversion, so they should
  // be plain ASCII.
  void Text(std::string_view s) {
    Separate();
    String(TextToUtf8(s));
  }

  // Everything goes through long long, so small integer types and enums print as numbers. A
  // fraction would be cut off, which is why Angle is written with Real.
  template <class T>
  void Field(std::string_view k, T v) {
    Key(k);
    Number(static_cast<long long>(v));
  }
  void FlagField(std::string_view k, Flag v) {
    Key(k);
    Bool(v != 0);
  }
  void TextField(std::string_view k, std::string_view v) {
    Key(k);
    Text(v);
  }

 private:
  bool first_ = true;
  void Separate() {
    if (!first_) out += ',';
    first_ = false;
  }
  void String(std::string_view s) {
    out += '"';
    for (unsigned char c : s) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
      } else {
        out += static_cast<char>(c);
      }
    }
    out += '"';
  }
};

// Writes a key and its object, so it may only be called while an object is open.
void Stats(Json& j, std::string_view name, const StatsRecord& s) {
  j.Key(name);
  j.Open('{');
  j.Field("Shots", s.Shots);
  j.Field("Headshots", s.Headshots);
  j.Field("Misses", s.Misses);
  j.Field("DamageGiven", s.DamageGiven);
  j.Field("Frags", s.Frags);
  j.Field("Place", s.Place);
  j.Field("RankPoints", s.RankPoints);
  j.Field("Money", s.Money);
  j.Close('}');
}

void Player(Json& j, const PlayerRecord& p, int record) {
  j.Open('{');
  j.TextField("Name", p.Name.view());
  j.Field("Power", p.Power);
  j.Field("MaxPower", p.MaxPower);
  j.Field("Armour", p.Armour);
  j.Field("Parachutes", p.Parachutes);
  j.FlagField("MagShield", p.MagShield);
  j.Key("Angle");
  j.Real(static_cast<double>(p.Angle));  // printed as a 64-bit double, whatever the real
  j.Field("X", p.X);
  j.Field("Y", p.Y);
  j.Field("Color", p.Color);
  j.Field("ShadeColor", p.ShadeColor);
  j.Key("Inventory");
  j.Open('[');
  // Limits the loop to slots that exist, while the SlotCount field below prints the raw value. A
  // count of -1 gives an empty Inventory beside "SlotCount":-1.
  int slots = p.SlotCount < 0 ? 0 : (p.SlotCount > MaxWeapons ? MaxWeapons : p.SlotCount);
  for (int s = 1; s <= slots; ++s) {
    j.Open('{');
    j.Field("Count", p.Inventory[s].Count);
    j.Field("Weapon", p.Inventory[s].Weapon);
    j.Close('}');
  }
  j.Close(']');
  j.Field("ArmourItem", p.ArmourItem);
  j.Field("SelectedSlot", p.SelectedSlot);
  j.Field("SlotCount", p.SlotCount);
  Stats(j, "RoundStats", p.RoundStats);
  Stats(j, "MatchStats", p.MatchStats);
  // Who plays the record: a person or the computer, and the computer's level (0 for a person).
  const SeatKind seat = SeatOfRecord(record);
  j.TextField("Seat", seat == SeatKind::Human ? "human" : "computer");
  j.Field("Level", static_cast<int>(seat));
  j.Close('}');
}

void Weapon(Json& j, const WeaponRecord& w) {
  j.Open('{');
  j.Field("cost", w.cost);
  j.TextField("name", w.name.view());
  j.TextField("lname", w.lname.view());
  j.TextField("info1", w.info1.view());
  j.Field("height", w.height);
  j.Field("diameter", w.diameter);
  j.Field("weight", w.weight);
  j.TextField("img", w.img.view());
  j.Field("dam", w.dam);
  j.Field("qua", w.qua);
  j.Field("shots", w.shots);
  j.Field("leaps", w.leaps);
  j.Field("class", w.class_);
  j.FlagField("exponimp", w.exponimp);
  j.Close('}');
}

void Item(Json& j, const ItemRecord& i) {
  j.Open('{');
  j.Field("cost", i.cost);
  j.TextField("name", i.name.view());
  j.TextField("lname", i.lname.view());
  j.TextField("info1", i.info1.view());
  j.Field("arm", i.arm);
  j.TextField("img", i.img.view());
  j.Field("class", i.class_);
  j.Close('}');
}

}  // namespace

std::string GameStateJson() {
  Json j;
  j.Open('{');
  j.Key("screen");
  j.Open('{');
  // GetMaxX is the last column, counted from 0: 639 means a width of 640.
  j.Field("width", GetMaxX() + 1);
  j.Field("height", GetMaxY() + 1);
  j.Close('}');

  for (const Setting& s : Settings) {
    // Each setting is either a flag or an integer, and only the pointer of its own kind is
    // followed. The keys share the top level with the fields below, so a new setting must not
    // reuse one of those names.
    if (s.IsFlag()) {
      j.FlagField(s.key, *s.flag);
    } else {
      j.Field(s.key, *s.integer);
    }
  }

  j.Field("CurrentPlayer", CurrentPlayer);
  j.Field("CurrentWeapon", CurrentWeapon);
  j.Field("Wind", Wind);
  j.Field("CurrentRound", CurrentRound);
  j.Field("TanksAlive", TanksAlive);
  j.FlagField("MatchOver", MatchOver);
  j.Field("LastKey", LastKey);
  j.Field("MenuChoice", MenuChoice);
  // The computer seats' turns in this run: how many, and the longest in game time.
  j.Field("ComputerTurns", ComputerTurnsDecided());
  j.Field("LongestComputerTurnMs", LongestComputerTurnMs());
  // Of the last match: every computer turn, [round, seat, level, target, weapon (0 a pass),
  // its how-manieth shot at that target this round, its strength and armour, the target's strength,
  // its armour, lost by the target, by itself, most by another, target killed, itself killed], and
  // by seat the weapons bought (a bit per weapon number).
  j.Key("ComputerShots");
  j.Open('[');
  for (const ComputerShotLine& l : ComputerShotLog()) {
    if (!l.seen) continue;
    j.Open('[');
    // Readers know these fourteen values by position alone, so their order is part of the format.
    // The flags are turned into int because the elements of such a list must all have one type.
    for (long long v : {l.round, l.seat, l.level, l.target, l.weapon, l.nth, l.ownBefore,
                        l.targetPower, l.targetArmour, l.targetLoss, l.ownLoss, l.otherLoss,
                        int{l.targetKilled}, int{l.ownKilled}}) {
      j.Number(v);
    }
    j.Close(']');
  }
  j.Close(']');
  j.Key("WeaponsBought");
  j.Open('[');
  // Seats count from 1 but JSON arrays from 0, so seat n stands at index n - 1. The same shift
  // holds for the tables below.
  for (int n = 1; n <= MaxPlayers; ++n) j.Number(static_cast<long long>(WeaponsBoughtBy(n)));
  j.Close(']');

  j.Key("LandHeight");
  j.Open('[');
  // Stops at the screen's edge or the table's end, whichever comes first.
  for (int x = 0; x <= GetMaxX() && x < MaxColumns; ++x) j.Number(LandHeight[x]);
  j.Close(']');

  j.Key("PlayerTable");
  j.Open('[');
  // Writes all MaxPlayers records, not just those of the current match, so the array's length
  // stays the same.
  for (int p = 1; p <= MaxPlayers; ++p) Player(j, PlayerTable[p], p);
  j.Close(']');
  j.Key("WeaponTable");
  j.Open('[');
  for (int w = 1; w <= MaxWeapons; ++w) Weapon(j, WeaponTable[w]);
  j.Close(']');
  j.Key("TypeTable");
  j.Open('[');
  for (int t = 1; t <= MaxTypes; ++t) {
    j.Open('{');
    j.TextField("Title", TypeTable[t].Title.view());
    j.TextField("Description", TypeTable[t].Description.view());
    j.Close('}');
  }
  j.Close(']');
  j.Key("ItemTable");
  j.Open('[');
  for (int i = 1; i <= MaxItems; ++i) Item(j, ItemTable[i]);
  j.Close(']');
  j.Close('}');
  return j.out + "\n";
}
