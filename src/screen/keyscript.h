#pragma once
// Key scripts: a program run without a person reads its keys from a file (BRUNOK_KEYS).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ScriptToken {
  // Overlay: the token F2, the overlay's switch (no key of the game). Turn: the token "turn",
  // which holds the tokens after it until the game reads for a player's turn on the battlefield.
  enum Kind { Key, Wait, Shot, State, Overlay, Turn } kind = Key;
  std::uint8_t code = 0;  // Key: the character or scan code
  bool extended = false;  // Key: an extended key
  std::uint32_t ms = 0;   // Wait
  std::string file;       // Shot, State
  int line = 0;           // where it stands in the script
};

// Parses a script (UTF-8 text); on a malformed token returns false with a message naming the
// line and token. A "text" token gives its ASCII characters as they are and the letters
// å Å æ Æ ø Ø as the game's codes 134 143 145 146 155 157; any other character refuses
// the script with its line and column.
bool ParseKeyScript(const std::string& text, std::vector<ScriptToken>& tokens, std::string& error);

// No script is longer than this; a longer file (or a device that never ends) is refused.
constexpr std::size_t MaxKeyScriptBytes = std::size_t{16} << 20;
// Reads a script file whole; false with a one-line reason for a folder, a file that cannot be
// read and one over MaxKeyScriptBytes.
bool ReadKeyScriptFile(const std::string& path, std::string& text, std::string& error);
// Checks BRUNOK_SEED, reads and installs the script that BRUNOK_KEYS names (an empty one for a
// headless run without it); false with a one-line reason, before anything of the game runs.
bool StartKeyScriptFromEnvironment(std::string& error);

// Installs a parsed script; the platform then takes its tokens whenever the game reads or tests
// the keyboard and the key buffer is empty.
void StartKeyScript(std::vector<ScriptToken> tokens);
bool KeyScriptActive();  // tokens are left
// Takes tokens while the key buffer is empty: carries out shot: and state:, pushes one key, or
// starts a wait. Returns the time until which no key comes (0: none). Ends the headless program
// when the script is used up.
std::uint32_t PumpKeyScript();

// Writes the screen as an 8-bit indexed PNG with the DAC's colours; false on failure.
bool WriteScreenPng(const std::string& file);
// The writer of the state: JSON, given by the program shell.
void SetStateWriter(std::function<std::string()> writer);
// The state as the writer gives it ("" without one).
std::string StateText();
