/*
 * Turns a recorded match into text and back. ReplayHeaderText and the line functions write it;
 * ParseReplay runs a ReplayParser, which takes the header's lines in their fixed order and then
 * the events. Stamps are stored as distances from the event before, so reader and writer both
 * carry a running stamp. Events of format 1 are read here, while those of later formats go to
 * ReplayLineReader. The parser works on views into the caller's text, and the seat names and the
 * digests depend on where those views lie in it.
 */
#include "replay/replay_file.h"

#include <charconv>
#include <cstdio>

#include "base/game_state.h"
#include "base/keys.h"
#include "replay/replay_lines.h"

namespace {

// A replay names its keys as the key script does (NamedKeys), so it reads like one.

constexpr const char* Changed = "the file was changed before this line (its digest differs)";

// Bytes outside 32 ... 126, the quote and '#' itself are written as #N; so A"B becomes "A#34;B".
// No quote is left inside the name, which lets SeatLine take the line's first quote as its start.
std::string Quote(const std::string& name) {
  std::string out = "\"";
  for (unsigned char c : name) {
    if (c >= 32 && c < 127 && c != '"' && c != '#') {
      out += static_cast<char>(c);
    } else {
      out += '#' + std::to_string(c) + ';';
    }
  }
  return out + '"';
}

// The reverse of Quote. The outer quotes must be there, and a bare quote between them is refused.
// `name` may be partly filled when this returns false.
bool Unquote(std::string_view s, std::string& name) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
  s = s.substr(1, s.size() - 2);
  name.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') return false;
    if (c != '#') {
      name += c;
      continue;
    }
    const std::size_t end = s.find(';', i);
    if (end == std::string_view::npos) return false;
    unsigned v = 0;
    const auto r = std::from_chars(s.data() + i + 1, s.data() + end, v);
    // The digits must fill everything from '#' to ';': "#;" has none, "#3x;" stops too early, and
    // "#256;" is more than a byte holds.
    if (r.ec != std::errc() || r.ptr != s.data() + end || end == i + 1 || v > 255) return false;
    name += static_cast<char>(v);
    i = end;
  }
  // The limit counts decoded bytes, so a "#34;" is one and not four.
  return name.size() <= 255;
}

template <class T>
bool Number(std::string_view s, T& v) {
  return ReplayNumber(s, v);
}

}  // namespace

// Splits at blanks only, and a run of blanks gives no empty words. The words are views into
// `line`, not copies; SeatLine and DigestFits work out a word's position from its address, so they
// must stay views.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t end = line.find(' ', i);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(i, end - i));
    i = end;
  }
  return words;
}

namespace {

// Tries the names first, then a single visible character, then a code: "a" is the key a, "#200" is
// code 200 and "ext#72" is the extended code 72.
bool ParseKey(std::string_view t, Keystroke& key) {
  for (const NamedKey& k : NamedKeys) {
    if (t == k.name) {
      key = {k.code, k.extended};
      return true;
    }
  }
  // A lone "#" is caught here as the key itself, which is why the code form below needs at least
  // two characters.
  if (t.size() == 1 && t[0] > 32 && t[0] < 127) {
    key = {static_cast<std::uint8_t>(t[0]), false};
    return true;
  }
  bool extended = false;
  if (t.substr(0, 3) == "ext") {
    extended = true;
    t.remove_prefix(3);
  }
  unsigned v = 0;
  if (t.size() < 2 || t[0] != '#' || !Number(t.substr(1), v) || v > 255) return false;
  key = {static_cast<std::uint8_t>(v), extended};
  return true;
}

// Hands out the text line by line and counts the lines for the error messages. A last line without
// its newline is neither returned nor counted; it only sets Torn, since a recording may have been
// cut off while that line was being written.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  // The next line without its end; false at the end of the text.
  bool Next(std::string_view& line) {
    if (at_ >= text_.size()) return false;
    const std::size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos) {  // cut off inside the line: not taken
      torn_ = true;
      at_ = text_.size();
      return false;
    }
    line = text_.substr(at_, end - at_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at_ = end + 1;
    ++number_;
    return true;
  }
  int Number() const { return number_; }
  bool Torn() const { return torn_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  int number_ = 0;
  bool torn_ = false;
};

}  // namespace

