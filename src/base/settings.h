#pragma once
// The seventeen settings, listed once. brunok.cfg, a recording's header and the state dump name
// them in this order under these keys; the options screen and the game setup take their ranges.
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "base/game_state.h"

struct Setting {
  std::string_view key;  // as brunok.cfg writes it, compared with case
  Flag* flag;            // the flag it sets, or nullptr when it is an integer
  Int* integer;          // the integer it sets, or nullptr when it is a flag
  Int shipped;           // its value in the brunok.cfg the game comes with
  // What the screens offer: low, low + step, ..., high (a flag: 0 and 1). The file itself is read
  // without a range: a value from outside stays as it was written.
  Int low, high, step;

  constexpr bool IsFlag() const { return flag != nullptr; }
  // The value in force, a flag as 0 or 1, and putting one in force (a flag: anything but 0 is set).
  std::int16_t Value() const { return flag ? static_cast<std::int16_t>(*flag != 0) : *integer; }
  void Set(std::int16_t v) const {
    if (flag) {
      *flag = static_cast<Flag>(v != 0);
    } else {
      *integer = v;
    }
  }
  // A value as brunok.cfg and a recording write it: "true" or "false", or the decimal number.
  std::string Text(std::int16_t v) const {
    if (flag) return v != 0 ? "true" : "false";
    return std::to_string(v);
  }
};

// In the order of brunok.cfg. The integers' values are the codes of game_state.h (Resolution
// offers 2, 3, 4 and 6: 5 is no mode).
// clang-format off
inline constexpr Setting Settings[] = {
    // key            flag             integer        shipped  low  high        step
    {"NoWind",         &NoWind,         nullptr,       0,       0,   1,          1},
    {"FastShot",       &FastShot,       nullptr,       0,       0,   1,          1},
    {"Tracers",        &Tracers,        nullptr,       1,       0,   1,          1},
    {"TraceColAsTank", &TraceColAsTank, nullptr,       0,       0,   1,          1},
    {"SoundOn",        &SoundOn,        nullptr,       1,       0,   1,          1},
    {"Players",        nullptr,         &Players,      2,       2,   MaxPlayers, 1},
    {"Rounds",         nullptr,         &Rounds,       5,       1,   99,         1},
    {"LandComplex",    nullptr,         &LandComplex,  20,      5,   50,         5},
    {"LandSmooth",     nullptr,         &LandSmooth,   8,       4,   16,         4},
    {"Resolution",     nullptr,         &Resolution,   2,       2,   6,          1},
    {"CommentDelay",   nullptr,         &CommentDelay, 1000,    0,   2000,       100},
    {"StartOrder",     nullptr,         &StartOrder,   1,       1,   4,          1},
    {"FStartOrder",    &FStartOrder,    nullptr,       0,       0,   1,          1},
    {"Economy",        nullptr,         &Economy,      2,       1,   4,          1},
    {"WinCondit",      nullptr,         &WinCondit,    1,       1,   6,          1},
    {"PBut",           &PBut,           nullptr,       0,       0,   1,          1},
    {"Fading",         &Fading,         nullptr,       1,       0,   1,          1},
};
// clang-format on
constexpr int SettingCount = static_cast<int>(std::size(Settings));

// The place of a setting in the list, found by the variable it sets.
constexpr int SettingIndex(const Flag& f) {
  for (int i = 0; i < SettingCount; ++i) {
    if (Settings[i].flag == &f) return i;
  }
  return -1;
}
constexpr int SettingIndex(const Int& v) {
  for (int i = 0; i < SettingCount; ++i) {
    if (Settings[i].integer == &v) return i;
  }
  return -1;
}
constexpr const Setting& SettingOf(const Flag& f) { return Settings[SettingIndex(f)]; }
constexpr const Setting& SettingOf(const Int& v) { return Settings[SettingIndex(v)]; }

// The settings in force now, and putting recorded ones in force (a recording, a shared match).
void CaptureSettings(std::int16_t (&settings)[SettingCount]);
void ApplySettings(const std::int16_t (&settings)[SettingCount]);
