#include "replay/replay_lines.h"

#include <cstdint>
#include <string>

#include "base/keys.h"
#include "base/seats.h"

namespace {

// The named keys as one capital each; a capital typed as itself is written 'X.
struct Letter {
  char letter;
  std::string_view name;  // in NamedKeys
};
constexpr Letter Letters[] = {
    {'U', "Up"},  {'D', "Down"},  {'L', "Left"},      {'R', "Right"}, {'H', "Home"},
    {'E', "End"}, {'P', "PgUp"},  {'Q', "PgDn"},      {'N', "Enter"}, {'X', "Esc"},
    {'T', "Tab"}, {'S', "Space"}, {'B', "Backspace"},
};

// Characters that mean something in a token; typed as keys they are written 'X.
bool Marks(char c) {
  return (c >= 'A' && c <= 'Z') || c == '=' || c == ':' || c == '!' || c == '*' || c == '/' ||
         c == '#' || c == '\'' || c == '-';
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Where the first token of a word ends (ReplayLines::Put says where a blank must part two).
std::size_t TokenLength(std::string_view w) {
  const std::size_t n = w.size();
  std::size_t q = 0;
  while (q < n && Digit(w[q])) ++q;
  const auto digitsOn = [&] {
    while (q < n && Digit(w[q])) ++q;
  };
  if (q > 0 && (q == n || w[q] == '*')) {
    // a digit key: its last digit
  } else if (q == n || w[q] == ':') {
    return n;
  } else if (w[q] == '=') {
    ++q;
    if (q < n && w[q] == '-') ++q;
    while (q < n && (Digit(w[q]) || (w[q] >= 'a' && w[q] <= 'z'))) ++q;
    return q;
  } else if (w[q] == '\'') {
    q = std::min(n, q + 2);
  } else if (w[q] == '#') {
    ++q;
    if (q < n && w[q] == '#') ++q;
    digitsOn();
  } else {
    ++q;
  }
  if (q < n && w[q] == '*') {
    ++q;
    digitsOn();
    if (q < n && w[q] == '/') {
      ++q;
      digitsOn();
    }
  }
  return q;
}

std::string Unit(Keystroke key) {
  for (const NamedKey& k : NamedKeys) {
    if (k.code != key.code || k.extended != key.extended) continue;
    for (const Letter& l : Letters) {
      if (l.name == k.name) return std::string(1, l.letter);
    }
  }
  const char c = static_cast<char>(key.code);
  if (!key.extended && key.code > 32 && key.code < 127) {
    return Marks(c) ? std::string{'\'', c} : std::string(1, c);
  }
  return (key.extended ? "##" : "#") + std::to_string(key.code);
}

// The key a token starts with, and what follows it; false when it is none.
bool ParseUnit(std::string_view t, Keystroke& key, std::string_view& rest) {
  if (t.empty()) return false;
  const char c = t[0];
  if (c >= 'A' && c <= 'Z') {
    for (const Letter& l : Letters) {
      if (l.letter != c) continue;
      for (const NamedKey& k : NamedKeys) {
        if (k.name == l.name) key = {k.code, k.extended};
      }
      rest = t.substr(1);
      return true;
    }
    return false;
  }
  if (c == '\'') {
    if (t.size() < 2 || t[1] <= 32 || t[1] >= 127) return false;
    key = {static_cast<std::uint8_t>(t[1]), false};
    rest = t.substr(2);
    return true;
  }
  if (c == '#') {
    const bool extended = t.size() > 1 && t[1] == '#';
    std::size_t end = extended ? 2 : 1;
    const std::size_t from = end;
    while (end < t.size() && t[end] >= '0' && t[end] <= '9') ++end;
    unsigned v = 0;
    if (!ReplayNumber(t.substr(from, end - from), v) || v > 255) return false;
    key = {static_cast<std::uint8_t>(v), extended};
    rest = t.substr(end);
    return true;
  }
  if (Marks(c) || c <= 32 || c >= 127) return false;
  key = {static_cast<std::uint8_t>(c), false};
  rest = t.substr(1);
  return true;
}

// Digits of 64 (0-9, a-z, A-Z, - and _) for the checksums and digests; the first 36 for seeds.
constexpr std::string_view Digits64 =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";
constexpr int KeptShift = 64 - 6 * ShotHashDigits;

// A seed's number in base 36 (0-9, then a-z), with "-" before it when it is below 0.
std::string Base36(std::int32_t v) {
  std::int64_t n = v < 0 ? -static_cast<std::int64_t>(v) : v;
  std::string digits;
  do {
    digits.insert(digits.begin(), Digits64[static_cast<std::size_t>(n % 36)]);
    n /= 36;
  } while (n > 0);
  return (v < 0 ? "-" : "") + digits;
}

bool ParseBase36(std::string_view t, std::int64_t& v) {
  const bool negative = !t.empty() && t[0] == '-';
  if (negative) t.remove_prefix(1);
  if (t.empty() || t.size() > 7) return false;
  v = 0;
  for (const char c : t) {
    const std::size_t d = Digits64.find(c);
    if (d == std::string_view::npos || d >= 36) return false;
    v = v * 36 + static_cast<std::int64_t>(d);
  }
  if (negative) v = -v;
  return v >= INT32_MIN && v <= INT32_MAX;
}

// `digits` digits of 64, the highest first.
std::string Digits(std::uint64_t v, int digits) {
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, v >>= 6)
    text[static_cast<std::size_t>(i)] = Digits64[v & 63];
  return text;
}

bool ParseDigits(std::string_view t, int digits, std::uint64_t& v) {
  if (t.size() != static_cast<std::size_t>(digits)) return false;
  v = 0;
  for (const char c : t) {
    const std::size_t d = Digits64.find(c);
    if (d == std::string_view::npos || v >> 58 != 0) return false;
    v = v << 6 | d;
  }
  return true;
}

// A digest in digits of 64.
constexpr int DigestDigits = 11;

}  // namespace