// Lower case, padded with zeros on the left. The buffer has room for 16 digits and the closing
// zero, so `digits` may be at most 16.
std::string HexDigits(std::uint64_t v, int digits) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%0*llx", digits, static_cast<unsigned long long>(v));
  return hex;
}

// Takes exactly `digits` digits, so a value without its leading zeros is refused, as is any other
// character among them.
bool ParseHexDigits(std::string_view s, int digits, std::uint64_t& v) {
  if (s.size() != static_cast<std::size_t>(digits)) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Follows the same order as ParseKey, so that each token reads back as the same key. Code 32 has
// no one-character form, because Words would swallow a blank.
std::string KeyToken(Keystroke key) {
  for (const NamedKey& k : NamedKeys) {
    if (k.code == key.code && k.extended == key.extended) return std::string(k.name);
  }
  if (!key.extended && key.code > 32 && key.code < 127)
    return std::string(1, static_cast<char>(key.code));
  return (key.extended ? "ext#" : "#") + std::to_string(key.code);
}

// A count of 1 is left out: five presses, three reads apart, give "k 3 a *5", a single one "k 3
// a".
std::string ReplayKeyRunLine(Keystroke key, std::uint64_t delta, std::uint64_t count) {
  std::string line = "k " + std::to_string(delta) + " " + KeyToken(key);
  if (count > 1) line += " *" + std::to_string(count);
  return line + "\n";
}

std::string SeatKindToken(int level) {
  return level == 0 ? std::string("human") : "computer:" + std::to_string(level);
}

// Level 0 is the human. A computer's level is a single digit from 1 to TopLevel, so "computer:0"
// and "computer:12" are both refused.
bool ParseSeatKind(std::string_view t, int& level) {
  if (t == "human") {
    level = 0;
    return true;
  }
  constexpr std::string_view Computer = "computer:";
  if (t.substr(0, Computer.size()) != Computer || t.size() != Computer.size() + 1) return false;
  const char c = t.back();
  if (c < '1' || c > '0' + TopLevel) return false;
  level = c - '0';
  return true;
}

// ReplayParser expects these lines in just this order, with each setting in its place in Settings,
// so a change here needs the same change there.
std::string ReplayHeaderText(const Replay& r) {
  std::string s = "BRUNOK-REPLAY " + std::to_string(r.version) + "\n";
  s += "game " + r.game + "\n";
  s += "started " + r.started + "\n";
  s += "screen " + std::to_string(r.width) + " " + std::to_string(r.height) + "\n";
  for (int i = 0; i < SettingCount; ++i) {
    s += "cfg ";
    s += Settings[i].key;
    s += ' ';
    s += Settings[i].Text(r.settings[i]);
    s += '\n';
  }
  s += "players " + std::to_string(r.seats.size()) + "\n";
  for (std::size_t i = 0; i < r.seats.size(); ++i) {
    const ReplaySeat& seat = r.seats[i];
    s += "seat " + std::to_string(i + 1) + " " + SeatKindToken(seat.level) + " ";
    // The kind from the setup is written only where it differs; SeatLine takes a missing one as
    // equal to the seat's kind.
    if (seat.setupLevel != seat.level) s += "from:" + SeatKindToken(seat.setupLevel) + " ";
    s += Quote(seat.name) + "\n";
  }
  return s + "events\n";
}

// The stamp of a run's last press: first at 100, every 3, count 5 gives 112. The count must be at
// least 1, since it is unsigned and 0 would wrap round.
std::uint64_t ReplayEventLast(const ReplayEvent& e) {
  return e.kind == ReplayEvent::Key ? e.at + e.every * (e.count - 1) : e.at;
}

// `previous` is the last stamp of the event before and must not lie after e.at, or the unsigned
// distance wraps round.
std::string ReplayEventLine(const ReplayEvent& e, std::uint64_t previous) {
  const std::string delta = std::to_string(e.at - previous);
  const std::string digest = e.digested ? " " + HexDigits(e.digest, 16) : "";
  switch (e.kind) {
    case ReplayEvent::Key:
      // A run's line has one number for both the distance to its first press and the distance
      // between presses. It is right only if the two are equal, which ReplayAsLines sees to by
      // splitting other runs.
      if (e.count > 1) return ReplayKeyRunLine(e.key, e.every, e.count);
      return "k " + delta + " " + KeyToken(e.key) + "\n";
    case ReplayEvent::Seed: return "s " + delta + " " + std::to_string(e.seed) + "\n";
    case ReplayEvent::Check:
      return "c " + delta + " " + std::to_string(e.round) + " " + std::to_string(e.shot) + " " +
             HexDigits(e.hash, 16) + digest + "\n";
    case ReplayEvent::End:
      return "e " + delta + " " + std::to_string(e.rounds) + " " + std::to_string(e.shots) +
             digest + "\n";
    case ReplayEvent::Seat:
      return "p " + delta + " " + std::to_string(e.seat) + " " + SeatKindToken(e.level) + "\n";
  }
  return {};
}

// Writes any recording in format 1, one event after another. The digests are left out because they
// belong to the bytes of the text they were read from, not to the text made here.
std::string ReplayAsLines(Replay r) {
  r.version = 1;
  std::string text = ReplayHeaderText(r);
  std::uint64_t at = 0;
  for (ReplayEvent e : r.events) {
    e.digested = false;
    // A row whose first press comes at another distance: that press alone, then the rest.
    if (e.kind == ReplayEvent::Key && e.count > 1 && e.at - at != e.every) {
      // After stamp 0, a run at 10, every 2, count 4 becomes "k 10 a" and "k 2 a *3", whose
      // presses fall at 10, 12, 14 and 16 as before.
      text += ReplayKeyRunLine(e.key, e.at - at, 1);
      text += ReplayKeyRunLine(e.key, e.every, e.count - 1);
    } else {
      text += ReplayEventLine(e, at);
    }
    at = ReplayEventLast(e);
  }
  return text;
}

// Goes on from the hash so far, so text added in pieces gives the same result as text added at
// once.
void ReplayDigest::Add(std::string_view text) {
  for (const char c : text) {
    hash_ ^= static_cast<std::uint8_t>(c);
    hash_ *= 0x100000001b3ull;
  }
}

// The digest that would stand after `line`, the blank before it included. It works on a copy, so
// asking does not move the running hash on.
std::uint64_t ReplayDigest::Of(std::string_view line) const {
  ReplayDigest d = *this;
  d.Add(line);
  d.Add(" ");
  return d.hash_;
}

std::string GameVersionText() {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(GameVersion));
  return buf;
}

