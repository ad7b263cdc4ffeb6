#pragma once
// A recorded match as it is kept on disk: a text file of our own (see the README, "Recorded
// matches"). The header holds what was in force when the match started; the events hold
// everything that came in from outside, each stamped with the count of the game's keyboard reads
// completed before it, and a checksum of the battlefield after every shot.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/seats.h"
#include "base/settings.h"
#include "screen/keyboard.h"

// The format the game writes; files of format 1 are read too.
constexpr int ReplayFormatVersion = 2;
constexpr int OldestReplayFormat = 1;

// Seat kinds as the header writes them: "human", or "computer:L" for the computer at level L
// (1 ... TopLevel), whose keys are recorded like a person's.
struct ReplaySeat {
  int level = 0;       // who played the seat: 0 a person, 1 ... 4 the computer at that level
  int setupLevel = 0;  // the seat's kind when the game setup opened (Tab cycles on from it)
  std::string name;    // as typed, code page 437
};
std::string SeatKindToken(int level);
bool ParseSeatKind(std::string_view token, int& level);

struct ReplayEvent {
  // Seat: from this read on the computer at `level` types for player number `seat` (its machine
  // left a match shared across machines), "p D SEAT KIND". (The fields are in an order that
  // leaves no gaps: a file's events may be half as many as its bytes.)
  enum Kind { Seed, Key, Check, End, Seat } kind = Key;
  std::uint32_t seed = 0;  // Seed: the clock value Randomize took
  std::uint64_t at = 0;    // keyboard reads completed when it happened (a row: its first key)
  Keystroke key;           // Key: the keystroke that entered the buffer
  // Check and End: the digest the line ends with (files from before it have none).
  bool digested = false;
  // Key: a row of `count` presses, each `every` reads after the one before ("k D KEY *N"), kept
  // as one event so that a short line never costs more memory than a few of its own bytes.
  std::uint32_t count = 1;
  std::uint64_t every = 0;
  int round = 0, shot = 0;         // Check: the shot's round and its number in the round
  std::uint64_t hash = 0;          // Check
  std::uint64_t hashMask = ~0ull;  // Check: the bits of the checksum the file keeps
  int rounds = 0, shots = 0;       // End: rounds played, shots in all
  int seat = 0, level = 0;         // Seat: player number 1 ... 8, the computer's level 1 ... 4
  std::uint64_t digest = 0;
};
// The stamp of an event's last key (its own for any other event): the next event counts from it.
std::uint64_t ReplayEventLast(const ReplayEvent& event);

// A row of one key at a single read holds at most what the key buffer holds.
constexpr std::uint32_t MostKeysAtOneRead = 15;
// Limits that keep every count far from overflowing.
constexpr std::uint64_t MostReplayStamp = 1ull << 52;
constexpr int MostReplayShots = 1 << 30;
constexpr std::uint64_t MostKeysInARow = 1u << 20;

struct Replay {
  int version = ReplayFormatVersion;  // of the file's format
  std::string game;                   // the game's Version, "1.0"
  std::string started;                // local time of the match start, "YYYY-MM-DD HH:MM:SS"
  int width = 0, height = 0;
  std::int16_t settings[SettingCount] = {};  // in the order of Settings
  std::vector<ReplaySeat> seats;
  std::vector<ReplayEvent> events;
  bool complete = false;  // ends with the End event
  bool torn = false;      // the last line was cut off inside itself and is not taken
};

// The header lines, up to and including "events".
std::string ReplayHeaderText(const Replay& replay);
// One event line of format 1 (old recordings, and the tests that make one); `previous` is the
// stamp of the event before it (0 for the first). A Check or End line whose event is `digested`
// ends with its digest.
std::string ReplayEventLine(const ReplayEvent& event, std::uint64_t previous);

// Every Check and End line ends with a digest: FNV-1a 64 of the file's text from its first byte
// up to the blank before the digest. So a changed byte anywhere before it is found, in what no
// checksum of the battlefield sees too (the start time, a key's stamp, a seed, a name).
class ReplayDigest {
 public:
  void Add(std::string_view text);  // the file's text, in order
  // The digest of a line about to be written (without its digest and line end), after the text
  // added so far.
  std::uint64_t Of(std::string_view line) const;

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

// A recording as format 1 writes it, one event a line and without digests, for a person to read
// (brunok --replay FILE --lines).
std::string ReplayAsLines(Replay replay);

// The game's Version as the header's "game" line writes it ("1.0"), and whether a recording's
// is this program's; otherwise `error` says which version made it and that it cannot be played.
std::string GameVersionText();
bool ReplayGameFits(const Replay& replay, std::string& error);
std::string KeyToken(Keystroke key);
// The same key `count` times, each `delta` reads after the one before: "k D KEY *N" (a held key
// that the system repeats, or a row of presses, takes one line).
std::string ReplayKeyRunLine(Keystroke key, std::uint64_t delta, std::uint64_t count);

// Reads a whole file's text. On failure returns false with what is wrong ("line 12: bad key
// token Uq"), never more than one line. A last line without its line end was cut off while it
// was written: it is left out and `torn` says so. Every count is checked before anything is
// kept, and the events take a few times the file's own size at most.
bool ParseReplay(std::string_view text, Replay& replay, std::string& error);

// ---- For the readers and writers of event lines ----
// A decimal number that fits T, and nothing else.
template <class T>
bool ReplayNumber(std::string_view s, T& v) {
  if (s.empty() || s.size() > 20) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
// The words of a line, between blanks.
std::vector<std::string_view> Words(std::string_view line);
// `digits` hexadecimal digits, with leading zeros.
std::string HexDigits(std::uint64_t v, int digits);
bool ParseHexDigits(std::string_view s, int digits, std::uint64_t& v);
