// Key scripts drive the program without a person: keys, waits in game time, screenshots and
// state dumps, each taken when the game next reads or tests the keyboard with nothing waiting.
#include "screen/keyscript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/keys.h"
#include "base/seats.h"
#include "screen/host/host.h"
#include "screen/keyboard.h"
#include "screen/overlay.h"
#include "screen/safe_file.h"
#include "screen/system.h"
#include "screen/timer.h"

namespace {

struct ScriptState {
  std::vector<ScriptToken> tokens;
  std::size_t next = 0;
  bool started = false;  // a script was installed (an empty one counts)
  bool waiting = false;
  std::uint32_t waitUntil = 0;
} script;

std::function<std::string()> stateWriter;

// The limit of nine digits keeps the sum at 999999999 or less, so it cannot overflow 32 bits
// before it is compared with max. A sign, a blank or an empty string fails, and value may then
// hold a partial number.
bool ParseNumber(const std::string& s, std::uint32_t& value, std::uint32_t max) {
  if (s.empty() || s.size() > 9) return false;
  value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return value <= max;
}

bool ParseWord(const std::string& word, int line, std::vector<ScriptToken>& out) {
  for (const NamedKey& k : NamedKeys) {
    if (word == k.name) {
      out.push_back({ScriptToken::Key, k.code, k.extended, 0, {}, line});
      return true;
    }
  }
  if (word == "F2") {  // not a key of the game: the overlay's switch, as in the window
    out.push_back({ScriptToken::Overlay, 0, false, 0, {}, line});
    return true;
  }
  if (word == "turn") {
    out.push_back({ScriptToken::Turn, 0, false, 0, {}, line});
    return true;
  }
  std::uint32_t n = 0;
  if (word.size() > 1 && word[0] == '#') {
    if (!ParseNumber(word.substr(1), n, 255)) return false;
    out.push_back({ScriptToken::Key, static_cast<std::uint8_t>(n), false, 0, {}, line});
    return true;
  }
  auto prefixed = [&](const char* prefix, std::string& rest) {
    std::string p(prefix);
    if (word.rfind(p, 0) != 0) return false;
    rest = word.substr(p.size());
    return true;
  };
  std::string rest;
  if (prefixed("wait:", rest)) {
    if (!ParseNumber(rest, n, 100000000)) return false;
    out.push_back({ScriptToken::Wait, 0, false, n, {}, line});
    return true;
  }
  if (prefixed("shot:", rest) || prefixed("state:", rest)) {
    if (rest.empty()) return false;
    auto kind = word[1] == 'h' ? ScriptToken::Shot : ScriptToken::State;
    out.push_back({kind, 0, false, 0, rest, line});
    return true;
  }
  return false;
}

// The characters a text may hold beyond ASCII: the Nordic letters of the players' names, as the
// game's character codes.
struct GameLetter {
  std::uint32_t unicode;
  std::uint8_t code;
};
constexpr GameLetter GameLetters[] = {
    {0xE5, 134}, {0xC5, 143}, {0xE6, 145}, {0xC6, 146}, {0xF8, 155}, {0xD8, 157},
};

// One UTF-8 character starting at text[at] (a lead byte of 0x80 or more): its code point and
// length, or false when the bytes there are not UTF-8.
bool DecodeUtf8(const std::string& text, std::size_t at, std::size_t end, std::uint32_t& cp,
                std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::uint32_t min = 0;
  // Leads 0xC0 and 0xC1 are left out because they could only begin overlong forms. For å, bytes C3
  // A5, the lead gives 3, and 3 << 6 | 0x25 makes 0xE5, which GameLetters maps to 134.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1Fu, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0Fu, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07u, min = 0x10000;
  } else {
    return false;
  }
  // The end is the closing quote, so a character cut short there is refused instead of taking in
  // the quote.
  if (end - at < length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return false;
    cp = cp << 6 | (byte(at + i) & 0x3Fu);
  }
  // Refuses longer encodings than needed (E0 80 80 gives 0, below 0x800), surrogates and values
  // past the Unicode range.
  return cp >= min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// The column of text[at] on its line, counted in characters from 1.
std::size_t Utf8Column(const std::string& line, std::size_t at) {
  std::size_t column = 1;
  for (std::size_t i = 0; i < at; ++i) {
    // Continuation bytes are not counted: in a line that starts with "åb the b is at byte index 3
    // but in column 3, not 4.
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

// The keys of a "text" token between line[from] and line[to]; false with the message when it
// holds a character the game has no code for.
bool TextKeys(const std::string& line, std::size_t from, std::size_t to, int lineNo,
              std::vector<ScriptToken>& out, std::string& error) {
  for (std::size_t k = from; k < to;) {
    const auto b = static_cast<unsigned char>(line[k]);
    if (b < 0x80) {
      out.push_back({ScriptToken::Key, b, false, 0, {}, lineNo});
      ++k;
      continue;
    }
    std::uint32_t cp = 0;
    std::size_t length = 0;
    const std::string where = "key script line " + std::to_string(lineNo) + " column " +
                              std::to_string(Utf8Column(line, k)) + ": ";
    if (!DecodeUtf8(line, k, to, cp, length)) {
      error = where + "the text is not UTF-8";
      return false;
    }
    const GameLetter* letter = nullptr;
    for (const GameLetter& g : GameLetters) {
      if (g.unicode == cp) letter = &g;
    }
    if (letter == nullptr) {
      error = where + "the game has no key for " + line.substr(k, length) +
              " (a text holds ASCII and å Å æ Æ ø Ø)";
      return false;
    }
    out.push_back({ScriptToken::Key, letter->code, false, 0, {}, lineNo});
    k += length;
  }
  return true;
}

void WriteState(const std::string& file) {
  if (!stateWriter) return;
  std::string reason;
  if (!WriteFileSafely(file, stateWriter(), reason)) {
    std::fprintf(stderr, "key script: cannot write %s\n", file.c_str());
  }
}

}  // namespace

bool ParseKeyScript(const std::string& text, std::vector<ScriptToken>& tokens, std::string& error) {
  tokens.clear();
  int lineNo = 0;
  // The lines as getline gives them, without a C++ stream (and its locale) at the start.
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t next = std::min(text.find('\n', from), text.size());
    std::string line = text.substr(from, next - from);
    from = next + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] == ';') continue;
    while (i < line.size()) {
      if (line[i] == ' ' || line[i] == '\t') {
        ++i;
        continue;
      }
      if (line[i] == '"') {
        std::size_t close = line.find('"', i + 1);
        if (close == std::string::npos) {
          error = "key script line " + std::to_string(lineNo) + ": unclosed text " + line.substr(i);
          return false;
        }
        if (!TextKeys(line, i + 1, close, lineNo, tokens, error)) return false;
        i = close + 1;
        if (i < line.size() && line[i] != ' ' && line[i] != '\t') {
          error = "key script line " + std::to_string(lineNo) + ": bad token " +
                  line.substr(i, line.find_first_of(" \t", i) - i);
          return false;
        }
        continue;
      }
      std::size_t end = line.find_first_of(" \t", i);
      std::string word = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
      if (!ParseWord(word, lineNo, tokens)) {
        error = "key script line " + std::to_string(lineNo) + ": bad token " + word;
        return false;
      }
      i = end == std::string::npos ? line.size() : end;
    }
  }
  return true;
}