bool ReplayGameFits(const Replay& replay, std::string& error) {
  if (replay.game == GameVersionText()) return true;
  error = "a match of version " + replay.game + " of the game; this is version " +
          GameVersionText() + ", which cannot play it";
  return false;
}

namespace {

// Reads a recording step by step, the header's parts first, then the events. Each step returns
// false with `error` set.
class ReplayParser {
 public:
  ReplayParser(std::string_view text, Replay& replay, std::string& error)
      : text_(text), in_(text), r_(replay), error_(error) {}

  // The replay is emptied first and filled as the reading goes, so after a failure it holds only
  // the part before the error. ScreenFitsResolution needs both the screen line and the settings,
  // so it cannot move further up.
  bool Parse() {
    r_ = Replay{};
    if (!FormatLine() || !GameAndScreen() || !SettingLines() || !ScreenFitsResolution() ||
        !SeatLines() || !EventsLine()) {
      return false;
    }
    ReplayLineReader lines(text_);
    std::string what;
    while (in_.Next(line_)) {
      if (line_.empty()) continue;
      // `complete` is set by the end event; after it only empty lines are accepted.
      if (r_.complete) return Fail("events after the end of the match");
      if (r_.version == 1) {
        if (!EventLine()) return false;
      } else if (!lines.Read(line_, r_, what)) {
        return Fail(what);
      }
    }
    // A torn last line is no error once the header is whole: the events before it stand, and the
    // caller learns of the cut from this flag.
    r_.torn = in_.Torn();
    return true;
  }

