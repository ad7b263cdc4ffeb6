// The key-script parser on any text. A refused script says which line; an accepted one, written
// out again on one line with a blank after every token, parses to the same tokens. (The blank
// matters: a file name may end in a carriage return, which would be taken as part of the line
// end if the name came last on its line.)
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "screen/keyscript.h"

namespace {

std::string Spell(const ScriptToken& t) {
  switch (t.kind) {
    case ScriptToken::Wait: return "wait:" + std::to_string(t.ms);
    case ScriptToken::Shot: return "shot:" + t.file;
    case ScriptToken::State: return "state:" + t.file;
    case ScriptToken::Overlay: return "F2";
    case ScriptToken::Key: break;
  }
  if (!t.extended) return "#" + std::to_string(t.code);
  switch (t.code) {
    case 'H': return "Up";
    case 'P': return "Down";
    case 'K': return "Left";
    case 'M': return "Right";
    case 'G': return "Home";
    case 'O': return "End";
    case 'I': return "PgUp";
    case 'Q': return "PgDn";
    default:
      FuzzFail("an extended key with scan code " + std::to_string(t.code) + " that no token names");
  }
}

bool Same(const ScriptToken& a, const ScriptToken& b) {
  return a.kind == b.kind && a.code == b.code && a.extended == b.extended && a.ms == b.ms &&
         a.file == b.file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSetUp();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptToken> tokens;
  std::string error;
  if (!ParseKeyScript(text, tokens, error)) {
    if (error.rfind("key script line ", 0) != 0) FuzzFail("a refusal that names no line: " + error);
    return 0;
  }
  int line = 1;
  std::string again;
  for (const ScriptToken& t : tokens) {
    if (t.line < line) FuzzFail("tokens out of line order");
    line = t.line;
    again += Spell(t) + " ";
  }
  std::vector<ScriptToken> reparsed;
  if (!ParseKeyScript(again, reparsed, error))
    FuzzFail("the tokens written out do not parse: " + error);
  if (reparsed.size() != tokens.size()) FuzzFail("the tokens written out parse to another count");
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (!Same(tokens[i], reparsed[i]))
      FuzzFail("token " + std::to_string(i) + " changed when written out: " + Spell(tokens[i]));
  return 0;
}
