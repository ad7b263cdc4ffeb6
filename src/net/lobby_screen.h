#pragma once
// The lobby as a screen of the game: what the terminal says of it (the machines with their
// round-trip times and whether their builds agree, who was refused and why), on a panel, and
// the keys of the person at it (Enter starts on the host, Esc leaves).
#include <string>
#include <vector>

namespace net {

class LobbyScreen {
 public:
  LobbyScreen(std::string title, std::string keys);
  // The machines as the host lists them, in order; drawn at once.
  void SetMachines(std::vector<std::string> lines);
  // A line of what happened (a refusal, a machine that left); the last few are shown.
  void Event(const std::string& line);
  // The keys pressed since the last call (characters; extended keys left out). A key script
  // is read only when `script` is true, so that its Enter waits until a machine has joined.
  std::vector<int> Keys(bool script);

 private:
  void Draw();
  std::string title_, keys_;
  std::vector<std::string> machines_, events_;
};

}  // namespace net