// ---- Writing ------------------------------------------------------------------------------------

void ReplayLines::SetHeader(std::string_view header) { digest_.Add(header); }

void ReplayLines::Add(const ReplayEvent& e) {
  if (e.kind == ReplayEvent::Key) {
    // A row is its presses: the first few one by one, then the rest only add to the count (after
    // its third press the row being gathered is this one, at its distance).
    for (std::uint32_t i = 0; i < e.count; ++i) {
      if (i >= 3 && e.every != 0 && runKey_.code == e.key.code &&
          runKey_.extended == e.key.extended && runEvery_ == e.every) {
        runCount_ += e.count - i;
        break;
      }
      AddKey(e.key, e.at + e.every * i);
    }
    return;
  }
  EndRun();
  const std::uint64_t distance = e.at - last_;
  last_ = e.at;
  switch (e.kind) {
    case ReplayEvent::Seed: {
      std::uint64_t one = 1;
      // The clock runs on about a millisecond a read: the seed is written as how far it ran
      // beyond that since the last seed.
      const auto beyond =
          static_cast<std::int32_t>(e.seed - seed_ - static_cast<std::uint32_t>(e.at - seedAt_));
      Put(Distance(distance, one) + "=" + (beyond != 0 ? Base36(beyond) : ""), Ending::Seed);
      seed_ = e.seed;
      seedAt_ = e.at;
      break;
    }
    case ReplayEvent::Check: {
      const bool opens = e.round != round_;
      round_ = e.round;
      Put(Distance(distance, paces_.closing) + ":" + (opens ? std::to_string(e.round) + ":" : "") +
              Digits(e.hash >> KeptShift, ShotHashDigits),
          Ending::Free);
      CloseLine('c', opens);
      break;
    }
    case ReplayEvent::End:
      Put(Distance(distance, paces_.closing) + ":" + std::to_string(e.rounds) + ":" +
              std::to_string(e.shots),
          Ending::Free);
      CloseLine('e', true);
      break;
    case ReplayEvent::Seat: {
      if (!tokens_.empty()) CloseLine('k', false);
      const std::string line = "p " + std::to_string(distance) + " " + std::to_string(e.seat) +
                               " " + SeatKindToken(e.level) + "\n";
      digest_.Add(line);
      ready_ += line;
      break;
    }
    case ReplayEvent::Key: break;
  }
}

