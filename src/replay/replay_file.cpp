#include "replay/replay_file.h"

#include <charconv>
#include <cstdio>

#include "base/game_state.h"
#include "base/keys.h"

namespace {

// A replay names its keys as the key script does (NamedKeys), so it reads like one.

constexpr const char* Changed = "the file was changed before this line (its digest differs)";

// Limits that keep every count far from overflowing.
constexpr std::uint64_t MaxStamp = 1ull << 52;
constexpr int MaxShots = 1 << 30;
constexpr std::uint64_t MaxRun = 1u << 20;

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
    if (r.ec != std::errc() || r.ptr != s.data() + end || end == i + 1 || v > 255) return false;
    name += static_cast<char>(v);
    i = end;
  }
  return name.size() <= 255;
}

template <class T>
bool Number(std::string_view s, T& v) {
  if (s.empty() || s.size() > 20) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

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

bool ParseKey(std::string_view t, Keystroke& key) {
  for (const NamedKey& k : NamedKeys) {
    if (t == k.name) {
      key = {k.code, k.extended};
      return true;
    }
  }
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

std::string Hex16(std::uint64_t v) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(v));
  return hex;
}

bool ParseHex16(std::string_view s, std::uint64_t& v) {
  if (s.size() != 16) return false;
  const auto r = std::from_chars(s.data(), s.data() + 16, v, 16);
  return r.ec == std::errc() && r.ptr == s.data() + 16;
}

}  // namespace

std::string KeyToken(Keystroke key) {
  for (const NamedKey& k : NamedKeys) {
    if (k.code == key.code && k.extended == key.extended) return std::string(k.name);
  }
  if (!key.extended && key.code > 32 && key.code < 127)
    return std::string(1, static_cast<char>(key.code));
  return (key.extended ? "ext#" : "#") + std::to_string(key.code);
}

std::string ReplayKeyRunLine(Keystroke key, std::uint64_t delta, std::uint64_t count) {
  std::string line = "k " + std::to_string(delta) + " " + KeyToken(key);
  if (count > 1) line += " *" + std::to_string(count);
  return line + "\n";
}

std::string SeatKindToken(int level) {
  return level == 0 ? std::string("human") : "computer:" + std::to_string(level);
}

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

std::string ReplayHeaderText(const Replay& r) {
  std::string s = "BRUNOK-REPLAY " + std::to_string(ReplayFormatVersion) + "\n";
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
    if (seat.setupLevel != seat.level) s += "from:" + SeatKindToken(seat.setupLevel) + " ";
    s += Quote(seat.name) + "\n";
  }
  return s + "events\n";
}

std::uint64_t ReplayEventLast(const ReplayEvent& e) {
  return e.kind == ReplayEvent::Key ? e.at + e.every * (e.count - 1) : e.at;
}

std::string ReplayEventLine(const ReplayEvent& e, std::uint64_t previous) {
  const std::string delta = std::to_string(e.at - previous);
  const std::string digest = e.digested ? " " + Hex16(e.digest) : "";
  switch (e.kind) {
    case ReplayEvent::Key:
      if (e.count > 1) return ReplayKeyRunLine(e.key, e.every, e.count);
      return "k " + delta + " " + KeyToken(e.key) + "\n";
    case ReplayEvent::Seed: return "s " + delta + " " + std::to_string(e.seed) + "\n";
    case ReplayEvent::Check:
      return "c " + delta + " " + std::to_string(e.round) + " " + std::to_string(e.shot) + " " +
             Hex16(e.hash) + digest + "\n";
    case ReplayEvent::End:
      return "e " + delta + " " + std::to_string(e.rounds) + " " + std::to_string(e.shots) +
             digest + "\n";
    case ReplayEvent::Seat:
      return "p " + delta + " " + std::to_string(e.seat) + " " + SeatKindToken(e.level) + "\n";
  }
  return {};
}

void ReplayDigest::Add(std::string_view text) {
  for (const char c : text) {
    hash_ ^= static_cast<std::uint8_t>(c);
    hash_ *= 0x100000001b3ull;
  }
}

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