void StartKeyScript(std::vector<ScriptToken> tokens) {
  script = ScriptState{};
  script.tokens = std::move(tokens);
  script.started = true;
}

// Turns false once the last token is taken, even if that token is a wait still running.
bool KeyScriptActive() { return script.started && script.next < script.tokens.size(); }

void SetStateWriter(std::function<std::string()> writer) { stateWriter = std::move(writer); }
std::string StateText() { return stateWriter ? stateWriter() : std::string(); }

std::uint32_t PumpKeyScript() {
  if (!script.started) return 0;
  while (!KeyWaiting()) {
    if (script.waiting) {
      std::uint32_t now = Milliseconds();
      if (static_cast<std::int32_t>(script.waitUntil - now) > 0) return script.waitUntil;
      script.waiting = false;
    }
    if (script.next >= script.tokens.size()) {
      if (CurrentHost().Headless()) {
        std::fputs("key script ended\n", stderr);
        EndProgram(3);
      }
      script.started = false;  // the real keyboard takes over
      return 0;
    }
    const ScriptToken& t = script.tokens[script.next];
    // A turn, unlike a wait, is no stretch of game time: on a machine of a match across
    // machines the script is read only at that machine's own reads, and the turn is its seat's.
    if (t.kind == ScriptToken::Turn && CurrentKeyMoment != KeyMoment::Turn) return 0;
    ++script.next;
    switch (t.kind) {
      case ScriptToken::Key: PushKeystroke({t.code, t.extended}); break;
      case ScriptToken::Wait:
        script.waiting = true;
        script.waitUntil = Milliseconds() + t.ms;
        break;
      case ScriptToken::Shot:
        if (!WriteScreenPng(t.file)) {
          std::fprintf(stderr, "key script: cannot write %s\n", t.file.c_str());
        }
        break;
      case ScriptToken::State: WriteState(t.file); break;
      case ScriptToken::Overlay: ToggleOverlay(); break;
      case ScriptToken::Turn: break;
    }
  }
  return 0;
}

bool ReadKeyScriptFile(const std::string& path, std::string& text, std::string& error) {
  text.clear();
  const std::string name = "key script " + path;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = name + " cannot be read: " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Opening a folder for reading can succeed, so it is caught here to give a clear reason.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    error = name + " is a folder";
    return false;
  }
  // A pipe is fine (a script may be made on the fly); a device that never ends is cut off by size.
  char buffer[65536];
  for (;;) {
    // A read may return less than asked, above all from a pipe; only 0 marks the end.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The message is built before the close, which could change errno.
      error = name + " cannot be read: " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    // Tested before appending, so text never exceeds the limit; a file of exactly that size is
    // accepted.
    if (text.size() + static_cast<std::size_t>(n) > MaxKeyScriptBytes) {
      ::close(fd);
      text.clear();
      error = name + " is larger than " + std::to_string(MaxKeyScriptBytes >> 20) + " MiB";
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

bool StartKeyScriptFromEnvironment(std::string& error) {
  // The seed is only checked here and its value dropped. An empty variable counts as unset, here
  // and for BRUNOK_KEYS.
  if (const char* seed = std::getenv("BRUNOK_SEED"); seed && *seed) {
    std::uint32_t value = 0;
    if (!ParseSeed(seed, value)) {
      error = std::string("BRUNOK_SEED=") + seed + " is not a number from 0 to 4294967295";
      return false;
    }
  }
  if (const char* keys = std::getenv("BRUNOK_KEYS"); keys && *keys) {
    std::string text;
    if (!ReadKeyScriptFile(keys, text, error)) return false;
    std::vector<ScriptToken> tokens;
    if (!ParseKeyScript(text, tokens, error)) return false;
    // Installed only after the whole text has parsed, so a refused script leaves the current state
    // untouched.
    StartKeyScript(std::move(tokens));
  } else if (const char* video = std::getenv("BRUNOK_VIDEO");
             video && std::string(video) == "headless") {
    StartKeyScript({});  // without a script a headless run ends at its first key
  }
  return true;
}