// One press: it goes on the row being gathered when it is the same key at the row's distance.
// A row of two whose third press comes at another distance gives up its first press, so that a
// held key's first repeat, later than the rest, does not split the row.
void ReplayLines::AddKey(Keystroke key, std::uint64_t at) {
  const bool same = runCount_ > 0 && key.code == runKey_.code && key.extended == runKey_.extended;
  const std::uint64_t lastPress = runAt_ + runEvery_ * (runCount_ == 0 ? 0 : runCount_ - 1);
  // At one read a row holds no more than the key buffer does.
  const bool full = at == lastPress && runCount_ >= MostKeysAtOneRead;
  if (same && !full && (runCount_ == 1 || at - lastPress == runEvery_)) {
    runEvery_ = at - lastPress;
    ++runCount_;
    return;
  }
  if (same && runCount_ == 2) {
    runCount_ = 1;
    EndRun();
    runKey_ = key;
    runAt_ = lastPress;
    runEvery_ = at - lastPress;
    runCount_ = 2;
    return;
  }
  EndRun();
  runKey_ = key;
  runAt_ = at;
  runEvery_ = 0;
  runCount_ = 1;
}

void ReplayLines::EndRun() {
  if (runCount_ == 0) return;
  ReplayPaces::Pace& pace = paces_.keys[ReplayPaces::Of(runKey_)];
  const std::string unit = Unit(runKey_);
  std::string token = Distance(runAt_ - last_, runCount_ > 1 ? pace.first : pace.single) + unit;
  Ending ending = unit[0] == '#'   ? Ending::Number
                  : Digit(unit[0]) ? Ending::DigitKey
                                   : Ending::Free;
  if (runCount_ > 1) {
    token += '*' + std::to_string(runCount_);
    if (runEvery_ != pace.every) token += '/' + std::to_string(runEvery_);
    pace.every = runEvery_;
    ending = Ending::Number;
  }
  Put(token, ending);
  last_ = runAt_ + runEvery_ * (runCount_ - 1);
  runCount_ = 0;
}

// A token's distance from the event before, left out when it is the one remembered.
std::string ReplayLines::Distance(std::uint64_t distance, std::uint64_t& remembered) {
  const bool same = distance == remembered;
  remembered = distance;
  return same ? std::string() : std::to_string(distance);
}

// Tokens go together, with a blank only where the reader could take the next one's first
// character for more of this one: after a digit key, before a digit after a number, and before
// a digit, a small letter or "-" after a seed.
void ReplayLines::Put(const std::string& token, Ending ending) {
  const char next = token[0];
  bool blank = false;
  switch (ending_) {
    case Ending::Free: break;
    case Ending::DigitKey: blank = true; break;
    case Ending::Number: blank = Digit(next); break;
    case Ending::Seed: blank = Digit(next) || (next >= 'a' && next <= 'z') || next == '-'; break;
  }
  if (!tokens_.empty() && blank) tokens_ += ' ';
  tokens_ += token;
  ending_ = ending;
}

// A line whose checksum opens a round, and the last, end with the digest of the file up to them.
void ReplayLines::CloseLine(char kind, bool digested) {
  std::string line = std::string(1, kind) + " " + tokens_;
  if (digested) line += " !" + Digits(digest_.Of(line), DigestDigits);
  line += '\n';
  digest_.Add(line);
  ready_ += line;
  tokens_.clear();
  ending_ = Ending::Free;
}

std::string ReplayLines::TakeLines() {
  std::string lines;
  lines.swap(ready_);
  return lines;
}

// ---- Reading ------------------------------------------------------------------------------------

