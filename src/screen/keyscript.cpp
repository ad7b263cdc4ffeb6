// Key scripts drive the program without a person: keys, waits in game time, screenshots and
// state dumps, each taken when the game next reads or tests the keyboard with nothing waiting.
#include "screen/keyscript.h"

#include <cstdio>
#include <sstream>

#include "screen/host/host.h"
#include "screen/keyboard.h"
#include "screen/system.h"
#include "screen/timer.h"

namespace {

struct NamedKey {
  const char* name;
  std::uint8_t code;
  bool extended;
};
constexpr NamedKey NamedKeys[] = {
    {"Up", 'H', true},    {"Down", 'P', true}, {"Left", 'K', true},  {"Right", 'M', true},
    {"Home", 'G', true},  {"End", 'O', true},  {"PgUp", 'I', true},  {"PgDn", 'Q', true},
    {"Enter", 13, false}, {"Esc", 27, false},  {"Tab", 9, false},    {"Space", 32, false},
    {"Backspace", 8, false},
};

struct ScriptState {
  std::vector<ScriptToken> tokens;
  std::size_t next = 0;
  bool started = false;     // a script was installed (an empty one counts)
  bool waiting = false;
  std::uint32_t waitUntil = 0;
} script;

std::function<std::string()> stateWriter;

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

void WriteState(const std::string& file) {
  if (!stateWriter) return;
  std::string json = stateWriter();
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f || std::fwrite(json.data(), 1, json.size(), f) != json.size()) {
    std::fprintf(stderr, "key script: cannot write %s\n", file.c_str());
  }
  if (f) std::fclose(f);
}

}  // namespace

bool ParseKeyScript(const std::string& text, std::vector<ScriptToken>& tokens, std::string& error) {
  tokens.clear();
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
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
        for (std::size_t k = i + 1; k < close; ++k) {
          tokens.push_back({ScriptToken::Key, static_cast<std::uint8_t>(line[k]), false, 0, {},
                            lineNo});
        }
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

bool KeyScriptActive() { return script.started && script.next < script.tokens.size(); }

void SetStateWriter(std::function<std::string()> writer) { stateWriter = std::move(writer); }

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
    const ScriptToken& t = script.tokens[script.next++];
    switch (t.kind) {
      case ScriptToken::Key:
        PushKeystroke({t.code, t.extended});
        break;
      case ScriptToken::Wait:
        script.waiting = true;
        script.waitUntil = Milliseconds() + t.ms;
        break;
      case ScriptToken::Shot:
        if (!WriteScreenPng(t.file)) {
          std::fprintf(stderr, "key script: cannot write %s\n", t.file.c_str());
        }
        break;
      case ScriptToken::State:
        WriteState(t.file);
        break;
    }
  }
  return 0;
}
