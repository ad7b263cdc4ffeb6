#pragma once
// Longer key sequences than the 15-key buffer holds, fed through the key script; probes run a
// test's own check at the moment the game next reads the keyboard.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screen/keyscript.h"

class ScriptKeys {
 public:
  ScriptKeys& Text(const std::string& chars) {
    for (unsigned char c : chars) Key(c, false);
    return *this;
  }
  ScriptKeys& Char(std::uint8_t c) { return Key(c, false); }
  ScriptKeys& Ext(std::uint8_t scan) { return Key(scan, true); }
  // Runs the check when the game next waits for a key (a state: token with our own writer).
  ScriptKeys& Probe(std::function<void()> check) {
    ScriptToken t;
    t.kind = ScriptToken::State;
    t.file = "probe.json";
    tokens_.push_back(t);
    probes_.push_back(std::move(check));
    return *this;
  }
  static void Forget() { SetStateWriter({}); }
  // Installs the script; once it is used up the headless program ends (exit status 3).
  void Start() {
    auto probes = probes_;
    auto next = std::make_shared<std::size_t>(0);
    SetStateWriter([probes, next]() {
      if (*next < probes.size()) probes[(*next)++]();
      return std::string("{}\n");
    });
    StartKeyScript(tokens_);
  }

 private:
  ScriptKeys& Key(std::uint8_t code, bool extended) {
    ScriptToken t;
    t.kind = ScriptToken::Key;
    t.code = code;
    t.extended = extended;
    tokens_.push_back(t);
    return *this;
  }
  std::vector<ScriptToken> tokens_;
  std::vector<std::function<void()>> probes_;
};