bool ReplayLineReader::Read(std::string_view line, Replay& r, std::string& what) {
  const std::vector<std::string_view> words = Words(line);
  const char kind = line[0];
  if (words[0].size() != 1 || (kind != 'k' && kind != 'c' && kind != 'e' && kind != 'p') ||
      words.size() < 2) {
    what = "bad event line";
    return false;
  }
  if (kind == 'p') return Seat(words, r, what);
  closed_ = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::string_view t = words[i];
    if (t[0] == '!') {
      // The digest of the text from the first byte up to the blank before it.
      const std::size_t blank = static_cast<std::size_t>(t.data() - text_.data()) - 1;
      digest_.Add(text_.substr(fed_, blank - fed_));
      fed_ = blank;
      std::uint64_t digest = 0;
      if (!closed_ || i + 1 != words.size() || !ParseDigits(t.substr(1), DigestDigits, digest)) {
        what = "bad digest " + std::string(t);
        return false;
      }
      if (digest_.Of({}) != digest) {
        what = "the file was changed before this line (its digest differs)";
        return false;
      }
      ReplayEvent& e = r.events.back();
      e.digested = true;
      e.digest = digest;
      continue;
    }
    while (!t.empty()) {
      // A token may be one byte; the events are kept to half the file's bytes, which no match
      // comes near, so that memory stays within a few times the file's size.
      if (r.events.size() >= text_.size() / 2) {
        what = "more events than a file of this size holds";
        return false;
      }
      if (closed_) {
        what = "an event after the line's last " + std::string(t);
        return false;
      }
      const std::size_t length = TokenLength(t);
      if (!Token(t.substr(0, length), kind, r, what)) return false;
      t.remove_prefix(length);
    }
  }
  if ((kind == 'k') == closed_) {
    what = kind == 'k' ? "a checksum on a line of keys" : "the line has no checksum or end";
    return false;
  }
  return true;
}

// [DISTANCE]UNIT...: a key, a seed (=), or the line's checksum or end (:).
bool ReplayLineReader::Token(std::string_view t, char kind, Replay& r, std::string& what) {
  std::size_t digits = 0;
  while (digits < t.size() && t[digits] >= '0' && t[digits] <= '9') ++digits;
  // A digit key: the last digit before the end or a row's count.
  if (digits > 0 && (digits == t.size() || t[digits] == '*')) --digits;
  const std::string_view rest = t.substr(digits);
  std::string_view unit = rest;
  Keystroke key;
  std::uint64_t* remembered = &paces_.closing;
  std::uint64_t one = 1;
  if (rest[0] == '=') {
    remembered = &one;
  } else if (rest[0] != ':') {
    if (!ParseUnit(rest, key, unit)) {
      what = "bad key " + std::string(t);
      return false;
    }
    ReplayPaces::Pace& pace = paces_.keys[ReplayPaces::Of(key)];
    remembered = unit.empty() ? &pace.single : &pace.first;
  }
  std::uint64_t distance = *remembered;
  if (digits > 0 && !ReplayNumber(t.substr(0, digits), distance)) distance = MostReplayStamp + 1;
  if (distance > MostReplayStamp - at_) {
    what = "bad distance " + std::string(t);
    return false;
  }
  *remembered = distance;
  if (rest[0] == ':') return Closing(rest.substr(1), distance, kind, r, what);
  if (rest[0] == '=') return Seed(rest.substr(1), distance, r, what);
  return Key(key, unit, distance, r, what);
}