 private:
  // For an error in one line, with the number of the line read last; Refuse is for errors that
  // concern the file as a whole. Both return false, so a step can return them directly.
  bool Fail(const std::string& what) {
    error_ = "line " + std::to_string(in_.Number()) + ": " + what;
    return false;
  }
  bool Refuse(const std::string& what) {
    error_ = what;
    return false;
  }

  // The next header line, which must begin with `word`; its words in w_.
  bool Need(std::string_view word) {
    if (!in_.Next(line_)) return Refuse("the file ends inside its header");
    w_ = Words(line_);
    if (w_.empty() || w_[0] != word) return Fail("expected \"" + std::string(word) + "\"");
    return true;
  }

  // "BRUNOK-REPLAY 2": a file of this game, in a format this program reads.
  bool FormatLine() {
    if (!in_.Next(line_)) {
      return Refuse(in_.Torn() ? "the file ends inside its header" : "the file is empty");
    }
    w_ = Words(line_);
    if (w_.size() != 2 || w_[0] != "BRUNOK-REPLAY") return Refuse("not a replay file of this game");
    int version = 0;
    if (!Number(w_[1], version)) return Fail("bad format version");
    if (version < OldestReplayFormat || version > ReplayFormatVersion) {
      return Refuse("replay format version " + std::string(w_[1]) +
                    ", this program reads versions " + std::to_string(OldestReplayFormat) + " to " +
                    std::to_string(ReplayFormatVersion));
    }
    r_.version = version;
    return true;
  }

  bool GameAndScreen() {
    if (!Need("game")) return false;
    if (w_.size() != 2) return Fail("bad game version");
    r_.game = std::string(w_[1]);
    if (!Need("started")) return false;
    const std::size_t blank = line_.find(' ');
    // Everything after the first blank is taken, not w_[1], so that the text may have blanks of
    // its own.
    r_.started =
        std::string(line_.substr(blank == std::string_view::npos ? line_.size() : blank + 1));
    if (!Need("screen")) return false;
    if (w_.size() != 3 || !Number(w_[1], r_.width) || !Number(w_[2], r_.height)) {
      return Fail("bad screen size");
    }
    return true;
  }

  // "cfg KEY VALUE" for every setting, in their order.
  bool SettingLines() {
    for (int i = 0; i < SettingCount; ++i) {
      if (!Need("cfg")) return false;
      // The key must be the one at place i, so a file that lacks a setting or has two of them
      // swapped is refused, and r_.settings[i] belongs to Settings[i] throughout.
      if (w_.size() != 3 || w_[1] != Settings[i].key) {
        return Fail("expected the setting " + std::string(Settings[i].key));
      }
      if (Settings[i].flag) {
        if (w_[2] != "true" && w_[2] != "false") return Fail("bad flag " + std::string(w_[2]));
        r_.settings[i] = w_[2] == "true" ? 1 : 0;
      } else if (!Number(w_[2], r_.settings[i])) {
        return Fail("bad number " + std::string(w_[2]));
      }
    }
    return true;
  }

