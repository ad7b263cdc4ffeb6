// Brunok Gorvex: the program entry. A key script (BRUNOK_KEYS) and the headless seed
// (BRUNOK_SEED) are read and checked before anything else runs.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "computer/computer_seats.h"
#include "screen/keyscript.h"
#include "shell/net_command.h"
#include "shell/replay_command.h"
#include "shell/startup.h"
#include "shell/state_json.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args =
      TakeNetArguments(TakeReplayArguments(std::vector<std::string>(argv + 1, argv + argc)));
  if (std::string error; !StartKeyScriptFromEnvironment(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  SetStateWriter(GameStateJson);
  InstallComputerSeats();
  RunProgram(args);
}
