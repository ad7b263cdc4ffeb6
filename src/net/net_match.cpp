#include "net/net_match.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/game_state.h"
#include "base/seats.h"
#include "data/settings_file.h"
#include "net/lobby.h"
#include "net/lobby_screen.h"
#include "net/shared_match.h"
#include "replay/replay_file.h"

namespace net {

Message LobbyLine(std::uint8_t machine, const std::string& name, int rttMs, bool agrees) {
  Message l;
  l.type = Type::Lobby;
  l.machine = machine;
  l.rttMs = static_cast<std::uint16_t>(std::clamp(rttMs, 0, 65535));
  l.agrees = agrees ? 1 : 0;
  l.name = name.empty() ? "Machine" : name;
  return l;
}

std::string LobbyText(const Message& l) {
  if (l.machine == NoMachine) return "Refused " + l.name + ": its build or data differ.";
  if (l.machine == HostMachine) return "Machine 0: " + l.name + ", the host.";
  return "Machine " + std::to_string(l.machine) + ": " + l.name + ", " + std::to_string(l.rttMs) +
         " ms, build and data agree.";
}

void Say(const LobbyOptions& o, const std::string& line) {
  std::printf("%s\n", line.c_str());
  if (o.screen) o.screen->Event(line);
}

bool LobbyKey(const LobbyOptions& o, int key, bool script) {
  return o.screen && o.screen->Pressed(key, script);
}

bool RunLobby(const LobbyOptions& options, std::string& error) {
  if (!NameAccepted(options.name)) {
    error = "the name \"" + options.name + "\" is not one the name entry takes";
    return false;
  }
  const bool in = options.host ? HostLobby(options, error) : JoinLobby(options, error);
  // A lobby left or refused leaves no match behind: the game goes on at one keyboard.
  if (!in) SharedMatch::Instance().machines.clear();
  return in;
}

void BeginSharedPlay() {
  SharedMatch& match = SharedMatch::Instance();
  if (match.machines.empty() || match.active) return;
  const std::int16_t sound = static_cast<std::int16_t>(SoundOn);
  std::int16_t settings[SettingCount];
  std::memcpy(settings, match.settings, sizeof settings);
  settings[SettingIndex(SoundOn)] = sound;  // the one setting each machine keeps its own
  ApplySettings(settings);
  match.Begin();
}

bool SharedPlay() { return SharedMatch::Instance().active; }

}  // namespace net
