// Brunok Gorvex: the program entry. A key script (BRUNOK_KEYS) is read and checked before
// anything else runs.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screen/keyscript.h"
#include "shell/replay_command.h"
#include "shell/startup.h"
#include "shell/state_json.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args =
      TakeReplayArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (const char* keys = std::getenv("BRUNOK_KEYS"); keys && *keys) {
    std::ifstream in(keys, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "key script %s cannot be read\n", keys);
      return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ScriptToken> tokens;
    std::string error;
    if (!ParseKeyScript(text.str(), tokens, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    StartKeyScript(std::move(tokens));
  } else if (const char* video = std::getenv("BRUNOK_VIDEO");
             video && std::string(video) == "headless") {
    StartKeyScript({});  // without a script a headless run ends at its first key
  }
  SetStateWriter(GameStateJson);
  RunProgram(args);
}