  // Size and mode must agree as one entry of the table: 800 by 600 passes with Mode800x600 only.
  bool ScreenFitsResolution() {
    static const struct {
      int w, h, mode;
    } Modes[] = {{640, 480, Mode640x480},
                 {800, 600, Mode800x600},
                 {1024, 768, Mode1024x768},
                 {1280, 1024, Mode1280x1024}};
    for (const auto& m : Modes) {
      if (m.w == r_.width && m.h == r_.height && m.mode == r_.settings[SettingIndex(Resolution)])
        return true;
    }
    return Fail("the screen size does not fit the Resolution setting");
  }

  bool SeatLines() {
    if (!Need("players")) return false;
    int players = 0;
    if (w_.size() != 2 || !Number(w_[1], players) || players < 1 || players > MaxPlayers) {
      return Fail("bad number of players");
    }
    for (int i = 1; i <= players; ++i) {
      if (!Need("seat") || !SeatLine(i)) return false;
    }
    return true;
  }

  // "seat N KIND [from:KIND] "NAME"".
  bool SeatLine(int number) {
    // The name is found by its quote, since Words cuts a name with blanks into several words. In
    // `seat 2 computer:1 from:human "A B"` the level is 1, the setup level 0 and the name A B.
    const std::size_t nameAt = line_.find('"');
    int n = 0;
    if (w_.size() < 4 || !Number(w_[1], n) || n != number || nameAt == std::string_view::npos) {
      return Fail("bad seat");
    }
    ReplaySeat seat;
    if (!ParseSeatKind(w_[2], seat.level)) return Fail("unknown seat kind " + std::string(w_[2]));
    seat.setupLevel = seat.level;
    // "from:KIND": the kind the seat had when the setup opened, when Tab changed it.
    constexpr std::string_view From = "from:";
    // The address difference is the word's column in the line, so only a word ahead of the name
    // can count as "from:".
    if (static_cast<std::size_t>(w_[3].data() - line_.data()) < nameAt &&
        w_[3].substr(0, From.size()) == From) {
      if (!ParseSeatKind(w_[3].substr(From.size()), seat.setupLevel)) {
        return Fail("unknown seat kind " + std::string(w_[3]));
      }
    }
    if (!Unquote(line_.substr(nameAt), seat.name)) return Fail("bad player name");
    r_.seats.push_back(seat);
    return true;
  }

  bool EventsLine() {
    if (!Need("events")) return false;
    if (w_.size() != 1) return Fail("bad events line");
    return true;
  }

  // One event line: its kind, its distance from the event before, and what the kind holds.
  bool EventLine() {
    w_ = Words(line_);
    ReplayEvent e;
    std::uint64_t delta = 0;
    // The limit is compared by subtraction, so no sum can overflow on the way. That needs at_ to
    // stay at or below MostReplayStamp, which this test and the one in KeyEvent ensure.
    if (w_.size() < 3 || w_[0].size() != 1 || !Number(w_[1], delta) ||
        delta > MostReplayStamp - at_) {
      return Fail("bad event");
    }
    at_ += delta;
    e.at = at_;
    bool ok = false;
    switch (w_[0][0]) {
      case 'k': ok = KeyEvent(delta, e); break;
      case 's':
        e.kind = ReplayEvent::Seed;
        ok = (w_.size() == 3 && Number(w_[2], e.seed)) || Fail("bad seed");
        break;
      case 'c': ok = CheckEvent(e); break;
      case 'e': ok = EndEvent(e); break;
      // A seat can only turn into a computer here: "human" parses as level 0 and is refused.
      case 'p':
        e.kind = ReplayEvent::Seat;
        ok = (w_.size() == 4 && Number(w_[2], e.seat) && e.seat >= 1 && e.seat <= 8 &&
              ParseSeatKind(w_[3], e.level) && e.level >= 1) ||
             Fail("bad seat line");
        break;
      default: return Fail("unknown event " + std::string(w_[0]));
    }
    if (!ok) return false;
    r_.events.push_back(e);
    return true;
  }

