#pragma once
// The events of a recording as the game writes them (format 2): one line a shot, each event a
// short token, so that a match of eight computer seats stays small (see the README, "Recorded
// matches", for the tokens). Files of format 1 (one event a line) are read as they always were.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "replay/replay_file.h"

// A shot's line keeps the upper 30 bits of the battlefield's checksum, in five digits of 64.
constexpr int ShotHashDigits = 5;
constexpr std::uint64_t ShotHashMask = ~0ull << (64 - 6 * ShotHashDigits);

// Every key is typed at a pace of its own (a person's held arrow, the computer's digits): a
// token leaves out the distances that are what its key had the time before.
struct ReplayPaces {
  struct Pace {
    std::uint64_t single = 0;            // the distance of its last press alone
    std::uint64_t first = 0, every = 0;  // of its last row: the first press's, and between
  };
  Pace keys[512];             // by code, extended keys from 256
  std::uint64_t closing = 0;  // the last checksum's or end's
  static int Of(Keystroke key) { return key.code + (key.extended ? 256 : 0); }
};

// Makes the lines from the events, given in order as they happen. A key may come as one press
// or as a row (the rows of one key are gathered into one token here); a Check closes its shot's
// line, End the last line, and a seat event takes a line of its own.
class ReplayLines {
 public:
  // The text before the events (the header), which the digests cover too: given before the
  // first line is closed.
  void SetHeader(std::string_view header);
  void Add(const ReplayEvent& e);
  // The lines closed since the last call.
  std::string TakeLines();

 private:
  void AddKey(Keystroke key, std::uint64_t at);
  void EndRun();
  // How a token ends, which says whether the next one must be parted from it by a blank.
  enum class Ending { Free, DigitKey, Number, Seed };
  static std::string Distance(std::uint64_t distance, std::uint64_t& remembered);
  void Put(const std::string& token, Ending ending);
  void CloseLine(char kind, bool digested);

  ReplayDigest digest_;
  std::string tokens_;            // of the line being made
  std::string ready_;             // lines closed and not yet taken
  Ending ending_ = Ending::Free;  // of the last token
  std::uint64_t last_ = 0;        // the stamp of the last event written
  ReplayPaces paces_;
  std::uint32_t seed_ = 0;  // the last seed written, and its stamp
  std::uint64_t seedAt_ = 0;
  int round_ = 0;
  // The row of one key not yet written: its first press, how many, and the distance between.
  Keystroke runKey_;
  std::uint64_t runAt_ = 0, runEvery_ = 0, runCount_ = 0;
};

// Reads the event lines of a format 2 file, in order; `text` is the whole file (the digests
// cover it from its first byte).
class ReplayLineReader {
 public:
  explicit ReplayLineReader(std::string_view text) : text_(text) {}
  // One line into `replay` (its events, and `complete` at the end); false with what is wrong.
  bool Read(std::string_view line, Replay& replay, std::string& what);

 private:
  bool Token(std::string_view t, char kind, Replay& replay, std::string& what);
  bool Key(Keystroke key, std::string_view rest, std::uint64_t distance, Replay& replay,
           std::string& what);
  bool Seed(std::string_view rest, std::uint64_t distance, Replay& replay, std::string& what);
  bool Closing(std::string_view rest, std::uint64_t distance, char kind, Replay& replay,
               std::string& what);
  bool Seat(const std::vector<std::string_view>& words, Replay& replay, std::string& what);

  std::string_view text_;
  ReplayDigest digest_;  // of the text up to fed_
  std::size_t fed_ = 0;
  std::uint64_t at_ = 0;
  ReplayPaces paces_;
  std::uint32_t seed_ = 0;
  std::uint64_t seedAt_ = 0;
  int round_ = 0, shot_ = 0;
  bool closed_ = false;  // the line's checksum or end has been read
};