bool ParseReplay(std::string_view text, Replay& r, std::string& error) {
  r = Replay{};
  Reader in(text);
  std::string_view line;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(in.Number()) + ": " + what;
    return false;
  };
  auto need = [&](std::string_view word, std::vector<std::string_view>& w) {
    if (!in.Next(line)) {
      error = "the file ends inside its header";
      return false;
    }
    w = Words(line);
    if (w.empty() || w[0] != word) return fail("expected \"" + std::string(word) + "\"");
    return true;
  };
  std::vector<std::string_view> w;

  if (!in.Next(line)) {
    error = in.Torn() ? "the file ends inside its header" : "the file is empty";
    return false;
  }
  w = Words(line);
  if (w.size() != 2 || w[0] != "BRUNOK-REPLAY") {
    error = "not a replay file of this game";
    return false;
  }
  int version = 0;
  if (!Number(w[1], version)) return fail("bad format version");
  if (version != ReplayFormatVersion) {
    error = "replay format version " + std::string(w[1]) + ", this program reads version " +
            std::to_string(ReplayFormatVersion);
    return false;
  }
  if (!need("game", w)) return false;
  if (w.size() != 2) return fail("bad game version");
  r.game = std::string(w[1]);
  if (!need("started", w)) return false;
  r.started = std::string(
      line.substr(line.find(' ') == std::string_view::npos ? line.size() : line.find(' ') + 1));
  if (!need("screen", w)) return false;
  if (w.size() != 3 || !Number(w[1], r.width) || !Number(w[2], r.height)) {
    return fail("bad screen size");
  }
  for (int i = 0; i < SettingCount; ++i) {
    if (!need("cfg", w)) return false;
    if (w.size() != 3 || w[1] != Settings[i].key) {
      return fail("expected the setting " + std::string(Settings[i].key));
    }
    if (Settings[i].flag) {
      if (w[2] != "true" && w[2] != "false") return fail("bad flag " + std::string(w[2]));
      r.settings[i] = w[2] == "true" ? 1 : 0;
    } else if (!Number(w[2], r.settings[i])) {
      return fail("bad number " + std::string(w[2]));
    }
  }
  static const struct {
    int w, h, mode;
  } Modes[] = {{640, 480, Mode640x480},
               {800, 600, Mode800x600},
               {1024, 768, Mode1024x768},
               {1280, 1024, Mode1280x1024}};
  bool modeFits = false;
  for (const auto& m : Modes) {
    if (m.w == r.width && m.h == r.height && m.mode == r.settings[SettingIndex(Resolution)])
      modeFits = true;
  }
  if (!modeFits) return fail("the screen size does not fit the Resolution setting");

  if (!need("players", w)) return false;
  int players = 0;
  if (w.size() != 2 || !Number(w[1], players) || players < 1 || players > MaxPlayers) {
    return fail("bad number of players");
  }
  for (int i = 1; i <= players; ++i) {
    if (!need("seat", w)) return false;
    const std::size_t nameAt = line.find('"');
    int n = 0;
    if (w.size() < 4 || !Number(w[1], n) || n != i || nameAt == std::string_view::npos) {
      return fail("bad seat");
    }
    ReplaySeat seat;
    if (!ParseSeatKind(w[2], seat.level)) return fail("unknown seat kind " + std::string(w[2]));
    seat.setupLevel = seat.level;
    // "from:KIND": the kind the seat had when the setup opened, when Tab changed it.
    constexpr std::string_view From = "from:";
    if (static_cast<std::size_t>(w[3].data() - line.data()) < nameAt &&
        w[3].substr(0, From.size()) == From) {
      if (!ParseSeatKind(w[3].substr(From.size()), seat.setupLevel)) {
        return fail("unknown seat kind " + std::string(w[3]));
      }
    }
    if (!Unquote(line.substr(nameAt), seat.name)) return fail("bad player name");
    r.seats.push_back(seat);
  }
  if (!need("events", w)) return false;
  if (w.size() != 1) return fail("bad events line");

  // The digest of the text so far, fed up to `fed`.
  ReplayDigest digest;
  std::size_t fed = 0;
  const auto digestFits = [&](std::string_view word, ReplayEvent& e) {
    const std::size_t at = static_cast<std::size_t>(word.data() - text.data());
    digest.Add(text.substr(fed, at - 1 - fed));
    fed = at - 1;
    e.digested = true;
    return ParseHex16(word, e.digest) && digest.Of({}) == e.digest;
  };

  std::uint64_t at = 0;
  while (in.Next(line)) {
    if (line.empty()) continue;
    if (r.complete) return fail("events after the end of the match");
    w = Words(line);
    ReplayEvent e;
    std::uint64_t delta = 0;
    if (w.size() < 3 || w[0].size() != 1 || !Number(w[1], delta) || delta > MaxStamp - at) {
      return fail("bad event");
    }
    at += delta;
    e.at = at;
    switch (w[0][0]) {
      case 'k': {
        e.kind = ReplayEvent::Key;
        if (w.size() < 3 || w.size() > 4 || !ParseKey(w[2], e.key)) {
          return fail("bad key " + std::string(w[2]));
        }
        // "k D KEY *N": the key N times, each D reads after the one before. At one read there
        // are never more keys than the key buffer holds.
        std::uint64_t count = 1;
        if (w.size() == 4 &&
            (w[3].size() < 2 || w[3][0] != '*' || !Number(w[3].substr(1), count) || count < 2 ||
             count > MaxRun || (delta == 0 && count > MostKeysAtOneRead) ||
             delta * (count - 1) > MaxStamp - at)) {
          return fail("bad repeat " + std::string(w[3]));
        }
        e.count = static_cast<std::uint32_t>(count);
        e.every = delta;
        at = ReplayEventLast(e);
        break;
      }
      case 's':
        e.kind = ReplayEvent::Seed;
        if (w.size() != 3 || !Number(w[2], e.seed)) return fail("bad seed");
        break;
      case 'c':
        e.kind = ReplayEvent::Check;
        if (w.size() < 5 || w.size() > 6 || !Number(w[2], e.round) || !Number(w[3], e.shot) ||
            e.round < 1 || e.round > 32767 || e.shot < 1 || e.shot > MaxShots ||
            w[4].size() != 16) {
          return fail("bad checksum line");
        }
        if (!ParseHex16(w[4], e.hash)) return fail("bad checksum " + std::string(w[4]));
        if (w.size() == 6 && !digestFits(w[5], e)) return fail(Changed);
        break;
      case 'e':
        e.kind = ReplayEvent::End;
        if (w.size() < 4 || w.size() > 5 || !Number(w[2], e.rounds) || !Number(w[3], e.shots) ||
            e.rounds < 0 || e.rounds > 32767 || e.shots < 0 || e.shots > MaxShots) {
          return fail("bad end line");
        }
        if (w.size() == 5 && !digestFits(w[4], e)) return fail(Changed);
        r.complete = true;
        break;
      case 'p':
        e.kind = ReplayEvent::Seat;
        if (w.size() != 4 || !Number(w[2], e.seat) || e.seat < 1 || e.seat > 8 ||
            !ParseSeatKind(w[3], e.level) || e.level < 1) {
          return fail("bad seat line");
        }
        break;
      default: return fail("unknown event " + std::string(w[0]));
    }
    r.events.push_back(e);
  }
  r.torn = in.Torn();
  return true;
}