// UNIT[*COUNT[/EVERY]]: the key COUNT times, EVERY reads apart (without it, as the key's last
// row).
bool ReplayLineReader::Key(Keystroke key, std::string_view rest, std::uint64_t distance, Replay& r,
                           std::string& what) {
  ReplayEvent e;
  e.kind = ReplayEvent::Key;
  e.key = key;
  what = "bad key row " + std::string(rest);
  std::uint64_t& every = paces_.keys[ReplayPaces::Of(key)].every;
  std::uint64_t count = 1;
  if (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    if (rest[0] != '*' || !ReplayNumber(rest.substr(1, slash - 1), count) || count < 2 ||
        count > MostKeysInARow ||
        (slash != std::string_view::npos && !ReplayNumber(rest.substr(slash + 1), every))) {
      return false;
    }
  }
  at_ += distance;
  // At one read there are never more keys than the key buffer holds.
  if ((every == 0 && count > MostKeysAtOneRead) ||
      (count > 1 && every > (MostReplayStamp - at_) / (count - 1))) {
    return false;
  }
  e.at = at_;
  e.count = static_cast<std::uint32_t>(count);
  e.every = count > 1 ? every : 0;
  at_ = ReplayEventLast(e);
  r.events.push_back(e);
  return true;
}

// =[BEYOND]: the clock value Randomize took, BEYOND milliseconds past the last seed's value and
// the reads since.
bool ReplayLineReader::Seed(std::string_view t, std::uint64_t distance, Replay& r,
                            std::string& what) {
  std::int64_t beyond = 0;
  if (!t.empty() && !ParseBase36(t, beyond)) {
    what = "bad seed " + std::string(t);
    return false;
  }
  at_ += distance;
  ReplayEvent e;
  e.kind = ReplayEvent::Seed;
  e.at = at_;
  e.seed = seed_ + static_cast<std::uint32_t>(at_ - seedAt_) + static_cast<std::uint32_t>(beyond);
  seed_ = e.seed;
  seedAt_ = at_;
  r.events.push_back(e);
  return true;
}

// A shot's ":[ROUND:]HASH" (ROUND where it opens a round) or the end's ":ROUNDS:SHOTS".
bool ReplayLineReader::Closing(std::string_view t, std::uint64_t distance, char kind, Replay& r,
                               std::string& what) {
  if (kind == 'k') {
    what = "a checksum on a line of keys";
    return false;
  }
  const std::size_t colon = t.find(':');
  const std::string_view first = t.substr(0, colon);
  const std::string_view second = colon == std::string_view::npos ? "" : t.substr(colon + 1);
  ReplayEvent e;
  e.at = at_ + distance;
  if (kind == 'c') {
    e.kind = ReplayEvent::Check;
    std::uint64_t hash = 0;
    int round = round_;
    if (!ParseDigits(colon == std::string_view::npos ? first : second, ShotHashDigits, hash) ||
        (colon != std::string_view::npos &&
         (!ReplayNumber(first, round) || round < 1 || round > 32767 || round == round_)) ||
        round < 1 || (round == round_ && shot_ >= MostReplayShots)) {
      what = "bad checksum " + std::string(t);
      return false;
    }
    shot_ = round == round_ ? shot_ + 1 : 1;
    round_ = round;
    e.round = round;
    e.shot = shot_;
    e.hash = hash << KeptShift;
    e.hashMask = ShotHashMask;
  } else {
    e.kind = ReplayEvent::End;
    if (!ReplayNumber(first, e.rounds) || !ReplayNumber(second, e.shots) || e.rounds < 0 ||
        e.rounds > 32767 || e.shots < 0 || e.shots > MostReplayShots) {
      what = "bad end " + std::string(t);
      return false;
    }
    r.complete = true;
  }
  at_ = e.at;
  closed_ = true;
  r.events.push_back(e);
  return true;
}

// "p DISTANCE SEAT computer:L", as in format 1.
bool ReplayLineReader::Seat(const std::vector<std::string_view>& w, Replay& r, std::string& what) {
  ReplayEvent e;
  e.kind = ReplayEvent::Seat;
  std::uint64_t distance = 0;
  if (w.size() != 4 || !ReplayNumber(w[1], distance) || distance > MostReplayStamp - at_ ||
      !ReplayNumber(w[2], e.seat) || e.seat < 1 || e.seat > MaxPlayers ||
      !ParseSeatKind(w[3], e.level) || e.level < 1) {
    what = "bad seat line";
    return false;
  }
  at_ += distance;
  e.at = at_;
  r.events.push_back(e);
  return true;
}