  bool KeyEvent(std::uint64_t delta, ReplayEvent& e) {
    e.kind = ReplayEvent::Key;
    if (w_.size() > 4 || !ParseKey(w_[2], e.key)) return Fail("bad key " + std::string(w_[2]));
    // "k D KEY *N": the key N times, each D reads after the one before. At one read there are
    // never more keys than the key buffer holds.
    std::uint64_t count = 1;
    // The count's own limits are tested before the multiplication, so the product is formed only
    // from a bounded count. After stamp 100, "k 3 a *5" has its first press at 103 and its last at
    // 115.
    if (w_.size() == 4 &&
        (w_[3].size() < 2 || w_[3][0] != '*' || !Number(w_[3].substr(1), count) || count < 2 ||
         count > MostKeysInARow || (delta == 0 && count > MostKeysAtOneRead) ||
         delta * (count - 1) > MostReplayStamp - at_)) {
      return Fail("bad repeat " + std::string(w_[3]));
    }
    e.count = static_cast<std::uint32_t>(count);
    e.every = delta;
    // The next event's distance counts from the run's last press. ReplayEventLast reads kind,
    // count and every, so they must be set by now.
    at_ = ReplayEventLast(e);
    return true;
  }

  bool CheckEvent(ReplayEvent& e) {
    e.kind = ReplayEvent::Check;
    if (w_.size() < 5 || w_.size() > 6 || !Number(w_[2], e.round) || !Number(w_[3], e.shot) ||
        e.round < 1 || e.round > 32767 || e.shot < 1 || e.shot > MostReplayShots ||
        w_[4].size() != 16) {
      return Fail("bad checksum line");
    }
    if (!ParseHexDigits(w_[4], 16, e.hash)) return Fail("bad checksum " + std::string(w_[4]));
    // The digest is optional: a line of five words passes without one, and the event stays marked
    // as not digested.
    if (w_.size() == 6 && !DigestFits(w_[5], e)) return Fail(Changed);
    return true;
  }

  bool EndEvent(ReplayEvent& e) {
    e.kind = ReplayEvent::End;
    if (w_.size() < 4 || w_.size() > 5 || !Number(w_[2], e.rounds) || !Number(w_[3], e.shots) ||
        e.rounds < 0 || e.rounds > 32767 || e.shots < 0 || e.shots > MostReplayShots) {
      return Fail("bad end line");
    }
    if (w_.size() == 5 && !DigestFits(w_[4], e)) return Fail(Changed);
    r_.complete = true;
    return true;
  }

  // The digest `word` ends its line with: the text from the first byte up to the blank before it.
  bool DigestFits(std::string_view word, ReplayEvent& e) {
    // Works only because `word` is a view into text_ itself; a copied line would give a
    // meaningless position.
    const std::size_t at = static_cast<std::size_t>(word.data() - text_.data());
    // Feeds just the bytes since the last digest, so the text is hashed once however many digests
    // it holds. With the word at 500, the bytes up to 498 go in, fed_ becomes 499 and Of adds the
    // blank. The next call starts at that blank, so a later digest covers the earlier ones too.
    // Line ends count as they stand in the file.
    digest_.Add(text_.substr(fed_, at - 1 - fed_));
    fed_ = at - 1;
    e.digested = true;
    return ParseHexDigits(word, 16, e.digest) && digest_.Of({}) == e.digest;
  }

  std::string_view text_;
  Reader in_;
  Replay& r_;
  std::string& error_;
  std::string_view line_;
  std::vector<std::string_view> w_;
  std::uint64_t at_ = 0;  // the stamp of the last event read
  ReplayDigest digest_;   // of the text up to fed_
  std::size_t fed_ = 0;
};

}  // namespace

// The strings in `replay` are copies, so the text is needed only during the call.
bool ParseReplay(std::string_view text, Replay& replay, std::string& error) {
  return ReplayParser(text, replay, error).Parse();
}
